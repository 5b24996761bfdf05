// What the host learns about the plug-in before any audio flows: its texts, ids, version, the
// record's programs and channels, the capabilities it answers yes to and the editor's size. The
// one place these facts are written; header-only, so every layer can read them.
#pragma once

#include "vst/aeffect.h"

namespace pluginInfo {

// ---- Texts the host shows -----------------------------------------------------------------
constexpr const char* kEffectName = "Brickhut Reverb";
constexpr const char* kProductString = "Brickhut Reverb";
constexpr const char* kVendorString = "Coldwire Labs, Inc.";

// ---- Ids and version ----------------------------------------------------------------------
constexpr VstInt32 kUniqueId = fourCharId('C', 'W', 'r', 'v');
// The one version of the project: every format's identity and the render tool show it.
constexpr int kVersionMajor = 2;
constexpr int kVersionMinor = 1;
constexpr int kVersionMicro = 0;
constexpr const char* kVersionText = "2.1.0";
static_assert(kVersionMinor < 10 && kVersionMicro < 10, "the derived versions below give each one digit");
// VST 2's vendor version, as hosts read it: 2.1.0 is 2100.
constexpr VstInt32 kVendorVersion = kVersionMajor * 1000 + kVersionMinor * 100 + kVersionMicro * 10;
// LV2's version has no major part (the plug-in's URI is one) and reads an odd number, or a minor of
// 0, as a development build. So its minor is our major and minor as one number and its micro our
// micro, each times ten: every release reads as one, later versions sort higher, and 2.1.0 (210.0)
// is above the 2.100 that bundles announced before.
constexpr int kLv2MinorVersion = (kVersionMajor * 10 + kVersionMinor) * 10;
constexpr int kLv2MicroVersion = kVersionMicro * 10;

// ---- The record ---------------------------------------------------------------------------
constexpr int kProgramCount = 5;
constexpr bool isProgram(long long p) { return p >= 0 && p < kProgramCount; }
// The record always announces two of each; the echo voice serves what the host connects.
constexpr int kInputCount = 2;
constexpr int kOutputCount = 2;

// The canDo texts answered with 1 (compared exactly); every other text is "don't know", never "no".
constexpr const char* kCapabilities[] = {
    "plugAsChannelInsert", "receiveVstMidiEvent", "plugAsSend", "1in1out", "1in2out", "2in2out",
};

// ---- Editor -------------------------------------------------------------------------------
// The panel bitmap's size, and so the window's at 1x; the editor also opens at 1.5x and 2x
// (editor/editorScale.h), each size fixed while the window is open.
constexpr int kEditorWidth = 500;
constexpr int kEditorHeight = 402;

}  // namespace pluginInfo
