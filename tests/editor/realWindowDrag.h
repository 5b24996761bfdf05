// What a real-window drag of the Delay slider must have told the host: begin of edit, the
// automated values in the order the pointer reached them, end of edit.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/testHost.h"
#include "tests/support/panelPlaces.h"

// The values a drag from start passes through, one per travelled step of stepPixels.
inline std::vector<float> dragValues(float start, int steps, int stepPixels) {
  std::vector<float> values;
  for (int i = 1; i <= steps; ++i) values.push_back(start + static_cast<float>(i * stepPixels) / kDragRangePixels);
  return values;
}

inline ::testing::AssertionResult isDragRecord(const std::vector<HostCall>& calls, VstInt32 index,
                                               const std::vector<float>& values) {
  std::vector<const HostCall*> edits;
  for (const HostCall& call : calls) {
    if (call.opcode == audioMasterBeginEdit || call.opcode == audioMasterEndEdit ||
        call.opcode == audioMasterAutomate)
      edits.push_back(&call);
  }
  if (edits.size() != values.size() + 2)
    return ::testing::AssertionFailure() << edits.size() << " edit calls, expected " << values.size() + 2;
  if (edits.front()->opcode != audioMasterBeginEdit || edits.front()->index != index)
    return ::testing::AssertionFailure() << "the first call is not beginEdit(" << index << ")";
  if (edits.back()->opcode != audioMasterEndEdit || edits.back()->index != index)
    return ::testing::AssertionFailure() << "the last call is not endEdit(" << index << ")";
  for (std::size_t i = 0; i < values.size(); ++i) {
    const HostCall& call = *edits[i + 1];
    if (call.opcode != audioMasterAutomate || call.index != index || std::fabs(call.opt - values[i]) > 1e-5f)
      return ::testing::AssertionFailure() << "call " << i + 1 << " is opcode " << call.opcode << " index "
                                           << call.index << " value " << call.opt << ", expected automate("
                                           << index << ", " << values[i] << ")";
  }
  return ::testing::AssertionSuccess();
}
