#include "adapter/effectAdapter.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "editor/tinechoEditor.h"
#include "gui/frame.h"
#include "gui/platformWindow.h"
#include "shell/tinecho.h"
#include "shell/tinechoParamManager.h"

namespace {
// What the effect's host callback answers to audioMasterVersion.
constexpr VstIntPtr kHostVersion = 2400;
constexpr VstIntPtr kPinOutput = 1;
constexpr VstIntPtr kPinConnected = 0;  // the VST 2 convention: 0 means connected
constexpr VstIntPtr kPinUnconnected = 1;
constexpr std::uint32_t kMidiBytes = 3;

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

// The MIDI of one block, laid out as the VST 2 event list: a header and as many pointers as there
// are events, each to one of the messages.
struct effectAdapter::midiBatch {
  VstInt32 numEvents = 0;
  VstIntPtr reserved = 0;
  VstEvent* events[kMidiBatch] = {};
  VstMidiEvent messages[kMidiBatch] = {};
};

// ---- Life ------------------------------------------------------------------------------------------

std::unique_ptr<effectAdapter> effectAdapter::create(double sampleRate) {
  static_assert(offsetof(midiBatch, events) == offsetof(VstEvents, events), "VstEvents layout");
  std::unique_ptr<effectAdapter> adapter(new (std::nothrow) effectAdapter());
  if (!adapter) return nullptr;
  // The effect and the text registry build their names, tables and editor in allocating
  // containers (a nothrow new does not cover what a constructor throws): what they throw stays here.
  try {
    adapter->effect.reset(new tinecho(&hostCallback));
    adapter->texts.reset(new tinechoParamManager());
    adapter->pendingMidi.reset(new midiBatch());
  } catch (...) {
    return nullptr;
  }
  // Calls made inside the effect's constructor came before the record knew us (every pin
  // connected); from here on the callback finds the adapter.
  adapter->effect->getAeffect()->user = adapter.get();
  adapter->setSampleRate(sampleRate);
  return adapter;
}

effectAdapter::effectAdapter() = default;

effectAdapter::~effectAdapter() {
  // The editor goes with the effect; its close still reaches the listener.
  if (effect) closeEditor();
}

VstIntPtr VSTCALLBACK effectAdapter::hostCallback(AEffect* record, VstInt32 opcode, VstInt32 index,
                                                  VstIntPtr value, void* ptr, float opt) {
  auto* self = record ? static_cast<effectAdapter*>(record->user) : nullptr;
  if (!self) return opcode == audioMasterVersion ? kHostVersion : 0;
  if (opcode == audioMasterCanDo) {
    // Only the editor asks: a new scale rebuilds an open editor when the format can resize.
    const char* text = static_cast<const char*>(ptr);
    return text && std::strcmp(text, "sizeWindow") == 0 && self->listener.load(std::memory_order_acquire) ? 1 : 0;
  }
  return self->answer(opcode, index, value, opt);
}

VstIntPtr effectAdapter::answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt) {
  switch (opcode) {
    case audioMasterVersion:
      return kHostVersion;
    case audioMasterPinConnected: {
      // Only the second pin of each side is optional; the first is always there.
      if (index != 1) return kPinConnected;
      const int pins = value == kPinOutput ? outputPins.load(std::memory_order_relaxed)
                                           : inputPins.load(std::memory_order_relaxed);
      return pins == 2 ? kPinConnected : kPinUnconnected;
    }
    case audioMasterAutomate:
      if (param::isIndex(index)) editorGesture(gesture::kValue, index, formatValues::toFormat(index, opt));
      return 1;
    case audioMasterBeginEdit:
      if (param::isIndex(index)) editorGesture(gesture::kBegin, index, 0.0);
      return 1;
    case audioMasterEndEdit:
      if (param::isIndex(index)) editorGesture(gesture::kEnd, index, 0.0);
      return 1;
    case audioMasterSizeWindow: {
      editorListener* l = listener.load(std::memory_order_acquire);
      return l && l->resizeEditor(index, static_cast<int>(value)) ? 1 : 0;
    }
    default:
      return 0;
  }
}

// ---- Activation --------------------------------------------------------------------------------------

void effectAdapter::setSampleRate(double rate) { effect->setSampleRate(static_cast<float>(rate)); }

void effectAdapter::activate() { effect->resume(); }

// A deactivated effect drops its echo, so that the next activate starts from silence; the first
// activate after creation finds the history empty already.
void effectAdapter::deactivate() {
  effect->suspend();
  effect->clearEchoHistory();
}

