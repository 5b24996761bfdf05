// Audio files for the render tool, a block at a time: an input read through libsndfile as two
// channels (a mono file feeds both), and an output whose format follows its name's extension or
// --type, written beside its final name and put in place only when everything has succeeded, or
// streamed to standard output ("-"). WAV is written by the tool itself (wavWriter.h), the other
// formats by libsndfile.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/render/dither.h"
#include "host/render/failure.h"
#include "host/render/wavWriter.h"

// ---- Input ------------------------------------------------------------------------------------
class InputFile {
 public:
  explicit InputFile(const std::string& path);  // throws Failure
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  double rate() const { return rate_; }
  int channels() const { return channels_; }
  // The frames the header announces; a truncated file holds fewer. -1 when unknown (a stream).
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
  int sndfileFormat = 0;    // the container and sample format; for WAV only told apart
  std::string description;  // "32-bit float WAV"
  bool integer = false;     // samples beyond full scale are clipped
  int bits = 0;             // an integer format's sample size; 0 for float and Ogg Vorbis
  bool wav = false;         // written by WavWriter
  bool needsSeek = false;   // its header is only complete once written again (AIFF): no pipes
};

// The format for a file name, or for --type when given ("wav", "flac", "aif", "aiff" or "ogg"),
// and a --bits value ("16", "24", "32", "float", or empty for the format's default); throws
// Failure naming what is possible. "-" (standard output) needs a type.
OutputFormat outputFormatFor(const std::string& path, const std::string& bits, const std::string& type = "");

// A file written beside its name and given the name only by commit(); the temporary is made at
// once, so a place that cannot be written fails before any rendering. Removed unless committed.
// A symbolic link is followed: the file it points at is the one replaced, in its own folder. A file
// already there must be one the user may write, and the new one gets its mode.
class PendingFile {
 public:
  explicit PendingFile(std::string path);  // throws Failure
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  int descriptor() const { return fd_; }
  void releaseDescriptor() { fd_ = -1; }  // someone else closes it from now on
  void write(const std::vector<std::uint8_t>& bytes);  // all of them, then closes; throws Failure
  void close();  // closes the descriptor, throws Failure when what was written did not land
  void commit();    // puts the file under its name; throws Failure
  void uncommit();  // a later file failed: take this one away again

 private:
  std::string path_, target_, temp_;  // the name given, the file it stands for, the temporary
  int fd_ = -1;
  bool committed_ = false;
};

// An output of one or two channels (mono writes `left` only). "-" is standard output: no
// temporary, and what has been written stays written; a 16-bit output is dithered unless told not.
class OutputFile {
 public:
  OutputFile(const std::string& path, const OutputFormat& format, double rate, int channels,
             bool dither);  // throws
  ~OutputFile();  // removes the unfinished file unless commit() succeeded
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(const float* left, const float* right, int frames);  // throws Failure
  void finish();  // completes the file; throws when it cannot be completed
  void commit();  // puts the finished file under its name; throws on failure

  const std::string& name() const { return name_; }  // the path, or "standard output"
  std::int64_t frames() const { return frames_; }
  float peak() const { return peak_; }
  std::int64_t overFullScale() const { return over_; }

  // Standard output as a pipe, for libsndfile: bytes go out in order; after a seek back (which
  // fails) nothing more is written.
  struct PipeSink {
    int fd = -1;
    sf_count_t written = 0;
    bool sealed = false;
  };

 private:
  std::string name_;
  std::optional<PendingFile> pending_;  // none for standard output
  PipeSink pipe_;
  SNDFILE* file_ = nullptr;
  std::unique_ptr<WavWriter> wav_;
  int channels_;
  Dither dither_;
  std::int64_t frames_ = 0, over_ = 0;
  float peak_ = 0;
  float interleaved_[2 * 1024];
};

// From now on an interrupt (Ctrl-C), a hang-up or a termination removes the temporaries first.
void removeTemporariesOnSignal();
// "cannot write PATH: reason" from errno.
std::string cannotWrite(const std::string& path, int error);
