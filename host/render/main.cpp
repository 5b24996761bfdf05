// brickhut-render: renders an audio file, or the built-in demo, through the plug-in binary, loaded
// the way a DAW loads it. Streams block by block: memory does not grow with the file's length.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/render/audioFile.h"
#include "host/render/demoSignal.h"
#include "host/render/failure.h"
#include "host/render/options.h"
#include "host/render/pluginState.h"
#include "host/render/tailFade.h"
#include "host/testHost.h"

namespace {
// The echo has died away once the output moves by less than this (-100 dBFS, peak to peak) for a
// whole window longer than the longest repeat period (150 ms + 3 ms). A settled Mic preamp leaves a
// tiny constant, which this ends as well.
constexpr double kQuietWindowSeconds = 0.25;
constexpr float kQuietPeakToPeak = 1e-5f;

// Where the audio comes from: an input file, or the demo held in memory (a fixed eight seconds).
class Source {
 public:
  explicit Source(const std::optional<std::string>& path, double demoRate) {
    if (path) {
      file_ = std::make_unique<InputFile>(*path);
      rate_ = file_->rate();
      announced_ = file_->announcedFrames();
      if (announced_ == 0) throw Failure{*path + " holds no audio frames"};
    } else {
      demo_ = makeDemoSignal(demoRate);
      rate_ = demoRate;
      announced_ = static_cast<std::int64_t>(demo_.size() / 2);
    }
  }
  double rate() const { return rate_; }
  int channels() const { return file_ ? file_->channels() : 2; }
  std::int64_t announced() const { return announced_; }  // -1 for a stream of unknown length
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

// Seconds rendered, on one line that rewrites itself; only on a terminal. Cleared before any other
// line is written (and when a failure unwinds past it), so no message is glued to it.
class Progress {
 public:
  Progress(double rate, std::int64_t inputFrames) : rate_(rate), input_(inputFrames), show_(isatty(2) != 0) {}
  ~Progress() { clear(); }
  void clear() {
    if (shown_) std::fputs("\r\033[K", stderr);
    shown_ = false;
  }
  // The input has ended here (before its header said, for a truncated file): what follows is tail.
  void inputEnded(std::int64_t frames) { input_ = frames; }
  void update(std::int64_t done) {
    if (!show_ || done - last_ < rate_ / 4) return;
    last_ = done;
    shown_ = true;
    if (input_ < 0)  // a stream of unknown length
      std::fprintf(stderr, "\rrendering %.1f s\033[K", done / rate_);
    else if (done <= input_)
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

// The state files asked for (--save-preset, --save-chunk). Their places are taken at once, so a
// place that cannot be written fails before any rendering; names are given last, all or none.
class SavedState {
 public:
  explicit SavedState(const Options& o) : bank_(o.savePreset && lowerExtension(*o.savePreset) == "fxb") {
    if (o.savePreset) preset_.emplace(*o.savePreset);
    if (o.saveChunk) chunk_.emplace(*o.saveChunk);
  }
  void write(Plugin& plugin) {
    if (preset_) preset_->write(presetBytes(plugin, bank_));
    if (chunk_) chunk_->write(plugin.getChunk(false));
  }
  // Names the files, then runs `last` (the audio output's commit); when anything fails, none stays.
  template <class Last>
  void commit(Last last) {
    try {
      if (preset_) preset_->commit();
      if (chunk_) chunk_->commit();
      last();
    } catch (...) {
      if (preset_) preset_->uncommit();
      if (chunk_) chunk_->uncommit();
      throw;
    }
  }

 private:
  bool bank_;
  std::optional<PendingFile> preset_, chunk_;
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
  if (o.list || o.output.empty()) {  // nothing to render: the chosen state listed, or saved, or both
    auto plugin = loadPlugin(o.plugin, host);
    applyOptions(*plugin, o);
    SavedState saved(o);
    if (o.list) listPlugin(*plugin);
    saved.write(*plugin);
    saved.commit([] {});
    return 0;
  }
  const OutputFormat format = outputFormatFor(o.output, o.bits, o.type);
  Source source(o.input, o.rate.value_or(kDefaultRate));
  // A mono input plays as on a mono track: the host connects one input and one output, and the
  // effect runs its mono path.
  const int channels = source.channels() == 1 && !o.stereo ? 1 : 2;
  if (channels == 1) {
    host.setPinConnected(false, 1, false);
    host.setPinConnected(true, 1, false);
  }
  auto plugin = loadPlugin(o.plugin, host);

  plugin->setSampleRate(static_cast<float>(source.rate()));
  plugin->setBlockSize(o.block);
  applyOptions(*plugin, o);

  SavedState saved(o);
  // Last: a stream to standard output begins with the header, and nothing may fail before it.
  OutputFile output(o.output, format, source.rate(), channels, o.dither);

  plugin->resume();
  std::vector<float> in0(o.block), in1(o.block), out0(o.block), out1(o.block);
  float* ins[] = {in0.data(), in1.data()};
  float* outs[] = {out0.data(), out1.data()};
  const auto tailLimit = static_cast<std::int64_t>(o.tail.value_or(kMaxTailSeconds) * source.rate());
  const TailFade fade(source.rate(), tailLimit);
  Progress progress(source.rate(), source.announced());
  TailWatch watch(source.rate());
  bool inputEnded = false, diedAway = false;
  std::int64_t tailFrames = 0;
  while (true) {
    int n = inputEnded ? 0 : source.pull(in0.data(), in1.data(), o.block);
    if (n == 0 && !inputEnded) {
      inputEnded = true;
      if (source.read() == 0) throw Failure{*o.input + " holds no audio frames"};
      progress.inputEnded(source.read());
    }
    if (inputEnded) {
      n = static_cast<int>(std::min<std::int64_t>(o.block, tailLimit - tailFrames));
      if (n <= 0) break;
      std::fill_n(in0.data(), n, 0.0f);
      std::fill_n(in1.data(), n, 0.0f);
    }
    plugin->process(ins, outs, n);
    if (inputEnded) {
      fade.apply(out0.data(), channels == 2 ? out1.data() : nullptr, n, tailFrames);
      tailFrames += n;
    }
    output.write(out0.data(), out1.data(), n);
    progress.update(output.frames());
    if (inputEnded && !o.tail && watch.quiet(out0.data(), channels == 2 ? out1.data() : out0.data(), n)) {
      diedAway = true;
      break;
    }
  }
  plugin->suspend();
  progress.clear();
  if (source.read() < source.announced())
    std::fprintf(stderr, "brickhut-render: warning: %s ends before its header says: read %lld of %lld frames\n",
                 o.input->c_str(), static_cast<long long>(source.read()),
                 static_cast<long long>(source.announced()));
  if (!o.tail && !diedAway)
    std::fprintf(stderr, "brickhut-render: the echo had not died away %g s after the input; stopped there, "
                 "fading out over the last %g ms (--tail SECONDS sets the length)\n", kMaxTailSeconds,
                 TailFade::kSeconds * 1000);

  output.finish();
  saved.write(*plugin);
  saved.commit([&] { output.commit(); });

  const double seconds = static_cast<double>(output.frames()) / source.rate();
  std::fprintf(stderr, "%s: %.2f s, %g Hz %s, %s, peak %s, %lld samples over full scale%s\n",
               output.name().c_str(), seconds, source.rate(), channels == 1 ? "mono" : "stereo",
               format.description.c_str(),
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
  } catch (const std::exception& e) {
    std::fprintf(stderr, "brickhut-render: %s\n", e.what());
  }
  return 1;
}

