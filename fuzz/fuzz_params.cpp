// setParameter sequences while processing: any index, any float, any block length. Finite input
// must always give finite output.
#include "fuzz/fuzzHost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Reader in(data, size);
  auto effect = fuzzing::newEffect();
  AEffect* e = fuzzing::record(*effect);
  char text[kVstMaxParamStrLen + 1];
  while (!in.done()) {
    const std::uint8_t op = in.byte();
    // Mostly the six parameters, now and then any index at all.
    const VstInt32 index = (op & 0x80) ? static_cast<VstInt32>(in.u32()) : (op & 7);
    const float value = in.f32();
    e->setParameter(e, index, value);
    if (e->getParameter(e, index) != value && value == value && index >= 0 && index < 6)
      fuzzing::fault("getParameter does not answer the value set");
    e->dispatcher(e, effGetParamDisplay, index, 0, text, 0);
    if (std::memchr(text, 0, sizeof text) == nullptr) fuzzing::fault("display not terminated");
    if (op & 0x40) e->dispatcher(e, effSetProgram, 0, in.byte() % 8, nullptr, 0);
    fuzzing::processAndCheck(e, in.byte());
  }
  fuzzing::processAndCheck(e);
  return 0;
}
