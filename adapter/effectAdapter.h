// The one layer between the effect and every format but VST 2 (LV2, CLAP, VST3). It owns one effect
// object and is its host: it answers the effect's host callback (pin queries from the connected
// channels, editor gestures to the format), drives its audio, parameters, programs, MIDI learning,
// state and editor, and speaks in the formats' terms (format-scale values, texts, a state blob, a
// parent window). A format's folder only converts its host's calls into these and back: it holds no
// DSP, no program, state or learning logic of its own.
//
// How a format uses it:
//   - Create one effectAdapter per plug-in instance (create), and destroy it with the instance.
//   - Parameters: ids and ranges from param::kTable (plugin/parameters.h); values on the format
//     scale (adapter/formatValues.h); value(), defaultValue(), valueText() and textValue() answer
//     a host's queries.
//   - Audio, once per host block: hostValue() for each parameter change at the block start, midi()
//     for each incoming MIDI message, then process(); afterwards takeLearnedMoves() names the
//     parameters that learned controllers moved in the block, for the format to report to its host
//     (CLAP output value events, VST3 output parameter changes), and takeGesture() the editor's
//     gestures queued for a format that reports them from its audio thread (CLAP).
//   - Activation: activate()/deactivate() around processing; reset() where a host asks for one.
//     Every activation starts from silence (the formats' rule: LV2 activate, CLAP activate and
//     reset, VST3 setActive); VST 2 keeps its own rule (resume keeps the tail) and never comes here.
//   - State: saveState()/loadState() with the blob of adapter/stateBlob.h (CLAP, VST3), or
//     saveParts()/loadParts() with its fields (LV2 properties). After a load or a program change
//     the format tells its host that every value changed.
//   - Editor: setEditorListener() first (the gestures' way to the host), then openEditor() into
//     the host's window, editorIdle() from the host's main-thread idle or timer (the editor has no
//     thread of its own), closeEditor(). setEditorScale() is the host's scale, which wins over the
//     environment and the desktop.
//   - Mono: process() with one input or one output channel gives the effect's mono behaviour.
//
// Threads. "Main" is the host's main (GUI) thread; LV2's instantiation thread counts as main. The
// audio operations (hostValue, midi, deliverMidi, process, takeLearnedMoves, takeGesture, reset)
// allocate nothing, lock nothing and make no system call; they run on one thread at a time (the
// audio thread, or the main thread where a format calls them while not processing, as a CLAP flush
// may). selectProgram is real-time safe too and may come from any thread. Values, programs and
// learning are the effect's own atomics, so main-thread calls (values, texts, programs, state, the
// editor) may meet the audio operations at any time; hand-offs between the editor and the audio
// thread are single-writer queues. Nothing here throws into a host: failures answer false or null.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "adapter/formatValues.h"
#include "adapter/stateBlob.h"
#include "plugin/parameters.h"
#include "plugin/pluginInfo.h"
#include "vst/aeffect.h"

class tinecho;
class tinechoParamManager;

// What the format gives the editor to reach its host. Every call comes on the main thread, from
// inside editor operations (openEditor, editorIdle, closeEditor, the host's window events).
class editorListener {
 public:
  virtual ~editorListener() = default;
  // A gesture on parameter index: begin, any number of values (on the format scale; the effect
  // already acts with them), end. A close or a mouse chord never leaves a begin without its end.
  virtual void beginGesture(int index) = 0;
  virtual void gestureValue(int index, double formatValue) = 0;
  virtual void endGesture(int index) = 0;
  // The open editor's size changed (a new scale): ask the host to resize its window to width x
  // height pixels. True when the host did or will; false leaves the old size until the next open.
  virtual bool resizeEditor(int width, int height) {
    (void)width;
    (void)height;
    return false;
  }
};

class effectAdapter {
 public:
  // ---- Life ----------------------------------------------------------------------------------
  // Main thread. The effect at program 0, the given sample rate (ignored when not usable), both
  // channels connected, inactive. Null when memory runs out.
  static std::unique_ptr<effectAdapter> create(double sampleRate);
  ~effectAdapter();
  effectAdapter(const effectAdapter&) = delete;
  effectAdapter& operator=(const effectAdapter&) = delete;

