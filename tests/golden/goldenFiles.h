// Reference files: raw 32-bit floats, little-endian on every machine, no header.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace golden {

// Under Wine the tests are handed Unix paths; the Z: drive maps the Unix root.
inline std::string nativePath(const std::string& path) {
#if defined(_WIN32)
  if (!path.empty() && path[0] == '/') return "Z:" + path;
#endif
  return path;
}

inline bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(nativePath(path).c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

inline std::vector<std::uint8_t> readBytes(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  std::FILE* f = std::fopen(nativePath(path).c_str(), "rb");
  if (!f) return bytes;
  std::uint8_t buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

inline bool writeFloats(const std::string& path, const std::vector<float>& samples) {
  std::vector<std::uint8_t> bytes(4 * samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    std::uint32_t bits;
    std::memcpy(&bits, &samples[i], 4);
    for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<std::uint8_t>(bits >> (8 * b));
  }
  return writeBytes(path, bytes);
}

// Empty when the file cannot be read or its size is not a whole number of floats.
inline std::vector<float> readFloats(const std::string& path) {
  const std::vector<std::uint8_t> bytes = readBytes(path);
  if (bytes.size() % 4 != 0) return {};
  std::vector<float> samples(bytes.size() / 4);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    std::uint32_t bits = 0;
    for (int b = 0; b < 4; ++b) bits |= static_cast<std::uint32_t>(bytes[4 * i + b]) << (8 * b);
    std::memcpy(&samples[i], &bits, 4);
  }
  return samples;
}

}  // namespace golden
