// What the VST 3 fuzz targets share: the plug-in's factory linked in, one instance made and
// driven through the interfaces as a host drives it (the test host's streams and change lists).
#pragma once

#include <memory>

#include "fuzz/fuzzHost.h"
#include "tests/vst3/vst3Host.h"

extern "C" vst3::IPluginFactory* VST3CALL GetPluginFactory();

namespace vst3fuzzing {

using namespace vst3;

// One component with its controller, initialised, set up for blocks of fuzzing::kBlock, active.
struct instance {
  instance() {
    IPluginFactory* factory = GetPluginFactory();
    PClassInfo info{};
    factory->getClassInfo(0, &info);
    void* object = nullptr;
    if (factory->createInstance(info.cid, IComponent::iid.bytes, &object) != kResultOk) fuzzing::fault("no instance");
    factory->release();
    component = static_cast<IComponent*>(object);
    component->initialize(&context);
    component->queryInterface(IAudioProcessor::iid.bytes, &object);
    processor = static_cast<IAudioProcessor*>(object);
    component->queryInterface(IEditController::iid.bytes, &object);
    controller = static_cast<IEditController*>(object);
    controller->setComponentHandler(&handler);
    ProcessSetup setup{kRealtime, kSample32, fuzzing::kBlock, 44100.0};
    processor->setupProcessing(&setup);
    component->setActive(1);
    processor->setProcessing(1);
  }
  ~instance() {
    processor->setProcessing(0);
    component->setActive(0);
    controller->setComponentHandler(nullptr);
    component->terminate();
    controller->release();
    processor->release();
    component->release();
  }

  std::vector<std::uint8_t> save() {
    vst3test::memoryStream stream;
    if (component->getState(&stream) != kResultOk) fuzzing::fault("getState failed");
    return stream.data;
  }

  // One block of the fixed noise with the queued changes, stereo or mono on either side; any
  // non-finite output is a fault.
  void run(int frames, bool monoIn = false, bool monoOut = false) {
    static float in[2][fuzzing::kBlock], out[2][fuzzing::kBlock];
    static bool filled = false;
    if (!filled) {
      fuzzing::fillNoise(in);
      filled = true;
    }
    if (frames > fuzzing::kBlock) frames = fuzzing::kBlock;
    float* ins[2] = {in[0], in[1]};
    float* outs[2] = {out[0], out[1]};
    AudioBusBuffers inBus{}, outBus{};
    inBus.numChannels = monoIn ? 1 : 2;
    outBus.numChannels = monoOut ? 1 : 2;
    inBus.channelBuffers32 = ins;
    outBus.channelBuffers32 = outs;
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = &changes;
    data.outputParameterChanges = &outputChanges;
    outputChanges.clear();
    if (processor->process(&data) != kResultOk) fuzzing::fault("process refused a block");
    changes.clear();
    for (int c = 0; c < (monoOut ? 1 : 2); ++c)
      for (int i = 0; i < frames; ++i)
        if (!std::isfinite(out[c][i])) fuzzing::fault("finite input gave non-finite output");
  }

  vst3test::hostContext context;
  vst3test::componentHandler handler;
  vst3test::parameterChanges changes, outputChanges;
  IComponent* component = nullptr;
  IAudioProcessor* processor = nullptr;
  IEditController* controller = nullptr;
};

}  // namespace vst3fuzzing
