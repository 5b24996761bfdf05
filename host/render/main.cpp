// brickhut-render: renders an audio file, or the built-in demo, through the plug-in binary, loaded
// the way a DAW loads it.
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "host/render/demoSignal.h"
#include "host/testHost.h"

namespace {
constexpr int kDefaultBlock = 512;
constexpr double kDefaultRate = 44100.0;
constexpr double kTailSeconds = 2.0;  // lets the last repeats ring out after an input file ends
constexpr double kProgressAfterSeconds = 20.0;

const char* const kUsage =
    "usage: brickhut-render [options] [INPUT.wav] OUTPUT.wav\n"
    "Renders INPUT (or, without it, the built-in demo) through the plug-in into OUTPUT.\n"
    "  --plugin PATH       the plug-in binary (default: BrickhutReverb.so next to this tool,\n"
    "                      then in ../lib/vst, then in ~/.vst)\n"
    "  --program N|NAME    factory program by number (0-4) or name\n"
    "  --set NAME=VALUE    a parameter by its name, normalised value 0..1 (repeatable)\n"
    "  --rate HZ           sample rate of the demo (default 44100)\n"
    "  --block N           block size (default 512)\n"
    "  --chunk FILE        load a saved state (bank or program, told by its size)\n"
    "  --save-chunk FILE   save the bank after rendering\n"
    "  --list              print the plug-in's programs and parameters, render nothing\n";

struct Failure {
  std::string message;
};

struct Options {
  std::optional<std::string> plugin;
  std::optional<std::string> program;
  std::vector<std::pair<std::string, float>> sets;
  double rate = kDefaultRate;
  int block = kDefaultBlock;
  std::optional<std::string> chunk, saveChunk;
  std::optional<std::string> input;
  std::string output;
  bool list = false;
};

bool parseNumber(const std::string& text, double& out) {
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return !text.empty() && end && *end == 0;
}

Options parseOptions(int argc, char** argv) {
  Options o;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw Failure{"option " + arg + " needs a value"};
      return argv[++i];
    };
    double number = 0;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (arg == "--plugin") {
      o.plugin = value();
    } else if (arg == "--program") {
      o.program = value();
    } else if (arg == "--set") {
      const std::string s = value();
      const auto eq = s.find('=');
      if (eq == std::string::npos || !parseNumber(s.substr(eq + 1), number))
        throw Failure{"--set wants NAME=VALUE with a number, not '" + s + "'"};
      o.sets.emplace_back(s.substr(0, eq), static_cast<float>(number));
    } else if (arg == "--rate") {
      if (!parseNumber(value(), number) || !(number >= 1000 && number <= 768000))
        throw Failure{"--rate wants a sample rate from 1000 to 768000 Hz"};
      o.rate = number;
    } else if (arg == "--block") {
      if (!parseNumber(value(), number) || number < 1 || number > 65536 || number != static_cast<int>(number))
        throw Failure{"--block wants a whole number from 1 to 65536"};
      o.block = static_cast<int>(number);
    } else if (arg == "--chunk") {
      o.chunk = value();
    } else if (arg == "--save-chunk") {
      o.saveChunk = value();
    } else if (arg == "--list") {
      o.list = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw Failure{"unknown option " + arg + " (see --help)"};
    } else {
      positional.push_back(arg);
    }
  }
  if (o.list && positional.empty()) return o;
  if (positional.empty() || positional.size() > 2) throw Failure{"give an output file, or an input and an output file (see --help)"};
  if (positional.size() == 2) o.input = positional[0];
  o.output = positional.back();
  return o;
}

