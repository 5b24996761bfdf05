// Drawing into the frame's pixel buffer (0xAARRGGBB, opaque). Everything is clipped to the clip
// rectangle, which the frame sets to the area being repainted.
#pragma once

#include <cstdint>

#include "gui/geometry.h"

class CBitmap;

class CDrawContext {
 public:
  // GUI thread. pixels holds height rows of stride pixels; the context does not own them.
  CDrawContext(std::uint32_t* pixels, int width, int height, int stride);

  // GUI thread, like everything below.
  void setClipRect(const CRect& clip);
  const CRect& getClipRect() const { return clip; }

  void setLineWidth(CCoord width) { lineWidth = width < 1 ? 1 : width; }
  CCoord getLineWidth() const { return lineWidth; }
  void setFrameColor(const CColor& color) { frameColor = color; }
  const CColor& getFrameColor() const { return frameColor; }
  void setFillColor(const CColor& color) { fillColor = color; }
  const CColor& getFillColor() const { return fillColor; }

  // Outlines with the frame colour the rectangle whose corners are the pixels (left, top) and
  // (right, bottom), both included: drawRect(CRect(l, t, r - 1, b - 1)) paints exactly the outermost
  // ring of pixels of CRect(l, t, r, b). Wider lines grow inwards.
  void drawRect(const CRect& rect);
  // Fills the pixels of rect (right and bottom excluded) with the fill colour.
  void fillRect(const CRect& rect);
  // Blends the bitmap's pixels from source (its top-left corner in the bitmap) into dest, over what
  // is there, by their alpha. Parts outside the bitmap are left alone.
  void drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& source = CPoint());

  std::uint32_t* getPixels() const { return pixels; }
  int getStride() const { return stride; }

 private:
  void blendSpan(std::uint32_t* to, const std::uint32_t* from, int count);
  void fillPixels(const CRect& rect, const CColor& color);

  std::uint32_t* pixels;
  int width;
  int height;
  int stride;
  CRect clip;
  CCoord lineWidth = 1;
  CColor frameColor = kBlackCColor;
  CColor fillColor = kWhiteCColor;
};
