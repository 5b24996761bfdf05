// What a CLAP host learns about the plug-in before it creates one: the descriptor the factory hands
// out (id, texts, version, features). Its texts and version are the plug-in's own facts
// (plugin/pluginInfo.h); what only CLAP has is written here once.
#pragma once

#include "clap/clapAbi.h"

namespace clapDescriptor {

// Stable forever: hosts' projects name the plug-in by it.
constexpr const char* kPluginId = "com.coldwire-labs.brickhut-reverb";

// Any thread: the one descriptor, valid for the life of the module.
const clap_plugin_descriptor& descriptor();

}  // namespace clapDescriptor