void effectAdapter::reset() { effect->clearEchoHistory(); }

// ---- One block -------------------------------------------------------------------------------------

void effectAdapter::hostValue(int index, double formatValue) {
  if (!param::isIndex(index)) return;
  deliverMidi();
  effect->setParameter(index, normalisedFor(index, formatValue));
  movedMask &= ~(1u << index);
}

void effectAdapter::midi(const std::uint8_t* data, std::uint32_t size, std::uint32_t frame) {
  if (!data || size == 0) return;
  midiBatch& batch = *pendingMidi;
  if (batch.numEvents == kMidiBatch) deliverMidi();
  VstMidiEvent& m = batch.messages[batch.numEvents];
  m = VstMidiEvent{};
  m.type = kVstMidiType;
  m.byteSize = sizeof(VstMidiEvent);
  m.deltaFrames = static_cast<VstInt32>(frame);
  std::memcpy(m.midiData, data, size < kMidiBytes ? size : kMidiBytes);
  batch.events[batch.numEvents] = reinterpret_cast<VstEvent*>(&m);
  ++batch.numEvents;
}

void effectAdapter::deliverMidi() {
  midiBatch& batch = *pendingMidi;
  if (batch.numEvents == 0) return;
  learnSnapshot before;
  snapshot(before);
  effect->processEvents(reinterpret_cast<VstEvents*>(&batch));
  batch.numEvents = 0;
  noteLearning(before);
}

void effectAdapter::snapshot(learnSnapshot& s) const {
  const int program = effect->getProgram();
  s.program = program;
  for (int i = 0; i < param::kCount; ++i) {
    s.values[i] = effect->programValue(program, i);
    s.controllers[i] = effect->learnedController(i);
  }
}

// A learned controller sets the current program's value, so a value that changed in processEvents
// was moved by a controller, unless another thread changed the program meanwhile (then the host
// knows the values it chose). A confirmed learn changes the assignments.
void effectAdapter::noteLearning(const learnSnapshot& before) {
  learnSnapshot after;
  snapshot(after);
  if (after.program != before.program) return;
  bool assigned = false;
  for (int i = 0; i < param::kCount; ++i) {
    if (!sameBits(before.values[i], after.values[i])) movedMask |= 1u << i;
    if (before.controllers[i] != after.controllers[i]) assigned = true;
  }
  if (assigned) assignmentChanged.store(true, std::memory_order_release);
}

bool effectAdapter::takeAssignmentChange() { return assignmentChanged.exchange(false, std::memory_order_acq_rel); }

void effectAdapter::process(const float* const* inputs, std::uint32_t inputCount, float* const* outputs,
                            std::uint32_t outputCount, std::uint32_t frames) {
  deliverMidi();
  if (!inputs || !outputs || inputCount == 0 || outputCount == 0 || !inputs[0] || !outputs[0]) return;
  const bool secondInput = inputCount > 1 && inputs[1];
  const bool secondOutput = outputCount > 1 && outputs[1];
  updateConnections(secondInput, secondOutput);
  // The voice reads the second input only when it is connected and writes the second output only
  // when that is; the pointers stand in for absent ones so none is ever null.
  float* in[2] = {const_cast<float*>(inputs[0]), const_cast<float*>(secondInput ? inputs[1] : inputs[0])};
  float* out[2] = {outputs[0], secondOutput ? outputs[1] : outputs[0]};
  effect->processReplacing(in, out, static_cast<VstInt32>(frames));
}

// A change in which channels are connected is what a VST 2 host tells with a resume: the effect asks
// the pins again.
void effectAdapter::updateConnections(bool secondInput, bool secondOutput) {
  const int inCount = secondInput ? 2 : 1, outCount = secondOutput ? 2 : 1;
  if (inCount == effect->connectedInputCount() && outCount == effect->connectedOutputCount()) return;
  inputPins.store(inCount, std::memory_order_relaxed);
  outputPins.store(outCount, std::memory_order_relaxed);
  effect->resume();
}

int effectAdapter::takeLearnedMoves(learnedMove (&out)[param::kCount]) {
  int count = 0;
  for (int i = 0; i < param::kCount; ++i)
    if (movedMask & (1u << i)) out[count++] = {i, value(i)};
  movedMask = 0;
  return count;
}

// ---- Gestures ----------------------------------------------------------------------------------------

