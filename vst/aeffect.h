// The VST 2.4 binary interface: the record the host talks through, the opcodes and the structures
// that cross the boundary. Written from the interface's documented layout; every size and offset that a
// host relies on is pinned by a static_assert below.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
// 32-bit x86 has several calling conventions that differ in who clears the stack. Naming one keeps
// host and plug-in in agreement even when a build changes the default.
#define VSTCALLBACK __cdecl
#else
#define VSTCALLBACK
#endif

using VstInt16 = std::int16_t;
using VstInt32 = std::int32_t;
using VstIntPtr = std::intptr_t;

// Declared early because the function types below take an AEffect pointer and the record itself
// holds pointers of those types.
struct AEffect;

extern "C" {
using audioMasterCallback = VstIntPtr(VSTCALLBACK*)(AEffect*, VstInt32 opcode, VstInt32 index,
                                                    VstIntPtr value, void* ptr, float opt);
using AEffectDispatcherProc = VstIntPtr(VSTCALLBACK*)(AEffect*, VstInt32 opcode, VstInt32 index,
                                                      VstIntPtr value, void* ptr, float opt);
using AEffectProcessProc = void(VSTCALLBACK*)(AEffect*, float** inputs, float** outputs,
                                              VstInt32 sampleFrames);
using AEffectProcessDoubleProc = void(VSTCALLBACK*)(AEffect*, double** inputs, double** outputs,
                                                    VstInt32 sampleFrames);
using AEffectSetParameterProc = void(VSTCALLBACK*)(AEffect*, VstInt32 index, float parameter);
using AEffectGetParameterProc = float(VSTCALLBACK*)(AEffect*, VstInt32 index);
}

// A four-character id as one int32, the first character in the most significant byte.
constexpr VstInt32 fourCharId(char a, char b, char c, char d) {
  // Each character goes through unsigned char first: a negative char would otherwise be
  // sign-extended and set all the higher bytes. The shifts are done unsigned so that the top byte
  // can't overflow an int. For example 'V', 's', 't', 'P' are 0x56, 0x73, 0x74, 0x50 and give
  // 0x56737450.
  return static_cast<VstInt32>((static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24) |
                               (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16) |
                               (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8) |
                               static_cast<std::uint32_t>(static_cast<unsigned char>(d)));
}

// Goes into AEffect::magic, which a host compares before it trusts the rest of the record.
constexpr VstInt32 kEffectMagic = fourCharId('V', 's', 't', 'P');

// A host convention beyond 2.4 (Bitwig, Ableton Live): effVendorSpecific with this index and value
// tells the plug-in its editor's display scale, the factor in opt (1.0, 1.5, 2.0 ...).
constexpr VstInt32 kVstEditorScaleIndex = fourCharId('P', 'r', 'e', 'S');
// Pointer-sized because it arrives in the dispatcher's value argument, while the index above
// arrives in a 32-bit one. The first letter is below 0x80, so widening keeps the number positive.
constexpr VstIntPtr kVstEditorScaleValue = fourCharId('A', 'e', 'C', 's');

// The plug-in fills this record and the host reads and calls through it by fixed offsets. Adding,
// removing, reordering or resizing a member breaks hosts that are already built.
struct AEffect {
  VstInt32 magic;
  // One entry point for all opcodes of AEffectOpcodes. The meaning of index, value, ptr and opt
  // depends on the opcode.
  AEffectDispatcherProc dispatcher;
  AEffectProcessProc process;  // deprecated accumulating call
  AEffectSetParameterProc setParameter;
  AEffectGetParameterProc getParameter;
  VstInt32 numPrograms;
  VstInt32 numParams;
  VstInt32 numInputs;
  VstInt32 numOutputs;
  // A combination of VstAEffectFlags bits.
  VstInt32 flags;
  // Reserved for the host. These two are pointer-sized, so they take 16 bytes in a 64-bit build
  // and 8 in a 32-bit one.
  VstIntPtr resvd1;
  VstIntPtr resvd2;
  // The plug-in's latency in samples, which hosts use for delay compensation.
  VstInt32 initialDelay;
  VstInt32 realQualities;
  VstInt32 offQualities;
  float ioRatio;
  // Room for the plug-in's own pointer. The callbacks receive just the AEffect, so this is the
  // usual way from there back to the instance.
  void* object;
  void* user;
  // Hosts store this id in projects to find the plug-in again, so changing it orphans saved
  // sessions.
  VstInt32 uniqueID;
  VstInt32 version;
  // Overwrites the output buffers, where the older process call adds to them.
  AEffectProcessProc processReplacing;
  AEffectProcessDoubleProc processDoubleReplacing;
  // Fills the record up to its fixed size: 136 + 56 = 192 bytes in 64-bit builds and 88 + 56 = 144
  // in 32-bit ones.
  char future[56];
};