  // ---- Activation ------------------------------------------------------------------------------
  // Main thread, while not processing. A rate that is not usable is ignored.
  void setSampleRate(double rate);
  // Main thread, while not processing: processing may start, from silence (the echo's history is
  // cleared; values, programs and learning stay).
  void activate();
  // Main thread: processing has stopped.
  void deactivate();
  // Audio-thread rules, while not processing: clears the echo's history (delay lines, filters,
  // feedback) now; values, programs and learning stay.
  void reset();

  // ---- One block (audio-thread rules) ----------------------------------------------------------
  // A host's change of parameter index to formatValue, acting from the block it comes with.
  // Indices outside the six are ignored. MIDI collected before it is delivered first, so the
  // two keep their order.
  void hostValue(int index, double formatValue);
  // One incoming MIDI message (frame is its offset in the block). Collected and handed to
  // learning, in order, before the block's audio; control changes on any channel learn and play.
  void midi(const std::uint8_t* data, std::uint32_t size, std::uint32_t frame);
  // Hands the collected MIDI to learning now (process does it itself; a CLAP flush has no audio).
  void deliverMidi();
  // The block's audio: inputs[0..inputCount) and outputs[0..outputCount), 1 or 2 each (a second
  // channel that is null counts as absent); may be the same buffers (in place). One channel on
  // either side gives the effect's mono behaviour. Nothing happens without a first input and output.
  void process(const float* const* inputs, std::uint32_t inputCount, float* const* outputs,
               std::uint32_t outputCount, std::uint32_t frames);

  // A parameter that learned controllers moved since the last take: its index and its value now,
  // on the format scale. Each move is reported once; a host change of the same parameter after
  // the move (hostValue) drops it, as the host then knows the value it set.
  struct learnedMove {
    int index;
    double value;
  };
  // Writes up to param::kCount moves into out, in index order; answers how many.
  int takeLearnedMoves(learnedMove (&out)[param::kCount]);

  // Any thread: whether a learned controller assignment changed since the last ask (learning
  // confirmed a controller), a change of the state that no parameter shows: a format tells its
  // host the project changed (CLAP state mark_dirty, from the main thread).
  bool takeAssignmentChange();

  // The editor's gestures in the order they happened, for a format that hands them to its host
  // from its audio thread (CLAP's process or flush). Queued only while queueGestures(true).
  struct gesture {
    enum kind : std::uint8_t { kBegin, kValue, kEnd };
    kind what;
    int index;
    double value;  // format scale, for kValue
  };
  static constexpr int kGestureQueueSize = 256;
  static constexpr int kGestureReserve = 2 * param::kCount;
  // Main thread: whether editor gestures are also queued for takeGesture (besides going to the
  // editor listener, which can ask its host for a flush). A queue that fills up because nobody
  // takes drops values first (the last kGestureReserve places are kept for begins and ends), and
  // then whole gestures: what is taken always has an end for every begin.
  void queueGestures(bool on);
  // Audio-thread rules (the one consumer): the next queued gesture into *out; false when none.
  bool takeGesture(gesture* out);

  // ---- Values and texts --------------------------------------------------------------------------
  // Any thread. The value parameter index acts with now, on the format scale (0 outside the six).
  double value(int index) const;
  // Main thread. The default (factory program 0's value) on the format scale.
  double defaultValue(int index) const;
  // Any thread. The normalised value that formatValue stands for: a value one of the programs
  // holds and that shows as formatValue (the current program first), else the arithmetic one.
  float normalisedFor(int index, double formatValue) const;
  // Main thread. The VST 2 display text of formatValue ("5.1", "Mic", "On"), at most 8 characters
  // and a terminator within capacity bytes. False for an index outside the six or no room.
  bool valueText(int index, double formatValue, char* out, std::size_t capacity);
  // Main thread. A text read back to a format value (formatValues::parseText).
  static bool textValue(int index, const char* text, double* formatValue);
  // Any thread: shows formatValue in an open editor without touching the sound (a host that
  // tells its controller side apart, VST3's setParamNormalized). hostValue shows it by itself.
  void showInEditor(int index, double formatValue);

  // ---- Programs ------------------------------------------------------------------------------------
  // Any thread, real-time safe: makes factory or saved program p (0..4) current, with its values
  // and learned controllers. False and nothing changes for another p.
  bool selectProgram(int program);
  // Any thread.
  int currentProgram() const;
  // Main thread. Program p's name (as VST 2 lists it), into out of at least kProgramNameBytes.
  bool programName(int program, char* out) const;

