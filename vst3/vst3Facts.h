// What a VST 3 host learns about the plug-in before it creates it: the one class, its id, category,
// sub-categories and versions. The factory answers these and moduleinfo.json is written from them
// (vst3/moduleInfo), so the two always agree.
#pragma once

#include <cstdint>

#include "plugin/pluginInfo.h"

namespace vst3Facts {

// The class id, as four words. Never changes: hosts keep it in every saved project.
constexpr std::uint32_t kClassIdWords[4] = {0xE4E2DF2Bu, 0xD6344249u, 0xB05E5239u, 0x004345BFu};

// One class: the processor and its controller are one object.
constexpr const char* kCategory = "Audio Module Class";
constexpr const char* kSubCategories = "Fx|Delay";
constexpr std::uint32_t kClassFlags = 0;
constexpr const char* kSdkVersion = "VST 3.8.1";
constexpr const char* kVendorUrl = "";
constexpr const char* kVendorEmail = "";
// The bundle, and the binary inside it, carry this name.
constexpr const char* kModuleName = "BrickhutReverb";

}  // namespace vst3Facts

namespace vst3Facts {

// ---- Parameter ids beyond the six (theirs are param::kTable's vst3Id) ----------------------
// The program list's selector, and one hidden proxy per MIDI controller number: a VST 3 host
// delivers controllers only as changes of the parameters IMidiMapping names, so the proxies carry
// the raw controllers to learning.
constexpr std::uint32_t kProgramParamId = 0x1000;
constexpr std::uint32_t kProxyParamBase = 0x2000;
constexpr int kProxyCount = 128;
constexpr std::int32_t kProgramListId = 1;
constexpr const char* kProgramListName = "Factory Programs";

}  // namespace vst3Facts
