// Our plug-in beside the echo plug-ins a Linux user would pick instead (LSP's slap-delay-stereo
// and art-delay-stereo, Debian package lsp-plugins-vst), and beside itself in its costlier cases.
// Every instance is loaded through the host library and driven only through its AEffect record,
// at 48 kHz, on the same noise. The instances of one case take turns block by block, each block
// timed on its own, so machine noise falls on all of them alike; the counters give each one's
// ns per frame and the cost ratios the case names ("a/b": a's cost per frame over b's). Run:
//   ninja -C build/<dir> bench_plugins && build/<dir>/bench/bench_plugins
// BH_BENCH_REFERENCE=<another build of BrickhutReverb.so> adds that build to the ours-only cases.
// BM_lv2_vs_vst2 loads the LV2 bundle's binary through its descriptor, as an LV2 host does, and
// times its run (the format glue and the effect adapter) beside the VST 2 binary's process.
// BM_clap_vs_vst2 does the same with the CLAP file, loaded and driven through the project's CLAP
// host (host/clap) as a CLAP host does: its process with an empty event list.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <lv2/core/lv2.h>

#include "adapter/formatValues.h"
#include "host/clap/clapHost.h"
#include "host/testHost.h"
#include "lv2/lv2Ports.h"
#include "plugin/parameters.h"
#include "shell/tinecho.h"
#include "tests/vst3/vst3Host.h"

