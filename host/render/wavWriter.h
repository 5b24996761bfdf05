// WAV files written by the render tool itself, to any descriptor, including a pipe. Float samples
// get the header the WAV format gives non-PCM data (a fmt chunk with its cbSize field, and a fact
// chunk with the frame count), which sox, ffmpeg and libsndfile all read without a complaint.
// The sizes in the header are "unknown" (all ones) until finish() fills them in; on a descriptor
// that cannot seek back (a pipe) they stay so, and readers take the audio up to the end.
#pragma once

#include <cstdint>
#include <vector>

class WavWriter {
 public:
  // bits 16, 24 or 32 for integer PCM (clipped at full scale), or 0 for 32-bit float. Writes the
  // header at once; false and errno set when it cannot.
  WavWriter(int fd, int channels, int rate, int bits);
  bool ok() const { return ok_; }

  // Interleaved frames; false and errno set when they cannot be written.
  bool write(const float* interleaved, int frames);
  // The header's sizes, where the descriptor can seek; false and errno set on failure.
  bool finish();

 private:
  bool writeAll(const std::uint8_t* bytes, std::size_t size);

  int fd_, channels_, bits_;
  bool ok_ = false;
  std::int64_t start_ = -1;  // where the header begins; -1 when the descriptor cannot seek back
  std::uint64_t dataBytes_ = 0;
  std::uint32_t headerBytes_ = 0;
  std::vector<std::uint8_t> buffer_;
};
