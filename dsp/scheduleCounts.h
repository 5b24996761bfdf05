// Which schedule the echo voice's frames took. Counted only in the test build of the DSP library
// (compiled with BH_COUNT_SCHEDULES, see tests/dsp), so that a test can say which schedule a case
// ran; in the shipped binaries counting is nothing.
#pragma once

#include <cstdint>

#include "dsp/alwaysInline.h"

enum class echoSchedule : int {
  frameByFrame,  // a call of echoFrameByFrame
  steadyRead,    // a stretch read steady
  generalRead,   // a stretch read frame by frame in lanes
  retriedRead,   // a general read that would have reached the writes, retried on half the frames
  crossing,      // a stretch shortened to the frames that cross the line's end
  fastGlide,     // a stretch read gliding fast, each frame filtered as it is read
  count
};

#if defined(BH_COUNT_SCHEDULES)
// The test's thread only: a test runs one voice at a time and reads these between blocks.
inline std::uint64_t echoScheduleRuns[static_cast<int>(echoSchedule::count)] = {};
#endif

BH_ALWAYS_INLINE void counted([[maybe_unused]] echoSchedule s) {
#if defined(BH_COUNT_SCHEDULES)
  ++echoScheduleRuns[static_cast<int>(s)];
#endif
}
