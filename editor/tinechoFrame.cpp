#include "editor/tinechoFrame.h"

#include "gui/control.h"
#include "gui/drawContext.h"

namespace {
constexpr CColor kOutlineColor = kWhiteCColor;
}  // namespace

tinechoFrame::tinechoFrame(const CRect& size, void* parentWindow, VSTGUIEditorInterface* editor)
    : CFrame(size, parentWindow, editor) {}

tinechoFrame::~tinechoFrame() { highlightedControl = nullptr; }

void tinechoFrame::drawRect(CDrawContext* context, const CRect& updateRect) {
  drawViews(context, updateRect);
  drawOutline(context);
  // The about screen lies over the outline: the credits are never crossed by it.
  drawModalView(context, updateRect);
}

void tinechoFrame::drawOutline(CDrawContext* context) {
  if (!highlightedControl || !context) return;

  const CRect r = highlightedControl->getViewSize();
  const CCoord oldWidth = context->getLineWidth();
  const CColor oldColor = context->getFrameColor();
  context->setLineWidth(outlineWidth);
  context->setFrameColor(kOutlineColor);
  // Corners included: the ring of r's own outermost pixels.
  context->drawRect(CRect(r.left, r.top, r.left + r.width() - 1, r.top + r.height() - 1));
  context->setLineWidth(oldWidth);
  context->setFrameColor(oldColor);
}
