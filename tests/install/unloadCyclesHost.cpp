// unload_cycles MODULE CYCLES: loads and unloads a plug-in binary CYCLES times, the way a host that
// scans in its own process does, and in each cycle asks it for its plug-in as such a scan would:
// VST 2's entry point and close, LV2's descriptor with an instance made and freed, or CLAP's entry
// with an instance created, initialised and destroyed. Run under
// valgrind, whatever a cycle leaves behind adds up to CYCLES times its size.
#include <dlfcn.h>
#include <lv2/core/lv2.h>

#include <cstdio>
#include <cstdlib>

#include "clap/clapAbi.h"
#include "vst/aeffect.h"

namespace {
VstIntPtr VSTCALLBACK hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

const void* CLAP_CALL noExtension(const clap_host*, const char*) { return nullptr; }
void CLAP_CALL noRequest(const clap_host*) {}
const clap_host kClapHost = {{1, 2, 10}, nullptr, "unload_cycles", "", "", "1", noExtension, noRequest, noRequest, noRequest};

bool scanClap(const clap_plugin_entry* entry, const char* path) {
  if (!entry->init(path)) return false;
  const auto* factory = static_cast<const clap_plugin_factory*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
  const clap_plugin_descriptor* descriptor = factory ? factory->get_plugin_descriptor(factory, 0) : nullptr;
  const clap_plugin* plugin = descriptor ? factory->create_plugin(factory, &kClapHost, descriptor->id) : nullptr;
  const bool found = plugin && plugin->init(plugin);
  if (plugin) plugin->destroy(plugin);
  entry->deinit();
  return found;
}

// What a scan asks of the binary in one cycle; false when it finds no plug-in.
bool scan(void* module, const char* path) {
  using vstEntry = AEffect* (*)(audioMasterCallback);
  using lv2Entry = const LV2_Descriptor* (*)(uint32_t);
  if (auto entry = reinterpret_cast<vstEntry>(dlsym(module, "VSTPluginMain"))) {
    AEffect* effect = entry(hostCallback);
    if (!effect) return false;
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    return true;
  }
  if (auto entry = reinterpret_cast<lv2Entry>(dlsym(module, "lv2_descriptor"))) {
    const LV2_Descriptor* descriptor = entry(0);
    const LV2_Feature* const none[] = {nullptr};
    LV2_Handle instance = descriptor ? descriptor->instantiate(descriptor, 48000, "", none) : nullptr;
    if (!instance) return false;
    descriptor->cleanup(instance);
    return true;
  }
  if (auto entry = static_cast<const clap_plugin_entry*>(dlsym(module, "clap_entry"))) return scanClap(entry, path);
  return false;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int cycles = std::atoi(argv[2]);
  for (int i = 0; i < cycles; ++i) {
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      std::fprintf(stderr, "FAILED: %s\n", dlerror());
      return 1;
    }
    const bool found = scan(module, argv[1]);
    dlclose(module);
    if (!found) {
      std::fprintf(stderr, "FAILED: no plug-in in %s\n", argv[1]);
      return 1;
    }
  }
  std::printf("%d loads and unloads of %s\n", cycles, argv[1]);
  return 0;
}
