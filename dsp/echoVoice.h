// The echo voice: the whole signal path of the box for one effect instance, host-free.
// Holds this instance's rate values, the two delay lines, the four filter sections, the
// saturating preamplifier, the feedback samples and the DSP values the parameters drive.
#pragma once

#include <atomic>
#include <cstdint>

#include "dsp/butterworthSection.h"
#include "dsp/delayLine.h"
#include "dsp/dspRates.h"
#include "dsp/saturationCurve.h"
#include "plugin/parameters.h"

class echoVoice {
 public:
  static constexpr float inputGain = 0.8f;
  static constexpr float highPassCutoff = 200.0f;
  static constexpr float lowPassCutoff = 2500.0f;
  static constexpr float rightDelayOffsetMs = 3.0f;
  static constexpr float longestDelayMs = param::kDelayMaxMs;
  // Lines this long hold the longest right-line delay up to 94.1 kHz.
  static constexpr std::uint32_t baseLineLength = 14400;
  // Rate up to which the longest delay keeps its true time; memory for it is taken up front.
  static constexpr float highestTrueRate = 192000.0f;
  // Mic Level and the Depth fraction are held within this magnitude: far beyond any setting a
  // host or chunk means, yet small enough that no gain or mix can overflow for audio input. Only
  // values far outside the parameters' ranges meet it (a README departure).
  static constexpr float settingLimit = 1.0e6f;

  // Host thread, at the effect's construction. Takes all the memory the audio path will use.
  echoVoice();
  echoVoice(const echoVoice&) = delete;
  echoVoice& operator=(const echoVoice&) = delete;

  // Host thread, while processing is suspended: new rate values for this instance only, new filter
  // coefficients, and the delay lines re-timed at the next block start. A rate of 0 or less, not
  // finite or above 768 kHz is ignored.
  void setSampleRate(float rate);

  // Host thread, never beside process: the echo's history (both delay lines, the four filter
  // sections and the feedback samples) back to silence, as at construction, so the next block
  // starts with no tail. The settings, the rate and the delay time stay.
  void clearHistory();

  // Any thread, at any time (the audio thread reads them at its next stretch of up to 128 frames;
  // the delay time at the next block start). Values are real parameter values.
  void setMicLevel(float level);      // 0 to 1
  void setDelayTime(float ms);        // 4 to 150 ms (left line; the right line runs 3 ms longer)
  void setRepeat(float amount);       // 0 to 0.7
  void setDepth(float percent);       // 0 to 60: derives the dry and wet gains
  void setInputSelect(std::int32_t selector);  // 0 mic (preamp in the path), otherwise line
  void setPowerOn(std::int32_t on);   // 0 bypass (echo frozen), otherwise running

  // Audio thread. inputs/outputs hold two channel pointers each; connectedInputs and
  // connectedOutputs (1 or 2) choose the sources and the stereo or mono path. Outputs are
  // written, never added, after their frame's inputs are read, so buffers may be shared in place.
  void process(float** inputs, float** outputs, std::int32_t sampleFrames, int connectedInputs,
               int connectedOutputs);

  // Read-only views, for tests and diagnostics (any thread while the audio thread is idle).
  const dspRates& getRates() const { return rates; }
  const delayLine& getLeftLine() const { return leftLine; }
  const delayLine& getRightLine() const { return rightLine; }
  const butterworthHighPass& getLeftHighPass() const { return leftHighPass; }
  const butterworthHighPass& getRightHighPass() const { return rightHighPass; }
  const butterworthLowPass& getLeftLowPass() const { return leftLowPass; }
  const butterworthLowPass& getRightLowPass() const { return rightLowPass; }
  float getFeedbackLeft() const { return feedbackLeft; }
  float getFeedbackRight() const { return feedbackRight; }
  float getDryGain() const { return dryGain.load(std::memory_order_relaxed); }
  float getWetGain() const { return wetGain.load(std::memory_order_relaxed); }
  bool isDelayChangePending() const { return delayChanged.load(std::memory_order_relaxed); }
  // The line length the voice uses at a rate: 14400 while the longest delay fits, longer up to
  // 192 kHz, held there above.
  static std::uint32_t lineLengthFor(const dspRates& rateValues);

 private:
  // The values one stretch of samples runs with, read together.
  struct settings {
    std::int32_t powerOn;
    std::int32_t inputSelect;
    float micLevel;
    float repeat;
    float dryGain;
    float wetGain;
  };
  struct blockIo;        // the channel pointers of one block
  struct voices;         // the moving state of both voices in lanes
  struct frameFormulas;  // what one frame computes, with the settings of a run
  // The frames the signal path takes stage by stage: at most this many, and fewer than the delay.
  static constexpr std::int32_t stretchFrames = 128;
  // Fewer frames than this go through the path one voice and one frame at a time: putting the
  // voices into lanes and back costs more than the lanes save.
  static constexpr std::int32_t fewFrames = 3;
  settings loadSettings(std::uint32_t& generation) const;
  bool unchangedSince(std::uint32_t generation) const;
  void settingsChanged();

  // The filter sections' coefficients at the current rate values, and their lanes.
  void designFilters();
  voices take(bool twoOutputs);
  void keep(const voices& v, bool twoOutputs);
  template <bool twoOutputs>
  void run(const blockIo& io);
  template <bool mic, bool twoOutputs>
  std::int32_t echo(const blockIo& io, std::int32_t i, const frameFormulas& formulas,
                    std::uint32_t generation);
  template <bool mic, bool twoOutputs>
  std::int32_t echoFrameByFrame(const blockIo& io, std::int32_t i, const frameFormulas& formulas);
  template <bool twoOutputs>
  std::int32_t bypass(const blockIo& io, std::int32_t i, std::uint32_t generation) const;

  // Declared first: every line and section below reads it.
  dspRates rates;
  delayLine leftLine;
  delayLine rightLine;
  butterworthHighPass leftHighPass;
  butterworthHighPass rightHighPass;
  butterworthLowPass leftLowPass;
  butterworthLowPass rightLowPass;
  saturationCurve preamp;
  // The four sections' coefficients in the lanes the audio loop steps them in.
  butterworthStep<quad> sectionCoefficients;
  // Written and read by the audio thread only.
  float feedbackLeft = 0.0f;
  float feedbackRight = 0.0f;

  // Written by the parameter side on any thread, read by the audio thread. Until the first change
  // they hold the parameters' defaults.
  std::atomic<float> micLevel{param::kMicLevelDefault};
  std::atomic<float> delayTime{param::kDelayDefaultMs};
  std::atomic<bool> delayChanged{true};
  std::atomic<float> repeat{param::kRepeatDefault};
  std::atomic<float> dryGain{1.0f};
  std::atomic<float> wetGain{0.0f};
  std::atomic<std::int32_t> inputSelect{static_cast<std::int32_t>(param::kInputDefault)};
  std::atomic<std::int32_t> powerOn{static_cast<std::int32_t>(param::kPowerDefault)};
  // Counts the changes of the values above (all but the delay time), so the audio thread can see
  // with one read whether it must read them again.
  std::atomic<std::uint32_t> settingsGeneration{0};
};
