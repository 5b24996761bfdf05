// The module's exported entry points: the factory, and the load and unload calls each platform's
// hosts make around it. Nothing else leaves the binary (exports.map, exports.def).
#include "resources/moduleHandle.h"
#include "vst3/vst3Factory.h"

#if defined(_WIN32)
#include <windows.h>
#define BH_EXPORT extern "C" __declspec(dllexport)
#else
#define BH_EXPORT extern "C" __attribute__((visibility("default")))
#endif

BH_EXPORT vst3::IPluginFactory* VST3CALL GetPluginFactory() { return vst3Factory::instance(); }

// Hosts may enter and leave more than once; there is nothing to set up or tear down beyond the
// static factory, so each call only answers yes.
#if defined(_WIN32)
BH_EXPORT bool InitDll() { return true; }
BH_EXPORT bool ExitDll() { return true; }

// The bitmaps are resources of this DLL, not of the host: keep our own instance handle for them.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) setModuleHandle(instance);
  return TRUE;
}
#else
BH_EXPORT bool ModuleEntry(void*) { return true; }
BH_EXPORT bool ModuleExit() { return true; }
#endif
