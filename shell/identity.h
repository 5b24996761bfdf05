// The texts the host shows for this plug-in.
#pragma once

namespace identity {
constexpr const char* kEffectName = "Brickhut Reverb";
constexpr const char* kProductString = "Brickhut Reverb";
constexpr const char* kVendorString = "Coldwire Labs, Inc.";
}  // namespace identity
