// The component state is the adapter's blob: saved twice it gives the same bytes, a restored
// instance saves them again and plays like the VST 2 binary with the same bank, streams that move
// a few bytes at a time work, and a damaged or foreign stream is refused without changing anything.
#include <cctype>
#include <functional>

#include "shell/programRecord.h"
#include "tests/support/caseNames.h"
#include "tests/lv2/lv2TestSignal.h"
#include "tests/support/vstReference.h"
#include "tests/vst3/vst3Fixture.h"
#include "tests/vst3/vst3Render.h"

using namespace vst3test;

namespace {
// The header has 12 bytes: a four-character tag at 0, the version at 4 and the current program at
// 8, both as little-endian 32-bit integers. The bank follows directly.
constexpr std::size_t kBlobBytes = 12 + kBankBytes;
constexpr std::size_t kBankOffset = 12;

// An instance that is not at its defaults: program 3, a moved slider and a switch.
void moveAway(instance& plugin) {
  // A failed ASSERT leaves only this helper. The calling test records the failure and goes on.
  ASSERT_TRUE(plugin.start(44100.0, 64));
  float in[64] = {}, out0[64], out1[64];
  float* ins[] = {in, in};
  float* outs[] = {out0, out1};
  // The program gets a block of its own because choosing it sets all six values. The slider and
  // switch come one block later, so they are applied on top of it whatever the order within a
  // block.
  plugin.changes.add(0x1000, programValue(3));
  ASSERT_EQ(plugin.process(ins, 2, outs, 2, 64), kResultOk);
  plugin.changes.add(1, 0.225);
  plugin.changes.add(4, 1.0);
  ASSERT_EQ(plugin.process(ins, 2, outs, 2, 64), kResultOk);
  plugin.stop();
}

// Writes the lowest byte first: 2000 (0x7D0) becomes D0 07 00 00, and -1 becomes four FF bytes.
// The vector is not grown, so at + 4 must lie within it.
void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}
}  // namespace

TEST_F(vst3Test, SavingTwiceGivesTheSameBytes) {
  moveAway(*plugin);
  const auto first = plugin->componentState();
  ASSERT_EQ(first.size(), kBlobBytes);
  EXPECT_EQ(std::string(first.begin(), first.begin() + 4), "CWrv");
  EXPECT_EQ(first[8], 3) << "the current program";
  EXPECT_EQ(plugin->componentState(), first);
  // Only the two result codes are checked here, not what the stream holds.
  memoryStream controllerState;
  EXPECT_EQ(plugin->controller->getControllerState(&controllerState), kResultOk);
  EXPECT_EQ(plugin->controller->setControllerState(&controllerState), kResultOk);
}

// Pieces of 1, 17 and 23 bytes, and a stream that starts further in and goes on after the blob.
TEST_F(vst3Test, ARestoredInstanceSavesTheSameBytesAndPlaysLikeTheVst2Binary) {
  moveAway(*plugin);
  const auto saved = plugin->componentState();
  // The last size is larger than the blob, so the whole of it can move in one call.
  for (int32 piece : {1, 17, 23, 0x7FFFFFFF}) {
    SCOPED_TRACE(testing::Message() << "pieces of " << piece);
    memoryStream written({}, piece);
    ASSERT_EQ(plugin->component->getState(&written), kResultOk);
    EXPECT_EQ(written.data, saved);
    auto other = newInstance();
    ASSERT_TRUE(other);
    // Three bytes before the blob and two after it. Loading has to begin at the stream's position,
    // not at its start, and must accept the bytes that remain behind the blob.
    std::vector<std::uint8_t> framed = {9, 9, 9};
    framed.insert(framed.end(), saved.begin(), saved.end());
    framed.insert(framed.end(), {7, 7});
    memoryStream stream(framed, piece);
    stream.position = 3;
    other->handler.calls.clear();
    ASSERT_EQ(other->component->setState(&stream), kResultOk);
    // An ASSERT, because back() on an empty list on the next line would be undefined.
    ASSERT_FALSE(other->handler.calls.empty());
    EXPECT_EQ(other->handler.calls.back().what, handlerCall::restart) << "the host is told the values changed";
    // A VST 3 host also hands the component's state to the controller. Doing so after setState
    // must leave the saved bytes and the values as they are.
    memoryStream again(saved, piece);
    EXPECT_EQ(other->controller->setComponentState(&again), kResultOk);
    EXPECT_EQ(other->componentState(), saved);
    for (ParamID id : {0u, 1u, 2u, 3u, 4u, 5u, 0x1000u}) EXPECT_EQ(other->value(id), plugin->value(id)) << id;
  }

  auto library3 = openBundle();
  ASSERT_TRUE(library3);
  vst3Setup setup3;
  setup3.state = saved;
  setup3.way = vst3Setup::byState;
  // With byState, vst3Render writes this number into the program byte after loading the state. It
  // is the program moveAway chose, so the restored state stays as saved.
  setup3.program = 3;
  const auto input = lv2TestSignal(44100);
  const auto got = vst3Render(*library3, setup3, input, {256, 17});
  vstSetup setup;
  // The VST 2 side takes the bank without the 12-byte header, so the program number is passed
  // separately.
  setup.bank.assign(saved.begin() + kBankOffset, saved.end());
  setup.program = 3;
  EXPECT_EQ(differingSamples(got, vstRender(setup, input, {256, 17})), 0u);
}

