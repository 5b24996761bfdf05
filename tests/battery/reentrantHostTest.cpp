// Hosts that are not the polite test host: one that calls back into the plug-in from inside its
// callback, one that answers 0 to everything but the version, one that answers nonsense.
#include "tests/support/batteryFixture.h"
#include "editor/offscreenProbe.h"

using namespace battery;

namespace {
constexpr int kMaxDepth = 3;
constexpr VstInt32 kBlock = 256;

// Everything a re-entrant host may do from inside a callback, on the record it was called for.
void callBackIn(AEffect* e, int depth, Rng& rng) {
  char text[256];
  for (int i = 0; i < kParamCount; ++i) {
    const float v = e->getParameter(e, i);
    e->setParameter(e, i, rng.coin() ? v : rng.unit());
    e->dispatcher(e, effGetParamDisplay, i, 0, text, 0);
  }
  e->dispatcher(e, effGetProgram, 0, 0, nullptr, 0);
  e->dispatcher(e, effGetProgramName, 0, 0, text, 0);
  void* chunk = nullptr;
  e->dispatcher(e, effGetChunk, 1, 0, &chunk, 0);
  if (depth < kMaxDepth) {
    // resume asks for the pins again, which calls the host, which calls back in...
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0);
    e->dispatcher(e, effSetProgram, 0, rng.below(kProgramCount), nullptr, 0);
  }
}
}  // namespace

using HostileHost = BatteryTest;

TEST_F(HostileHost, CallbackCallsBackIntoThePlugin) {
  Rng rng = caseRng();
  Host reentrant;
  thread_local int depth = 0;
  long reentries = 0;
  reentrant.setHook([&](const HostCall& call) -> std::optional<VstIntPtr> {
    // Automation (from the editor's gestures), edits and pin queries alike.
    if (!call.effect || !call.effect->object || call.opcode == audioMasterVersion) return std::nullopt;
    if (depth >= kMaxDepth) return std::nullopt;
    ++depth;
    ++reentries;
    callBackIn(call.effect, depth, rng);
    --depth;
    return std::nullopt;
  });
  for (int round = 0; round < 20; ++round) {
    auto p = fresh(reentrant);  // the constructor's own pin queries already call back in
    ASSERT_TRUE(p);
    StereoBuffers b(kBlock);
    fillNoise(b, rng);
    for (int i = 0; i < 10; ++i) {
      p->resume();
      p->process(b.inputs, b.outputs, kBlock);
      ASSERT_EQ(firstNonFinite(b, kBlock), -1);
      p->setProgram(static_cast<VstInt32>(rng.below(kProgramCount)));
      p->suspend();
    }
    EXPECT_EQ(p->close(), 1);
    progress();
  }
  EXPECT_GT(reentries, 0);
  std::printf("[ re-enter ] %ld calls back into the plug-in from inside the callback\n", reentries);
}

// The editor's gestures reach the host as audioMasterAutomate (between begin and end edit); a host
// that answers them by setting and reading parameters at once, from inside the callback.
TEST_F(HostileHost, AutomationCallbackSetsAndReadsParametersFromInside) {
  Rng rng = caseRng();
  Host reentrant;
  long automations = 0;
  reentrant.setHook([&](const HostCall& call) -> std::optional<VstIntPtr> {
    if (!call.effect || !call.effect->object) return std::nullopt;
    AEffect* e = call.effect;
    if (call.opcode == audioMasterAutomate || call.opcode == audioMasterBeginEdit ||
        call.opcode == audioMasterEndEdit) {
      ++automations;
      const float v = e->getParameter(e, call.index);
      e->setParameter(e, call.index, rng.coin() ? v : rng.unit());
      e->setParameter(e, (call.index + 1) % kParamCount, rng.unit());
      char text[kVstMaxParamStrLen + 1];
      e->dispatcher(e, effGetParamDisplay, call.index, 0, text, 0);
      e->getParameter(e, call.index);
    }
    return std::nullopt;
  });
  auto p = fresh(reentrant);
  ASSERT_TRUE(p);
  if (p->dispatch(effEditOpen, 0, 0, nullptr) != 1) GTEST_SKIP() << "no offscreen editor in this build";
  const BhOffscreenProbe* probe = nullptr;
  ASSERT_EQ(p->dispatch(effVendorSpecific, kBhOffscreenProbeRequest, 0, &probe), 1);
  ASSERT_NE(probe, nullptr);
  constexpr int kLeftButton = 1 << 1;
  StereoBuffers b(kBlock);
  for (int round = 0; round < 50; ++round) {
    // A click on the power switch, and a drag on each slider.
    probe->mouseDown(probe->context, 368, 112, kLeftButton);
    probe->mouseUp(probe->context, 368, 112, 0);
    for (int x : {98, 205, 307, 412}) {
      probe->mouseDown(probe->context, x, 213, kLeftButton);
      for (int y = 213; y > 140; y -= 9) probe->mouseMoved(probe->context, x, y, kLeftButton);
      for (int y = 140; y < 290; y += 13) probe->mouseMoved(probe->context, x, y, kLeftButton);
      probe->mouseUp(probe->context, x, 290, 0);
    }
    p->dispatch(effEditIdle);
    fillNoise(b, rng);
    p->process(b.inputs, b.outputs, kBlock);
    ASSERT_EQ(firstNonFinite(b, kBlock), -1);
  }
  p->dispatch(effEditClose);
  EXPECT_GT(automations, 0) << "the gestures never reached the host";
  std::printf("[ re-enter ] %ld automation and edit callbacks answered from inside\n", automations);
  EXPECT_EQ(p->close(), 1);
}

