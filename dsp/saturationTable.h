// The mic preamp's transfer curve: entry i is the output for an input of (i - 255) / 255, before
// the output gain. Entries 0 to 510 never decrease; entry 511 is only ever read with weight 0.
#pragma once

constexpr int saturationTableSize = 512;
extern const float saturationTable[saturationTableSize];
