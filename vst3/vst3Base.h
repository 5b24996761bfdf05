// The VST 3 binary interface, part one: the basic types, result codes, 16-byte ids, the structures
// that cross the boundary and the constants. Written from the interface's documented layout; every
// size and offset a host relies on is pinned by a static_assert. The interfaces are in
// vst3Interfaces.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// 32-bit Windows: every interface method and GetPluginFactory are __stdcall (the interface pointer
// goes on the stack); elsewhere the platform's only convention.
#if defined(_WIN32) && !defined(_WIN64)
#define VST3CALL __stdcall
#else
#define VST3CALL
#endif

namespace vst3 {

// ---- Basic types --------------------------------------------------------------------------
using int8 = char;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using TBool = uint8;
using tresult = int32;
using char8 = char;
using char16 = char16_t;
using TChar = char16;
using String128 = TChar[128];
using FIDString = const char8*;
using ParamID = uint32;
using ParamValue = double;
using SampleRate = double;
using SpeakerArrangement = uint64;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using UnitID = int32;
using ProgramListID = int32;
using KnobMode = int32;
using CtrlNumber = int16;
using TSamples = int64;
using UCoord = int32;
using Sample32 = float;
using Sample64 = double;

// ---- Result codes (COM values on Windows) ---------------------------------------------------
#if defined(_WIN32)
constexpr tresult kNoInterface = static_cast<tresult>(0x80004002u);
// Two names for one value, so a switch cannot list both.
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = 0;
// A plain "no", not an error; as it is nonzero, compare results with kResultOk instead of testing
// them as a bool.
constexpr tresult kResultFalse = 1;
// The code does not fit a signed 32-bit number; the cast keeps its bits and gives -2147024809.
constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057u);
constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001u);
constexpr tresult kInternalError = static_cast<tresult>(0x80004005u);
constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFu);
constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000Eu);
#else
// These differ from the Windows values and, apart from this one, errors are positive. A sign test
// that finds errors on Windows would miss them here, so code must compare by name.
constexpr tresult kNoInterface = -1;
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = 0;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = 2;
constexpr tresult kNotImplemented = 3;
constexpr tresult kInternalError = 4;
constexpr tresult kNotInitialized = 5;
constexpr tresult kOutOfMemory = 6;
#endif

// ---- Ids ----------------------------------------------------------------------------------
// An interface or class id: four 32-bit words, laid out in memory per platform (Windows uses the
// COM GUID layout for the first eight bytes). Ids are compared as 16 raw bytes.
struct Uid {
  // Only this array is the binary id. The whole struct is 32 bytes, so it cannot stand in for a
  // 16-byte id in a structure shared with the host.
  char bytes[16];
  std::uint32_t words[4];  // the words it was made from: the text form is the same everywhere
};

constexpr Uid makeUid(std::uint32_t l1, std::uint32_t l2, std::uint32_t l3, std::uint32_t l4) {
  Uid id{};
  id.words[0] = l1;
  id.words[1] = l2;
  id.words[2] = l3;
  id.words[3] = l4;
  // Writes a word with its most significant byte first, the shifts running 24, 16, 8, 0:
  // 0x01234567 at 0 becomes 01 23 45 67.
  auto put = [&id](int at, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) id.bytes[at + i] = static_cast<char>((word >> (24 - 8 * i)) & 0xFF);
  };
#if defined(_WIN32)
  // Data1 (l1) and Data2, Data3 (the halves of l2), least significant byte first.
  for (int i = 0; i < 4; ++i) id.bytes[i] = static_cast<char>((l1 >> (8 * i)) & 0xFF);
  // Each half of l2 is swapped on its own, the upper half still coming first: 0x89ABCDEF is stored
  // as AB 89 EF CD.
  id.bytes[4] = static_cast<char>((l2 >> 16) & 0xFF);
  id.bytes[5] = static_cast<char>((l2 >> 24) & 0xFF);
  id.bytes[6] = static_cast<char>(l2 & 0xFF);
  id.bytes[7] = static_cast<char>((l2 >> 8) & 0xFF);