// A host that knows the version request and nothing else. Its 0 for the pin queries reads as
// "connected", so the plug-in runs stereo.
TEST_F(HostileHost, SilentHostAnswersZeroToEverythingButTheVersion) {
  Host silent;
  silent.setSilent(true);
  auto p = fresh(silent);
  ASSERT_TRUE(p);
  startAt(*p, 48000.0f);
  StereoBuffers b(kBlock);
  Rng rng(31);
  fillNoise(b, rng);
  std::fill(b.out[1].begin(), b.out[1].end(), 99.0f);
  p->process(b.inputs, b.outputs, kBlock);
  EXPECT_EQ(firstNonFinite(b, kBlock), -1);
  EXPECT_NE(b.out[1][0], 99.0f) << "both outputs are written";
  // Everything a host can ask, with and without a buffer; close and editor open left out.
  char buffer[512] = {};
  for (VstInt32 opcode = 0; opcode < 80; ++opcode) {
    if (opcode == effClose || opcode == effEditOpen || opcode == effProcessEvents ||
        opcode == effSetChunk || opcode == effGetChunk)
      continue;
    p->dispatch(opcode, 0, 0, nullptr, 0.0f);
    p->dispatch(opcode, 1, 1, buffer, 1.0f);
    buffer[sizeof buffer - 1] = 0;
  }
  EXPECT_EQ(p->sendControlChange(0, 1, 1), 1);
  EXPECT_EQ(p->getChunk(false).size(), kBankBytes);
  p->process(b.inputs, b.outputs, kBlock);
  EXPECT_EQ(firstNonFinite(b, kBlock), -1);
  EXPECT_EQ(p->close(), 1);
}

class NonsenseHost : public BatteryTest, public ::testing::WithParamInterface<VstIntPtr> {};

// Pin answers that are neither 0 nor 1, and the same nonsense for every other request.
TEST_P(NonsenseHost, AnswersAnythingToEverything) {
  Host odd;
  const VstIntPtr answer = GetParam();
  odd.setHook([answer](const HostCall& call) -> std::optional<VstIntPtr> {
    if (call.opcode == audioMasterVersion) return std::nullopt;
    return answer;
  });
  auto p = fresh(odd);
  ASSERT_TRUE(p);
  StereoBuffers b(kBlock);
  Rng rng(37);
  fillNoise(b, rng);
  for (int i = 0; i < 10; ++i) {
    p->resume();
    p->process(b.inputs, b.outputs, kBlock);
    ASSERT_EQ(firstNonFinite(b, kBlock), -1);
    p->suspend();
  }
  EXPECT_EQ(p->close(), 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, NonsenseHost,
                         ::testing::Values(VstIntPtr(1), VstIntPtr(-1), VstIntPtr(2),
                                           VstIntPtr(0x7FFFFFFF), VstIntPtr(-0x7FFFFFFF - 1)));
