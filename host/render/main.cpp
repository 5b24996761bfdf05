// brickhut-render: renders an audio file, or the built-in demo, through the plug-in binary, loaded
// the way a DAW loads it. Streams block by block: memory does not grow with the file's length.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/presets/presetFile.h"
#include "host/render/audioFile.h"
#include "host/render/demoSignal.h"
#include "host/testHost.h"

namespace {
constexpr int kDefaultBlock = 512;
constexpr double kDefaultRate = 44100.0;
constexpr double kMaxTailSeconds = 60.0;
// The echo has died away once the output moves by less than this (-100 dBFS, peak to peak) for a
// whole window longer than the longest repeat period (150 ms + 3 ms). A settled Mic preamp leaves a
// tiny constant, which this ends as well.
constexpr double kQuietWindowSeconds = 0.25;
constexpr float kQuietPeakToPeak = 1e-5f;
constexpr std::size_t kMaxPresetBytes = 1 << 20;
constexpr const char* kPluginFile = "BrickhutReverb.so";
// The parameters' full names, by index, beside the host's short ones.
constexpr const char* kLongNames[] = {"Mic Level", "Delay", "Repeat", "Depth", "Input Selector", "Power Switch"};

const char* const kUsage =
    "usage: brickhut-render [options] [INPUT] OUTPUT\n"
    "Renders INPUT (or, without it, the built-in demo) through the plug-in into OUTPUT, whose\n"
    "extension gives the format: .wav (32-bit float unless --bits), .flac (24-bit), .aif/.aiff\n"
    "(24-bit) or .ogg (Vorbis).\n"
    "  --plugin PATH       the plug-in binary (default: BrickhutReverb.so next to this tool,\n"
    "                      then in ../lib/vst, then in ~/.vst)\n"
    "  --program N|NAME    factory program by number (0-4) or name\n"
    "  --set NAME=VALUE    a parameter by its short or long name, normalised value 0..1 (repeatable)\n"
    "  --tail SECONDS      render this long after the input ends (default: until the echo has\n"
    "                      died away, at most 60 s)\n"
    "  --bits 16|24|32|float  sample format of a .wav, .flac or .aif output\n"
    "  --rate HZ           sample rate of the demo (default 44100)\n"
    "  --block N           block size (default 512)\n"
    "  --preset FILE       load a preset file: .fxp (a program) or .fxb (a bank)\n"
    "  --save-preset FILE  after rendering, save .fxp (the current program) or .fxb (the bank)\n"
    "  --chunk FILE        load a raw saved state (bank or program, told by its size)\n"
    "  --save-chunk FILE   save the raw bank after rendering\n"
    "  --list              print the plug-in's programs, and its parameters as the options\n"
    "                      above leave them; render nothing\n";

struct Failure {
  std::string message;
};

struct Options {
  std::optional<std::string> plugin;
  std::optional<std::string> program;
  std::vector<std::pair<std::string, float>> sets;
  std::optional<double> rate;
  std::optional<double> tail;
  std::string bits;
  int block = kDefaultBlock;
  std::optional<std::string> chunk, saveChunk, preset, savePreset;
  std::optional<std::string> input;
  std::string output;
  bool list = false;
};

bool parseNumber(const std::string& text, double& out) {
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return !text.empty() && end && *end == 0 && std::isfinite(out);
}

bool endsWith(const std::string& s, const char* tail) {
  const std::size_t n = std::strlen(tail);
  if (s.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
  return true;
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
      if (eq == std::string::npos || eq == 0)
        throw Failure{"--set wants NAME=VALUE, not '" + s + "'"};
      if (!parseNumber(s.substr(eq + 1), number) || number < 0 || number > 1)
        throw Failure{"--set " + s + ": the value must be a number from 0 to 1"};
      o.sets.emplace_back(s.substr(0, eq), static_cast<float>(number));
    } else if (arg == "--rate") {
      if (!parseNumber(value(), number) || !(number >= 1000 && number <= 768000))
        throw Failure{"--rate wants a sample rate from 1000 to 768000 Hz"};
      o.rate = number;
    } else if (arg == "--tail") {
      if (!parseNumber(value(), number) || number < 0 || number > 3600)
        throw Failure{"--tail wants a number of seconds from 0 to 3600"};
      o.tail = number;
    } else if (arg == "--bits") {
      o.bits = value();
      if (o.bits != "16" && o.bits != "24" && o.bits != "32" && o.bits != "float")
        throw Failure{"--bits wants 16, 24, 32 or float, not '" + o.bits + "'"};
    } else if (arg == "--block") {
      if (!parseNumber(value(), number) || number < 1 || number > 65536 || number != static_cast<int>(number))
        throw Failure{"--block wants a whole number from 1 to 65536"};
      o.block = static_cast<int>(number);
    } else if (arg == "--chunk") {
      o.chunk = value();
    } else if (arg == "--save-chunk") {
      o.saveChunk = value();
    } else if (arg == "--preset") {
      o.preset = value();
    } else if (arg == "--save-preset") {
      o.savePreset = value();
      if (!endsWith(*o.savePreset, ".fxp") && !endsWith(*o.savePreset, ".fxb"))
        throw Failure{"--save-preset wants a name ending in .fxp (the current program) or .fxb (the bank)"};
    } else if (arg == "--list") {
      o.list = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw Failure{"unknown option " + arg + " (see --help)"};
    } else {
      positional.push_back(arg);
    }
  }
  if (o.list && positional.empty()) return o;
  if (positional.empty() || positional.size() > 2)
    throw Failure{"give an output file, or an input and an output file (see --help)"};
  if (positional.size() == 2) o.input = positional[0];
  o.output = positional.back();
  if (o.input && o.rate) throw Failure{"--rate is for the built-in demo; an input file renders at its own rate"};
  return o;
}

