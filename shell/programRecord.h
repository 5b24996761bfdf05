// One program as it lies in a state chunk: 56 bytes, little-endian, no header. A bank chunk is five
// of them, program 0 first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/parameters.h"
#include "plugin/pluginInfo.h"

// A program's name as a chunk record holds it: 24 bytes, NUL-terminated (a preset file's name
// field is another size: presetfile::kPresetNameBytes).
constexpr std::size_t kRecordNameBytes = 24;
constexpr std::size_t kRecordNameMaxChars = kRecordNameBytes - 1;
constexpr std::size_t kProgramRecordBytes = 56;
constexpr std::size_t kBankBytes = pluginInfo::kProgramCount * kProgramRecordBytes;

// Field offsets inside a record.
constexpr std::size_t kRecordNameOffset = 0;
constexpr std::size_t kRecordValuesOffset = kRecordNameOffset + kRecordNameBytes;
constexpr std::size_t kRecordControllersOffset = 48;
constexpr std::size_t kRecordPaddingOffset = 54;

// A controller byte that names no controller (any negative byte means none).
constexpr std::int8_t kNoController = -1;