#if INTPTR_MAX == INT64_MAX
// Catches a changed size at compile time, before a host could read past or short of the record.
static_assert(sizeof(AEffect) == 192, "AEffect size (64-bit)");
// Alignment adds two gaps: 4 bytes after magic, which put dispatcher at 8, and 4 after flags. The
// five integers from numPrograms at 40 end at 60, and resvd1 starts at 64.
static_assert(offsetof(AEffect, dispatcher) == 8 && offsetof(AEffect, numPrograms) == 40 &&
                  offsetof(AEffect, flags) == 56 && offsetof(AEffect, resvd1) == 64 &&
                  offsetof(AEffect, initialDelay) == 80 && offsetof(AEffect, ioRatio) == 92 &&
                  offsetof(AEffect, object) == 96 && offsetof(AEffect, user) == 104 &&
                  offsetof(AEffect, uniqueID) == 112 && offsetof(AEffect, processReplacing) == 120 &&
                  offsetof(AEffect, processDoubleReplacing) == 128 && offsetof(AEffect, future) == 136,
              "AEffect layout (64-bit)");
#else
// With 4-byte pointers the fields follow each other without gaps.
static_assert(sizeof(AEffect) == 144, "AEffect size (32-bit)");
// Four pointers from offset 4 end at 20, and five integers from there end at 40, where resvd1
// starts.
static_assert(offsetof(AEffect, dispatcher) == 4 && offsetof(AEffect, numPrograms) == 20 &&
                  offsetof(AEffect, flags) == 36 && offsetof(AEffect, resvd1) == 40 &&
                  offsetof(AEffect, initialDelay) == 48 && offsetof(AEffect, ioRatio) == 60 &&
                  offsetof(AEffect, object) == 64 && offsetof(AEffect, user) == 68 &&
                  offsetof(AEffect, uniqueID) == 72 && offsetof(AEffect, processReplacing) == 80 &&
                  offsetof(AEffect, processDoubleReplacing) == 84 && offsetof(AEffect, future) == 88,
              "AEffect layout (32-bit)");
#endif

// Single bits to be combined with | in AEffect::flags. The missing bits are not free for other
// uses.
enum VstAEffectFlags : VstInt32 {
  effFlagsHasEditor = 1,
  effFlagsCanReplacing = 1 << 4,
  effFlagsProgramChunks = 1 << 5,
  effFlagsIsSynth = 1 << 8,
  effFlagsNoSoundInStop = 1 << 9,
  effFlagsCanDoubleReplacing = 1 << 12,
};

