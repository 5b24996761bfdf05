// Fixed tables shared by the parameter registry: tempo divisions and note names.
#pragma once

#include <cstdint>

// Number of tempo divisions; 15 repeats the whole note so that a synced time at full scale
// (or a synced rate at zero) still has a division to point at.
inline constexpr int32_t kDivisionCount = 16;
// Number of division names that text input can name (15 is never parsed).
inline constexpr int32_t kDivisionParseCount = 15;
inline constexpr int32_t kNoteNameCount = 12;
// Width of every entry of divisionNames, without the terminator.
inline constexpr int32_t kDivisionNameWidth = 5;

// Length of each division in quarter-note beats.
inline constexpr float divisionBeats[kDivisionCount] = {
    0.125f, 1.0f / 6.0f, 0.25f,       1.0f / 3.0f, 0.375f, 0.5f, 2.0f / 3.0f, 0.75f,
    1.0f,   4.0f / 3.0f, 1.5f,        2.0f,        8.0f / 3.0f, 3.0f, 4.0f,  4.0f};

inline constexpr const char* divisionNames[kDivisionCount] = {
    "1/32 ", "1/16T", "1/16 ", "1/8 T", "1/16.", "1/8  ", "1/4 T", "1/8. ",
    "1/4  ", "1/2 T", "1/4. ", "1/2  ", "1/1 T", "1/2. ", "1/1  ", "1/1  "};

inline constexpr const char* divisionParseNames[kDivisionParseCount] = {
    "1/32", "1/16T", "1/16", "1/8T", "1/16.", "1/8", "1/4T", "1/8.",
    "1/4",  "1/2T",  "1/4.", "1/2",  "1/1T",  "1/2.", "1/1"};

inline constexpr const char* noteNames[kNoteNameCount] = {"C",  "C#", "D",  "D#", "E",  "F",
                                                          "F#", "G",  "G#", "A",  "A#", "B"};

// Division numbers come from real values that may lie outside a parameter's range; every table
// access goes through this so it can never leave the table. Any thread.
inline constexpr int32_t clampDivision(int32_t division) {
  return division < 0 ? 0 : (division >= kDivisionCount ? kDivisionCount - 1 : division);
}
