#include "host/render/audioFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "host/render/options.h"

namespace {

// libsndfile fits a header that claims more audio than the file holds to the file; its log keeps
// the claim, which is the length the file was meant to have: for WAV the data chunk's size
// ("data : 2000 (should be 800)"), for AIFF the frame count of the COMM chunk. A WAV size of all
// ones claims nothing: it is what a stream whose length was not known yet carries. -1 when the
// length is unknown (such a stream read through a pipe).
std::int64_t announcedFromLog(SNDFILE* file, std::int64_t present) {
  if (present == SF_COUNT_MAX) return -1;
  char log[8192] = {};
  sf_command(file, SFC_GET_LOG_INFO, log, sizeof log);
  if (const char* unknown = std::strstr(log, "\ndata : 4294967295"))
    return std::strncmp(unknown + 18, " (should be", 11) == 0 ? present : -1;
  long long claimed = 0, actual = 0;
  if (const char* comm = std::strstr(log, "Frame count read from 'COMM' chunk (")) {
    if (std::sscanf(comm, "Frame count read from 'COMM' chunk (%lld)", &claimed) == 1 && claimed > present)
      return claimed;
  }
  const char* line = std::strstr(log, "\ndata : ");
  if (!line || present <= 0) return present;
  if (std::sscanf(line, "\ndata : %lld (should be %lld)", &claimed, &actual) != 2 || actual <= 0 ||
      claimed <= actual)
    return present;
  const long long frameBytes = actual / present;
  return frameBytes > 0 ? claimed / frameBytes : present;
}

// The temporaries in flight, for the signal handler: plain fixed storage it may read.
constexpr int kMaxTemporaries = 4;
char temporaries[kMaxTemporaries][4096];
volatile sig_atomic_t temporaryUsed[kMaxTemporaries];

void removeTemporariesAndDie(int signal) {
  for (int i = 0; i < kMaxTemporaries; ++i)
    if (temporaryUsed[i]) unlink(temporaries[i]);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// The temporary file beside `path` that a file is written to before it gets its name; "" and errno
// set when none can be made. The caller renames or removes it, then calls forgetTemporary.
std::string makeTemporaryBeside(const std::string& path, int* fd) {
  const std::size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string pattern = dir + "." + base + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  if (buffer.size() > sizeof temporaries[0]) {
    errno = ENAMETOOLONG;
    return "";
  }
  int slot = 0;
  while (slot < kMaxTemporaries && temporaryUsed[slot]) ++slot;
  if (slot == kMaxTemporaries) {
    errno = EMFILE;
    return "";
  }
  // Registered before it exists, so a signal in between cannot leave it behind.
  std::memcpy(temporaries[slot], buffer.data(), buffer.size());
  temporaryUsed[slot] = 1;
  *fd = mkstemp(temporaries[slot]);
  if (*fd < 0) {
    temporaryUsed[slot] = 0;
    return "";
  }
  std::memcpy(buffer.data(), temporaries[slot], buffer.size());
  // mkstemp makes the file private; the finished file gets the permissions a new file would get.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(*fd, 0666 & ~mask);
  return buffer.data();
}

// The file a name stands for: symbolic links are followed to the file they point at, which need
// not exist yet (a link may name the file to be made). The link itself stays as it is.
std::string followLinks(const std::string& path) {
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    char target[4096];
    const ssize_t n = readlink(at.c_str(), target, sizeof target);
    if (n < 0) return at;  // no link (or nothing there): this is the file
    if (n == static_cast<ssize_t>(sizeof target)) {
      errno = ENAMETOOLONG;
      return "";
    }
    std::string next(target, static_cast<std::size_t>(n));
    const std::size_t slash = at.find_last_of('/');
    if (next[0] != '/' && slash != std::string::npos) next = at.substr(0, slash + 1) + next;
    at = next;
  }
  errno = ELOOP;
  return "";
}

void forgetTemporary(const std::string& temp) {
  for (int i = 0; i < kMaxTemporaries; ++i)
    if (temporaryUsed[i] && temp == temporaries[i]) temporaryUsed[i] = 0;
}

}  // namespace

void removeTemporariesOnSignal() {
  for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, removeTemporariesAndDie);
}

std::string cannotWrite(const std::string& path, int error) {
  return "cannot write " + path + ": " + std::strerror(error);
}

// ---- Input ------------------------------------------------------------------------------------

InputFile::InputFile(const std::string& path) {
  SF_INFO info{};
  file_ = sf_open(path.c_str(), SFM_READ, &info);
  if (!file_) throw Failure{"cannot read " + path + ": " + sf_strerror(nullptr)};
  if (info.channels < 1 || info.channels > 2) {
    sf_close(file_);
    throw Failure{path + " has " + std::to_string(info.channels) +
                         " channels; only mono and stereo are rendered"};
  }
  channels_ = info.channels;
  rate_ = info.samplerate;
  announced_ = announcedFromLog(file_, info.frames);
}