// Values follow from position, so an entry inserted, removed or moved renumbers all that come
// after it. Opcodes that are no longer used have to stay in the list as placeholders.
enum AEffectOpcodes : VstInt32 {
  effOpen = 0,
  effClose,
  effSetProgram,
  effGetProgram,
  effSetProgramName,
  effGetProgramName,
  effGetParamLabel,
  effGetParamDisplay,
  effGetParamName,
  effGetVu,
  effSetSampleRate,
  effSetBlockSize,
  effMainsChanged,
  effEditGetRect,
  effEditOpen,
  effEditClose,
  effEditDraw,
  effEditMouse,
  effEditKey,
  effEditIdle,
  effEditTop,
  effEditSleep,
  effIdentify,
  effGetChunk,
  effSetChunk,
  effProcessEvents,
  effCanBeAutomated,
  effString2Parameter,
  effGetNumProgramCategories,
  effGetProgramNameIndexed,
  effCopyProgram,
  effConnectInput,
  effConnectOutput,
  effGetInputProperties,
  effGetOutputProperties,
  effGetPlugCategory,
  effGetCurrentPosition,
  effGetDestinationBuffer,
  effOfflineNotify,
  effOfflinePrepare,
  effOfflineRun,
  effProcessVarIo,
  effSetSpeakerArrangement,
  effSetBlockSizeAndSampleRate,
  effSetBypass,
  effGetEffectName,
  effGetErrorText,
  effGetVendorString,
  effGetProductString,
  effGetVendorVersion,
  effVendorSpecific,
  effCanDo,
  effGetTailSize,
  effIdle,
  effGetIcon,
  effSetViewPosition,
  effGetParameterProperties,
  effKeysRequired,
  effGetVstVersion,
  effEditKeyDown,
  effEditKeyUp,
  effSetEditKnobMode,
  effGetMidiProgramName,
  effGetCurrentMidiProgram,
  effGetMidiProgramCategory,
  effHasMidiProgramsChanged,
  effGetMidiKeyName,
  effBeginSetProgram,
  effEndSetProgram,
  effGetSpeakerArrangement,
  effShellGetNextPlugin,
  effStartProcess,
  effStopProcess,
  effSetTotalSampleToProcess,
  effSetPanLaw,
  effBeginLoadBank,
  effBeginLoadProgram,
  effSetProcessPrecision,
  effGetNumMidiInputChannels,
  effGetNumMidiOutputChannels,
};
// Sample points along the list and its last entry. A line lost between effGetChunk and effCanDo,
// for instance, makes effCanDo 50 and stops the build.
static_assert(effGetChunk == 23 && effCanDo == 51 && effGetVstVersion == 58 &&
                  effGetNumMidiOutputChannels == 79,
              "opcode numbering");

// Requests from the plug-in to the host, sent through audioMasterCallback. The numbers are written
// out because the list has gaps, such as from 4 to 7, so counting by position would give wrong
// ones.
enum AudioMasterOpcodes : VstInt32 {
  audioMasterAutomate = 0,
  audioMasterVersion = 1,
  audioMasterCurrentId = 2,
  audioMasterIdle = 3,
  audioMasterPinConnected = 4,
  audioMasterGetTime = 7,
  audioMasterIOChanged = 13,
  audioMasterSizeWindow = 15,
  audioMasterGetSampleRate = 16,
  audioMasterGetBlockSize = 17,
  audioMasterGetCurrentProcessLevel = 23,
  audioMasterGetVendorString = 32,
  audioMasterGetProductString = 33,
  audioMasterGetVendorVersion = 34,
  audioMasterCanDo = 37,
  audioMasterUpdateDisplay = 42,
  audioMasterBeginEdit = 43,
  audioMasterEndEdit = 44,
};

// Numbered by position from 0, so new entries can't go in between.
enum VstPlugCategory : VstInt32 {
  kPlugCategUnknown = 0,
  kPlugCategEffect,
  kPlugCategSynth,
  kPlugCategAnalysis,
  kPlugCategMastering,
  kPlugCategSpacializer,
  kPlugCategRoomFx,
  kPlugSurroundFx,
  kPlugCategRestoration,
  kPlugCategOfflineProcess,
  kPlugCategShell,
  kPlugCategGenerator,
};

// Host buffer sizes, in characters, not counting the terminator.
constexpr int kVstMaxParamStrLen = 8;
constexpr int kVstMaxProgNameLen = 24;  // the whole buffer, terminator included
constexpr int kVstMaxEffectNameLen = 32;
constexpr int kVstMaxVendorStrLen = 64;
constexpr int kVstMaxProductStrLen = 64;

// Edges in the order top, left, bottom, right, not the left-first order of the Windows RECT. Width
// is right - left, and 16 bits limit an edge to 32767.
struct ERect {
  VstInt16 top, left, bottom, right;
};
static_assert(sizeof(ERect) == 8, "ERect size");

