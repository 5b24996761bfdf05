// lilv's command-line tools on the built bundle: lv2ls finds it, lv2info shows what the Turtle
// promises, lv2_validate finds it well-formed against the specifications, and lv2apply renders each factory preset to the same bits as the render tool does
// with the same program through the VST 2 binary.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/lv2/lv2Host.h"
#include "tests/lv2/lv2TestSignal.h"
#include "shell/programRecord.h"

namespace fs = std::filesystem;

namespace {
// A folder of its own on LV2_PATH holding only the bundle, as a user's ~/.lv2 would.
class lv2Tools : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/bh-lv2-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    dir = pattern;
    fs::create_directory_symlink(BH_LV2_BUNDLE, dir / "BrickhutReverb.lv2");
    setenv("LV2_PATH", dir.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string run(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    const int rc = pclose(pipe);
    if (status) *status = rc;
    return out;
  }

  fs::path dir;
};

void writeWav(const fs::path& path, const std::vector<float>& stereo, int rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_TRUE(f);
  sf_writef_float(f, stereo.data(), static_cast<sf_count_t>(stereo.size() / 2));
  sf_close(f);
}

std::vector<float> readWav(const fs::path& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return {};
  std::vector<float> frames(static_cast<std::size_t>(info.frames) * info.channels);
  sf_readf_float(f, frames.data(), info.frames);
  sf_close(f);
  return frames;
}
}  // namespace

TEST_F(lv2Tools, Lv2lsListsThePlugin) {
  EXPECT_NE(run("lv2ls").find(lv2Ports::kPluginUri), std::string::npos);
}

TEST_F(lv2Tools, Lv2infoShowsPortsRangesEnumerationsAndPresets) {
  const std::string info = run(std::string("lv2info ") + lv2Ports::kPluginUri);
  const char* const expected[] = {
      "Name:              Brickhut Reverb",
      "Symbol:      in_left", "Symbol:      in_right", "Symbol:      out_left", "Symbol:      out_right",
      "Symbol:      midi_in", "Symbol:      mic_level", "Symbol:      delay", "Symbol:      repeat",
      "Symbol:      depth", "Symbol:      input_selector", "Symbol:      power_switch",
      "Name:        Mic Level", "Name:        Input Selector", "Name:        Power Switch",
      "Maximum:     10.000000", "Default:     5.050000", "Default:     6.200000", "Default:     4.950000",
      "0.0 = \"Mic\"", "1.0 = \"Line\"", "0.0 = \"Off\"", "1.0 = \"On\"",
      "lv2core#enumeration", "lv2core#toggled", "lv2core#connectionOptional",
      "Brickhut Reverb", "On The Edge", "Thicker Loop", "Dimed", "Smooth Operator",
      "state#interface",
  };
  for (const char* text : expected) EXPECT_NE(info.find(text), std::string::npos) << text << "\n" << info;
}

// The version is in the manifest, where LV2 wants it, and of two bundles of the plug-in on the path
// lilv loads the newer: an older build's, which announced 2.100, gives way to this one.
TEST_F(lv2Tools, AnOlderBundleOnThePathGivesWayToThisOne) {
  const std::string versions = "lv2:minorVersion " + std::to_string(pluginInfo::kLv2MinorVersion) +
                               " ;\n  lv2:microVersion " + std::to_string(pluginInfo::kLv2MicroVersion) + " ;";
  for (const char* file : {"manifest.ttl", lv2Ports::kPluginTtlName}) {
    std::ifstream in(fs::path(BH_LV2_BUNDLE) / file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(versions), std::string::npos) << file;
  }
  EXPECT_EQ(pluginInfo::kLv2MinorVersion % 2, 0) << "an odd minor marks a development version";
  EXPECT_EQ(pluginInfo::kLv2MicroVersion % 2, 0) << "an odd micro marks a development version";
  const fs::path older = dir / "older";
  fs::create_directories(older);
  fs::copy(BH_LV2_BUNDLE, older / "BrickhutReverb.lv2", fs::copy_options::recursive);
  for (const char* file : {"manifest.ttl", lv2Ports::kPluginTtlName}) {
    const fs::path path = older / "BrickhutReverb.lv2" / file;
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    text = std::regex_replace(text, std::regex("lv2:minorVersion [0-9]+"), "lv2:minorVersion 2");
    text = std::regex_replace(text, std::regex("lv2:microVersion [0-9]+"), "lv2:microVersion 100");
    std::ofstream(path) << text;
  }
  const std::string ours = "file://" + (dir / "BrickhutReverb.lv2").string() + "/";
  for (const std::string& path : {older.string() + ":" + dir.string(), dir.string() + ":" + older.string()}) {
    const std::string info = run("LV2_PATH=" + path + " lv2info " + lv2Ports::kPluginUri);
    EXPECT_NE(info.find("Bundle:            " + ours), std::string::npos) << path << "\n" << info;
  }
}

// The bundle's Turtle against the LV2 specifications Debian installs.
TEST_F(lv2Tools, Lv2validateFindsNoErrors) {
  const std::string bundle = BH_LV2_BUNDLE;
  const std::string out = run("lv2_validate " + bundle + "/manifest.ttl " + bundle + "/" + lv2Ports::kPluginTtlName +
                              " " + bundle + "/" + lv2Ports::kPresetsTtlName);
  EXPECT_NE(out.find("Found 0 errors"), std::string::npos) << out;
}

// The preset's port values on lv2apply's command line (this lv2apply takes no preset), against
// the render tool's --program.
TEST_F(lv2Tools, Lv2applyRendersEachPresetLikeTheRenderTool) {
  lv2World world;
  for (int rate : {44100, 96000}) {
    const fs::path input = dir / ("in" + std::to_string(rate) + ".wav");
    writeWav(input, lv2TestSignal(rate), rate);
    for (int p = 0; p < pluginInfo::kProgramCount; ++p) {
      SCOPED_TRACE("rate " + std::to_string(rate) + ", program " + std::to_string(p));
      const auto values = world.presetValues(p);
      ASSERT_EQ(values.size(), static_cast<std::size_t>(lv2Ports::kControlCount));
      std::string controls;
      for (const auto& [symbol, value] : values) {
        char number[40];
        std::snprintf(number, sizeof number, "%.9g", static_cast<double>(value));
        controls += " -c " + symbol + " " + number;
      }
      const fs::path lv2Out = dir / "lv2.wav", vstOut = dir / "vst.wav";
      int status = 0;
      const std::string log = run("lv2apply" + controls + " -i " + input.string() + " -o " + lv2Out.string() +
                                  " " + lv2Ports::kPluginUri, &status);
      ASSERT_EQ(status, 0) << log;
      run(std::string(BH_RENDER_PATH) + " --plugin " + BH_PLUGIN_PATH + " --program " + std::to_string(p) +
              " " + input.string() + " " + vstOut.string(), &status);
      ASSERT_EQ(status, 0);
      const auto lv2 = readWav(lv2Out), vst = readWav(vstOut);
      // The render tool adds a tail after the input; lv2apply stops with it.
      ASSERT_EQ(lv2.size(), lv2TestSignal(rate).size());
      ASSERT_GE(vst.size(), lv2.size());
      std::size_t differing = 0;
      for (std::size_t i = 0; i < lv2.size(); ++i) differing += std::memcmp(&lv2[i], &vst[i], sizeof(float)) != 0;
      EXPECT_EQ(differing, 0u);
    }
  }
}