#else
  put(0, l1);
  put(4, l2);
#endif
  // The last eight bytes have the same order on every platform.
  put(8, l3);
  put(12, l4);
  return id;
}

// Whether the 16 bytes at raw are id (raw may be null: no).
inline bool sameUid(const void* raw, const Uid& id) {
  // The words are left out of the comparison. A non-null raw must have 16 readable bytes.
  return raw && std::memcmp(raw, id.bytes, sizeof id.bytes) == 0;
}

// ---- Factory structures (natural layout, alignment 4) ----------------------------------------
struct PFactoryInfo {
  // The array sizes include the terminator, so this holds at most 63 characters.
  char8 vendor[64];
  char8 url[256];
  char8 email[128];
  int32 flags;
};

struct PClassInfo {
  // Raw bytes and not a Uid, whose extra words would push every later field out of place.
  char cid[16];
  int32 cardinality;
  char8 category[32];
  char8 name[64];
};

// Begins with the same fields as PClassInfo, so classFlags starts at 116, where that structure
// ends.
struct PClassInfo2 {
  char cid[16];
  int32 cardinality;
  char8 category[32];
  char8 name[64];
  uint32 classFlags;
  char8 subCategories[128];
  char8 vendor[64];
  char8 version[64];
  char8 sdkVersion[64];
};

// Only some texts widen to 16 bits; category and subCategories stay 8-bit. The name therefore
// takes 128 bytes, and classFlags moves to 52 + 128 = 180.
struct PClassInfoW {
  char cid[16];
  int32 cardinality;
  char8 category[32];
  char16 name[64];
  uint32 classFlags;
  char8 subCategories[128];
  char16 vendor[64];
  char16 version[64];
  char16 sdkVersion[64];
};

static_assert(sizeof(PFactoryInfo) == 452 && offsetof(PFactoryInfo, flags) == 448, "PFactoryInfo");
static_assert(sizeof(PClassInfo) == 116 && offsetof(PClassInfo, name) == 52, "PClassInfo");
static_assert(sizeof(PClassInfo2) == 440 && offsetof(PClassInfo2, classFlags) == 116 &&
                  offsetof(PClassInfo2, subCategories) == 120 && offsetof(PClassInfo2, vendor) == 248 &&
                  offsetof(PClassInfo2, version) == 312 && offsetof(PClassInfo2, sdkVersion) == 376,
              "PClassInfo2");
static_assert(sizeof(PClassInfoW) == 696 && offsetof(PClassInfoW, classFlags) == 180 &&
                  offsetof(PClassInfoW, subCategories) == 184 && offsetof(PClassInfoW, vendor) == 312 &&
                  offsetof(PClassInfoW, version) == 440 && offsetof(PClassInfoW, sdkVersion) == 568,
              "PClassInfoW");

// ---- Other structures --------------------------------------------------------------------
struct ViewRect {
  // These are edges and not a size: the width is right - left.
  int32 left, top, right, bottom;
};

struct BusInfo {
  MediaType mediaType;
  BusDirection direction;
  int32 channelCount;
  String128 name;
  BusType busType;
  uint32 flags;
};

struct RoutingInfo {
  MediaType mediaType;
  int32 busIndex;
  int32 channel;
};

struct ProcessSetup {
  int32 processMode;
  int32 symbolicSampleSize;
  int32 maxSamplesPerBlock;
  SampleRate sampleRate;
};

struct AudioBusBuffers {
  // Four bytes of padding follow, because silenceFlags needs 8-byte alignment.
  int32 numChannels;
  // One bit per channel, bit 0 for the first; a set bit marks the channel as silent.
  uint64 silenceFlags;
  // Both members share one pointer. symbolicSampleSize in ProcessData tells which of them may be
  // read.
  union {
    Sample32** channelBuffers32;
    Sample64** channelBuffers64;
  };
};

// Declared ahead because ProcessData holds only pointers to them.
class IParameterChanges;
class IEventList;
struct ProcessContext;

