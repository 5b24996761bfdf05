// What the host heard of the editor's gestures: its begin, end and automate calls, as values that
// read well in failures.
#pragma once

#include <cmath>
#include <ostream>
#include <vector>

#include "host/testHost.h"

struct hostEdit {
  VstInt32 opcode;
  VstInt32 index;
  float value;
  // Automated values are compared to within float rounding of the expected arithmetic.
  bool operator==(const hostEdit& o) const {
    return opcode == o.opcode && index == o.index && std::fabs(value - o.value) < 1e-5f;
  }
  static hostEdit begin(VstInt32 index) { return {audioMasterBeginEdit, index, 0.0f}; }
  static hostEdit end(VstInt32 index) { return {audioMasterEndEdit, index, 0.0f}; }
  static hostEdit automate(VstInt32 index, float value) { return {audioMasterAutomate, index, value}; }
};

// Begin, end and automate calls the host has recorded since its last clearCalls.
inline std::vector<hostEdit> editsOf(const Host& host) {
  std::vector<hostEdit> result;
  for (const HostCall& call : host.calls()) {
    if (call.opcode == audioMasterBeginEdit || call.opcode == audioMasterEndEdit) {
      result.push_back({call.opcode, call.index, 0.0f});
    } else if (call.opcode == audioMasterAutomate) {
      result.push_back({call.opcode, call.index, call.opt});
    }
  }
  return result;
}

inline void PrintTo(const hostEdit& e, std::ostream* os) {
  const char* name = e.opcode == audioMasterBeginEdit ? "begin" : e.opcode == audioMasterEndEdit ? "end" : "automate";
  *os << name << "(" << e.index;
  if (e.opcode == audioMasterAutomate) *os << ", " << e.value;
  *os << ")";
}