std::string folded(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::vector<std::uint8_t> readFile(const std::string& path, std::size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure{"cannot read " + path + ": " + std::strerror(errno)};
  std::vector<std::uint8_t> bytes;
  char buffer[4096];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    if (bytes.size() > limit) throw Failure{path + " is too large for a saved state"};
  }
  if (in.bad()) throw Failure{"cannot read " + path + ": " + std::strerror(errno)};
  return bytes;
}

// A file written beside its name and given the name only when the whole render has succeeded; the
// temporary is made at once, so a place that cannot be written fails before any rendering.
class PendingFile {
 public:
  explicit PendingFile(std::string path) : path_(std::move(path)) {
    temp_ = makeTemporaryBeside(path_, &fd_);
    if (temp_.empty()) throw Failure{cannotWrite(path_, errno)};
  }
  ~PendingFile() {
    if (fd_ >= 0) close(fd_);
    if (!committed_) unlink(temp_.c_str());
    forgetTemporary(temp_);
  }
  void write(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw Failure{cannotWrite(path_, n < 0 ? errno : EIO)};
      done += static_cast<std::size_t>(n);
    }
    const int status = close(fd_);
    fd_ = -1;
    if (status != 0) throw Failure{cannotWrite(path_, errno)};
  }
  void commit() {
    if (std::rename(temp_.c_str(), path_.c_str()) != 0) throw Failure{cannotWrite(path_, errno)};
    committed_ = true;
  }
  void uncommit() {  // a later file failed: take this one away again
    if (committed_) unlink(path_.c_str());
  }

 private:
  std::string path_, temp_;
  int fd_ = -1;
  bool committed_ = false;
};

std::string programList(Plugin& plugin) {
  std::string list;
  for (int p = 0; p < plugin.effect()->numPrograms; ++p)
    list += (p ? ", " : "") + std::to_string(p) + " \"" + plugin.programNameIndexed(p).value_or("") + "\"";
  return list;
}

void applyProgram(Plugin& plugin, const std::string& which) {
  const int count = plugin.effect()->numPrograms;
  double number = 0;
  if (parseNumber(which, number)) {
    if (number < 0 || number >= count || number != static_cast<int>(number))
      throw Failure{"no program " + which + " (the programs: " + programList(plugin) + ")"};
    plugin.setProgram(static_cast<VstInt32>(number));
    return;
  }
  for (int p = 0; p < count; ++p) {
    if (auto name = plugin.programNameIndexed(p); name && folded(*name) == folded(which)) {
      plugin.setProgram(p);
      return;
    }
  }
  throw Failure{"no program named '" + which + "' (the programs: " + programList(plugin) + ")"};
}