// The five leading int32 fields take 20 bytes. With 64-bit pointers, four bytes of padding put
// inputs at 24; with 32-bit pointers it follows directly at 20. This is why the layout is checked
// separately for each below.
struct ProcessData {
  int32 processMode;
  int32 symbolicSampleSize;
  int32 numSamples;
  int32 numInputs;
  int32 numOutputs;
  AudioBusBuffers* inputs;
  AudioBusBuffers* outputs;
  IParameterChanges* inputParameterChanges;
  IParameterChanges* outputParameterChanges;
  IEventList* inputEvents;
  IEventList* outputEvents;
  // The host may leave this null, so test it before reading tempo or position.
  ProcessContext* processContext;
};

struct ProcessContext {
  // Its bits tell which of the optional fields below are valid for this block; check them before
  // using a value.
  uint32 state;
  double sampleRate;
  TSamples projectTimeSamples;
  int64 systemTime;
  TSamples continousTimeSamples;
  double projectTimeMusic;
  double barPositionMusic;
  double cycleStartMusic;
  double cycleEndMusic;
  double tempo;
  int32 timeSigNumerator;
  int32 timeSigDenominator;
  // The two bytes and the 16-bit mask after them fill exactly four bytes, so no padding comes
  // before smpteOffsetSubframes.
  uint8 chordKeyNote;
  uint8 chordRootNote;
  int16 chordMask;
  int32 smpteOffsetSubframes;
  uint32 framesPerSecond;
  uint32 frameRateFlags;
  int32 samplesToNextClock;
};

struct ParameterInfo {
  ParamID id;
  String128 title;
  String128 shortTitle;
  String128 units;
  // The number of steps, one less than the number of values: 3 means the four values 0, 1/3, 2/3
  // and 1. Zero means continuous.
  int32 stepCount;
  ParamValue defaultNormalizedValue;
  UnitID unitId;
  int32 flags;
};

struct UnitInfo {
  UnitID id;
  UnitID parentUnitId;
  String128 name;
  ProgramListID programListId;
};

struct ProgramListInfo {
  ProgramListID id;
  String128 name;
  int32 programCount;
};

// The payload is one of several event kinds; this effect reads none of them.
struct Event {
  int32 busIndex;
  int32 sampleOffset;
  double ppqPosition;
  uint16 flags;
  uint16 type;
  // The alignment moves the payload from offset 20 to 24 and makes the event 48 bytes. The full
  // size matters even for unread events, since the host fills in a whole structure.
  alignas(8) uint8 payload[24];
};

static_assert(sizeof(ViewRect) == 16, "ViewRect");
static_assert(sizeof(BusInfo) == 276 && offsetof(BusInfo, busType) == 268 && offsetof(BusInfo, flags) == 272,
              "BusInfo");
static_assert(sizeof(RoutingInfo) == 12, "RoutingInfo");
// Three int32 fields and four bytes of padding put sampleRate at 16. Where a double in a structure
// is aligned to 4 bytes, the size would be 20 and the build stops here.
static_assert(sizeof(ProcessSetup) == 24 && offsetof(ProcessSetup, sampleRate) == 16, "ProcessSetup");
// With 32-bit pointers the size is also 24: the union ends at 20, and the 8-byte alignment rounds
// it up. One set of numbers thus serves both widths.
static_assert(sizeof(AudioBusBuffers) == 24 && offsetof(AudioBusBuffers, silenceFlags) == 8 &&
                  offsetof(AudioBusBuffers, channelBuffers32) == 16,
              "AudioBusBuffers");
#if INTPTR_MAX == INT64_MAX
static_assert(sizeof(ProcessData) == 80 && offsetof(ProcessData, inputs) == 24 &&
                  offsetof(ProcessData, inputParameterChanges) == 40 &&
                  offsetof(ProcessData, processContext) == 72,
              "ProcessData (64-bit)");
#else
static_assert(sizeof(ProcessData) == 48 && offsetof(ProcessData, inputs) == 20 &&
                  offsetof(ProcessData, inputParameterChanges) == 28 &&
                  offsetof(ProcessData, processContext) == 44,
              "ProcessData (32-bit)");
