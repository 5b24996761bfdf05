// The host library opens, runs and closes a plug-in in the order DAWs use, shown by a stand-in
// plug-in that logs each call it gets (and that, like some real plug-ins, is silent until effOpen).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/pluginLibrary.h"
#include "host/testHost.h"

namespace fs = std::filesystem;

namespace {
constexpr VstInt32 kFrames = 64;

std::vector<std::string> readLog(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// What a case does with the instance between creating it and dropping it.
struct Case {
  const char* what;
  std::function<void(Plugin&)> use;
  std::vector<std::string> log;  // the whole log, from the entry point to the unload
};

float peakOfOneBlock(Plugin& plugin) {
  std::vector<float> in(kFrames, 1.0f), left(kFrames), right(kFrames);
  float* inputs[] = {in.data(), in.data()};
  float* outputs[] = {left.data(), right.data()};
  plugin.process(inputs, outputs, kFrames);
  return left[kFrames - 1];
}

const Case kCases[] = {
    {"a render: set up, resumed, run, suspended",
     [](Plugin& p) {
       p.setSampleRate(48000.0f);
       p.setBlockSize(kFrames);
       p.resume();
       EXPECT_EQ(peakOfOneBlock(p), 0.5f) << "silent: run as if effOpen had never been sent";
       peakOfOneBlock(p);
       p.suspend();
     },
     {"entry", "open", "rate", "block", "resume", "process", "suspend", "close", "unload"}},
    {"dropped while running: suspended before it is closed",
     [](Plugin& p) {
       p.resume();
       peakOfOneBlock(p);
     },
     {"entry", "open", "resume", "process", "suspend", "close", "unload"}},
    {"a scan: created and dropped", [](Plugin&) {}, {"entry", "open", "close", "unload"}},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class HostLibraryOrder : public ::testing::TestWithParam<Case> {};

TEST_P(HostLibraryOrder, IsTheOrderHostsUse) {
  const Case& c = GetParam();
  const fs::path log = fs::temp_directory_path() / ("bh-stand-in-" + std::to_string(std::hash<std::string>{}(c.what)) + ".log");
  fs::remove(log);
  {
    std::string error;
    auto library = PluginLibrary::open(BH_STAND_IN_PATH, &error);
    ASSERT_TRUE(library) << error;
    auto logTo = reinterpret_cast<void (*)(const char*)>(library->symbol("bhStandInLogTo"));
    ASSERT_TRUE(logTo);
    logTo(log.string().c_str());
    Host host;
    auto plugin = Plugin::create(library, host, &error);
    ASSERT_TRUE(plugin) << error;
    library.reset();  // the instance keeps its library until it is closed
    c.use(*plugin);
  }
  EXPECT_EQ(readLog(log), c.log);
  fs::remove(log);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostLibraryOrder, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::to_string(info.index); });
}  // namespace