void applySetting(Plugin& plugin, const std::string& name, float value) {
  const int count = plugin.effect()->numParams;
  for (int i = 0; i < count; ++i) {
    const bool isLong = i < static_cast<int>(std::size(kLongNames)) && folded(kLongNames[i]) == folded(name);
    if (isLong || folded(plugin.paramName(i)) == folded(name)) {
      plugin.setParameter(i, value);
      return;
    }
  }
  std::string known;
  for (int i = 0; i < count; ++i) {
    known += (i ? ", " : "") + std::string(i < static_cast<int>(std::size(kLongNames)) ? kLongNames[i] : "");
    known += " (" + plugin.paramName(i) + ")";
  }
  throw Failure{"no parameter named '" + name + "' (parameters: " + known + ")"};
}

void loadChunk(Plugin& plugin, const std::string& path) {
  const std::vector<std::uint8_t> bytes = readFile(path, kMaxPresetBytes);
  constexpr std::size_t kProgramBytes = 56, kBankBytes = 280;
  if (bytes.size() != kProgramBytes && bytes.size() != kBankBytes)
    throw Failure{path + " is not a saved state (" + std::to_string(bytes.size()) +
                  " bytes; a program has 56, a bank 280)"};
  if (!plugin.setChunk(bytes, bytes.size() == kProgramBytes))
    throw Failure{"the plug-in refused the state in " + path};
}

presetfile::Identity identityOf(Plugin& plugin, bool bank) {
  const AEffect* e = plugin.effect();
  return {e->uniqueID, e->version, bank ? e->numPrograms : e->numParams};
}

// Everything is checked before the plug-in is touched, so a refused file changes nothing.
void loadPreset(Plugin& plugin, const std::string& path) {
  const std::vector<std::uint8_t> bytes = readFile(path, kMaxPresetBytes);
  const presetfile::ReadResult r = presetfile::read(bytes.data(), bytes.size());
  if (!r.ok) throw Failure{"cannot load " + path + ": " + r.error};
  const presetfile::Preset& p = r.preset;
  const AEffect* e = plugin.effect();
  if (p.identity.fxID != e->uniqueID)
    throw Failure{"cannot load " + path + ": it is for another plug-in (fxID " +
                  presetfile::fourCCText(static_cast<std::uint32_t>(p.identity.fxID)) + ", this one is " +
                  presetfile::fourCCText(static_cast<std::uint32_t>(e->uniqueID)) + ")"};
  if (p.bank && p.currentProgram >= e->numPrograms)
    throw Failure{"cannot load " + path + ": its current program " + std::to_string(p.currentProgram) +
                  " is not one of this plug-in's " + std::to_string(e->numPrograms)};
  if (!plugin.setChunk(p.chunk, !p.bank))
    throw Failure{"cannot load " + path + ": the plug-in refused its " + std::to_string(p.chunk.size()) +
                  "-byte " + (p.bank ? "bank" : "program") + " chunk"};
  if (p.bank && p.currentProgram >= 0) plugin.setProgram(p.currentProgram);
}

std::vector<std::uint8_t> presetBytes(Plugin& plugin, bool bank) {
  if (bank) return presetfile::writeBank(identityOf(plugin, true), plugin.program(), plugin.getChunk(false));
  return presetfile::writeProgram(identityOf(plugin, false), plugin.programName(), plugin.getChunk(true));
}

std::string findPlugin() {
  // The plug-in an installed tool belongs with: beside it (the build's dist folder, or a copy), then
  // the system-wide layout (PREFIX/bin beside PREFIX/lib/vst), then the user's own plug-in folder.
  std::vector<std::string> places;
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    std::string dir(self, static_cast<std::size_t>(n));
    dir.erase(dir.find_last_of('/') + 1);
    places.push_back(dir + kPluginFile);
    places.push_back(dir + "../lib/vst/" + kPluginFile);
  }
  if (const char* home = std::getenv("HOME"); home && *home) places.push_back(std::string(home) + "/.vst/" + kPluginFile);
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

