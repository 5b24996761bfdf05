// Counting of what the plug-in's binary calls of the allocator and the lock functions, for the
// cases that hold its audio path to the real-time rules. Each platform counts its own way and
// every realtime program links exactly one implementation: Linux replaces the functions for the
// whole program (audioPathCountersLinux.cpp), Windows rewrites the loaded DLL's import slots
// (audioPathCountersWin32.cpp).
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "host/pluginLibrary.h"

namespace audioPath {

struct Counts {
  long allocations = 0, frees = 0, news = 0, locks = 0;
  long total() const { return allocations + frees + news + locks; }
};

// Test-program thread, in each case's set-up: points the counting at the loaded binary; a failure
// says why the counters could not see its calls.
::testing::AssertionResult watchBinary(const PluginLibrary& library);
// The same for the loaded binary that holds code (a function it exports): a binary of another
// format than VST 2.
::testing::AssertionResult watchBinaryHolding(const void* code);

// Runs f with counting on, on the calling thread only; answers what the binary called meanwhile.
// The std::function is built before counting starts: its own storage is not counted.
Counts watch(const std::function<void()>& f);

}  // namespace audioPath