namespace {

constexpr float sampleRate = 48000.0f;
constexpr auto framesPerSecond = static_cast<std::int64_t>(sampleRate);
constexpr std::int32_t hostBlock = 512;
constexpr const char* slapDelayPath = "/usr/lib/vst/lsp-plugins/slap-delay-stereo.so";
constexpr const char* artDelayPath = "/usr/lib/vst/lsp-plugins/art-delay-stereo.so";

// The same noise for every instance: a fixed xorshift sequence at half scale.
const std::vector<float>& noise() {
  static const std::vector<float> samples = [] {
    std::vector<float> v(1 << 17);
    std::uint32_t s = 1;
    for (auto& x : v) {
      s ^= s << 13;
      s ^= s >> 17;
      s ^= s << 5;
      x = (static_cast<float>(s >> 8) / 8388608.0f - 1.0f) * 0.5f;
    }
    return v;
  }();
  return samples;
}

// One instance in a case: its plug-in, the input it is fed next and what it does between blocks.
struct contender {
  std::string name;
  std::shared_ptr<PluginLibrary> library;
  std::unique_ptr<Host> host = std::make_unique<Host>();
  std::unique_ptr<Plugin> plugin;
  // One block through the instance: the VST 2 record's process, or another format's call.
  std::function<void(float** ins, float** outs, std::int32_t frames)> process;
  std::int32_t frames = hostBlock;
  std::size_t offset = 0;           // where in the noise the next block starts
  // Before each block: sets parameters or the input as the case wants; false when the block that
  // follows is not to be timed (a tail being prepared).
  std::function<bool(contender&, std::vector<float>& left, std::vector<float>& right)> prepare;
  // After each block, with the outputs.
  std::function<void(contender&, const std::vector<float>& left)> observe;
  double seconds = 0.0;
  std::int64_t timedFrames = 0;
  // A VST 3 instance that process drives instead of the VST 2 plug-in (its module kept with it).
  std::unique_ptr<vst3test::module> vst3Module;
  std::unique_ptr<vst3test::instance> vst3;
};

VstInt32 parameterIndex(Plugin& p, const std::string& name) {
  for (VstInt32 i = 0; i < p.effect()->numParams; ++i) {
    if (p.paramName(i) == name) return i;
  }
  return -1;
}

// Sets a parameter by the number its display shows (LSP's builds do not parse texts): the
// normalised value is found by bisection, displays rising with the value.
bool setDisplayed(Plugin& p, const std::string& name, float wanted) {
  const VstInt32 i = parameterIndex(p, name);
  if (i < 0) return false;
  float lo = 0.0f, hi = 1.0f;
  for (int step = 0; step < 40; ++step) {
    const float mid = 0.5f * (lo + hi);
    p.setParameter(i, mid);
    const float shown = std::strtof(p.paramDisplay(i).c_str(), nullptr);
    (shown < wanted ? lo : hi) = mid;
  }
  p.setParameter(i, hi);
  return true;
}

bool setNormalized(Plugin& p, const std::string& name, float value) {
  const VstInt32 i = parameterIndex(p, name);
  if (i < 0) return false;
  p.setParameter(i, value);
  return true;
}

std::unique_ptr<contender> load(const std::string& name, const std::string& path,
                                std::string* error) {
  auto c = std::make_unique<contender>();
  c->name = name;
  c->library = PluginLibrary::open(path, error);
  if (!c->library) return nullptr;
  c->plugin = Plugin::create(c->library, *c->host, error);
  if (!c->plugin) return nullptr;
  c->plugin->setSampleRate(sampleRate);
  c->plugin->setBlockSize(hostBlock);
  c->plugin->resume();
  c->process = [p = c->plugin.get()](float** ins, float** outs, std::int32_t frames) { p->process(ins, outs, frames); };
  c->prepare = [](contender& self, std::vector<float>& l, std::vector<float>& r) {
    const float* n = noise().data();
    std::copy(n + self.offset, n + self.offset + self.frames, l.begin());
    std::copy(n + self.offset + 4096, n + self.offset + 4096 + self.frames, r.begin());
    self.offset = (self.offset + static_cast<std::size_t>(self.frames)) % (noise().size() / 2);
    return true;
  };
  return c;
}

std::unique_ptr<contender> ours(const std::string& name, std::string* error) {
  return load(name, BH_PLUGIN_PATH, error);
}

// The echo a user would set up in LSP's plug-ins to stand in for ours: one stereo delay at our
// left delay time (77.73 ms), low cut at 200 Hz, high cut at 2500 Hz; art-delay also feeds back
// at our Repeat (0.434, about -7.25 dB).
std::unique_ptr<contender> slapDelay(std::string* error) {
  auto c = load("slap-delay-stereo", slapDelayPath, error);
  if (!c) return nullptr;
  Plugin& p = *c->plugin;
  if (!(setNormalized(p, "dm0", 0.5f) && setDisplayed(p, "dt0", 77.73f) &&
        setNormalized(p, "lfc0", 1.0f) && setDisplayed(p, "flc0", 200.0f) &&
        setNormalized(p, "hfc0", 1.0f) && setDisplayed(p, "fhc0", 2500.0f))) {
    *error = "slap-delay-stereo has not the expected parameters";
    return nullptr;
  }
  return c;
}

std::unique_ptr<contender> artDelay(std::string* error) {
  auto c = load("art-delay-stereo", artDelayPath, error);
  if (!c) return nullptr;
  Plugin& p = *c->plugin;
  if (!(setNormalized(p, "on0", 1.0f) && setDisplayed(p, "dadd0", 0.07773f) &&
        setNormalized(p, "lc0", 1.0f) && setDisplayed(p, "flc0", 200.0f) &&
        setNormalized(p, "hc0", 1.0f) && setDisplayed(p, "fhc0", 2500.0f) &&
        setNormalized(p, "fbe0", 1.0f) && setDisplayed(p, "fbg0", -7.25f))) {
    *error = "art-delay-stereo has not the expected parameters";
    return nullptr;
  }
  return c;
}

// LSP's art-delay takes its delay buffers on a thread of its own after a change: an instance is
// ready once an impulse comes back as an echo, which the benchmark waits for (up to 5 s).
bool echoes(contender& c) {
  std::vector<float> inL(hostBlock), inR(hostBlock), outL(hostBlock), outR(hostBlock);
  float* ins[2] = {inL.data(), inR.data()};
  float* outs[2] = {outL.data(), outR.data()};
  for (int attempt = 0; attempt < 250; ++attempt) {
    float largest = 0.0f;
    for (int b = 0; b < 40; ++b) {
      std::fill(inL.begin(), inL.end(), 0.0f);
      std::fill(inR.begin(), inR.end(), 0.0f);
      if (b == 0) inL[0] = inR[0] = 0.5f;
      c.process(ins, outs, hostBlock);
      for (int i = 0; b > 4 && i < hostBlock; ++i) largest = std::max(largest, std::fabs(outL[i]));
    }
    if (largest > 1e-4f) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// One LV2 instance of the bundle's binary, its ports connected as a host connects them: the
// control ports at the values the bundle's Turtle gives as defaults, no MIDI.
struct lv2Instance {
  void* library = nullptr;
  const LV2_Descriptor* descriptor = nullptr;
  LV2_Handle handle = nullptr;
  float controls[lv2Ports::kControlCount] = {};
  ~lv2Instance() {
    if (handle) {
      descriptor->deactivate(handle);
      descriptor->cleanup(handle);
    }
    if (library) dlclose(library);
  }
};

std::unique_ptr<contender> lv2Ours(const std::string& name, std::string* error) {
  auto c = ours(name, error);  // the prepare of every instance of ours; its record stays unused
  if (!c) return nullptr;
  auto lv2 = std::make_shared<lv2Instance>();
  const std::string path = std::string(BH_LV2_BUNDLE) + "/" + lv2Ports::kBinaryName;
  lv2->library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  auto entry = lv2->library ? reinterpret_cast<LV2_Descriptor_Function>(dlsym(lv2->library, "lv2_descriptor")) : nullptr;
  lv2->descriptor = entry ? entry(0) : nullptr;
  const LV2_Feature* const features[] = {nullptr};
  lv2->handle = lv2->descriptor ? lv2->descriptor->instantiate(lv2->descriptor, sampleRate, BH_LV2_BUNDLE, features) : nullptr;
  if (!lv2->handle) {
    *error = "cannot instantiate " + path;
    return nullptr;
  }
  tinecho defaults(nullptr);
  for (int i = 0; i < lv2Ports::kControlCount; ++i) {
    lv2->controls[i] = formatValues::toFormat(i, defaults.getParameter(i));
    lv2->descriptor->connect_port(lv2->handle, lv2Ports::kFirstControl + i, &lv2->controls[i]);
  }
  lv2->descriptor->connect_port(lv2->handle, lv2Ports::kMidiIn, nullptr);
  lv2->descriptor->activate(lv2->handle);
  c->process = [lv2](float** ins, float** outs, std::int32_t frames) {
    const LV2_Descriptor* d = lv2->descriptor;
    d->connect_port(lv2->handle, lv2Ports::kInLeft, ins[0]);
    d->connect_port(lv2->handle, lv2Ports::kInRight, ins[1]);
    d->connect_port(lv2->handle, lv2Ports::kOutLeft, outs[0]);
    d->connect_port(lv2->handle, lv2Ports::kOutRight, outs[1]);
    d->run(lv2->handle, static_cast<std::uint32_t>(frames));
  };
  return c;
}

// One instance of the CLAP file, activated at the benchmark's rate and processing, with its
// parameters at their defaults.
struct clapContender {
  clapTestHost host;
  std::shared_ptr<clapModule> module;
  std::unique_ptr<clapInstance> instance;
  clapEventList events{0, 0};
};

std::unique_ptr<contender> clapOurs(const std::string& name, std::string* error) {
  auto c = ours(name, error);  // the prepare of every instance of ours; its record stays unused
  if (!c) return nullptr;
  auto clap = std::make_shared<clapContender>();
  clap->module = clapModule::open(BH_CLAP_PATH, error);
  if (clap->module) clap->instance = clapInstance::create(clap->module, clap->host, error);
  if (!clap->instance || !clap->instance->activate(sampleRate, 1, hostBlock) || !clap->instance->startProcessing()) {
    if (error->empty()) *error = "cannot activate " BH_CLAP_PATH;
    return nullptr;
  }
  c->process = [clap](float** ins, float** outs, std::int32_t frames) {
    clap->instance->process(ins, 2, outs, 2, static_cast<std::uint32_t>(frames), &clap->events, nullptr);
  };
  return c;
}

using contenders = std::vector<std::unique_ptr<contender>>;
using ratios = std::vector<std::pair<std::size_t, std::size_t>>;  // (a, b): a's cost over b's

// Runs the case: per iteration one timed block of each contender, in an order that rotates.
void runSideBySide(benchmark::State& state, contenders& all, const ratios& compared) {
  std::vector<float> inL(hostBlock), inR(hostBlock), outL(hostBlock), outR(hostBlock);
  float* ins[2] = {inL.data(), inR.data()};
  float* outs[2] = {outL.data(), outR.data()};
  auto block = [&](contender& c) {
    return c.prepare(c, inL, inR);
  };
  // Settle: lines filled, parameters applied, any start glide done.
  for (auto& c : all) {
    for (std::int64_t done = 0; done < 4 * framesPerSecond; done += c->frames) {
      block(*c);
      c->process(ins, outs, c->frames);
      if (c->observe) c->observe(*c, outL);
    }
    c->seconds = 0.0;
    c->timedFrames = 0;
  }
  std::size_t first = 0;
  for (auto _ : state) {
    for (std::size_t k = 0; k < all.size(); ++k) {
      contender& c = *all[(first + k) % all.size()];
      for (;;) {
        const bool timed = block(c);
        const auto start = std::chrono::steady_clock::now();
        c.process(ins, outs, c.frames);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        if (c.observe) c.observe(c, outL);
        if (timed) {
          c.seconds += std::chrono::duration<double>(end - start).count();
          c.timedFrames += c.frames;
          break;
        }
      }
    }
    first = (first + 1) % all.size();
  }
  auto perFrame = [&](std::size_t k) {
    return all[k]->seconds / static_cast<double>(all[k]->timedFrames);
  };
  for (std::size_t k = 0; k < all.size(); ++k) {
    state.counters[all[k]->name + " ns/frame"] = perFrame(k) * 1e9;
  }
  for (const auto& [a, b] : compared) {
    state.counters[all[a]->name + "/" + all[b]->name] = perFrame(a) / perFrame(b);
  }
}

bool loaded(benchmark::State& state, const contenders& all, const std::string& error) {
  for (const auto& c : all) {
    if (!c) {
      state.SkipWithError(error.c_str());
      return false;
    }
    if (!echoes(*c)) {
      state.SkipWithError((c->name + " gives no echo").c_str());
      return false;
    }
  }
  return true;
}

// Another build of ours to compare with, when asked for.
const char* referenceBuild() { return std::getenv("BH_BENCH_REFERENCE"); }

// ---- Ours against LSP's delays ------------------------------------------------------------------

void BM_mic_vs_lsp(benchmark::State& state) {
  std::string error;
  contenders all;
  all.push_back(ours("ours(Mic)", &error));
  all.push_back(slapDelay(&error));
  all.push_back(artDelay(&error));
  if (loaded(state, all, error)) runSideBySide(state, all, {{0, 1}, {0, 2}});
}

void BM_line_vs_lsp(benchmark::State& state) {
  std::string error;
  contenders all;
  all.push_back(ours("ours(Line)", &error));
  if (all[0]) all[0]->plugin->setParameter(param::kInputSelector, param::kInputLine);
  all.push_back(slapDelay(&error));
  all.push_back(artDelay(&error));
  if (loaded(state, all, error)) runSideBySide(state, all, {{0, 1}, {0, 2}});
}

// ---- Ours in its costlier cases, against its own steady, loud, 512-frame cost ------------------

// Two instances on one input selector: the first loaded from build (ours unless given) and then
// changed by vary, the second as it loads (ours). Reports the first's cost over the second's.
void runPair(benchmark::State& state, const std::string& varied, const std::string& plain,
             float selector, const std::function<void(contender&)>& vary,
             const char* build = BH_PLUGIN_PATH) {
  std::string error;
  contenders all;
  all.push_back(load(varied, build, &error));
  all.push_back(ours(plain, &error));
  if (!loaded(state, all, error)) return;
  for (auto& c : all) c->plugin->setParameter(param::kInputSelector, selector);
  vary(*all[0]);
  runSideBySide(state, all, {{0, 1}});
}

// While gliding the Delay swaps between 20 and 150 ms every 4096 frames, long before either is
// reached.
void glideBetweenDelays(contender& c) {
  auto steady = c.prepare;
  auto sinceSwap = std::make_shared<std::int64_t>(0);
  auto longDelay = std::make_shared<bool>(false);
  c.prepare = [steady, sinceSwap, longDelay](contender& self, std::vector<float>& l,
                                             std::vector<float>& r) {
    if (*sinceSwap >= 4096) {
      *longDelay = !*longDelay;
      self.plugin->setParameter(param::kDelay, *longDelay ? 1.0f : 0.1f);
      *sinceSwap = 0;
    }
    *sinceSwap += self.frames;
    return steady(self, l, r);
  };
}

void BM_glide_vs_steady(benchmark::State& state) {
  runPair(state, "gliding", "steady", static_cast<float>(state.range(0)), glideBetweenDelays);
}

// A decaying tail (Line: with the preamplifier in the path silence does not decay to zeros): one
// second of noise, then silence. Only the blocks whose output lies between 0 and 1e-30 (the echo
// falling through and below the smallest normal floats, down to exact zeros) are timed; then the
// next second of noise starts the next tail. A tail that has not ended after a minute of silence
// is cut short.
void decayingTail(contender& c) {
  auto loud = c.prepare;
  struct phase {
    std::int64_t loudFrames = 0;
    std::int64_t quietFrames = 0;
    bool quiet = false;
  };
  auto now = std::make_shared<phase>();
  c.prepare = [loud, now](contender& self, std::vector<float>& l, std::vector<float>& r) {
    if (now->loudFrames < framesPerSecond) {
      now->loudFrames += self.frames;
      loud(self, l, r);
      return false;
    }
    std::fill(l.begin(), l.end(), 0.0f);
    std::fill(r.begin(), r.end(), 0.0f);
    return now->quiet;
  };
  c.observe = [now](contender& self, const std::vector<float>& out) {
    if (now->loudFrames < framesPerSecond) return;
    float largest = 0.0f;
    for (std::int32_t i = 0; i < self.frames; ++i) largest = std::max(largest, std::fabs(out[i]));
    now->quiet = largest < 1e-30f;
    now->quietFrames += self.frames;
    if (largest == 0.0f || now->quietFrames > 60 * framesPerSecond) *now = phase{};  // this tail is done: the next one begins
  };
}

void BM_tail_vs_loud(benchmark::State& state) {
  runPair(state, "tail", "loud", param::kInputLine, decayingTail);
}

// Short host blocks against 512-frame blocks (Mic), optionally each beside another build of ours.
void BM_short_blocks(benchmark::State& state) {
  constexpr std::int32_t sizes[] = {hostBlock, 64, 16, 1};
  std::string error;
  contenders all;
  ratios compared;
  for (std::int32_t frames : sizes) {
    all.push_back(ours("ours@" + std::to_string(frames), &error));
    if (all.back()) all.back()->frames = frames;
    if (frames != hostBlock) compared.push_back({all.size() - 1, 0});
  }
  if (const char* other = referenceBuild()) {
    for (std::size_t k = 0; k < std::size(sizes); ++k) {
      all.push_back(load("ref@" + std::to_string(sizes[k]), other, &error));
      if (all.back()) all.back()->frames = sizes[k];
      compared.push_back({k, all.size() - 1});
    }
  }
  if (loaded(state, all, error)) runSideBySide(state, all, compared);
}

// The VST 3 bundle through the VST 3 host: process with the host's (empty) change lists and events,
// as a DAW calls it each block.
std::unique_ptr<contender> oursAsVst3(const std::string& name, std::string* error) {
  auto c = load(name, BH_PLUGIN_PATH, error);  // the input feed; the VST 2 instance stays unused
  if (!c) return nullptr;
  c->vst3Module = vst3test::module::open(BH_VST3_BUNDLE, error);
  if (!c->vst3Module) return nullptr;
  c->vst3 = vst3test::instance::create(*c->vst3Module, error);
  if (!c->vst3 || !c->vst3->start(sampleRate, hostBlock)) return nullptr;
  c->process = [vst3 = c->vst3.get()](float** ins, float** outs, std::int32_t frames) {
    vst3->process(ins, 2, outs, 2, frames);
  };
  return c;
}

// The VST 3 bundle beside the VST 2 binary, at 512- and 32-frame blocks: what the format's
// conversion costs on top of the effect.
void BM_vst3_vs_vst2(benchmark::State& state) {
  const auto frames = static_cast<std::int32_t>(state.range(0));
  std::string error;
  contenders all;
  all.push_back(ours("vst2@" + std::to_string(frames), &error));
  all.push_back(oursAsVst3("vst3@" + std::to_string(frames), &error));
  for (auto& c : all)
    if (c) c->frames = frames;
  if (loaded(state, all, error)) runSideBySide(state, all, {{1, 0}});
}

// One connected output: the effect runs the mono path.
void connectOneOutput(contender& c) {
  c.host->setPinConnected(true, 1, false);
  c.plugin->suspend();
  c.plugin->resume();  // the effect asks the host for its pins when it resumes
}

// Mono output beside stereo, Mic.
void BM_mono_vs_stereo(benchmark::State& state) {
  runPair(state, "mono", "stereo", 0.0f, connectOneOutput);
}

// Another format's build of ours (made by make) beside the VST 2 binary, Mic, at the host's
// 512-frame blocks and at 32-frame ones.
using formatBuild = std::unique_ptr<contender> (*)(const std::string& name, std::string* error);
void runBesideVst2(benchmark::State& state, const std::string& format, formatBuild make) {
  std::string error;
  contenders all;
  ratios compared;
  for (const std::int32_t frames : {hostBlock, 32}) {
    all.push_back(ours("vst2@" + std::to_string(frames), &error));
    if (all.back()) all.back()->frames = frames;
    all.push_back(make(format + "@" + std::to_string(frames), &error));
    if (all.back()) all.back()->frames = frames;
    compared.push_back({all.size() - 1, all.size() - 2});
  }
  if (loaded(state, all, error)) runSideBySide(state, all, compared);
}

// The LV2 build: its glue on the effect adapter, run through its descriptor.
void BM_lv2_vs_vst2(benchmark::State& state) { runBesideVst2(state, "lv2", lv2Ours); }

// The CLAP build: its glue on the effect adapter, through a CLAP host's process call.
void BM_clap_vs_vst2(benchmark::State& state) { runBesideVst2(state, "clap", clapOurs); }

// The reference build against ours in the main cases (stereo or mono), when one is given.
void BM_reference(benchmark::State& state) {
  const char* other = referenceBuild();
  if (!other) {
    state.SkipWithError("set BH_BENCH_REFERENCE to compare with another build");
    return;
  }
  const bool mono = state.range(1) != 0;
  std::string error;
  contenders all;
  all.push_back(load("ref", other, &error));
  all.push_back(ours("ours", &error));
  if (!loaded(state, all, error)) return;
  for (auto& c : all) {
    c->plugin->setParameter(param::kInputSelector, static_cast<float>(state.range(0)));
    if (mono) connectOneOutput(*c);
  }
  runSideBySide(state, all, {{0, 1}});
}

}  // namespace

BENCHMARK(BM_mic_vs_lsp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_line_vs_lsp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_glide_vs_steady)->ArgName("line")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_tail_vs_loud)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_short_blocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_mono_vs_stereo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_lv2_vs_vst2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_vst3_vs_vst2)->ArgName("frames")->Arg(512)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_clap_vs_vst2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_reference)
    ->ArgNames({"line", "mono"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
