// The built-in demo: plucked notes and clicks, synthesised in code, that show off an echo.
#pragma once

#include <vector>

// Stereo, interleaved left/right, about eight seconds at the given rate.
std::vector<float> makeDemoSignal(double sampleRate);
