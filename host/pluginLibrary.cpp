/*
 * Loads a plug-in binary into the process and ties it to a shared_ptr, so the module is released
 * when the last owner lets go. open builds on openModule, then looks up an entry point through
 * symbol and stores it. Pointers got from symbol or entry must not be used after that release.
 */
#include "host/pluginLibrary.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#if defined(_WIN32)
std::string nativePath(const std::string& path) {
  // Only a path with a leading slash gets the drive: "/tmp/a.dll" becomes "Z:\tmp\a.dll", while
  // "C:/a.dll" just has its slash turned.
  std::string p = (!path.empty() && path[0] == '/') ? "Z:" + path : path;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}
#endif

namespace {

void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}
}  // namespace

std::shared_ptr<PluginLibrary> PluginLibrary::openModule(const std::string& path, std::string* error) {
#if defined(_WIN32)
  HMODULE module = LoadLibraryA(nativePath(path).c_str());
  if (!module) {
    setError(error, "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")");
    return nullptr;
  }
  return std::shared_ptr<PluginLibrary>(new PluginLibrary(module, nullptr, path));
#else
  // RTLD_NOW makes unresolved symbols fail here, not at a later call; RTLD_LOCAL keeps this
  // module's symbols from resolving those of modules loaded later.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    setError(error, "cannot load " + path + ": " + (why ? why : "unknown error"));
    return nullptr;
  }
  return std::shared_ptr<PluginLibrary>(new PluginLibrary(handle, nullptr, path));
#endif
}

std::shared_ptr<PluginLibrary> PluginLibrary::open(const std::string& path, std::string* error) {
  auto library = openModule(path, error);
  if (!library) return nullptr;
  auto entry = reinterpret_cast<PluginEntry>(library->symbol("VSTPluginMain"));
  if (!entry) entry = reinterpret_cast<PluginEntry>(library->symbol("main"));
  // Returning drops the only reference, so the destructor unloads the module.
  if (!entry) {
    setError(error, path + " has no VST entry point");
    return nullptr;
  }
  library->entry_ = entry;
  return library;
}

PluginLibrary::~PluginLibrary() {
#if defined(_WIN32)
  FreeLibrary(static_cast<HMODULE>(handle_));
#else
  dlclose(handle_);
#endif
}

void* PluginLibrary::symbol(const char* name) const {
#if defined(_WIN32)
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
  return dlsym(handle_, name);
#endif
}
