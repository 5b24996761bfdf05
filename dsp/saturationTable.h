// The mic preamp's transfer curve, before the output gain. Entry i is the output for an input of
// (i - saturationTableSteps) / saturationTableSteps: entries 0 to 2 × saturationTableSteps cover
// inputs -1 to 1, and never decrease; the last entry is only ever read with weight 0.
#pragma once

constexpr int saturationTableSize = 512;
// Entries per unit of input, which is also the entry of input 0.
constexpr int saturationTableSteps = (saturationTableSize - 2) / 2;
extern const float saturationTable[saturationTableSize];