void effectAdapter::editorGesture(gesture::kind what, int index, double formatValue) {
  if (gesturesQueued.load(std::memory_order_relaxed)) pushGesture({what, index, formatValue});
  editorListener* l = listener.load(std::memory_order_acquire);
  if (!l) return;
  switch (what) {
    case gesture::kBegin:
      l->beginGesture(index);
      break;
    case gesture::kValue:
      l->gestureValue(index, formatValue);
      break;
    case gesture::kEnd:
      l->endGesture(index);
      break;
  }
}

void effectAdapter::queueGestures(bool on) { gesturesQueued.store(on, std::memory_order_relaxed); }

// A begin goes in only with room for its end and the ends of the gestures still open, and a
// gesture whose begin found no room leaves out its values and its end too, so that what the
// consumer takes is always balanced. Values outside the reserve are dropped first.
void effectAdapter::pushGesture(const gesture& g) {
  const std::uint32_t write = gestureWrite.load(std::memory_order_relaxed);
  const std::uint32_t room = kGestureQueueSize - (write - gestureRead.load(std::memory_order_acquire));
  const std::uint32_t bit = 1u << g.index;
  int openCount = 0;
  for (int i = 0; i < param::kCount; ++i) openCount += (openGestures >> i) & 1u;
  switch (g.what) {
    case gesture::kBegin:
      if (openGestures & bit) return;  // already open: the end to come closes it
      if (room < static_cast<std::uint32_t>(openCount) + 2) {
        droppedGestures |= bit;
        return;
      }
      droppedGestures &= ~bit;
      openGestures |= bit;
      break;
    case gesture::kValue:
      if ((droppedGestures & bit) || room <= kGestureReserve) return;
      break;
    case gesture::kEnd:
      if (droppedGestures & bit) {
        droppedGestures &= ~bit;
        return;
      }
      if (!(openGestures & bit) || room == 0) return;
      openGestures &= ~bit;
      break;
  }
  gestureRing[write % kGestureQueueSize] = g;
  gestureWrite.store(write + 1, std::memory_order_release);
}

bool effectAdapter::takeGesture(gesture* out) {
  const std::uint32_t read = gestureRead.load(std::memory_order_relaxed);
  if (read == gestureWrite.load(std::memory_order_acquire) || !out) return false;
  *out = gestureRing[read % kGestureQueueSize];
  gestureRead.store(read + 1, std::memory_order_release);
  return true;
}

// ---- Values and texts ------------------------------------------------------------------------------

double effectAdapter::value(int index) const {
  if (!param::isIndex(index)) return 0.0;
  return formatValues::toFormat(index, effect->getParameter(index));
}

double effectAdapter::defaultValue(int index) const {
  if (!param::isIndex(index)) return 0.0;
  // The registry's own conversion of the default, as factory program 0 holds it.
  return formatValues::toFormat(index, texts->realToNormalized(index, param::kTable[index].realDefault));
}

// Ten times a normalised float is not always a float whose tenth gives it back (0.881 shows as
// 8.80999947, whose tenth is 0.880999923), so a preset's or a session's value alone would miss the
// program's own value by a bit. A value that shows a value one of the programs holds, the current
// program first, stands for that value.
float effectAdapter::normalisedFor(int index, double formatValue) const {
  if (!param::isIndex(index)) return 0.0f;
  const float shown = static_cast<float>(formatValue);
  const int current = effect->getProgram();
  for (int k = 0; k < pluginInfo::kProgramCount; ++k) {
    const float stored = effect->programValue((current + k) % pluginInfo::kProgramCount, index);
    if (sameBits(formatValues::toFormat(index, stored), shown)) return stored;
  }
  return formatValues::toNormalised(index, formatValue);
}

bool effectAdapter::valueText(int index, double formatValue, char* out, std::size_t capacity) {
  if (!param::isIndex(index) || !out || capacity == 0) return false;
  char text[kVstMaxParamStrLen + 1] = {};
  texts->setNormalized(index, normalisedFor(index, formatValue));
  texts->getDisplay(index, text, kVstMaxParamStrLen);
  const std::size_t length = std::strlen(text);
  if (length + 1 > capacity) return false;
  std::memcpy(out, text, length + 1);
  return true;
}

bool effectAdapter::textValue(int index, const char* text, double* formatValue) {
  return formatValues::parseText(index, text, formatValue);
}

void effectAdapter::showInEditor(int index, double formatValue) {
  if (!param::isIndex(index)) return;
  if (auto* editor = static_cast<tinechoEditor*>(effect->getEditor()))
    editor->setParameter(index, normalisedFor(index, formatValue));
}

