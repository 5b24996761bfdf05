// VST 3 parameter-change queues of any shape: any ids (the six, the program selector, the
// controller proxies, ids of nobody), any values (not numbers, infinities, outside 0..1), points at
// any offsets in any order, blocks of 0 to 256 frames, mono on either side. The output stays
// finite; what the plug-in reports back names its own parameters with values in 0..1, and the
// values the controller answers stay in 0..1.
#include "fuzz/vst3FuzzHost.h"
#include "shell/programRecord.h"

namespace {
vst3::ParamID idFrom(fuzzing::Reader& in) {
  const std::uint8_t pick = in.byte();
  switch (pick % 4) {
    case 0: return pick / 4 % 6;
    case 1: return 0x1000;
    case 2: return 0x2000 + pick / 4 % 128;
    default: return in.u32();
  }
}

double valueFrom(fuzzing::Reader& in) {
  const std::uint8_t pick = in.byte();
  if (pick < 200) return pick / 199.0;
  const double odd[] = {-1.0, 2.0, NAN, INFINITY, -INFINITY, 1e300, -0.0, 0.5000001};
  return odd[pick % 8];
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Reader in(data, size);
  auto plugin = vst3fuzzing::newInstance();
  // Controllers learned, so that the proxies reach the parameters.
  std::vector<std::uint8_t> state = plugin->componentState();
  for (int i = 0; i < 6; ++i) state[12 + kRecordControllersOffset + i] = static_cast<std::uint8_t>(in.byte() % 128);
  plugin->loadComponentState(state);
  while (!in.done()) {
    for (int queues = in.byte() % 8; queues > 0; --queues) {
      const vst3::ParamID id = idFrom(in);
      vst3::int32 index = 0;
      vst3::IParamValueQueue* queue = plugin->changes.addParameterData(&id, &index);
      for (int points = in.byte() % 5; points > 0; --points)
        queue->addPoint(static_cast<vst3::int32>(static_cast<std::int8_t>(in.byte())) * 3, valueFrom(in), &index);
    }
    const std::uint8_t shape = in.byte();
    vst3fuzzing::run(*plugin, shape & 0x04 ? 0 : in.byte() + 1, shape & 0x01, shape & 0x02);
    for (vst3::int32 q = 0; q < plugin->outputChanges.getParameterCount(); ++q) {
      vst3::IParamValueQueue* queue = plugin->outputChanges.getParameterData(q);
      const vst3::ParamID id = queue->getParameterId();
      if (id > 5 && id != 0x1000) fuzzing::fault("an output change names no parameter of ours");
      for (vst3::int32 p = 0; p < queue->getPointCount(); ++p) {
        vst3::int32 offset = 0;
        vst3::ParamValue value = 0;
        queue->getPoint(p, &offset, &value);
        if (!(value >= 0.0 && value <= 1.0)) fuzzing::fault("an output change outside 0..1");
      }
    }
    for (vst3::ParamID id : {0u, 1u, 2u, 3u, 4u, 5u, 0x1000u}) {
      const double v = plugin->controller->getParamNormalized(id);
      if (!(v >= 0.0 && v <= 1.0)) fuzzing::fault("a value outside 0..1");
    }
  }
  return 0;
}
