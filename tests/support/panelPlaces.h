// The panel's layout and pictures as the user sees them, at 1x, and where each lands at the other
// display scales: the one home of every place, size and bitmap id the tests use.
#pragma once

#include <cstdint>

#include "tests/support/displayScales.h"

// A rectangle of editor pixels, right and bottom exclusive.
struct rect {
  int left, top, right, bottom;
  constexpr int width() const { return right - left; }
  constexpr int height() const { return bottom - top; }
  constexpr int centerX() const { return (left + right) / 2; }
  constexpr int centerY() const { return (top + bottom) / 2; }
  rect at(float factor) const {
    const int x = atScale(left, factor), y = atScale(top, factor);
    return {x, y, x + atScale(width(), factor), y + atScale(height(), factor)};
  }
};

// The panel's layout and pictures as the user sees them.
struct controlPlace {
  int tag;
  rect area;
  int bitmap;
  int frameHeight;
  // The same control in the bitmap set of a display scale.
  controlPlace at(const displayScale& scale) const {
    return {tag, area.at(scale.factor), resourceAtScale(bitmap, scale), atScale(frameHeight, scale.factor)};
  }
};

constexpr int kEditorWidth = 500;
constexpr int kEditorHeight = 402;
// Each slider's film strip: this many frames of this many rows, one per value band.
constexpr int kSliderFrameHeight = 161;
constexpr int kSliderFrames = 36;
// A drag of this many pixels (at 1x) moves a slider over its whole range.
constexpr int kDragRangePixels = 200;

constexpr controlPlace kMicLevel{0, {55, 130, 142, 291}, 10001, kSliderFrameHeight};
constexpr controlPlace kDelay{1, {162, 133, 249, 294}, 10002, kSliderFrameHeight};
constexpr controlPlace kRepeat{2, {264, 134, 351, 295}, 10003, kSliderFrameHeight};
constexpr controlPlace kDepth{3, {369, 135, 456, 296}, 10004, kSliderFrameHeight};
constexpr controlPlace kInputSelector{4, {120, 0, 363, 64}, 10005, 64};
constexpr controlPlace kPowerSwitch{5, {315, 97, 421, 127}, 10006, 30};
constexpr controlPlace kSliders[] = {kMicLevel, kDelay, kRepeat, kDepth};
constexpr int kSliderCount = static_cast<int>(sizeof kSliders / sizeof kSliders[0]);
constexpr controlPlace kParameterControls[] = {kMicLevel, kDelay, kRepeat, kDepth, kInputSelector, kPowerSwitch};
constexpr rect kAboutHotSpot{461, 383, 495, 397};
constexpr int kPanelBitmap = 10000;
constexpr int kAboutBitmap = 10007;
constexpr std::uint32_t kOutlineWhite = 0xFFFFFFFF;