InputFile::~InputFile() {
  if (file_) sf_close(file_);
  std::free(interleaved_);
}

int InputFile::read(float* left, float* right, int frames) {
  if (frames > capacity_) {
    std::free(interleaved_);
    interleaved_ = static_cast<float*>(std::malloc(sizeof(float) * channels_ * static_cast<std::size_t>(frames)));
    capacity_ = interleaved_ ? frames : 0;
    if (!interleaved_) return 0;
  }
  const int got = static_cast<int>(sf_readf_float(file_, interleaved_, frames));
  for (int i = 0; i < got; ++i) {
    left[i] = interleaved_[i * channels_];
    right[i] = interleaved_[i * channels_ + channels_ - 1];
  }
  return std::max(got, 0);
}

// ---- Output -----------------------------------------------------------------------------------

OutputFormat outputFormatFor(const std::string& path, const std::string& bits, const std::string& type) {
  if (path == "-" && type.empty())
    throw Failure{"standard output (-) has no name to tell the format by; give --type wav, flac, aiff or ogg"};
  const std::string ext = type.empty() ? lowerExtension(path) : lowerExtension("." + type);
  struct Container {
    const char* extension;
    int major;
    const char* name;
    const char* defaultBits;
    const char* allowedBits;  // space-separated, with spaces around
    const char* allowedText;
  };
  static const Container containers[] = {
      {"wav", SF_FORMAT_WAV, "WAV", "float", " 16 24 32 float ", "16, 24, 32 or float"},
      {"flac", SF_FORMAT_FLAC, "FLAC", "24", " 16 24 ", "16 or 24"},
      {"aif", SF_FORMAT_AIFF, "AIFF", "24", " 16 24 32 float ", "16, 24, 32 or float"},
      {"aiff", SF_FORMAT_AIFF, "AIFF", "24", " 16 24 32 float ", "16, 24, 32 or float"},
      {"ogg", SF_FORMAT_OGG, "Ogg Vorbis", "", "", ""},
  };
  const Container* c = nullptr;
  for (const Container& candidate : containers)
    if (ext == candidate.extension) c = &candidate;
  if (!c && !type.empty()) throw Failure{"--type wants wav, flac, aiff or ogg, not '" + type + "'"};
  if (!c)
    throw Failure{"cannot tell the format of " + path +
                         " from its name; give it the extension .wav, .flac, .aif, .aiff or .ogg"};
  if (c->major == SF_FORMAT_OGG) {
    if (!bits.empty()) throw Failure{"--bits is for the PCM formats; Ogg Vorbis has no bit depth"};
    return {SF_FORMAT_OGG | SF_FORMAT_VORBIS, "Ogg Vorbis", false};
  }
  const std::string chosen = bits.empty() ? c->defaultBits : bits;
  if (std::string(c->allowedBits).find(" " + chosen + " ") == std::string::npos)
    throw Failure{"--bits " + chosen + " is not possible in " + c->name + " (it holds " + c->allowedText +
                         " bits)"};
  OutputFormat f;
  f.wav = c->major == SF_FORMAT_WAV;
  f.needsSeek = c->major == SF_FORMAT_AIFF;
  if (chosen == "float") {
    f.sndfileFormat = c->major | SF_FORMAT_FLOAT;
    f.description = std::string("32-bit float ") + c->name;
    return f;
  }
  f.bits = std::stoi(chosen);
  f.sndfileFormat = c->major | (f.bits == 16 ? SF_FORMAT_PCM_16 : f.bits == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_32);
  f.description = chosen + "-bit " + c->name;
  f.integer = true;
  return f;
}

PendingFile::PendingFile(std::string path) : path_(std::move(path)) {
  target_ = followLinks(path_);
  if (target_.empty()) throw Failure{cannotWrite(path_, errno)};
  // A file that is there already is replaced only if the user may write it, and keeps its mode.
  struct stat existing {};
  const bool exists = stat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
  if (exists && faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)
    throw Failure{cannotWrite(path_, errno)};
  temp_ = makeTemporaryBeside(target_, &fd_);
  if (temp_.empty()) throw Failure{cannotWrite(path_, errno)};
  if (exists) fchmod(fd_, existing.st_mode & 07777);
}

PendingFile::~PendingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) unlink(temp_.c_str());
  forgetTemporary(temp_);
}

void PendingFile::write(const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw Failure{cannotWrite(path_, n < 0 ? errno : EIO)};
    done += static_cast<std::size_t>(n);
  }
  close();
}

void PendingFile::close() {
  const int status = ::close(fd_);
  fd_ = -1;
  if (status != 0) throw Failure{cannotWrite(path_, errno)};
}

void PendingFile::commit() {
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) throw Failure{cannotWrite(path_, errno)};
  committed_ = true;
}

void PendingFile::uncommit() {
  if (committed_) unlink(target_.c_str());
}