// Where the audio comes from: an input file, or the demo held in memory (a fixed eight seconds).
class Source {
 public:
  explicit Source(const std::optional<std::string>& path, double demoRate) {
    if (path) {
      file_ = std::make_unique<InputFile>(*path);
      rate_ = file_->rate();
      announced_ = file_->announcedFrames();
      if (announced_ <= 0) throw Failure{*path + " holds no audio frames"};
    } else {
      demo_ = makeDemoSignal(demoRate);
      rate_ = demoRate;
      announced_ = static_cast<std::int64_t>(demo_.size() / 2);
    }
  }
  double rate() const { return rate_; }
  std::int64_t announced() const { return announced_; }
  std::int64_t read() const { return read_; }
  int pull(float* left, float* right, int frames) {
    int n = 0;
    if (file_) {
      n = file_->read(left, right, frames);
    } else {
      n = static_cast<int>(std::min<std::int64_t>(frames, announced_ - read_));
      for (int i = 0; i < n; ++i) {
        left[i] = demo_[2 * (read_ + i)];
        right[i] = demo_[2 * (read_ + i) + 1];
      }
    }
    read_ += n;
    return n;
  }

 private:
  std::unique_ptr<InputFile> file_;
  std::vector<float> demo_;
  double rate_ = 0;
  std::int64_t announced_ = 0, read_ = 0;
};

// Seconds rendered, on one line that rewrites itself; only on a terminal.
class Progress {
 public:
  Progress(double rate, std::int64_t inputFrames) : rate_(rate), input_(inputFrames), show_(isatty(2) != 0) {}
  ~Progress() {
    if (shown_) std::fputs("\r\033[K", stderr);
  }
  void update(std::int64_t done) {
    if (!show_ || done - last_ < rate_ / 4) return;
    last_ = done;
    shown_ = true;
    if (done <= input_)
      std::fprintf(stderr, "\rrendering %.1f of %.1f s", done / rate_, input_ / rate_);
    else
      std::fprintf(stderr, "\rrendering %.1f s (tail)\033[K", done / rate_);
  }

 private:
  double rate_;
  std::int64_t input_, last_ = 0;
  bool show_, shown_ = false;
};

// Watches the tail for the window in which the echo has died away.
class TailWatch {
 public:
  explicit TailWatch(double rate) : window_(static_cast<std::int64_t>(kQuietWindowSeconds * rate)) {}
  // True once a whole window has stayed within the quiet bound.
  bool quiet(const float* left, const float* right, int frames) {
    for (int i = 0; i < frames; ++i) {
      for (int c = 0; c < 2; ++c) {
        const float x = c ? right[i] : left[i];
        low_[c] = std::min(low_[c], x);
        high_[c] = std::max(high_[c], x);
      }
      if (++seen_ >= window_) {
        const bool still = high_[0] - low_[0] <= kQuietPeakToPeak && high_[1] - low_[1] <= kQuietPeakToPeak;
        seen_ = 0;
        low_[0] = low_[1] = INFINITY;
        high_[0] = high_[1] = -INFINITY;
        if (still) return true;
      }
    }
    return false;
  }

 private:
  std::int64_t window_, seen_ = 0;
  float low_[2] = {INFINITY, INFINITY}, high_[2] = {-INFINITY, -INFINITY};
};

std::string decibels(float peak) {
  if (peak <= 0) return "-inf dBFS";
  char text[32];
  std::snprintf(text, sizeof text, "%+.1f dBFS", 20.0 * std::log10(static_cast<double>(peak)));
  return text;
}

