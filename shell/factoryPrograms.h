// The five programs the plug-in ships with, in real parameter units (single-precision constants).
#pragma once

#include "shell/programRecord.h"

struct factoryProgram {
  const char* name;
  float values[param::kCount];  // Mic Level, Delay (ms), Repeat, Depth (%), Input, Power
};

constexpr factoryProgram kFactoryPrograms[pluginInfo::kProgramCount] = {
    // Program 0 is the parameters' defaults.
    {"Brickhut Reverb",
     {param::kMicLevelDefault, param::kDelayDefaultMs, param::kRepeatDefault,
      param::kDepthDefaultPercent, param::kInputDefault, param::kPowerDefault}},
    {"On The Edge", {0.881f, 77.0f, 0.63f, 60.0f, 0.0f, 1.0f}},
    {"Thicker Loop", {0.295f, 32.47f, 0.0f, 29.716f, 0.0f, 1.0f}},
    {"Dimed", {1.0f, 150.0f, 0.7f, 60.0f, 0.0f, 1.0f}},
    {"Smooth Operator", {0.0f, 83.57f, 0.602f, 32.4f, 1.0f, 1.0f}},
};
