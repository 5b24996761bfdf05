// The part of the frame that needs repainting, as a few rectangles: a rectangle that overlaps or
// touches another is merged with it, so that each pixel is painted and presented once.
#pragma once

#include <vector>

#include "gui/geometry.h"

class UpdateRegion {
 public:
  // GUI thread. bounds clips every rectangle added.
  explicit UpdateRegion(const CRect& bounds) : bounds(bounds) { rects.reserve(kTypicalRects); }

  void add(const CRect& rect) {
    CRect added = rect;
    added.bound(bounds);
    if (added.isEmpty()) return;
    // Each merge can make the grown rectangle touch one it did not touch before: repeat.
    for (bool merged = true; merged;) {
      merged = false;
      for (std::size_t i = 0; i < rects.size(); ++i) {
        if (touches(rects[i], added)) {
          added.unite(rects[i]);
          rects[i] = rects.back();
          rects.pop_back();
          merged = true;
          break;
        }
      }
    }
    rects.push_back(added);
  }
  void clear() { rects.clear(); }
  bool isEmpty() const { return rects.empty(); }
  const std::vector<CRect>& getRects() const { return rects; }

 private:
  static constexpr std::size_t kTypicalRects = 16;

  // Overlapping, or sharing a piece of edge; meeting at a corner only does not count.
  static bool touches(const CRect& a, const CRect& b) {
    const bool sideBySide =
        a.left <= b.right && b.left <= a.right && a.top < b.bottom && b.top < a.bottom;
    const bool stacked = a.left < b.right && b.left < a.right && a.top <= b.bottom && b.top <= a.bottom;
    return sideBySide || stacked;
  }

  CRect bounds;
  std::vector<CRect> rects;
};
