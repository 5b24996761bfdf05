// A hot spot that, on a left press, shows a bitmap over a larger area as the frame's modal view
// (value 1); a left press on that picture hides it again (value 0). Both are reported.
#pragma once

#include "gui/control.h"

class CSplashScreen : public CControl {
 public:
  // Any thread, before the control is added to a frame. toDisplay is the area the bitmap covers
  // when shown; offset is where in the bitmap its top-left corner is taken from.
  CSplashScreen(const CRect& size, CControlListener* listener, std::int32_t tag, CBitmap* background,
                const CRect& toDisplay, const CPoint& offset = CPoint());

  // GUI thread. The hot spot itself draws nothing: it is part of the picture beneath.
  void draw(CDrawContext* context) override;
  // Left press: shows the picture; answers 3. Anything else answers 2.
  CMouseEventResult onMouseDown(const CPoint& where, std::int32_t buttons) override;
  // Hides the picture if it is shown.
  void unSplash();
  bool isSplashShown() const;

  const CRect& getDisplayArea() const { return toDisplay; }
  bool isTypeOf(const char* type) const override;

 protected:
  ~CSplashScreen() override;

 private:
  class Picture;

  CRect toDisplay;
  CPoint offset;
  Picture* picture = nullptr;
};
