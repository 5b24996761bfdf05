// "DATA" resources of our own module: the plug-in DLL (handle kept from DllMain) or, in a test
// program, whichever module this code was linked into.
#include <windows.h>

#include <atomic>

#include "resources/dataResource.h"
#include "resources/moduleHandle.h"

namespace {
std::atomic<HMODULE> keptModule{nullptr};
}

void setModuleHandle(void* instance) { keptModule.store(static_cast<HMODULE>(instance)); }

void* moduleHandle() {
  HMODULE module = keptModule.load();
  if (module) return module;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&findDataResource), &module);
  return module;
}

DataResource findDataResource(int resourceId) {
  HMODULE module = static_cast<HMODULE>(moduleHandle());
  if (!module) return DataResource{};
  HRSRC info = FindResourceA(module, MAKEINTRESOURCEA(resourceId), "DATA");
  if (!info) return DataResource{};
  // Resource memory belongs to the loaded module: nothing to free.
  HGLOBAL handle = LoadResource(module, info);
  if (!handle) return DataResource{};
  const void* bytes = LockResource(handle);
  DWORD size = SizeofResource(module, info);
  if (!bytes || size == 0) return DataResource{};
  return DataResource{static_cast<const unsigned char*>(bytes), static_cast<std::size_t>(size)};
}
