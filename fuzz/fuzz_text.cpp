// The host's text and conversion requests with any index, value and argument: parameter names,
// labels and displays into 9-byte buffers, program names in and out, identity texts, and the
// vendor-specific conversion requests. Every buffer is heap memory of exactly its size.
#include <algorithm>
#include <vector>

#include "fuzz/fuzzHost.h"

namespace {
constexpr VstInt32 kConversions[] = {12345, 23456};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Reader in(data, size);
  auto effect = fuzzing::newEffect();
  AEffect* e = fuzzing::record(*effect);
  while (!in.done()) {
    const std::uint8_t op = in.byte();
    const VstInt32 index = (op & 0x80) ? static_cast<VstInt32>(in.u32()) : static_cast<VstInt32>(in.byte() % 8) - 1;
    switch (op & 7) {
      case 0: {  // a value first, so the display has something odd to show
        const float v = in.f32();
        e->setParameter(e, index, v);
      }
      [[fallthrough]];
      case 1: {
        for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
          std::unique_ptr<char[]> text(new char[kVstMaxParamStrLen + 1]);
          std::memset(text.get(), 'x', kVstMaxParamStrLen + 1);
          e->dispatcher(e, opcode, index, 0, text.get(), 0);
          if (std::memchr(text.get(), 0, kVstMaxParamStrLen + 1) == nullptr)
            fuzzing::fault("parameter text not terminated in 9 bytes");
        }
        break;
      }
      case 2: {  // a name from the host, of any length
        const std::size_t n = std::min<std::size_t>(in.byte(), in.left());
        std::unique_ptr<char[]> name(new char[n + 1]);
        std::memcpy(name.get(), in.take(n), n);
        name[n] = 0;
        e->dispatcher(e, effSetProgramName, 0, 0, name.get(), 0);
      }
      [[fallthrough]];
      case 3: {
        std::unique_ptr<char[]> text(new char[kVstMaxProgNameLen]);
        e->dispatcher(e, effGetProgramName, 0, 0, text.get(), 0);
        if (std::memchr(text.get(), 0, kVstMaxProgNameLen) == nullptr) fuzzing::fault("program name");
        e->dispatcher(e, effGetProgramNameIndexed, index, static_cast<VstIntPtr>(in.u32()), text.get(), 0);
        if (std::memchr(text.get(), 0, kVstMaxProgNameLen) == nullptr) fuzzing::fault("indexed name");
        break;
      }
      case 4: {  // conversion requests
        const VstInt32 request = (op & 0x40) ? static_cast<VstInt32>(in.u32()) : kConversions[op & 1];
        const VstIntPtr param = (op & 0x20) ? static_cast<VstIntPtr>(static_cast<VstInt32>(in.u32())) : index;
        const float opt = in.f32();
        std::unique_ptr<float> out(new float(-7.0f));
        e->dispatcher(e, effVendorSpecific, request, param, out.get(), opt);
        e->dispatcher(e, effVendorSpecific, request, param, nullptr, opt);
        break;
      }
      case 5: {
        std::unique_ptr<char[]> name(new char[kVstMaxEffectNameLen + 1]);
        e->dispatcher(e, effGetEffectName, 0, 0, name.get(), 0);
        std::unique_ptr<char[]> vendor(new char[kVstMaxVendorStrLen + 1]);
        e->dispatcher(e, effGetVendorString, 0, 0, vendor.get(), 0);
        e->dispatcher(e, effGetProductString, 0, 0, vendor.get(), 0);
        break;
      }
      case 6: {  // capability texts of any bytes
        const std::size_t n = std::min<std::size_t>(in.byte() % 40, in.left());
        std::unique_ptr<char[]> text(new char[n + 1]);
        std::memcpy(text.get(), in.take(n), n);
        text[n] = 0;
        e->dispatcher(e, effCanDo, 0, 0, text.get(), 0);
        break;
      }
      default:
        e->dispatcher(e, effSetProgram, 0, static_cast<VstIntPtr>(static_cast<VstInt32>(in.u32())), nullptr, 0);
        break;
    }
  }
  return 0;
}
