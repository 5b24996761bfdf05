// Fills an offscreen probe for a frame whose window is the offscreen surface.
#pragma once

#include "editor/offscreenProbe.h"

class CFrame;

// GUI thread. False (probe untouched) unless frame has an offscreen window. The probe is valid as
// long as the frame lives.
bool bindOffscreenProbe(BhOffscreenProbe& probe, CFrame* frame);
