// Points, rectangles and colours in frame pixels. A rectangle holds its left/top edge and excludes
// its right/bottom edge, so width = right - left.
#pragma once

#include <algorithm>
#include <cstdint>

using CCoord = std::int32_t;

struct CPoint {
  CCoord x = 0;
  CCoord y = 0;

  constexpr CPoint() = default;
  constexpr CPoint(CCoord x, CCoord y) : x(x), y(y) {}
  CPoint& offset(CCoord dx, CCoord dy) {
    x += dx;
    y += dy;
    return *this;
  }
  constexpr bool operator==(const CPoint& other) const { return x == other.x && y == other.y; }
  constexpr bool operator!=(const CPoint& other) const { return !(*this == other); }
};

struct CRect {
  CCoord left = 0;
  CCoord top = 0;
  CCoord right = 0;
  CCoord bottom = 0;

  constexpr CRect() = default;
  constexpr CRect(CCoord left, CCoord top, CCoord right, CCoord bottom)
      : left(left), top(top), right(right), bottom(bottom) {}

  constexpr CCoord width() const { return right - left; }
  constexpr CCoord height() const { return bottom - top; }
  constexpr CCoord getWidth() const { return width(); }
  constexpr CCoord getHeight() const { return height(); }
  // Inverted edges count as empty too, so width() or height() may be negative here.
  constexpr bool isEmpty() const { return right <= left || bottom <= top; }

  CRect& offset(CCoord dx, CCoord dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
    return *this;
  }
  // Keeps the size: (10, 20, 30, 50) moved to (0, 5) is offset by (-10, -15) and becomes (0, 5,
  // 20, 35).
  CRect& moveTo(CCoord x, CCoord y) { return offset(x - left, y - top); }
  // The left edge stays and the right one moves; a width of 0 or less leaves the rectangle empty.
  void setWidth(CCoord w) { right = left + w; }
  void setHeight(CCoord h) { bottom = top + h; }

  // Right and bottom edges excluded.
  constexpr bool pointInside(const CPoint& p) const {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }
  // Shares at least one pixel with other.
  constexpr bool rectOverlap(const CRect& other) const {
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
  }
  // Shrinks to the part inside other (possibly empty).
  CRect& bound(const CRect& other) {
    left = std::max(left, other.left);
    top = std::max(top, other.top);
    right = std::min(right, other.right);
    bottom = std::min(bottom, other.bottom);
    // Without this, disjoint rectangles would leave inverted edges. (0, 0, 10, 10) bound to (20,
    // 5, 30, 15) gives left 20 and right 10, and collapses to (20, 5, 20, 5).
    if (isEmpty()) *this = CRect(left, top, left, top);
    return *this;
  }
  // Grows to hold other as well; an empty rectangle adds nothing.
  CRect& unite(const CRect& other) {
    if (other.isEmpty()) return *this;
    // Lets a union start from CRect(). Otherwise its zero corner would be drawn in: adding (50,
    // 60, 70, 80) would give (0, 0, 70, 80).
    if (isEmpty()) return *this = other;
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
    return *this;
  }
  constexpr bool operator==(const CRect& o) const {
    // Compares edges, so two empty rectangles at different places are not equal.
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  constexpr bool operator!=(const CRect& o) const { return !(*this == o); }
};

// Braces list red, green, blue, alpha, while the pixel has alpha on top. Left out, alpha is
// opaque.
struct CColor {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;

  // As a pixel of the frame's buffer: 0xAARRGGBB.
  constexpr std::uint32_t toArgb() const {
    // Each byte is widened to unsigned 32 bits before the shift, since 255 << 24 does not fit an
    // int. {0x12, 0x34, 0x56, 0xFF} gives 0xFF123456.
    return (std::uint32_t{alpha} << 24) | (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) |
           std::uint32_t{blue};
  }
  constexpr bool operator==(const CColor& o) const {
    return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
  }
  constexpr bool operator!=(const CColor& o) const { return !(*this == o); }
};

constexpr CColor kWhiteCColor{255, 255, 255, 255};
constexpr CColor kBlackCColor{0, 0, 0, 255};
// Filling with this leaves the target as it is, because blending at alpha 0 returns the old pixel.
constexpr CColor kTransparentCColor{0, 0, 0, 0};