TEST_F(vst3Test, AStateOfAnEarlierVersionLoads) {
  moveAway(*plugin);
  const auto current = plugin->componentState();
  // The lowest and highest accepted versions and one number between. The damaged cases below cover
  // the neighbours outside: 0 and one above the current version.
  for (std::int32_t version : {1, 2000, pluginInfo::kVendorVersion}) {
    auto earlier = current;
    put32(earlier, 4, version);
    auto other = newInstance();
    ASSERT_EQ(other->loadComponentState(earlier), kResultOk) << version;
    EXPECT_EQ(other->componentState(), current) << "saved again as this version";
  }
}

namespace {
// apply edits a valid blob in place. The name labels the test case.
struct damage {
  const char* name;
  std::function<void(std::vector<std::uint8_t>&)> apply;
};
// The numeric cases sit just outside what is accepted: versions run from 1 to the current one and
// programs from 0 to 4.
const damage kDamages[] = {
    {"empty", [](auto& s) { s.clear(); }},
    {"one byte short", [](auto& s) { s.pop_back(); }},
    {"only the header", [](auto& s) { s.resize(12); }},
    {"another tag", [](auto& s) { s[0] = 'X'; }},
    {"a foreign chunk", [](auto& s) { s.assign(kBlobBytes, 0x5A); }},
    {"a newer version", [](auto& s) { put32(s, 4, pluginInfo::kVendorVersion + 1); }},
    {"version 0", [](auto& s) { put32(s, 4, 0); }},
    {"version -1", [](auto& s) { put32(s, 4, -1); }},
    {"program 5", [](auto& s) { put32(s, 8, 5); }},
    {"program -1", [](auto& s) { put32(s, 8, -1); }},
};

class vst3DamagedState : public ::testing::TestWithParam<damage> {};

TEST_P(vst3DamagedState, IsRefusedAndChangesNothing) {
  auto library = openBundle();
  ASSERT_TRUE(library);
  auto source = instance::create(*library);
  ASSERT_TRUE(source);
  // The damaged blob comes from an instance at its defaults, while the target is moved away first.
  // If a part of it were applied before the refusal, the target's saved bytes would give it away.
  auto damaged = source->componentState();
  GetParam().apply(damaged);

  auto plugin = instance::create(*library);
  ASSERT_TRUE(plugin);
  moveAway(*plugin);
  const auto before = plugin->componentState();
  plugin->handler.calls.clear();
  // Pieces of 5 bytes mean that a blob one byte short delivers almost everything before its end
  // shows, and still nothing may change.
  memoryStream stream(damaged, 5);
  EXPECT_NE(plugin->component->setState(&stream), kResultOk);
  EXPECT_EQ(plugin->componentState(), before);
  EXPECT_TRUE(plugin->handler.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, vst3DamagedState, ::testing::ValuesIn(kDamages), byCaseName());
}  // namespace

// A stream that fails, and no stream at all.
TEST_F(vst3Test, AFailingStreamIsRefused) {
  // Both calls report zero bytes moved as well as an error. The rest of the stream interface comes
  // from memoryStream.
  struct failingStream : memoryStream {
    tresult VST3CALL read(void*, int32, int32* got) override {
      if (got) *got = 0;
      return kInternalError;
    }
    tresult VST3CALL write(void*, int32, int32* put) override {
      if (put) *put = 0;
      return kInternalError;
    }
  } broken;
  EXPECT_NE(plugin->component->setState(&broken), kResultOk);
  EXPECT_NE(plugin->component->getState(&broken), kResultOk);
  EXPECT_NE(plugin->component->setState(nullptr), kResultOk);
  EXPECT_NE(plugin->component->getState(nullptr), kResultOk);
}