  // ---- State (main thread; may run beside the audio operations) ------------------------------------
  // The blob (stateBlob.h): the same bytes for the same settings, every time.
  void saveState(stateBlob::bytes& out);
  // Loads a blob of size bytes; false, and nothing changes, for one that stateBlob::read refuses.
  bool loadState(const std::uint8_t* data, std::size_t size);
  // The same as fields: the bank is copied into bank (kBankBytes), program and version set.
  void saveParts(std::int32_t* version, std::int32_t* program, std::uint8_t* bank);
  // Loads parts (a null bank keeps the bank and selects the program); false and nothing changes
  // for parts that stateBlob::acceptable refuses.
  bool loadParts(const stateBlob::stateParts& parts);

  // ---- Editor (main thread) ----------------------------------------------------------------------
  // The listener gestures and resize requests go to; null detaches. Attach before openEditor, and
  // detach (or close the editor) before the listener goes.
  void setEditorListener(editorListener* listener);
  // The host's scale factor (1, 1.5, 2; others snap to the nearest supported one at or above). It
  // wins over the environment and the desktop, and applies at the next open, or at the next idle
  // of an open editor (which then asks resizeEditor). False for a factor that is not positive.
  bool setEditorScale(double factor);
  // Whether the editor's Ctrl+Shift gesture starts MIDI learning (it does unless told otherwise).
  // An adapter that never hears a controller (a stand-in that only mirrors a host's controls)
  // does not offer it, so no outline waits for a controller that cannot come.
  void offerLearning(bool offered);
  // The size in pixels that the open editor has, or that the next open will have.
  bool editorSize(int* width, int* height);
  // Opens the editor as a child of parent: an X11 Window id (cast through std::uintptr_t) on
  // Linux, an HWND on Windows; null opens it offscreen. False when it is open already or the
  // window cannot be made.
  bool openEditor(void* parent);
  // The open editor's own window (X11 Window id or HWND), or null.
  void* editorWindow() const;
  bool editorIsOpen() const;
  // The host's idle or timer call: window events, then what changed is drawn.
  void editorIdle();
  // Closes the editor (ends gestures still open, which still reach the listener). Harmless when
  // closed.
  void closeEditor();

  // ---- For tests that link the adapter directly ---------------------------------------------------
  tinecho& effectForTests() { return *effect; }

 private:
  effectAdapter();
  static VstIntPtr VSTCALLBACK hostCallback(AEffect* record, VstInt32 opcode, VstInt32 index,
                                            VstIntPtr value, void* ptr, float opt);
  VstIntPtr answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt);
  void editorGesture(gesture::kind what, int index, double value);
  void updateConnections(bool secondInput, bool secondOutput);
  struct learnSnapshot {
    int program;
    float values[param::kCount];
    int controllers[param::kCount];
  };
  void snapshot(learnSnapshot& s) const;
  void noteLearning(const learnSnapshot& before);
  void pushGesture(const gesture& g);

  std::unique_ptr<tinecho> effect;
  std::unique_ptr<tinechoParamManager> texts;  // main thread: valueText's scratch registry

  // The pins the effect is told about (1 or 2 each); written by process before it asks.
  std::atomic<int> inputPins{2}, outputPins{2};

  // MIDI of the current block, waiting for deliverMidi (the audio thread only).
  static constexpr int kMidiBatch = 64;
  struct midiBatch;
  std::unique_ptr<midiBatch> pendingMidi;

  // Learned moves since the last take (audio thread only): one bit per parameter index.
  std::uint32_t movedMask = 0;
  std::atomic<bool> assignmentChanged{false};

  std::atomic<editorListener*> listener{nullptr};

  // Editor gestures for takeGesture: a single-producer (main), single-consumer (audio) ring.
  std::atomic<bool> gesturesQueued{false};
  gesture gestureRing[kGestureQueueSize] = {};
  std::atomic<std::uint32_t> gestureWrite{0}, gestureRead{0};
  // The producer's own: gestures whose begin is queued, and whose begin found no room.
  std::uint32_t openGestures = 0, droppedGestures = 0;
};
