// The dispatcher answers every opcode a host may send, known or not, and never writes through a
// null pointer.
#include <climits>
#include <cstdint>
#include <vector>

#include "editor/offscreenProbe.h"
#include "tests/support/pluginFixture.h"

using DispatcherTest = PluginTest;

TEST_F(DispatcherTest, OpcodesThatWriteThroughPtrAnswerZeroForNull) {
  const VstInt32 writers[] = {
      effGetProgramName,      effGetParamLabel,       effGetParamDisplay,   effGetParamName,
      effEditGetRect,         effGetChunk,            effGetProgramNameIndexed,
      effGetInputProperties,  effGetOutputProperties, effGetEffectName,     effGetErrorText,
      effGetVendorString,     effGetProductString,    effVendorSpecific,    effGetParameterProperties,
      effGetMidiProgramName,  effGetMidiProgramCategory, effGetMidiKeyName, effGetSpeakerArrangement,
      effShellGetNextPlugin,  effString2Parameter,    effProcessEvents,     effSetChunk,
      effSetProgramName,      effCanDo,               effGetIcon,           effGetCurrentPosition,
  };
  for (VstInt32 opcode : writers) {
    for (VstInt32 index : {0, 1, 5}) {
      EXPECT_EQ(plugin->dispatch(opcode, index, 0, nullptr, 0), 0) << "opcode " << opcode;
      if (opcode == effVendorSpecific) {
        EXPECT_EQ(plugin->dispatch(opcode, 12345, index, nullptr, 0.5f), 0);
        EXPECT_EQ(plugin->dispatch(opcode, 23456, index, nullptr, 0.5f), 0);
      }
    }
  }
  EXPECT_EQ(plugin->effectName(), "Brickhut Reverb");
}

TEST_F(DispatcherTest, UnknownOpcodesAreAnsweredZero) {
  const VstInt32 opcodes[] = {-1, -2, -100, INT_MIN, 80, 81, 100, 1000, 65535, INT_MAX};
  char buffer[256] = {};
  for (VstInt32 opcode : opcodes) {
    EXPECT_EQ(plugin->dispatch(opcode, 0, 0, nullptr, 0), 0) << opcode;
    EXPECT_EQ(plugin->dispatch(opcode, -1, -1, buffer, 1.0f), 0) << opcode;
  }
  EXPECT_EQ(plugin->effectName(), "Brickhut Reverb");
}

TEST_F(DispatcherTest, EveryListedOpcodeIsAnsweredWithoutHarm) {
  // Everything but close, which ends the instance, and editor open, which opens a window.
  for (VstInt32 opcode = 0; opcode <= effGetNumMidiOutputChannels; ++opcode) {
    if (opcode == effClose || opcode == effEditOpen) continue;
    plugin->dispatch(opcode, 0, 0, nullptr, 0);
  }
  EXPECT_EQ(plugin->dispatch(effCanBeAutomated, 0), 1);
  EXPECT_EQ(plugin->dispatch(effGetCurrentMidiProgram), -1);
  EXPECT_EQ(plugin->dispatch(effIdentify), fourCharId('N', 'v', 'E', 'f'));
  EXPECT_EQ(plugin->effectName(), "Brickhut Reverb");
}

// The offscreen probe belongs to the test build; the shipped binary knows no request beyond the
// value conversions, whether its editor is closed or open without a window.
TEST_F(DispatcherTest, ShippedBinaryAnswersNoProbeRequest) {
  const void* const untouched = &host;
  for (bool open : {false, true}) {
    if (open) {
      ASSERT_EQ(plugin->dispatch(effEditOpen, 0, 0, nullptr), 1);
    }
    const void* answer = untouched;
    EXPECT_EQ(plugin->dispatch(effVendorSpecific, kBhOffscreenProbeRequest, 0, &answer), 0) << open;
    EXPECT_EQ(answer, untouched) << open;
  }
  plugin->dispatch(effEditClose);
}

TEST_F(DispatcherTest, CloseAnswersOne) {
  EXPECT_EQ(plugin->close(), 1);
  EXPECT_EQ(plugin->effect(), nullptr);
}

TEST_F(DispatcherTest, ChunkSizesBeyondThirtyTwoBitsAreRefused) {
  std::vector<std::uint8_t> record = plugin->getChunk(true);
  ASSERT_EQ(record.size(), 56u);
  const VstIntPtr sizes[] = {-1, -56, static_cast<VstIntPtr>(INT32_MIN)};
  for (VstIntPtr size : sizes) EXPECT_EQ(plugin->dispatch(effSetChunk, 1, size, record.data()), 0) << size;
#if INTPTR_MAX > INT32_MAX
  // On 64-bit hosts the size is pointer-wide: 2^32 + 56 must not pass for 56.
  const VstIntPtr wrapped = (static_cast<VstIntPtr>(1) << 32) + 56;
  EXPECT_EQ(plugin->dispatch(effSetChunk, 1, wrapped, record.data()), 0);
#endif
  EXPECT_EQ(plugin->dispatch(effSetChunk, 1, 56, record.data()), 1);
}
