// Parameter values and texts on the format scale that LV2, CLAP and VST3 show (plugin/parameters.h:
// a slider on the box's 0 to 10 scale, a switch as its position 0 or 1), and how they turn into the
// effect's normalised values and back. Pure functions: any thread, allocation-free, lock-free.
//
// A format with a 0..1 scale of its own (VST3's normalised values) divides by the row's formatMax:
// toFormat / formatMax is the plain value as a fraction, and a switch's step count is the row's.
#pragma once

#include <cstdint>

#include "plugin/parameters.h"

namespace formatValues {

// The format value that shows normalised value n: ten times n for a slider (the single-precision
// product the VST 2 display prints); for a switch the position 0 or 1 the effect acts with.
float toFormat(int index, float normalised);
// The normalised value a format value stands for by arithmetic alone: a tenth of a slider value
// (one rounding from the exact quotient), a switch position unchanged. A format value cannot name
// every normalised float, so effectAdapter::normalisedFor first looks for a program value that the
// format value shows.
float toNormalised(int index, double formatValue);

// Reads a text back: a number on the format scale (what the VST 2 display shows for a slider, surrounding
// blanks allowed), or for a switch one of its position names (any case) or "0"/"1". A slider's
// number outside formatMin..formatMax, or anything else, is refused (false, *formatValue untouched).
bool parseText(int index, const char* text, double* formatValue);

}  // namespace formatValues
