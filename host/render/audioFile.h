// Audio files for the render tool through libsndfile, a block at a time: an input read as stereo
// (a mono file feeds both channels), and an output whose format follows its name's extension,
// written beside its final name and put in place only when everything has succeeded.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/render/failure.h"

// ---- Input ------------------------------------------------------------------------------------
class InputFile {
 public:
  explicit InputFile(const std::string& path);  // throws Failure
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  double rate() const { return rate_; }
  // The frames the header announces; a truncated file holds fewer.
  std::int64_t announcedFrames() const { return announced_; }
  // Up to `frames` frames into left and right; answers the frames read, 0 at the end.
  int read(float* left, float* right, int frames);

 private:
  SNDFILE* file_ = nullptr;
  int channels_ = 0;
  double rate_ = 0;
  std::int64_t announced_ = 0;
  float* interleaved_ = nullptr;
  int capacity_ = 0;
};

// ---- Output -----------------------------------------------------------------------------------
struct OutputFormat {
  int sndfileFormat = 0;
  std::string description;  // "32-bit float WAV"
  bool integer = false;     // samples beyond full scale are clipped
};

// The format for a file name and a --bits value ("16", "24", "32", "float", or empty for the
// format's default); throws Failure naming what is possible.
OutputFormat outputFormatFor(const std::string& path, const std::string& bits);

// A file written beside its name and given the name only by commit(); the temporary is made at
// once, so a place that cannot be written fails before any rendering. Removed unless committed.
class PendingFile {
 public:
  explicit PendingFile(std::string path);  // throws Failure
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  const std::string& path() const { return path_; }  // the name it gets
  int descriptor() const { return fd_; }
  void releaseDescriptor() { fd_ = -1; }  // someone else closes it from now on
  void write(const std::vector<std::uint8_t>& bytes);  // all of them, then closes; throws Failure
  void commit();    // puts the file under its name; throws Failure
  void uncommit();  // a later file failed: take this one away again

 private:
  std::string path_, temp_;
  int fd_ = -1;
  bool committed_ = false;
};

class OutputFile {
 public:
  OutputFile(const std::string& path, const OutputFormat& format, double rate);  // throws
  ~OutputFile();  // removes the unfinished file unless commit() succeeded
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(const float* left, const float* right, int frames);  // throws Failure
  void finish();  // closes the temporary file; throws when it cannot be completed
  void commit();  // puts the finished file under its name; throws on failure

  std::int64_t frames() const { return frames_; }
  float peak() const { return peak_; }
  std::int64_t overFullScale() const { return over_; }

 private:
  PendingFile pending_;
  SNDFILE* file_ = nullptr;
  std::int64_t frames_ = 0, over_ = 0;
  float peak_ = 0;
  float interleaved_[2 * 1024];
};

// From now on an interrupt (Ctrl-C), a hang-up or a termination removes the temporaries first.
void removeTemporariesOnSignal();
// "cannot write PATH: reason" from errno.
std::string cannotWrite(const std::string& path, int error);
