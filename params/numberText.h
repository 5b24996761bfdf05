// Numbers written into the short texts hosts show: never longer than the room given, never a
// wrong number, and the same on every build whatever its C library prints for special values.
#pragma once

#include <cstdint>

namespace numberText {

// Writes v as the C library's "%<width>.<precision>f" prints it when that fits in maxChars
// characters. A text that does not fit keeps its magnitude: first the padding goes, then
// decimals (rounded, down to none), then it is written in exponent form with as many mantissa
// digits as fit and a bare exponent ("-1.00e31", "2.1475e9"). A value that is not a number reads
// "nan", infinities "inf" and "-inf". When not even that fits, the text is maxChars '#'
// characters. text holds maxChars + 1 bytes. Any thread, allocation-free.
void writeFitted(char* text, double v, int width, int precision, int32_t maxChars);

// Keeps a word (a name, a note) that fits in maxChars characters; one that does not becomes
// maxChars '#' characters rather than a cut that would name something else. text holds
// maxChars + 1 bytes and already holds the word.
void markIfTooLong(char* text, int32_t maxChars);

}  // namespace numberText