std::string folded(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure{"cannot read " + path};
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Writes to a temporary beside the target and renames it, so a failure leaves no partial file.
void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const std::string temp = path + ".part";
  {
    std::ofstream out(temp, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::remove(temp.c_str());
      throw Failure{"cannot write " + path};
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    throw Failure{"cannot write " + path};
  }
}

void applyProgram(Plugin& plugin, const std::string& which) {
  const int count = plugin.effect()->numPrograms;
  double number = 0;
  if (parseNumber(which, number)) {
    if (number < 0 || number >= count || number != static_cast<int>(number))
      throw Failure{"no program " + which + " (0 to " + std::to_string(count - 1) + ")"};
    plugin.setProgram(static_cast<VstInt32>(number));
    return;
  }
  for (int p = 0; p < count; ++p) {
    if (auto name = plugin.programNameIndexed(p); name && folded(*name) == folded(which)) {
      plugin.setProgram(p);
      return;
    }
  }
  throw Failure{"no program named '" + which + "'"};
}

void applySetting(Plugin& plugin, const std::string& name, float value) {
  for (int i = 0; i < plugin.effect()->numParams; ++i) {
    if (folded(plugin.paramName(i)) == folded(name)) {
      plugin.setParameter(i, value);
      return;
    }
  }
  std::string known;
  for (int i = 0; i < plugin.effect()->numParams; ++i) known += (i ? ", " : "") + plugin.paramName(i);
  throw Failure{"no parameter named '" + name + "' (parameters: " + known + ")"};
}

void loadChunk(Plugin& plugin, const std::string& path) {
  const std::vector<std::uint8_t> bytes = readFile(path);
  constexpr std::size_t kProgramBytes = 56, kBankBytes = 280;
  if (bytes.size() != kProgramBytes && bytes.size() != kBankBytes)
    throw Failure{path + " is not a saved state (" + std::to_string(bytes.size()) +
                  " bytes; a program has 56, a bank 280)"};
  if (!plugin.setChunk(bytes, bytes.size() == kProgramBytes))
    throw Failure{"the plug-in refused the state in " + path};
}

struct Audio {
  std::vector<float> frames;  // interleaved stereo
  double rate;
};

Audio readInput(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) throw Failure{"cannot read " + path + ": " + sf_strerror(nullptr)};
  if (info.channels < 1 || info.channels > 2) {
    sf_close(file);
    throw Failure{path + " has " + std::to_string(info.channels) + " channels; only mono and stereo are rendered"};
  }
  std::vector<float> raw(static_cast<std::size_t>(info.frames) * info.channels);
  const sf_count_t got = sf_readf_float(file, raw.data(), info.frames);
  sf_close(file);
  Audio a{std::vector<float>(2 * static_cast<std::size_t>(got)), static_cast<double>(info.samplerate)};
  for (sf_count_t i = 0; i < got; ++i) {
    a.frames[2 * i] = raw[i * info.channels];
    a.frames[2 * i + 1] = raw[i * info.channels + (info.channels - 1)];
  }
  a.frames.resize(a.frames.size() + 2 * static_cast<std::size_t>(kTailSeconds * a.rate), 0.0f);
  return a;
}

class Progress {
 public:
  explicit Progress(std::size_t total, bool show) : total_(total), show_(show) {}
  void update(std::size_t done) {
    if (!show_ || total_ == 0) return;
    const int percent = static_cast<int>(100 * done / total_);
    if (percent == last_) return;
    last_ = percent;
    const int filled = percent / 4;
    std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
                 std::string(25 - filled, ' ').c_str(), percent);
    if (done >= total_) std::fputc('\n', stderr);
  }

 private:
  std::size_t total_;
  bool show_;
  int last_ = -1;
};

std::vector<float> render(Plugin& plugin, const std::vector<float>& input, int block, Progress& progress) {
  const std::size_t frames = input.size() / 2;
  std::vector<float> output(input.size());
  std::vector<float> in0(block), in1(block), out0(block), out1(block);
  float* ins[] = {in0.data(), in1.data()};
  float* outs[] = {out0.data(), out1.data()};
  for (std::size_t pos = 0; pos < frames; pos += block) {
    const int n = static_cast<int>(std::min<std::size_t>(block, frames - pos));
    for (int i = 0; i < n; ++i) {
      in0[i] = input[2 * (pos + i)];
      in1[i] = input[2 * (pos + i) + 1];
    }
    plugin.process(ins, outs, n);
    for (int i = 0; i < n; ++i) {
      output[2 * (pos + i)] = out0[i];
      output[2 * (pos + i) + 1] = out1[i];
    }
    progress.update(pos + n);
  }
  return output;
}

