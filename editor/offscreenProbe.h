/* A test host's window onto an editor that runs without a window system (opened with a null
   parent window). The host asks for it with effVendorSpecific, index kBhOffscreenProbeRequest and
   ptr pointing at a `const BhOffscreenProbe*`: while the editor is open offscreen the plug-in
   writes a pointer to its probe there and answers 1; otherwise it writes nothing and answers 0.
   The probe stays valid until the editor closes. Only the test build of the plug-in (the same
   sources compiled with BH_OFFSCREEN_PROBE) knows the request; the shipped binaries answer 0.

   Plain C layout and C function pointers only: the plug-in and the host may be separate binaries.
   Every function runs on the host's GUI thread, with `context` as its first argument. */
#pragma once

#include <stdint.h>

#include "vst/aeffect.h"

#define BH_OFFSCREEN_PROBE_VERSION 2

constexpr VstInt32 kBhOffscreenProbeRequest = fourCharId('B', 'h', 'O', 's');

typedef struct BhOffscreenProbe {
  int32_t version; /* BH_OFFSCREEN_PROBE_VERSION */
  void* context;
  int32_t width;
  int32_t height;
  /* Mouse input as the window system would deliver it: frame pixels, MouseFlags buttons. */
  void (*mouseDown)(void* context, int32_t x, int32_t y, int32_t buttons);
  void (*mouseMoved)(void* context, int32_t x, int32_t y, int32_t buttons);
  void (*mouseUp)(void* context, int32_t x, int32_t y, int32_t buttons);
  /* One notch is 1.0, positive away from the user. */
  void (*wheel)(void* context, int32_t x, int32_t y, float distance, int32_t buttons);
  /* What the window shows (presented pixels), 0xAARRGGBB; 0 outside the window. */
  uint32_t (*pixel)(void* context, int32_t x, int32_t y);
  /* Copies the whole window, width * height pixels row by row, into buffer if it holds
     bufferPixels of them; answers the number of pixels copied (0 if the buffer is too small). */
  int32_t (*copyPixels)(void* context, uint32_t* buffer, int32_t bufferPixels);
  /* How many times the frame has handed pixels to the window so far. */
  int32_t (*presentCount)(void* context);
} BhOffscreenProbe;
