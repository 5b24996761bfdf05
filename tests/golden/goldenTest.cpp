// The sound of every factory program, bit for bit as the reference files hold it: the same on
// the Linux build and on both Windows builds.
#include <cmath>

#include "tests/golden/goldenCases.h"
#include "tests/golden/goldenFiles.h"
#include "tests/support/pluginFixture.h"

namespace {
std::string referencePath(const golden::goldenCase& c) {
  return std::string(BH_GOLDEN_DIR) + "/" + c.file;
}
}  // namespace

class GoldenTest : public ::testing::TestWithParam<golden::goldenCase> {};

TEST_P(GoldenTest, RendersTheReferenceBitForBit) {
  const golden::goldenCase& c = GetParam();
  auto library = loadPluginLibrary();
  ASSERT_TRUE(library);
  const std::vector<float> reference = golden::readFloats(referencePath(c));
  ASSERT_EQ(reference.size(), c.frames * golden::channelsOf(c)) << referencePath(c);
  const std::vector<float> rendered = golden::render(c, library);
  ASSERT_EQ(rendered.size(), reference.size());

  const int channels = golden::channelsOf(c);
  std::size_t differing = 0, first = rendered.size();
  for (std::size_t i = 0; i < rendered.size(); ++i) {
    if (std::memcmp(&rendered[i], &reference[i], sizeof(float)) != 0) {
      if (first == rendered.size()) first = i;
      ++differing;
    }
  }
  if (differing == 0) return;
  const std::size_t frame = first / channels;
  ADD_FAILURE() << c.file << ": " << differing << " samples differ; the first at frame " << frame
                << " (channel " << first % channels << ", block " << golden::blockOfFrame(frame)
                << "): rendered " << rendered[first] << ", reference " << reference[first];
}

INSTANTIATE_TEST_SUITE_P(References, GoldenTest, ::testing::ValuesIn(golden::kCases),
                         [](const ::testing::TestParamInfo<golden::goldenCase>& info) {
                           std::string name = info.param.file;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// The chunk a fixed session leaves, byte for byte as the reference holds it; and a new instance
// that takes the reference gives it back unchanged and sounds as the session's instance does.
TEST(GoldenChunkTest, SessionBankIsTheSameBytesOnEveryBuild) {
  auto library = loadPluginLibrary();
  ASSERT_TRUE(library);
  const std::string path = std::string(BH_GOLDEN_DIR) + "/" + golden::kSessionBankFile;
  const std::vector<std::uint8_t> reference = golden::readBytes(path);
  ASSERT_EQ(reference.size(), 280u) << path;
  EXPECT_EQ(golden::sessionBank(library), reference);

  Host host;
  auto restored = Plugin::create(library, host);
  ASSERT_TRUE(restored);
  restored->setProgram(1);
  ASSERT_TRUE(restored->setChunk(reference, false));
  EXPECT_EQ(restored->getChunk(false), reference);
  EXPECT_EQ(restored->programName(), "On The Edge");
  restored->setProgram(2);
  EXPECT_EQ(restored->programName(), "Session Two");
}