enum VstEventTypes : VstInt32 { kVstMidiType = 1, kVstSysExType = 6 };

// The general form of an event. A receiver reads type first and then treats the same memory as the
// matching structure, such as VstMidiEvent for kVstMidiType.
struct VstEvent {
  VstInt32 type;
  VstInt32 byteSize;
  VstInt32 deltaFrames;
  VstInt32 flags;
  char data[16];
};
static_assert(sizeof(VstEvent) == 32, "VstEvent size");

// The first four fields repeat those of VstEvent in the same order, which makes the cast between
// the two work. The other 16 bytes take the place of data, so both structures have 32 bytes.
struct VstMidiEvent {
  VstInt32 type;
  VstInt32 byteSize;
  VstInt32 deltaFrames;
  VstInt32 flags;
  VstInt32 noteLength;
  VstInt32 noteOffset;
  char midiData[4];
  char detune;
  char noteOffVelocity;
  char reserved1;
  char reserved2;
};
static_assert(sizeof(VstMidiEvent) == 32, "VstMidiEvent size");

// A variable-length record: loops must run to numEvents, not to the declared array size. Whoever
// builds one for more than two events has to allocate the extra pointers, since sizeof covers just
// two.
struct VstEvents {
  VstInt32 numEvents;
  VstIntPtr reserved;
  VstEvent* events[2];  // really numEvents long
};
// In 64-bit builds numEvents is padded to 8 bytes and reserved takes 8 more, so the pointers start
// at 16. In 32-bit builds they start at 8.
static_assert(offsetof(VstEvents, events) == 2 * sizeof(VstIntPtr), "VstEvents layout");

struct VstKeyCode {
  VstInt32 character;
  unsigned char virt;
  unsigned char modifier;
};
// The members take 6 bytes, and the alignment of the 32-bit character rounds them up to 8.
static_assert(sizeof(VstKeyCode) == 8, "VstKeyCode size");

// Counts from 1, which leaves 0 for no virtual key. The values depend on position, so the order
// must stay.
enum VstVirtualKey : unsigned char {
  VKEY_BACK = 1, VKEY_TAB, VKEY_CLEAR, VKEY_RETURN, VKEY_PAUSE, VKEY_ESCAPE, VKEY_SPACE, VKEY_NEXT,
  VKEY_END, VKEY_HOME, VKEY_LEFT, VKEY_UP, VKEY_RIGHT, VKEY_DOWN, VKEY_PAGEUP, VKEY_PAGEDOWN,
  VKEY_SELECT, VKEY_PRINT, VKEY_ENTER, VKEY_SNAPSHOT, VKEY_INSERT, VKEY_DELETE, VKEY_HELP,
  VKEY_NUMPAD0, VKEY_NUMPAD1, VKEY_NUMPAD2, VKEY_NUMPAD3, VKEY_NUMPAD4, VKEY_NUMPAD5, VKEY_NUMPAD6,
  VKEY_NUMPAD7, VKEY_NUMPAD8, VKEY_NUMPAD9, VKEY_MULTIPLY, VKEY_ADD, VKEY_SEPARATOR, VKEY_SUBTRACT,
  VKEY_DECIMAL, VKEY_DIVIDE, VKEY_F1, VKEY_F2, VKEY_F3, VKEY_F4, VKEY_F5, VKEY_F6, VKEY_F7, VKEY_F8,
  VKEY_F9, VKEY_F10, VKEY_F11, VKEY_F12, VKEY_NUMLOCK, VKEY_SCROLL, VKEY_SHIFT, VKEY_CONTROL,
  VKEY_ALT, VKEY_EQUALS,
};
// Two of the arrow keys as sample points: they hold only if no name before them is lost or added.
static_assert(VKEY_LEFT == 11 && VKEY_DOWN == 14, "virtual key numbering");

// Bits that may be set together: shift with control arrives as 1 + 8 = 9, so test them with & and
// not with ==.
enum VstModifierKey : unsigned char {
  MODIFIER_SHIFT = 1,
  MODIFIER_ALTERNATE = 2,
  MODIFIER_COMMAND = 4,
  MODIFIER_CONTROL = 8,
};
