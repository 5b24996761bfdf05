// The five live programs: name, six normalised values and six MIDI controller bytes each. Every
// field is stored atomically, so the host's, the GUI's and the audio thread's reads and writes never
// race; a multi-field copy (a chunk, a name) may mix two writers' values but never tears a field.
#pragma once

#include <atomic>
#include <cstdint>

#include "shell/programRecord.h"

class programBank {
 public:
  // A new bank: every program named "init", values 0, no controllers.
  programBank();

  // Any thread. Programs outside 0..4 and parameters outside 0..5 are ignored (read as 0 / none).
  // Inline on purpose: a float returned from a call passes the x87 stack on 32-bit x86, which
  // turns a signalling NaN from a chunk into a quiet one; in registers its bits survive a program
  // switch, so every build saves the bytes it was given.
  float value(int program, int param) const {
    if (!pluginInfo::isProgram(program) || !param::isIndex(param)) return 0.0f;
    return programs[program].values[param].load(std::memory_order_relaxed);
  }
  void setValue(int program, int param, float value);
  std::int8_t controller(int program, int param) const;
  void setController(int program, int param, std::int8_t controller);

  // Host thread. The name as a text of at most 23 characters (a record without a terminator reads
  // as its first 23); out holds at least 24 bytes.
  void name(int program, char* out) const;
  // Copies at most 23 characters and a terminator over the name; later bytes keep what they held.
  void setName(int program, const char* text);

  // Host thread. The record's 56 bytes, exactly as a program chunk holds them, and back.
  void writeRecord(int program, std::uint8_t* out) const;
  void readRecord(int program, const std::uint8_t* in);

 private:
  struct program {
    std::atomic<char> name[kRecordNameBytes];
    std::atomic<float> values[param::kCount];
    std::atomic<std::int8_t> controllers[param::kCount];
    std::atomic<std::uint8_t> padding[kProgramRecordBytes - kRecordPaddingOffset];
  };

  program programs[pluginInfo::kProgramCount];
};