int run(int argc, char** argv) {
  const Options o = parseOptions(argc, argv);
  Host host;
  auto applyState = [&](Plugin& plugin) {
    if (o.chunk) loadChunk(plugin, *o.chunk);
    if (o.preset) loadPreset(plugin, *o.preset);
    if (o.program) applyProgram(plugin, *o.program);
    for (const auto& [name, value] : o.sets) applySetting(plugin, name, value);
  };
  if (o.list) {  // the parameters as the state given with the other options leaves them
    auto plugin = loadPlugin(o.plugin, host);
    applyState(*plugin);
    listPlugin(*plugin);
    return 0;
  }
  const OutputFormat format = outputFormatFor(o.output, o.bits);
  Source source(o.input, o.rate.value_or(kDefaultRate));
  auto plugin = loadPlugin(o.plugin, host);

  plugin->setSampleRate(static_cast<float>(source.rate()));
  plugin->setBlockSize(o.block);
  applyState(*plugin);

  OutputFile output(o.output, format, source.rate());
  std::optional<PendingFile> savedPreset, savedChunk;
  if (o.savePreset) savedPreset.emplace(*o.savePreset);
  if (o.saveChunk) savedChunk.emplace(*o.saveChunk);

  plugin->resume();
  std::vector<float> in0(o.block), in1(o.block), out0(o.block), out1(o.block);
  float* ins[] = {in0.data(), in1.data()};
  float* outs[] = {out0.data(), out1.data()};
  const auto tailLimit = static_cast<std::int64_t>(o.tail.value_or(kMaxTailSeconds) * source.rate());
  Progress progress(source.rate(), source.announced());
  TailWatch watch(source.rate());
  bool inputEnded = false, diedAway = false;
  std::int64_t tailFrames = 0;
  while (true) {
    int n = inputEnded ? 0 : source.pull(in0.data(), in1.data(), o.block);
    if (n == 0 && !inputEnded) {
      inputEnded = true;
      if (source.read() == 0) throw Failure{*o.input + " holds no audio frames"};
    }
    if (inputEnded) {
      n = static_cast<int>(std::min<std::int64_t>(o.block, tailLimit - tailFrames));
      if (n <= 0) break;
      std::fill_n(in0.data(), n, 0.0f);
      std::fill_n(in1.data(), n, 0.0f);
      tailFrames += n;
    }
    plugin->process(ins, outs, n);
    output.write(out0.data(), out1.data(), n);
    progress.update(output.frames());
    if (inputEnded && !o.tail && watch.quiet(out0.data(), out1.data(), n)) {
      diedAway = true;
      break;
    }
  }
  plugin->suspend();
  if (source.read() < source.announced())
    std::fprintf(stderr, "brickhut-render: warning: %s ends before its header says: read %lld of %lld frames\n",
                 o.input->c_str(), static_cast<long long>(source.read()),
                 static_cast<long long>(source.announced()));
  if (!o.tail && !diedAway)
    std::fprintf(stderr, "brickhut-render: the echo had not died away %g s after the input; stopped there "
                 "(--tail SECONDS sets the length)\n", kMaxTailSeconds);

  output.finish();
  if (savedPreset) savedPreset->write(presetBytes(*plugin, endsWith(*o.savePreset, ".fxb")));
  if (savedChunk) savedChunk->write(plugin->getChunk(false));
  // Names last, and all or none.
  try {
    if (savedPreset) savedPreset->commit();
    if (savedChunk) savedChunk->commit();
    output.commit();
  } catch (...) {
    if (savedPreset) savedPreset->uncommit();
    if (savedChunk) savedChunk->uncommit();
    throw;
  }

  const double seconds = static_cast<double>(output.frames()) / source.rate();
  std::fprintf(stderr, "%s: %.2f s, %g Hz stereo, %s, peak %s, %lld samples over full scale%s\n",
               o.output.c_str(), seconds, source.rate(), format.description.c_str(),
               decibels(output.peak()).c_str(), static_cast<long long>(output.overFullScale()),
               format.integer && output.overFullScale() > 0 ? " (clipped)" : "");
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  removeTemporariesOnSignal();
  try {
    return run(argc, argv);
  } catch (const Failure& f) {
    std::fprintf(stderr, "brickhut-render: %s\n", f.message.c_str());
  } catch (const AudioFileError& f) {
    std::fprintf(stderr, "brickhut-render: %s\n", f.message.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "brickhut-render: %s\n", e.what());
  }
  return 1;
}
