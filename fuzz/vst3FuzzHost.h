// What the VST 3 fuzz targets share: the plug-in's factory linked in, one instance made and
// driven through the interfaces by the VST 3 test host, as a host drives it.
#pragma once

#include <memory>

#include "fuzz/fuzzHost.h"
#include "tests/vst3/vst3Host.h"

extern "C" vst3::IPluginFactory* VST3CALL GetPluginFactory();

namespace vst3fuzzing {

// One instance, set up for blocks of fuzzing::kBlock and processing.
inline std::unique_ptr<vst3test::instance> newInstance() {
  vst3::IPluginFactory* factory = GetPluginFactory();
  auto plugin = vst3test::instance::create(factory);
  factory->release();
  if (!plugin || !plugin->start(44100.0, fuzzing::kBlock)) fuzzing::fault("no instance");
  return plugin;
}

// One block of the fixed noise with the queued changes, stereo or mono on either side; a refused
// block or any non-finite output is a fault.
inline void run(vst3test::instance& plugin, int frames, bool monoIn = false, bool monoOut = false) {
  static float in[2][fuzzing::kBlock], out[2][fuzzing::kBlock];
  static bool filled = false;
  if (!filled) {
    fuzzing::fillNoise(in);
    filled = true;
  }
  if (frames > fuzzing::kBlock) frames = fuzzing::kBlock;
  float* ins[2] = {in[0], in[1]};
  float* outs[2] = {out[0], out[1]};
  if (plugin.process(ins, monoIn ? 1 : 2, outs, monoOut ? 1 : 2, frames) != vst3::kResultOk)
    fuzzing::fault("process refused a block");
  for (int c = 0; c < (monoOut ? 1 : 2); ++c)
    for (int i = 0; i < frames; ++i)
      if (!std::isfinite(out[c][i])) fuzzing::fault("finite input gave non-finite output");
}

}  // namespace vst3fuzzing
