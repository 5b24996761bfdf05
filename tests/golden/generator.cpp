// Writes the reference renders the golden test compares against. Run it only when a change of
// the sound is intended, and listen to the result before committing the files.
//   golden_generator [output folder]   (default: the folder the test reads)
#include <cstdio>
#include <string>

#include "tests/golden/goldenCases.h"
#include "tests/golden/goldenFiles.h"

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : BH_GOLDEN_DIR;
  std::string error;
  auto library = PluginLibrary::open(BH_PLUGIN_PATH, &error);
  if (!library) {
    std::fprintf(stderr, "golden_generator: %s\n", error.c_str());
    return 1;
  }
  for (const golden::goldenCase& c : golden::kCases) {
    const std::vector<float> samples = golden::render(c, library);
    const std::string path = folder + "/" + c.file;
    if (samples.empty() || !golden::writeFloats(path, samples)) {
      std::fprintf(stderr, "golden_generator: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s: %zu frames, %d channel(s)\n", path.c_str(), c.frames, golden::channelsOf(c));
  }
  const std::vector<std::uint8_t> bank = golden::sessionBank(library);
  const std::string bankPath = folder + "/" + golden::kSessionBankFile;
  if (bank.empty() || !golden::writeBytes(bankPath, bank)) {
    std::fprintf(stderr, "golden_generator: cannot write %s\n", bankPath.c_str());
    return 1;
  }
  std::printf("%s: %zu bytes\n", bankPath.c_str(), bank.size());
  return 0;
}