void writeOutput(const std::string& path, const std::vector<float>& frames, double rate) {
  const std::string temp = path + ".part";
  SF_INFO info{};
  info.samplerate = static_cast<int>(rate);
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(temp.c_str(), SFM_WRITE, &info);
  if (!file) throw Failure{"cannot write " + path + ": " + sf_strerror(nullptr)};
  // No PEAK chunk: it carries a time stamp, and the same render should give the same file.
  sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
  const auto count = static_cast<sf_count_t>(frames.size() / 2);
  const bool ok = sf_writef_float(file, frames.data(), count) == count;
  if (sf_close(file) != 0 || !ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    throw Failure{"cannot write " + path};
  }
}

// The plug-in an installed tool belongs with: beside it (the build's dist folder, or a copy), then
// the system-wide layout (PREFIX/bin beside PREFIX/lib/vst), then the user's own plug-in folder.
std::string findPlugin() {
  constexpr const char* kFile = "BrickhutReverb.so";
  std::vector<std::string> places;
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    std::string dir(self, static_cast<std::size_t>(n));
    dir.erase(dir.find_last_of('/') + 1);
    places.push_back(dir + kFile);
    places.push_back(dir + "../lib/vst/" + kFile);
  }
  if (const char* home = std::getenv("HOME"); home && *home) places.push_back(std::string(home) + "/.vst/" + kFile);
  for (const std::string& place : places)
    if (access(place.c_str(), R_OK) == 0) return place;
  std::string looked;
  for (const std::string& place : places) looked += (looked.empty() ? "" : ", ") + place;
  throw Failure{"no plug-in found (looked for " + looked + "); give one with --plugin PATH"};
}

std::unique_ptr<Plugin> loadPlugin(const std::optional<std::string>& given, Host& host) {
  const std::string path = given ? *given : findPlugin();
  std::string error;
  auto library = PluginLibrary::open(path, &error);
  if (!library) throw Failure{error};
  auto plugin = Plugin::create(library, host, &error);
  if (!plugin) throw Failure{error};
  return plugin;
}

// One line a program ("N<TAB>name"), then one a parameter ("pN<TAB>name<TAB>display").
void listPlugin(Plugin& plugin) {
  for (int p = 0; p < plugin.effect()->numPrograms; ++p)
    std::printf("%d\t%s\n", p, plugin.programNameIndexed(p).value_or("").c_str());
  for (int i = 0; i < plugin.effect()->numParams; ++i)
    std::printf("p%d\t%s\t%s\n", i, plugin.paramName(i).c_str(), plugin.paramDisplay(i).c_str());
}

int run(int argc, char** argv) {
  const Options o = parseOptions(argc, argv);
  Host host;
  if (o.list) {
    listPlugin(*loadPlugin(o.plugin, host));
    return 0;
  }
  Audio audio = o.input ? readInput(*o.input) : Audio{makeDemoSignal(o.rate), o.rate};
  auto plugin = loadPlugin(o.plugin, host);

  plugin->setSampleRate(static_cast<float>(audio.rate));
  plugin->setBlockSize(o.block);
  if (o.chunk) loadChunk(*plugin, *o.chunk);
  if (o.program) applyProgram(*plugin, *o.program);
  for (const auto& [name, value] : o.sets) applySetting(*plugin, name, value);
  plugin->resume();

  const std::size_t frames = audio.frames.size() / 2;
  Progress progress(frames, frames > kProgressAfterSeconds * audio.rate);
  const std::vector<float> output = render(*plugin, audio.frames, o.block, progress);
  plugin->suspend();

  writeOutput(o.output, output, audio.rate);
  if (o.saveChunk) writeFileAtomically(*o.saveChunk, plugin->getChunk(false));
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const Failure& f) {
    std::fprintf(stderr, "brickhut-render: %s\n", f.message.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "brickhut-render: %s\n", e.what());
  }
  return 1;
}
