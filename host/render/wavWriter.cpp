/*
 * Streams interleaved float samples to a descriptor as a WAV file. The constructor sends a header
 * with placeholder sizes, write() converts and appends one block at a time, and finish() pads the
 * data and patches the sizes. The two byte counters tie these steps together: they enforce the
 * size limit and locate the fields to patch. Header numbers and samples are split into bytes by
 * shifting, so the little-endian layout does not depend on the machine.
 */
#include "host/render/wavWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {
constexpr std::uint16_t kFormatPcm = 1, kFormatFloat = 3;
constexpr std::uint32_t kUnknownSize = 0xFFFFFFFFu;

// Keeps the low 16 bits only, low byte first.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Low half first: 0x12345678 goes out as 78 56 34 12.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
// The tag must have four characters; its terminator is not copied.
void putTag(std::vector<std::uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// A full-scale sample as an integer of `bits`, rounded to nearest and clipped.
std::int32_t quantise(float x, int bits) {
  const double scaled = std::nearbyint(static_cast<double>(x) * std::ldexp(1.0, bits - 1));
  // The range is lopsided: at 16 bits it is -32768 to 32767, so +1.0 scales to 32768 and is
  // clipped by one step. Doubles hold the 32-bit limits exactly, which floats could not.
  const double top = std::ldexp(1.0, bits - 1) - 1, bottom = -std::ldexp(1.0, bits - 1);
  // Only NaN differs from itself. It becomes silence, as converting it to an integer is undefined.
  if (!(scaled == scaled)) return 0;
  return static_cast<std::int32_t>(scaled > top ? top : scaled < bottom ? bottom : scaled);
}
}  // namespace

WavWriter::WavWriter(int fd, int channels, int rate, int bits) : fd_(fd), channels_(channels), bits_(bits) {
  // Sizes are filled in by seeking back to the header; a descriptor that appends cannot.
  const int flags = fcntl(fd_, F_GETFL);
  // Fails on a pipe. The position need not be 0, so finish() adds start_ to each header offset.
  const off_t here = lseek(fd_, 0, SEEK_CUR);
  if (here >= 0 && flags >= 0 && !(flags & O_APPEND)) start_ = here;

  const bool isFloat = bits_ == 0;
  const std::uint32_t sampleBytes = isFloat ? 4 : static_cast<std::uint32_t>(bits_ / 8);
  const std::uint32_t frameBytes = sampleBytes * static_cast<std::uint32_t>(channels_);
  std::vector<std::uint8_t> h;
  putTag(h, "RIFF");
  put32(h, kUnknownSize);
  putTag(h, "WAVE");
  putTag(h, "fmt ");
  put32(h, isFloat ? 18 : 16);
  put16(h, isFloat ? kFormatFloat : kFormatPcm);
  put16(h, static_cast<std::uint32_t>(channels_));
  put32(h, static_cast<std::uint32_t>(rate));
  // Bytes per second: 48000 Hz stereo at 24 bits gives 48000 * 6 = 288000.
  put32(h, static_cast<std::uint32_t>(rate) * frameBytes);
  put16(h, frameBytes);
  put16(h, sampleBytes * 8);
  if (isFloat) {
    put16(h, 0);  // cbSize: no further format bytes
    putTag(h, "fact");
    put32(h, 4);
    put32(h, kUnknownSize);  // frames per channel
  }
  putTag(h, "data");
  put32(h, kUnknownSize);
  // 44 bytes for PCM, 58 for float. finish() counts back from this end to find the size fields.
  headerBytes_ = static_cast<std::uint32_t>(h.size());
  ok_ = writeAll(h.data(), h.size());
}

// A write may take only part of the bytes, so this loops until all are out; an interrupted call is
// tried again.
bool WavWriter::writeAll(const std::uint8_t* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd_, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A zero return sets no errno, but callers are promised one.
      if (n == 0) errno = EIO;
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WavWriter::write(const float* interleaved, int frames) {
  const int count = frames * channels_;
  const std::size_t sampleBytes = bits_ == 0 ? 4 : static_cast<std::size_t>(bits_ / 8);
  // A RIFF file counts its bytes in 32 bits.
  if (headerBytes_ + dataBytes_ + count * sampleBytes > kUnknownSize - 1) {
    // Refused before anything is converted or sent, so the data already written can still be
    // finished.
    errno = EFBIG;
    return false;
  }
  buffer_.resize(static_cast<std::size_t>(count) * sampleBytes);
  std::uint8_t* out = buffer_.data();
  for (int i = 0; i < count; ++i) {
    std::uint32_t bits32 = 0;
    if (bits_ == 0)
      std::memcpy(&bits32, &interleaved[i], 4);
    else
      bits32 = static_cast<std::uint32_t>(quantise(interleaved[i], bits_));
    // Low byte first, dropping the unused top: at 24 bits, -2 is 0xFFFFFFFE and goes out as FE FF
    // FF.
    for (std::size_t b = 0; b < sampleBytes; ++b) *out++ = static_cast<std::uint8_t>(bits32 >> (8 * b));
  }
  if (!writeAll(buffer_.data(), buffer_.size())) return false;
  // Counted only once the whole block is out.
  dataBytes_ += buffer_.size();
  return true;
}

// Call it once, after the last write(): with an odd byte count each call appends a pad byte.
bool WavWriter::finish() {
  // Chunks are whole 16-bit words: an odd data chunk (24-bit mono) is followed by a pad byte.
  const std::uint8_t pad = 0;
  if ((dataBytes_ & 1) && !writeAll(&pad, 1)) return false;
  if (start_ < 0) return true;
  auto patch = [&](std::uint32_t offset, std::uint32_t value) {
    std::vector<std::uint8_t> bytes;
    put32(bytes, value);
    // pwrite leaves the descriptor's own position at the end of the audio.
    return pwrite(fd_, bytes.data(), 4, start_ + offset) == 4;
  };
  const auto data = static_cast<std::uint32_t>(dataBytes_);
  const std::uint32_t frameBytes = (bits_ == 0 ? 4u : static_cast<std::uint32_t>(bits_ / 8)) *
                                   static_cast<std::uint32_t>(channels_);
  // The RIFF size omits its own first 8 bytes but includes the pad; the data size excludes the
  // pad. Three data bytes after a 44-byte header give 44 - 8 + 3 + 1 = 40 and 3.
  bool done = patch(4, headerBytes_ - 8 + data + (data & 1)) && patch(headerBytes_ - 4, data);
  // The fact chunk's count sits 12 bytes before the header's end, ahead of the data tag and size.
  // 800 bytes of stereo float are 800 / 8 = 100 frames.
  if (bits_ == 0) done = done && patch(headerBytes_ - 12, data / frameBytes);
  return done;
}
