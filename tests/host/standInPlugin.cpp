// A stand-in plug-in for the host library's tests: it writes one line to a log for each thing a
// host does to it (its entry point, each dispatcher call, a run of process calls, its library's
// unload), and like some real plug-ins it sets itself up only in effOpen: before that it is silent.
// Plain C-style code, so that nothing keeps the library loaded after the host unloads it.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vst/aeffect.h"

#if defined(_WIN32)
#define STAND_IN_EXPORT extern "C" __declspec(dllexport)
#else
#define STAND_IN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {
char logPath[4096];
char lastLine[32];

void logLine(const char* line) {
  // A run of process calls is one line.
  if (std::strcmp(line, "process") == 0 && std::strcmp(lastLine, "process") == 0) return;
  std::snprintf(lastLine, sizeof lastLine, "%s", line);
  if (!logPath[0]) return;
  if (FILE* f = std::fopen(logPath, "a")) {
    std::fprintf(f, "%s\n", line);
    std::fclose(f);
  }
}

// Written when the library is unloaded.
struct UnloadLine {
  ~UnloadLine() { logLine("unload"); }
} unloadLine;

struct Instance {
  AEffect effect;
  bool opened;
};

Instance* instanceOf(AEffect* e) { return static_cast<Instance*>(e->object); }

VstIntPtr VSTCALLBACK dispatcher(AEffect* e, VstInt32 opcode, VstInt32, VstIntPtr value, void*, float) {
  char line[32];
  switch (opcode) {
    case effOpen:
      instanceOf(e)->opened = true;
      logLine("open");
      return 0;
    case effClose:
      logLine("close");
      delete instanceOf(e);
      return 1;
    case effSetSampleRate:
      logLine("rate");
      return 0;
    case effSetBlockSize:
      logLine("block");
      return 0;
    case effMainsChanged:
      logLine(value ? "resume" : "suspend");
      return 0;
    default:
      std::snprintf(line, sizeof line, "opcode %d", static_cast<int>(opcode));
      logLine(line);
      return 0;
  }
}

// Half the input once opened, silence before.
void VSTCALLBACK processReplacing(AEffect* e, float** inputs, float** outputs, VstInt32 frames) {
  logLine("process");
  const float gain = instanceOf(e)->opened ? 0.5f : 0.0f;
  for (int c = 0; c < 2; ++c)
    for (VstInt32 i = 0; i < frames; ++i) outputs[c][i] = gain * inputs[c][i];
}

void VSTCALLBACK setParameter(AEffect*, VstInt32, float) {}
float VSTCALLBACK getParameter(AEffect*, VstInt32) { return 0.0f; }
}  // namespace

// Where the log goes; without it, the BH_STAND_IN_LOG environment variable names the file.
STAND_IN_EXPORT void bhStandInLogTo(const char* path) { std::snprintf(logPath, sizeof logPath, "%s", path); }

STAND_IN_EXPORT AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback audioMaster) {
  if (!logPath[0])
    if (const char* path = std::getenv("BH_STAND_IN_LOG")) bhStandInLogTo(path);
  logLine("entry");
  if (!audioMaster) return nullptr;
  auto* instance = new Instance{};
  AEffect& e = instance->effect;
  e.magic = kEffectMagic;
  e.dispatcher = dispatcher;
  e.setParameter = setParameter;
  e.getParameter = getParameter;
  e.processReplacing = processReplacing;
  e.numPrograms = 1;
  e.numInputs = 2;
  e.numOutputs = 2;
  e.flags = effFlagsCanReplacing;
  e.object = instance;
  e.uniqueID = fourCharId('S', 't', 'n', 'd');
  e.version = 1;
  return &e;
}
