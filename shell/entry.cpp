// The plug-in's two exported entry points. Older hosts look the same function up as "main".
#include "resources/moduleHandle.h"
#include "shell/tinecho.h"

#if defined(_WIN32)
#include <windows.h>
#endif

#if defined(_WIN32)
#define BH_EXPORT extern "C" __declspec(dllexport)
#else
#define BH_EXPORT extern "C" __attribute__((visibility("default")))
#endif

BH_EXPORT AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback audioMaster) {
  if (!audioMaster) return nullptr;
  // A host that does not know the version request is too old for us.
  if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0) == 0) return nullptr;
  try {
    auto* effect = new tinecho(audioMaster);
    return effect->getAeffect();
  } catch (...) {
    return nullptr;
  }
}

#if defined(_WIN32)
// The bitmaps are resources of this DLL, not of the host: keep our own instance handle for them.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) setModuleHandle(instance);
  return TRUE;
}
#endif

#if !defined(_WIN32)
// "main" cannot be declared under its own name in C++; the assembler name gives the same symbol.
BH_EXPORT AEffect* mainEntry(audioMasterCallback audioMaster) __asm__("main");
AEffect* mainEntry(audioMasterCallback audioMaster) { return VSTPluginMain(audioMaster); }
#endif