#endif
static_assert(sizeof(ProcessContext) == 112 && offsetof(ProcessContext, tempo) == 72 &&
                  offsetof(ProcessContext, timeSigNumerator) == 80,
              "ProcessContext");
// The id and three 256-byte texts give 4 + 768 = 772 for stepCount; the double then falls on 776
// without padding.
static_assert(sizeof(ParameterInfo) == 792 && offsetof(ParameterInfo, shortTitle) == 260 &&
                  offsetof(ParameterInfo, units) == 516 && offsetof(ParameterInfo, stepCount) == 772 &&
                  offsetof(ParameterInfo, defaultNormalizedValue) == 776 &&
                  offsetof(ParameterInfo, unitId) == 784 && offsetof(ParameterInfo, flags) == 788,
              "ParameterInfo");
static_assert(sizeof(UnitInfo) == 268 && offsetof(UnitInfo, programListId) == 264, "UnitInfo");
static_assert(sizeof(ProgramListInfo) == 264 && offsetof(ProgramListInfo, programCount) == 260,
              "ProgramListInfo");
static_assert(sizeof(Event) == 48 && offsetof(Event, type) == 18 && offsetof(Event, payload) == 24, "Event");

// ---- Constants ----------------------------------------------------------------------------
enum : int32 { kAudio = 0, kEvent = 1 };                     // media types
enum : int32 { kInput = 0, kOutput = 1 };                    // bus directions
enum : int32 { kMain = 0, kAux = 1 };                        // bus types
enum : uint32 { kDefaultActive = 1, kIsControlVoltage = 2 };  // bus flags
constexpr SpeakerArrangement kSpeakerArrEmpty = 0;
// An arrangement has one bit per speaker, and its channel count is the number of set bits. Mono
// has a speaker bit of its own and is not the left half of stereo.
constexpr SpeakerArrangement kSpeakerArrMono = 0x80000;
constexpr SpeakerArrangement kSpeakerArrStereo = 0x3;
enum : int32 { kSample32 = 0, kSample64 = 1 };
enum : int32 { kRealtime = 0, kPrefetch = 1, kOffline = 2 };
// Single bits, to be joined with |: an automatable bypass is 0x10001.
enum : int32 {  // parameter flags
  kParamNoFlags = 0,
  kCanAutomate = 1,
  kIsReadOnly = 2,
  kIsWrapAround = 4,
  kIsList = 8,
  kIsHidden = 16,
  kIsProgramChange = 0x8000,
  kIsBypass = 0x10000,
};
// Several changes can go in one call: values and latency together are 4 | 8 = 12.
enum : int32 {  // restartComponent flags
  kReloadComponent = 1,
  kIoChanged = 2,
  kParamValuesChanged = 4,
  kLatencyChanged = 8,
  kParamTitlesChanged = 16,
  kMidiCCAssignmentChanged = 32,
};
enum : int32 { kFactoryFlagsUnicode = 16 };
// The same number that the module info writes as "Cardinality"; the two must stay equal.
constexpr int32 kManyInstances = 0x7FFFFFFF;
constexpr UnitID kRootUnitId = 0;
constexpr UnitID kNoParentUnitId = -1;
constexpr ProgramListID kNoProgramListId = -1;
// ParamID is unsigned, so the "none" value is the largest id and no parameter may use it.
constexpr ParamID kNoParamId = 0xFFFFFFFFu;
// These continue after the MIDI controllers 0 to 127. The last name is one past the highest
// number, so it serves as a table size.
enum : int16 { kAfterTouch = 128, kPitchBend = 129, kCountCtrlNumber = 130 };
enum : int32 { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };
constexpr uint32 kNoTail = 0;
// Tails are counted in samples; this largest value is a marker and must not enter arithmetic,
// where adding 1 would wrap to 0.
constexpr uint32 kInfiniteTail = 0xFFFFFFFFu;
// The host passes its own copy of such a name, so compare the characters and not the pointers.
constexpr const char8* kPlatformTypeHWND = "HWND";
constexpr const char8* kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";
constexpr const char8* kEditorViewType = "editor";

}  // namespace vst3
