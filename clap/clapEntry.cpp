// The module's entry: the exported clap_entry, the plug-in factory with its one descriptor, and
// the preset-discovery factory. init does no work (hosts scan with it), so repeated init and
// deinit calls need no count; get_factory answers before init too.
#include <cstring>
#include <new>

#include "clap/clapAbi.h"
#include "clap/clapDescriptor.h"
#include "clap/clapPlugin.h"
#include "clap/clapPresets.h"
#include "plugin/pluginInfo.h"
#include "resources/moduleHandle.h"

#if defined(_WIN32)
#include <windows.h>
#define BH_CLAP_EXPORT __declspec(dllexport)
#else
#define BH_CLAP_EXPORT __attribute__((visibility("default")))
#endif

namespace {
constexpr const char* kFeatures[] = {"audio-effect", "delay", "stereo", nullptr};

const clap_plugin_descriptor kDescriptor = {
    CLAP_VERSION_DECLARED,
    clapDescriptor::kPluginId,
    pluginInfo::kEffectName,
    pluginInfo::kVendorString,
    "",  // url
    "",  // manual_url
    "",  // support_url
    pluginInfo::kVersionText,
    "An echo box's repeats through a soft clipper, a gliding delay line and a filter pair",
    kFeatures,
};

std::uint32_t CLAP_CALL pluginCount(const clap_plugin_factory*) { return 1; }

const clap_plugin_descriptor* CLAP_CALL pluginDescriptor(const clap_plugin_factory*, std::uint32_t index) {
  return index == 0 ? &kDescriptor : nullptr;
}

const clap_plugin* CLAP_CALL createPlugin(const clap_plugin_factory*, const clap_host* host, const char* id) {
  if (!host || !id || std::strcmp(id, clapDescriptor::kPluginId) != 0) return nullptr;
  if (!clapVersionIsCompatible(host->clap_version)) return nullptr;
  try {
    return clapPlugin::create(host);
  } catch (...) {
    return nullptr;
  }
}

const clap_plugin_factory kPluginFactory = {pluginCount, pluginDescriptor, createPlugin};

bool CLAP_CALL entryInit(const char*) { return true; }
void CLAP_CALL entryDeinit() {}

const void* CLAP_CALL entryFactory(const char* id) {
  if (!id) return nullptr;
  if (std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0) return &kPluginFactory;
  if (std::strcmp(id, CLAP_PRESET_DISCOVERY_FACTORY_ID) == 0) return &clapPresets::discoveryFactory();
  return nullptr;
}
}  // namespace

const clap_plugin_descriptor& clapDescriptor::descriptor() { return kDescriptor; }

// A namespace-scope const object has internal linkage in C++ unless declared extern.
extern "C" {
BH_CLAP_EXPORT extern const clap_plugin_entry clap_entry;
const clap_plugin_entry clap_entry = {CLAP_VERSION_DECLARED, entryInit, entryDeinit, entryFactory};
}

#if defined(_WIN32)
// The bitmaps are resources of this DLL, not of the host: keep our own instance handle for them.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) setModuleHandle(instance);
  return TRUE;
}
#endif
