// What the state tests share: reading and writing chunk bytes the way the format lays them out
// (little-endian, whatever machine runs the test), deterministic signals, and rendering through an
// effect's AEffect record, so the same helpers serve the loaded binary and a statically linked
// effect.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/signals.h"
#include "vst/aeffect.h"

namespace state {

constexpr int kPrograms = 5;
constexpr int kParams = 6;
constexpr std::size_t kRecordSize = 56;
constexpr std::size_t kBankSize = kPrograms * kRecordSize;
constexpr std::size_t kNameSize = 24;
constexpr std::size_t kValuesOffset = 24;
constexpr std::size_t kControllersOffset = 48;

using Bytes = std::vector<std::uint8_t>;

using testSignals::bitsOf;
using testSignals::floatFromBits;

// Decoded byte by byte, so a big-endian reading would show up as a wrong value.
inline float floatAt(const Bytes& bytes, std::size_t offset) {
  std::uint32_t bits = 0;
  for (int b = 0; b < 4; ++b) bits |= static_cast<std::uint32_t>(bytes.at(offset + b)) << (8 * b);
  return floatFromBits(bits);
}

inline void putFloat(Bytes& bytes, std::size_t offset, float value) {
  const std::uint32_t bits = bitsOf(value);
  for (int b = 0; b < 4; ++b) bytes.at(offset + b) = static_cast<std::uint8_t>(bits >> (8 * b));
}

inline std::size_t valueOffset(int program, int param) {
  return program * kRecordSize + kValuesOffset + 4 * param;
}
inline std::size_t controllerOffset(int program, int param) {
  return program * kRecordSize + kControllersOffset + param;
}

// A record's name field as text, stopping at the first zero or after 24 bytes.
inline std::string nameField(const Bytes& bytes, int program) {
  std::string name;
  for (std::size_t i = 0; i < kNameSize; ++i) {
    const char c = static_cast<char>(bytes.at(program * kRecordSize + i));
    if (c == 0) break;
    name += c;
  }
  return name;
}

using Lcg = testSignals::lcg;

struct Stereo {
  std::vector<float> left, right;
  explicit Stereo(std::size_t frames = 0, float fill = 0.0f)
      : left(frames, fill), right(frames, fill) {}
  std::size_t frames() const { return left.size(); }
};

// Noise at the given level on both channels (different streams), the same for every seed.
inline Stereo noiseSignal(std::size_t frames, std::uint32_t seed, float level = 0.5f) {
  Stereo s(frames);
  Lcg left(seed), right(seed ^ 0x9E3779B9u);
  for (std::size_t i = 0; i < frames; ++i) {
    s.left[i] = level * left.noise();
    s.right[i] = level * right.noise();
  }
  return s;
}

// Runs the input through processReplacing in blocks of blockSize frames.
inline Stereo render(AEffect* effect, const Stereo& input, int blockSize = 256) {
  Stereo out(input.frames());
  Stereo in =
      input;  // the effect may read its inputs only; a copy keeps the caller's signal intact
  for (std::size_t start = 0; start < in.frames(); start += blockSize) {
    const int n = static_cast<int>(std::min<std::size_t>(blockSize, in.frames() - start));
    float* ins[] = {in.left.data() + start, in.right.data() + start};
    float* outs[] = {out.left.data() + start, out.right.data() + start};
    effect->processReplacing(effect, ins, outs, n);
  }
  return out;
}

inline bool allFinite(const Stereo& s) {
  for (std::size_t i = 0; i < s.frames(); ++i)
    if (!std::isfinite(s.left[i]) || !std::isfinite(s.right[i])) return false;
  return true;
}

// Index of the first frame whose bits differ on either channel, or -1.
inline long firstDifference(const Stereo& a, const Stereo& b) {
  if (a.frames() != b.frames()) return 0;
  for (std::size_t i = 0; i < a.frames(); ++i)
    if (bitsOf(a.left[i]) != bitsOf(b.left[i]) || bitsOf(a.right[i]) != bitsOf(b.right[i]))
      return static_cast<long>(i);
  return -1;
}

// Raw dispatch helpers for a record the tests hold directly.
inline VstIntPtr dispatch(AEffect* e, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                          void* ptr = nullptr, float opt = 0.0f) {
  return e->dispatcher(e, opcode, index, value, ptr, opt);
}

inline Bytes chunkOf(AEffect* e, bool preset) {
  void* data = nullptr;
  const VstIntPtr size = dispatch(e, effGetChunk, preset ? 1 : 0, 0, &data);
  if (size <= 0 || !data) return {};
  const auto* p = static_cast<const std::uint8_t*>(data);
  return Bytes(p, p + size);
}

inline bool putChunk(AEffect* e, Bytes bytes, bool preset) {
  return dispatch(e, effSetChunk, preset ? 1 : 0, static_cast<VstIntPtr>(bytes.size()),
                  bytes.empty() ? nullptr : bytes.data()) == 1;
}

}  // namespace state
