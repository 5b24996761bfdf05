// Each of the echo voice's schedules (the table at the head of dsp/echoVoice.cpp) in a case that
// takes it, compared bit for bit with the plain path. The test build of the DSP library counts the
// schedules each block's frames took (dsp/scheduleCounts.h), so each case also shows that its
// schedule ran.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "dsp/echoVoice.h"
#include "dsp/scheduleCounts.h"
#include "tests/support/plainEchoVoice.h"
#include "tests/support/signals.h"

namespace {

const char* const scheduleNames[] = {"frame by frame", "steady read",  "general read",
                                     "retried read",   "crossing",     "fast glide"};
static_assert(std::size(scheduleNames) == static_cast<std::size_t>(echoSchedule::count));

std::uint64_t runsOf(echoSchedule s) { return echoScheduleRuns[static_cast<int>(s)]; }

struct scenario {
  const char* name;
  float rate;
  float delayMs;         // the delay at the start
  float otherMs;         // and the one it swaps with every swapFrames (the same: no glide)
  int swapFrames;
  int blockFrames;       // the host's block
  int frames;            // in all
  int inputSelect;       // 0 Mic, 1 Line
  echoSchedule taken;    // the schedule the case is there for
  echoSchedule neither;  // one it must not take (the same as taken: no such check)
};

// The delays and rates of each case put the heads where its schedule is taken: a glide of a few
// milliseconds moves the distance by less than fastGlide samples a stretch, 20 and 150 ms swapped
// by far more; a line is crossed every 14400 samples or so; at 1 kHz the shortest delay is 4
// samples, shorter than a stretch, and a stretch's reads would reach its writes.
using s = echoSchedule;
const scenario scenarios[] = {
    {"steady, Mic", 48000.0f, 77.73f, 77.73f, 0, 512, 96000, 0, s::steadyRead, s::fastGlide},
    {"steady, Line", 48000.0f, 77.73f, 77.73f, 0, 512, 96000, 1, s::steadyRead, s::fastGlide},
    {"slow glide", 48000.0f, 77.73f, 79.0f, 24000, 512, 96000, 1, s::generalRead, s::fastGlide},
    {"fast glide, Mic", 48000.0f, 20.0f, 150.0f, 4096, 512, 96000, 0, s::fastGlide, s::fastGlide},
    {"fast glide, Line", 48000.0f, 20.0f, 150.0f, 4096, 512, 96000, 1, s::fastGlide,
     s::fastGlide},
    {"crossing the line's end", 44100.0f, 150.0f, 150.0f, 0, 1499, 132300, 1, s::crossing,
     s::fastGlide},
    {"a delay of a few samples", 1000.0f, 4.0f, 4.0f, 0, 64, 8000, 0, s::generalRead,
     s::steadyRead},
    {"a retry, gliding", 1000.0f, 4.0f, 150.0f, 200, 65, 8000, 1, s::retriedRead,
     s::retriedRead},
    {"one-frame blocks", 48000.0f, 77.73f, 77.73f, 0, 1, 4000, 0, s::frameByFrame,
     s::generalRead},
    {"two-frame blocks, gliding", 48000.0f, 20.0f, 150.0f, 1000, 2, 8000, 1, s::frameByFrame,
     s::fastGlide},
};

// What each schedule ran, for a failure's message.
std::string countsText() {
  std::string text;
  for (int k = 0; k < static_cast<int>(echoSchedule::count); ++k) {
    text += std::string(k ? ", " : "") + scheduleNames[k] + " " +
            std::to_string(echoScheduleRuns[k]);
  }
  return text;
}

TEST(echoVoiceSchedules, EachCaseTakesItsScheduleAndGivesThePlainPathsBits) {
  for (const scenario& c : scenarios) {
    SCOPED_TRACE(c.name);
    echoVoice tuned;
    plainPath::voice plain;
    tuned.setSampleRate(c.rate);
    plain.setSampleRate(c.rate);
    tuned.setInputSelect(c.inputSelect);
    plain.inputSelect = c.inputSelect;
    tuned.setMicLevel(0.6f);
    plain.micLevel = 0.6f;
    std::fill(std::begin(echoScheduleRuns), std::end(echoScheduleRuns), 0);
    testSignals::noise signal(21);
    std::vector<float> in0(c.blockFrames), in1(c.blockFrames);
    bool other = false;
    int sinceSwap = 0;
    for (int done = 0; done < c.frames; done += c.blockFrames) {
      if (done == 0 || (c.swapFrames > 0 && sinceSwap >= c.swapFrames)) {
        const float ms = other ? c.otherMs : c.delayMs;
        tuned.setDelayTime(ms);
        plain.setDelayTime(ms);
        other = !other;
        sinceSwap = 0;
      }
      for (int i = 0; i < c.blockFrames; ++i) {
        in0[i] = signal.next();
        in1[i] = signal.next();
      }
      ASSERT_TRUE(plainPath::sameBlock(tuned, plain, in0.data(), in1.data(), c.blockFrames, 2, 2))
          << "block at frame " << done;
      sinceSwap += c.blockFrames;
    }
    EXPECT_GT(runsOf(c.taken), 0u) << scheduleNames[static_cast<int>(c.taken)] << " never ran: "
                                   << countsText();
    if (c.neither != c.taken) {
      EXPECT_EQ(runsOf(c.neither), 0u)
          << scheduleNames[static_cast<int>(c.neither)] << " ran: " << countsText();
    }
  }
}

}  // namespace