// ---- Programs ----------------------------------------------------------------------------------------

bool effectAdapter::selectProgram(int program) {
  if (!pluginInfo::isProgram(program)) return false;
  effect->setProgram(program);
  return true;
}

int effectAdapter::currentProgram() const { return effect->getProgram(); }

bool effectAdapter::programName(int program, char* out) const {
  return effect->getProgramNameIndexed(0, program, out);
}

// ---- State -------------------------------------------------------------------------------------------

void effectAdapter::saveParts(std::int32_t* version, std::int32_t* program, std::uint8_t* bank) {
  // The bank chunk is always kBankBytes long, in the effect's own buffer.
  void* chunk = nullptr;
  effect->getChunk(&chunk, false);
  if (bank && chunk) std::memcpy(bank, chunk, kBankBytes);
  if (program) *program = effect->getProgram();
  if (version) *version = stateBlob::kWriterVersion;
}

void effectAdapter::saveState(stateBlob::bytes& out) {
  std::int32_t program = 0;
  std::uint8_t bank[kBankBytes];
  saveParts(nullptr, &program, bank);
  stateBlob::write(program, bank, out);
}

bool effectAdapter::loadParts(const stateBlob::stateParts& parts) {
  if (!stateBlob::acceptable(parts)) return false;
  // setChunk only reads the bank; its void* is the VST 2 signature.
  if (parts.bank) effect->setChunk(const_cast<std::uint8_t*>(parts.bank), static_cast<VstInt32>(kBankBytes), false);
  effect->setProgram(parts.program);
  return true;
}

bool effectAdapter::loadState(const std::uint8_t* data, std::size_t size) {
  stateBlob::stateParts parts;
  return stateBlob::read(data, size, &parts) && loadParts(parts);
}

// ---- Editor ------------------------------------------------------------------------------------------

void effectAdapter::setEditorListener(editorListener* l) { listener.store(l, std::memory_order_release); }

// The editor's operations load bitmaps and build windows with allocating containers: an exception
// (memory running out) ends here, as a refusal, and an editor that failed to open is closed again.
bool effectAdapter::setEditorScale(double factor) {
  auto* editor = static_cast<tinechoEditor*>(effect->getEditor());
  try {
    return editor && editor->setHostScale(static_cast<float>(factor), true);
  } catch (...) {
    return false;
  }
}

void effectAdapter::offerLearning(bool offered) {
  if (auto* editor = static_cast<tinechoEditor*>(effect->getEditor())) editor->offerLearning(offered);
}

bool effectAdapter::editorSize(int* width, int* height) {
  auto* editor = static_cast<tinechoEditor*>(effect->getEditor());
  ERect* rect = nullptr;
  if (!editor || !editor->getRect(&rect) || !rect) return false;
  if (width) *width = rect->right - rect->left;
  if (height) *height = rect->bottom - rect->top;
  return true;
}

bool effectAdapter::openEditor(void* parent) {
  auto* editor = static_cast<tinechoEditor*>(effect->getEditor());
  // One editor per effect: a second open is refused (and must not close the first).
  if (!editor || editor->isOpened()) return false;
  bool opened = false;
  try {
    opened = editor->open(parent) && editor->getFrame() && (!parent || editor->getFrame()->getPlatformWindow());
  } catch (...) {
    opened = false;
  }
  if (!opened) {
    try {
      editor->close();  // also a half-open one (an open that threw)
    } catch (...) {
    }
  }
  return opened;
}

void* effectAdapter::editorWindow() const {
  auto* editor = static_cast<tinechoEditor*>(effect->getEditor());
  if (!editor || !editor->isOpened() || !editor->getFrame() || !editor->getFrame()->getPlatformWindow())
    return nullptr;
  return editor->getFrame()->getPlatformWindow()->nativeHandle();
}

bool effectAdapter::editorIsOpen() const {
  auto* editor = static_cast<tinechoEditor*>(effect->getEditor());
  return editor && editor->isOpened();
}

void effectAdapter::editorIdle() {
  auto* editor = static_cast<tinechoEditor*>(effect->getEditor());
  if (!editor) return;
  try {
    editor->idle();
  } catch (...) {
  }
}

void effectAdapter::closeEditor() {
  auto* editor = static_cast<tinechoEditor*>(effect->getEditor());
  if (!editor || !editor->isOpened()) return;
  try {
    editor->close();
  } catch (...) {
  }
}
