// Which layout a saved state follows, told by the version of the plug-in that wrote it. A format
// whose state carries the writer's version (LV2's today) reads it through writtenBy: a state of a
// layout this build knows loads whatever version wrote it, and only a state this build cannot read
// is refused. Header-only; any thread.
#pragma once

#include "plugin/pluginInfo.h"

namespace stateLayout {

enum layout {
  unknown,
  // The five program records as the VST 2 bank chunk and the current program (a format may add
  // properties that older builds pass over, such as LV2's control port values).
  bankAndProgram,
};

// Each layout with the first version that wrote it, oldest first. A version that changes the
// layout adds a row; the rows before it stay, so that older states still load.
struct firstWriter {
  VstInt32 version;
  layout written;
};
constexpr firstWriter kLayouts[] = {
    {1, bankAndProgram},
};

// The layout of a state written by version: unknown for no version at all (0 or less) and for a
// version later than this build, which may write a layout this build has never seen.
constexpr layout writtenBy(long long version) {
  if (version > pluginInfo::kVendorVersion) return unknown;
  layout found = unknown;
  for (const firstWriter& row : kLayouts)
    if (version >= row.version) found = row.written;
  return found;
}

static_assert(writtenBy(pluginInfo::kVendorVersion) == bankAndProgram, "this build reads its own states");

}  // namespace stateLayout
