// The plug-in's saved state for every format but VST 2: the five programs (the VST 2 bank chunk, so
// learned controllers go with them), the current program, and the version of the plug-in that
// wrote it. One home for what a state holds and which states load; a format only moves the bytes.
//
// The blob (CLAP's state stream, VST3's component state), little-endian, 292 bytes, no padding:
//   offset 0   4 bytes  tag "CWrv" (the plug-in's unique id): anything else is foreign
//   offset 4   int32    version of the writer (pluginInfo::kVendorVersion, 2100 for 2.1.0)
//   offset 8   int32    current program, 0..4
//   offset 12  280      the bank: five 56-byte program records, program 0 first
// LV2 keeps the same three fields as separate state properties (version, program, bank), and a
// preset there may carry the program alone; stateParts is that common shape.
//
// Which states load: any version that wrote the layout this build reads (shell/stateLayout.h, from
// kOldestStateVersion up to the running plug-in's own); a later version may have a layout this
// build cannot read and is refused, as is a state that is empty, short, long, foreign or names a
// program outside 0..4. A refused state changes nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "plugin/pluginInfo.h"
#include "shell/programRecord.h"
#include "shell/stateLayout.h"

namespace stateBlob {

constexpr std::uint8_t kTag[4] = {'C', 'W', 'r', 'v'};
// The first version that saved programs and the current program this way.
constexpr std::int32_t kOldestStateVersion = stateLayout::kLayouts[0].version;
constexpr std::int32_t kWriterVersion = pluginInfo::kVendorVersion;
constexpr std::size_t kVersionOffset = 4;
constexpr std::size_t kProgramOffset = 8;
constexpr std::size_t kBankOffset = 12;
constexpr std::size_t kBytes = kBankOffset + kBankBytes;

using bytes = std::array<std::uint8_t, kBytes>;

// Any thread. Whether a writer's version is one whose state this build reads.
constexpr bool isReadableVersion(std::int64_t version) {
  return stateLayout::writtenBy(version) == stateLayout::bankAndProgram;
}

// The fields of a state, as LV2's properties carry them. bank is null when a state has none (an
// LV2 preset selects a program of the bank the instance already holds).
struct stateParts {
  std::int32_t version = kWriterVersion;
  std::int32_t program = 0;
  const std::uint8_t* bank = nullptr;  // kBankBytes when not null
};

// Any thread. Whether the parts may load: a readable version and a program 0..4.
bool acceptable(const stateParts& parts);

// Any thread. The blob of the given program and bank (kBankBytes).
void write(std::int32_t program, const std::uint8_t* bank, bytes& out);
// Any thread. The parts of a blob of size bytes, their bank pointing into data; false (and *parts
// untouched) for one that is not exactly kBytes long, not tagged as ours, or not acceptable.
bool read(const std::uint8_t* data, std::size_t size, stateParts* parts);

// ---- Moving the bytes through a host's stream --------------------------------------------------
// Hosts' streams may take or give fewer bytes than asked (CLAP's streams, VST3's IBStream); these
// loop until done. Main thread (wherever the format's state calls run); no allocation.

// write(const void* data, std::uint64_t size) answers the bytes it took (fewer allowed) or <= 0
// when it fails. True when all size bytes went.
template <class Write>
bool writeAll(const std::uint8_t* data, std::size_t size, Write&& writeSome) {
  std::size_t done = 0;
  while (done < size) {
    const std::int64_t n = writeSome(data + done, static_cast<std::uint64_t>(size - done));
    if (n <= 0 || static_cast<std::uint64_t>(n) > size - done) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// read(void* data, std::uint64_t size) answers the bytes it gave (fewer allowed), 0 at the end of
// the data or < 0 on an error. Reads until the end or until capacity bytes are in; *got says how
// many. False on a read error. A caller that must know whether more follows asks for one byte more
// than it can use (readState does).
template <class Read>
bool readAll(std::uint8_t* data, std::size_t capacity, std::size_t* got, Read&& readSome) {
  std::size_t done = 0;
  while (done < capacity) {
    const std::int64_t n = readSome(data + done, static_cast<std::uint64_t>(capacity - done));
    if (n < 0 || static_cast<std::uint64_t>(n) > capacity - done) return false;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  *got = done;
  return true;
}

// A whole blob from a stream: room for one byte more than a blob, so a longer stream is seen.
struct readBuffer {
  std::uint8_t data[kBytes + 1];
  std::size_t size = 0;
};
template <class Read>
bool readState(readBuffer& buffer, Read&& readSome) {
  return readAll(buffer.data, sizeof buffer.data, &buffer.size, readSome);
}

}  // namespace stateBlob
