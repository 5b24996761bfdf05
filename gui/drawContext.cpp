#include "gui/drawContext.h"

#include <algorithm>
#include <cstring>

#include "gui/bitmap.h"

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// One channel of source-over blending of an opaque target, rounded to nearest.
inline std::uint32_t blendChannel(std::uint32_t source, std::uint32_t target, std::uint32_t alpha) {
  const std::uint32_t mixed = source * alpha + target * (255 - alpha) + 128;
  return (mixed + (mixed >> 8)) >> 8;
}

inline std::uint32_t blendPixel(std::uint32_t source, std::uint32_t target) {
  const std::uint32_t alpha = source >> 24;
  if (alpha == 255) return source;
  if (alpha == 0) return target;
  const std::uint32_t r = blendChannel((source >> 16) & 0xFF, (target >> 16) & 0xFF, alpha);
  const std::uint32_t g = blendChannel((source >> 8) & 0xFF, (target >> 8) & 0xFF, alpha);
  const std::uint32_t b = blendChannel(source & 0xFF, target & 0xFF, alpha);
  return kOpaque | (r << 16) | (g << 8) | b;
}

// An opaque gray span as 0xAARRGGBB. The two pointers never overlap (a bitmap's bytes and the
// frame's pixels), and blocks of a fixed 16 pixels are what -O2's vectoriser takes on: together
// they let the compiler widen many pixels at a time.
void widenGray(std::uint32_t* __restrict to, const unsigned char* __restrict from, int count) {
  constexpr int kBlock = 16;
  int i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    for (int k = 0; k < kBlock; ++k) to[i + k] = kOpaque | (std::uint32_t{from[i + k]} * 0x010101u);
  }
  for (; i < count; ++i) to[i] = kOpaque | (std::uint32_t{from[i]} * 0x010101u);
}

}  // namespace

CDrawContext::CDrawContext(std::uint32_t* pixels, int width, int height, int stride)
    : pixels(pixels), width(width), height(height), stride(stride), clip(0, 0, width, height) {}

void CDrawContext::setClipRect(const CRect& rect) {
  clip = rect;
  clip.bound(CRect(0, 0, width, height));
}

void CDrawContext::fillPixels(const CRect& rect, const CColor& color) {
  CRect area = rect;
  area.bound(clip);
  if (area.isEmpty()) return;
  const std::uint32_t source = color.toArgb();
  for (CCoord y = area.top; y < area.bottom; ++y) {
    std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (CCoord x = area.left; x < area.right; ++x) row[x] = blendPixel(source, row[x]);
  }
}

void CDrawContext::drawRect(const CRect& rect) {
  const CCoord left = std::min(rect.left, rect.right);
  const CCoord right = std::max(rect.left, rect.right);
  const CCoord top = std::min(rect.top, rect.bottom);
  const CCoord bottom = std::max(rect.top, rect.bottom);
  const CCoord w = lineWidth;
  // Four bands, so that no pixel is blended twice.
  fillPixels(CRect(left, top, right + 1, std::min(top + w, bottom + 1)), frameColor);
  if (bottom - w + 1 > top + w - 1) {
    fillPixels(CRect(left, std::max(bottom - w + 1, top + w), right + 1, bottom + 1), frameColor);
  }
  const CCoord innerTop = top + w;
  const CCoord innerBottom = bottom - w + 1;
  if (innerBottom > innerTop) {
    fillPixels(CRect(left, innerTop, std::min(left + w, right + 1), innerBottom), frameColor);
    if (right - w + 1 >= left + w) {
      fillPixels(CRect(right - w + 1, innerTop, right + 1, innerBottom), frameColor);
    }
  }
}

void CDrawContext::fillRect(const CRect& rect) { fillPixels(rect, fillColor); }

void CDrawContext::blendSpan(std::uint32_t* to, const std::uint32_t* from, int count) {
  for (int i = 0; i < count; ++i) to[i] = blendPixel(from[i], to[i]);
}

void CDrawContext::drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& source) {
  if (!bitmap) return;
  // The part of dest that has bitmap pixels behind it, then the part of that inside the clip.
  CRect area(dest.left, dest.top, dest.left + (bitmap->getWidth() - source.x),
             dest.top + (bitmap->getHeight() - source.y));
  area.bound(dest);
  area.left = std::max(area.left, dest.left - source.x);
  area.top = std::max(area.top, dest.top - source.y);
  area.bound(clip);
  if (area.isEmpty()) return;
  const DecodedImage* image = bitmap->getImage();
  if (!image) return;
  const int imageWidth = bitmap->getWidth();
  const int count = area.width();
  const bool copy = bitmap->isOpaque();
  for (CCoord y = area.top; y < area.bottom; ++y) {
    const CCoord sy = source.y + (y - dest.top);
    const CCoord sx = source.x + (area.left - dest.left);
    std::uint32_t* to = pixels + static_cast<std::ptrdiff_t>(y) * stride + area.left;
    if (image->isGray()) {
      // Opaque by construction: widened straight into the frame.
      widenGray(to, image->grayRow(sy) + sx, count);
      continue;
    }
    const std::uint32_t* from = image->pixels.data() + static_cast<std::ptrdiff_t>(sy) * imageWidth + sx;
    if (copy) {
      std::memcpy(to, from, static_cast<std::size_t>(count) * sizeof *to);
    } else {
      blendSpan(to, from, count);
    }
  }
}
