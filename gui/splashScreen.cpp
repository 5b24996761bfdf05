/*
 * A left press on the control makes a picture view the frame's modal view and reports value 1; a
 * left press on the picture calls back into unSplash, which takes it down and reports 0. The
 * picture is made at the first showing and reused, the control holding its reference until its own
 * destructor.
 */
#include "gui/splashScreen.h"

#include <cstring>

#include "gui/controlListener.h"
#include "gui/frame.h"
#include "gui/platformWindow.h"

// The modal view that shows the bitmap; any left press on it hides it.
class CSplashScreen::Picture : public CView {
 public:
  Picture(CSplashScreen* owner, const CRect& area, CBitmap* bitmap, const CPoint& offset)
      : CView(area), owner(owner) {
    setBackground(bitmap);
    setBackOffset(offset);
  }
  // Should the picture outlive the control, it still swallows presses but no longer calls back.
  void disown() { owner = nullptr; }

  CMouseEventResult onMouseDown(const CPoint&, std::int32_t buttons) override {
    // Modal: every press ends here, so nothing beneath changes.
    if ((buttons & kLButton) && owner) owner->unSplash();
    return kMouseEventHandledDone;
  }
  CMouseEventResult onMouseMoved(const CPoint&, std::int32_t) override { return kMouseEventHandled; }
  CMouseEventResult onMouseUp(const CPoint&, std::int32_t) override { return kMouseEventHandled; }
  bool onWheel(const CPoint&, float, std::int32_t) override { return true; }

 private:
  CSplashScreen* owner;
};

CSplashScreen::CSplashScreen(const CRect& size, CControlListener* listener, std::int32_t tag,
                             CBitmap* background, const CRect& toDisplay, const CPoint& offset)
    : CControl(size, listener, tag, background), toDisplay(toDisplay), offset(offset) {}

CSplashScreen::~CSplashScreen() {
  if (picture) {
    // Must come first, while picture is still set; disown precedes forget because forget may
    // delete the picture.
    unSplash();
    picture->disown();
    picture->forget();
  }
}

void CSplashScreen::draw(CDrawContext*) { setDirty(false); }

bool CSplashScreen::isSplashShown() const {
  // Asks the frame instead of keeping a flag, so a different modal view counts as not shown and
  // unSplash leaves it in place.
  return picture && frame && frame->getModalView() == picture;
}

CMouseEventResult CSplashScreen::onMouseDown(const CPoint&, std::int32_t buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  if (!frame) return kMouseEventHandledDone;
  if (!picture) picture = new Picture(this, toDisplay, background, offset);
  setValue(1.0f);
  frame->setModalView(picture);
  // Called after setValue, so the listener reads the new value.
  if (listener) listener->valueChanged(this);
  setDirty(false);
  return kMouseEventHandledDone;
}

void CSplashScreen::unSplash() {
  if (!isSplashShown()) return;
  frame->setModalView(nullptr);
  setValue(0.0f);
  if (listener) listener->valueChanged(this);
  setDirty(false);
}

bool CSplashScreen::isTypeOf(const char* type) const {
  return (type && std::strcmp(type, "CSplashScreen") == 0) || CControl::isTypeOf(type);
}
