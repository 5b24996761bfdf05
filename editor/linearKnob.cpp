/*
 * Construction passes straight through to CAnimKnob, and the type query adds this class's own name
 * to those the base answers to.
 */
#include "editor/linearKnob.h"

#include <cstring>

CLinearKnob::CLinearKnob(const CRect& size, CControlListener* listener, std::int32_t tag,
                         std::int32_t subPixmaps, CCoord heightOfOneImage, CBitmap* background,
                         const CPoint& offset)
    : CAnimKnob(size, listener, tag, subPixmaps, heightOfOneImage, background, offset) {}

CLinearKnob::~CLinearKnob() = default;

bool CLinearKnob::isTypeOf(const char* type) const {
  // The null check comes first because strcmp must not receive a null pointer.
  return (type && std::strcmp(type, "CLinearKnob") == 0) || CAnimKnob::isTypeOf(type);
}
