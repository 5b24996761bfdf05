// Loads a plug-in binary the way a DAW does (dlopen / LoadLibrary) and finds its entry point.
#pragma once

#include <memory>
#include <string>

#include "vst/aeffect.h"

using PluginEntry = AEffect*(VSTCALLBACK*)(audioMasterCallback);

#if defined(_WIN32)
// Any thread. The path as LoadLibrary takes it: under Wine the tests are handed Unix paths, which
// the Z: drive maps.
std::string nativePath(const std::string& path);
#endif

class PluginLibrary {
 public:
  // Any thread. Answers null and fills error when the file cannot be loaded or has no entry point.
  static std::shared_ptr<PluginLibrary> open(const std::string& path, std::string* error = nullptr);
  // Any thread. Loads any module without looking for the VST 2 entry point (entry() is null): the
  // other formats' hosts find their own entry with symbol().
  static std::shared_ptr<PluginLibrary> openModule(const std::string& path, std::string* error = nullptr);
  ~PluginLibrary();

  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  PluginEntry entry() const { return entry_; }
  // Looks up any exported symbol (tests use it to see that "main" is there too).
  void* symbol(const char* name) const;
  const std::string& path() const { return path_; }
  // The loader's handle of the module (an HMODULE on Windows, dlopen's handle elsewhere).
  void* nativeHandle() const { return handle_; }

 private:
  PluginLibrary(void* handle, PluginEntry entry, std::string path)
      : handle_(handle), entry_(entry), path_(std::move(path)) {}
  void* handle_;
  PluginEntry entry_;
  std::string path_;
};