namespace {
// libsndfile's own pipe handling answers every seek as if it had succeeded, and its FLAC encoder
// then writes the header's totals after the audio, where readers take them for a damaged frame.
// Here a seek anywhere but the end fails, and what is written after it (that header update, the
// only thing encoders write after seeking back) is left out: the stream ends with its audio.
using PipeSink = OutputFile::PipeSink;
sf_count_t pipeLength(void* sink) { return static_cast<PipeSink*>(sink)->written; }
sf_count_t pipeSeek(sf_count_t offset, int whence, void* sink) {
  auto* s = static_cast<PipeSink*>(sink);
  if ((whence == SEEK_SET && offset == s->written) || (whence != SEEK_SET && offset == 0)) return s->written;
  s->sealed = true;
  errno = ESPIPE;
  return -1;
}
sf_count_t pipeRead(void*, sf_count_t, void*) { return 0; }
sf_count_t pipeWrite(const void* bytes, sf_count_t count, void* sink) {
  auto* s = static_cast<PipeSink*>(sink);
  if (s->sealed) return count;
  sf_count_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(s->fd, static_cast<const char*>(bytes) + done, static_cast<std::size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  s->written += done;
  return done;
}
sf_count_t pipeTell(void* sink) { return static_cast<PipeSink*>(sink)->written; }
SF_VIRTUAL_IO pipeIO = {pipeLength, pipeSeek, pipeRead, pipeWrite, pipeTell};
}  // namespace

OutputFile::OutputFile(const std::string& path, const OutputFormat& format, double rate, int channels,
                       bool dither)
    : name_(path == "-" ? "standard output" : path), channels_(channels), dither_(format.bits, dither) {
  int fd = STDOUT_FILENO;
  const bool toPipe = path == "-" && lseek(fd, 0, SEEK_CUR) < 0;
  if (path == "-") {
    if (format.needsSeek && toPipe)
      throw Failure{"cannot write " + format.description + " to a pipe (its header is written again at the end); "
                    "use --type wav, flac or ogg, or redirect standard output to a file"};
  } else {
    pending_.emplace(path);
    fd = pending_->descriptor();
  }
  if (format.wav) {
    wav_ = std::make_unique<WavWriter>(fd, channels, static_cast<int>(rate), format.bits);
    if (!wav_->ok()) throw Failure{cannotWrite(name_, errno)};
    return;
  }
  SF_INFO info{};
  info.samplerate = static_cast<int>(rate);
  info.channels = channels;
  info.format = format.sndfileFormat;
  if (toPipe) {
    pipe_.fd = fd;
    file_ = sf_open_virtual(&pipeIO, SFM_WRITE, &info, &pipe_);
  } else {
    file_ = sf_open_fd(fd, SFM_WRITE, &info, pending_ ? SF_TRUE : SF_FALSE);
  }
  // libsndfile closes a temporary's descriptor from now on: with the file, or at once if it fails.
  if (pending_) pending_->releaseDescriptor();
  if (!file_) throw Failure{"cannot write " + name_ + ": " + sf_strerror(nullptr)};
  // No PEAK chunk: it carries a time stamp, and the same render should give the same file.
  sf_command(file_, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
  // Integer formats: beyond full scale is clipped, not wrapped around.
  sf_command(file_, SFC_SET_CLIPPING, nullptr, format.integer ? SF_TRUE : SF_FALSE);
}

OutputFile::~OutputFile() {
  if (file_) sf_close(file_);
}

void OutputFile::write(const float* left, const float* right, int frames) {
  constexpr int kChunk = static_cast<int>(sizeof interleaved_ / sizeof interleaved_[0] / 2);
  for (int start = 0; start < frames; start += kChunk) {
    const int n = std::min(kChunk, frames - start);
    for (int i = 0; i < n; ++i) {
      for (int c = 0; c < channels_; ++c) {
        const float x = (c ? right : left)[start + i];
        interleaved_[channels_ * i + c] = x;
        const float a = std::fabs(x);
        if (a > peak_) peak_ = a;
        if (a > 1.0f) ++over_;
      }
    }
    // After the peak: that is the signal's, the dither belongs to the file.
    dither_.apply(interleaved_, n * channels_);
    errno = 0;
    if (wav_) {
      if (!wav_->write(interleaved_, n)) throw Failure{cannotWrite(name_, errno)};
    } else if (sf_writef_float(file_, interleaved_, n) != n) {
      const int error = errno;
      throw Failure{error ? cannotWrite(name_, error) : "cannot write " + name_ + ": " + sf_strerror(file_)};
    }
    frames_ += n;
  }
}

void OutputFile::finish() {
  if (wav_) {
    if (!wav_->finish()) throw Failure{cannotWrite(name_, errno)};
    if (pending_) pending_->close();
    return;
  }
  errno = 0;
  const int status = sf_close(file_);
  file_ = nullptr;
  if (status != 0)
    throw Failure{errno ? cannotWrite(name_, errno) : "cannot write " + name_ + ": " + sf_error_number(status)};
}

void OutputFile::commit() {
  if (pending_) pending_->commit();
}
