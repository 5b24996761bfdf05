// The render tool's command line.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

constexpr int kDefaultBlock = 512;
constexpr double kDefaultRate = 44100.0;
constexpr double kMaxTailSeconds = 60.0;

struct Options {
  std::optional<std::string> plugin;
  std::optional<std::string> program;
  std::vector<std::pair<std::string, std::string>> sets;  // name and value as given; the plug-in tells them
  std::optional<double> rate;
  std::optional<double> tail;
  std::string bits;
  int block = kDefaultBlock;
  std::optional<std::string> chunk, saveChunk, preset, savePreset;
  std::optional<std::string> input;
  std::string output;  // empty when nothing is rendered
  bool demo = false;   // the built-in demo instead of an input file
  bool list = false;
  // The output: its format when the name does not tell it (as for "-"), two channels from a mono
  // input, and dither at 16 bits.
  std::string type;
  bool stereo = false;
  bool dither = true;
};

// Checks every option on its own (ranges, names of files to save); throws Failure. --help prints
// the usage and exits.
Options parseOptions(int argc, char** argv);

// A whole, finite number and nothing after it.
bool parseNumber(const std::string& text, double& out);
// The file name's extension in lower case, without the dot; "" when it has none.
std::string lowerExtension(const std::string& path);
