// The software renderer: film strips, outlines, alpha, and which rectangles an idle repaints.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

#include "tests/gui/toolkitDoubles.h"
#include "tests/support/panelPlaces.h"

namespace {

// Checks the software renderer pixel by pixel: views go into a CFrame without a parent window,
// idle() paints what is dirty and presents it, and surfaceOf() reads the result back. Strips from
// makeStrip carry frame, row and column in their pixels, so shownFrame can tell which frame was
// drawn and that nothing is shifted. The alpha test and two outline tests draw through a
// CDrawContext on a plain buffer instead. Bitmaps and views are reference counted: a test forgets
// its own bitmap reference when done with it, while addView takes over the view's.
constexpr int kStripWidth = 20;
constexpr int kStripFrameHeight = 10;
constexpr int kStripFrames = 5;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBlack = 0xFF000000u;

// The frame number whose pixels fill the knob's rectangle on the presented surface, or -1.
int shownFrame(OffscreenWindow& surface, const CRect& where) {
  // The red byte of the top-left pixel only proposes a frame; the loops then demand the right row
  // and column everywhere. Plain black proposes frame 0 and passes at (0, 0), but fails at (1, 0),
  // where blue must be 1.
  const int frame = static_cast<int>((surface.pixel(where.left, where.top) >> 16) & 0xFF);
  for (int y = 0; y < where.height(); ++y) {
    for (int x = 0; x < where.width(); ++x) {
      if (surface.pixel(where.left + x, where.top + y) != stripPixel(frame, y, x)) return -1;
    }
  }
  return frame;
}

struct StripCase {
  float value;
  int frame;
};

class FilmStripTest : public ::testing::TestWithParam<StripCase> {};

TEST_P(FilmStripTest, FrameNIsDrawnFromRowNTimesFrameHeight) {
  CFrame frame(CRect(0, 0, 100, 60), nullptr, nullptr);
  const CRect where(30, 20, 30 + kStripWidth, 20 + kStripFrameHeight);
  CBitmap* strip = makeStrip(kStripWidth, kStripFrameHeight, kStripFrames);
  auto* knob = new CAnimKnob(where, nullptr, 0, kStripFrames, kStripFrameHeight, strip);
  // The knob keeps its own reference to the strip, so the test can drop its own before anything is
  // drawn.
  strip->forget();
  knob->setValue(GetParam().value);
  frame.addView(knob);
  frame.idle();
  EXPECT_EQ(shownFrame(surfaceOf(frame), where), GetParam().frame);
  // Painting has to clear the dirty flag, or the next idle would paint the knob again.
  EXPECT_FALSE(knob->isDirty());
}

// 5 frames of 10 rows: value * 40 truncated picks the band of 10 it falls in; 1 shows the last.
INSTANTIATE_TEST_SUITE_P(Values, FilmStripTest,
                         ::testing::Values(StripCase{0.0f, 0}, StripCase{0.24f, 0}, StripCase{0.25f, 1},
                                           StripCase{0.5f, 2}, StripCase{0.74f, 2}, StripCase{0.999f, 3},
                                           StripCase{1.0f, 4}, StripCase{-0.5f, 0}, StripCase{1.5f, 4},
                                           StripCase{1e30f, 4}, StripCase{std::nanf(""), 0}));

// The knob is told 99 frames, but the strip has 50 rows of pixels and a frame takes 10, so 5 is
// what counts. The knob never joins a frame here, hence its own forget().
TEST(FilmStrip, FrameCountComesFromTheBitmapHeight) {
  CBitmap* strip = makeStrip(kStripWidth, kStripFrameHeight, kStripFrames);
  auto* knob = new CAnimKnob(CRect(0, 0, 20, 10), nullptr, 0, 99, kStripFrameHeight, strip);
  EXPECT_EQ(knob->getNumSubPixmaps(), kStripFrames);
  strip->forget();
  knob->forget();
}

TEST(FilmStrip, SliderResourceShowsTheFrameOfItsValue) {
  // 36 frames of 161 rows: 0.5 is frame 17 (trunc(0.5 * 5635) = 2817), 0.999 frame 34, 1 frame 35.
  const struct {
    float value;
    int frame;
  } cases[] = {{0.0f, 0}, {0.5f, 17}, {0.999f, 34}, {1.0f, 35}};
  constexpr int kWidth = kMicLevel.area.width();
  // One bitmap serves all the cases: each pass destroys its frame and knob, and the reference held
  // here keeps the pixels alive until the last forget().
  CBitmap* slider = new CBitmap(kMicLevel.bitmap);
  for (const auto& c : cases) {
    CFrame frame(CRect(0, 0, 100, 200), nullptr, nullptr);
    const CRect where(5, 7, 5 + kWidth, 7 + kSliderFrameHeight);
    auto* knob = new CAnimKnob(where, nullptr, 0, kSliderFrames, kSliderFrameHeight, slider);
    knob->setValue(c.value);
    frame.addView(knob);
    frame.idle();
    const DecodedImage* strip = slider->getImage();
    ASSERT_NE(strip, nullptr);
    // Mismatches are counted, not asserted one by one, so a wrong frame gives one message per
    // value instead of thousands.
    int wrong = 0;
    for (int y = 0; y < kSliderFrameHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const std::uint32_t expected = strip->at(x, c.frame * kSliderFrameHeight + y);
        if (surfaceOf(frame).pixel(where.left + x, where.top + y) != expected) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << "value " << c.value;
  }
  slider->forget();
}

// drawRect includes its right and bottom coordinates, while a CRect's own area stops before them.
// The ring (2, 3, 8, 9) is 6 by 6, so (2, 3, 7, 8) is passed and the line covers columns 2 to 7
// and rows 3 to 8.
TEST(Outline, OnePixelOnTheRectanglesOutermostRing) {
  constexpr int kSize = 12;
  std::vector<std::uint32_t> pixels(kSize * kSize, kBlack);
  CDrawContext context(pixels.data(), kSize, kSize, kSize);
  context.setLineWidth(1);
  context.setFrameColor(kWhiteCColor);
  const CRect ring(2, 3, 8, 9);
  // From (left, top) with width - 1 and height - 1.
  context.drawRect(CRect(ring.left, ring.top, ring.left + ring.width() - 1, ring.top + ring.height() - 1));
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const bool inside = ring.pointInside(CPoint(x, y));
      const bool onRing = inside && (x == ring.left || x == ring.right - 1 || y == ring.top ||
                                     y == ring.bottom - 1);
      EXPECT_EQ(pixels[y * kSize + x], onRing ? 0xFFFFFFFFu : kBlack) << x << "," << y;
    }
  }
}

TEST(Outline, ClippedToTheClipRectangle) {
  constexpr int kSize = 10;
  std::vector<std::uint32_t> pixels(kSize * kSize, kBlack);
  CDrawContext context(pixels.data(), kSize, kSize, kSize);
  context.setFrameColor(kWhiteCColor);
  context.setClipRect(CRect(0, 0, 5, 10));
  context.drawRect(CRect(-3, -3, 20, 20));  // only the left edge is inside the buffer... and clipped out
  // The top edge runs through row 1 from column 1 to 8, but the clip ends before column 5: column
  // 4 is painted, column 5 is not. The corner at (8, 8) lies beyond the clip as well.
  context.drawRect(CRect(1, 1, 8, 8));
  EXPECT_EQ(pixels[1 * kSize + 1], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[1 * kSize + 4], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[1 * kSize + 5], kBlack);
  EXPECT_EQ(pixels[8 * kSize + 8], kBlack);
}

// A frame that outlines one view after the normal drawing, as an editor's frame does.
class OutliningFrame : public CFrame {
 public:
  using CFrame::CFrame;
  // The base class draws first, so the outline lands on top of the views. Line width and frame
  // colour are put back afterwards, so later drawing with this context is unaffected.
  void drawRect(CDrawContext* context, const CRect& updateRect) override {
    CFrame::drawRect(context, updateRect);
    if (!highlighted) return;
    const CRect r = highlighted->getViewSize();
    const CCoord oldWidth = context->getLineWidth();
    const CColor oldColour = context->getFrameColor();
    context->setLineWidth(1);
    context->setFrameColor(kWhiteCColor);
    context->drawRect(CRect(r.left, r.top, r.left + r.width() - 1, r.top + r.height() - 1));
    context->setLineWidth(oldWidth);
    context->setFrameColor(oldColour);
  }
  // Borrowed, not owned: it must point to a live view, or be null for no outline. Setting it marks
  // nothing dirty, so the caller must dirty the view before the change can show.
  CView* highlighted = nullptr;
};

// The outline lies within the view's own rectangle: (29, 19) is its last pixel and (30, 20) is
// already outside. That is why repainting the view alone is enough to wipe it.
TEST(Outline, DrawRectOverrideOutlinesAtEveryRepaintAndRepaintingTheViewWipesIt) {
  OutliningFrame frame(CRect(0, 0, 60, 40), nullptr, nullptr);
  auto* view = new ScriptedView(CRect(10, 10, 30, 20), 0xFF0000);
  frame.addView(view);
  frame.idle();
  frame.highlighted = view;
  view->setDirty(true);
  frame.idle();
  OffscreenWindow& surface = surfaceOf(frame);
  EXPECT_EQ(surface.pixel(10, 10), 0xFFFFFFFFu);
  EXPECT_EQ(surface.pixel(29, 19), 0xFFFFFFFFu);
  EXPECT_EQ(surface.pixel(11, 11), kRed);
  EXPECT_EQ(surface.pixel(30, 20), kBlack);
  frame.highlighted = nullptr;
  view->setDirty(true);
  frame.idle();
  EXPECT_EQ(surface.pixel(10, 10), kRed);
  EXPECT_EQ(surface.pixel(29, 19), kRed);
}

// Starts each test from a painted, clean frame: the constructor's idle has drawn every view once
// and presented once, so the expected counts begin at 1. The views are owned by the frame, and the
// pointers are valid as long as it lives.
class IdleTest : public ::testing::Test {
 protected:
  IdleTest() {
    for (int i = 0; i < 3; ++i) {
      views[i] = new ScriptedView(rects[i], 0xFF0000);
      frame.addView(views[i]);
    }
    frame.idle();
    // Taking the count also resets it, so a test sees only the pixels presented after the first
    // full paint.
    surface().takePresentedPixels();
  }
  OffscreenWindow& surface() { return surfaceOf(frame); }
  std::vector<int> drawCounts() const { return {views[0]->draws, views[1]->draws, views[2]->draws}; }

  CFrame frame{CRect(0, 0, 200, 100), nullptr, nullptr};
  // 0 and 1 share an edge; 2 stands apart.
  const CRect rects[3] = {CRect(10, 10, 40, 30), CRect(40, 10, 70, 30), CRect(120, 50, 150, 90)};
  ScriptedView* views[3];
};

// The first paint is presented as one rectangle spanning the whole 200-pixel width, not as one per
// view.
TEST_F(IdleTest, FirstIdlePaintsEverythingOnce) {
  EXPECT_EQ(drawCounts(), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(surface().presentCount(), 1);
  ASSERT_EQ(surface().lastPresented().size(), 1u);
  EXPECT_EQ(surface().lastPresented()[0].right, 200);
  EXPECT_EQ(surface().pixel(5, 5), kBlack);
  EXPECT_EQ(surface().pixel(15, 15), kRed);
}

TEST_F(IdleTest, IdleWithNothingDirtyDrawsAndPresentsNothing) {
  const std::vector<std::uint32_t> before(frame.getPixels(), frame.getPixels() + 200 * 100);
  frame.idle();
  frame.idle();
  EXPECT_EQ(drawCounts(), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(surface().presentCount(), 1);
  EXPECT_EQ(std::vector<std::uint32_t>(frame.getPixels(), frame.getPixels() + 200 * 100), before);
}

// Setting a new value is enough to mark the view dirty. Its rectangle is 30 by 40, so exactly 1200
// pixels may be presented.
TEST_F(IdleTest, IdleRepaintsOnlyTheDirtyViewAndPresentsOnlyItsRectangle) {
  views[2]->setValue(0.7f);
  frame.idle();
  EXPECT_EQ(drawCounts(), (std::vector<int>{1, 1, 2}));
  ASSERT_EQ(surface().lastPresented().size(), 1u);
  const PixelRect& r = surface().lastPresented()[0];
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{120, 50, 150, 90}));
  EXPECT_EQ(surface().takePresentedPixels(), 30 * 40);
}

// Views 0 and 1 become one rectangle of 60 by 20, view 2 stays 30 by 40: 2400 pixels in two
// rectangles. One rectangle around all three would be 140 by 80, or 11200 pixels.
TEST_F(IdleTest, NeighbouringDirtyRectanglesAreMergedSeparateOnesAreNot) {
  views[0]->setDirty(true);
  views[1]->setDirty(true);
  views[2]->setDirty(true);
  frame.idle();
  EXPECT_EQ(drawCounts(), (std::vector<int>{2, 2, 2}));
  ASSERT_EQ(surface().lastPresented().size(), 2u);
  EXPECT_EQ(surface().takePresentedPixels(), 60 * 20 + 30 * 40);
}

TEST_F(IdleTest, ValueSetFromAnotherThreadIsPaintedAtTheNextIdle) {
  // The join comes before the idle, so the order is fixed: this checks that a change made on
  // another thread is picked up, not that both may run at once.
  std::thread automation([this] { views[1]->setValue(0.25f); });
  automation.join();
  frame.idle();
  EXPECT_EQ(drawCounts(), (std::vector<int>{1, 2, 1}));
}

// An expose presents again what the frame has already painted: the present count rises to 2 while
// the draw counts stay at 1, even though view 0 lies within the exposed area.
TEST_F(IdleTest, ExposeHandsBackPixelsWithoutDrawing) {
  surface().expose(PixelRect{0, 0, 50, 50});
  EXPECT_EQ(drawCounts(), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(surface().presentCount(), 2);
  EXPECT_EQ(surface().takePresentedPixels(), 50 * 50);
}

// A refused view stays with its first frame and its count stays at 1. Were it accepted twice, both
// frames would release the same single reference.
TEST(Rendering, AViewBelongsToOneFrameOnly) {
  CFrame first(CRect(0, 0, 40, 40), nullptr, nullptr);
  CFrame second(CRect(0, 0, 40, 40), nullptr, nullptr);
  auto* view = new ScriptedView(CRect(0, 0, 10, 10), 0xFF0000);
  EXPECT_TRUE(first.addView(view));
  EXPECT_FALSE(second.addView(view));
  EXPECT_FALSE(second.addView(nullptr));
  EXPECT_EQ(view->getFrame(), &first);
  EXPECT_EQ(view->getNbReference(), 1);
  EXPECT_EQ(second.getNbViews(), 0);
}

// With nothing painted yet, the expose has to paint first, and it paints more than was asked for:
// (9, 9) is red though only 5 by 5 pixels were exposed.
TEST(Rendering, ExposeBeforeAnyIdlePaintsFirst) {
  CFrame frame(CRect(0, 0, 40, 40), nullptr, nullptr);
  auto* view = new ScriptedView(CRect(0, 0, 10, 10), 0xFF0000);
  frame.addView(view);
  surfaceOf(frame).expose(PixelRect{0, 0, 5, 5});
  EXPECT_EQ(view->draws, 1);
  EXPECT_EQ(surfaceOf(frame).pixel(9, 9), kRed);
}

// Source-over blending of one bitmap pixel onto a grey background.
struct AlphaCase {
  // Laid out as alpha, red, green, blue from the top byte down, with colours not premultiplied by
  // alpha.
  std::uint32_t source;
  std::uint32_t expected;
};

class AlphaTest : public ::testing::TestWithParam<AlphaCase> {};

// Only the last of the four pixels is the target; the first one shows that drawing stays within
// the destination rectangle.
TEST_P(AlphaTest, BitmapPixelsBlendByTheirAlpha) {
  std::vector<std::uint32_t> pixels(4, 0xFF808080u);
  CDrawContext context(pixels.data(), 2, 2, 2);
  CBitmap* bitmap = new CBitmap(1, 1, {GetParam().source});
  context.drawBitmap(bitmap, CRect(1, 1, 2, 2));
  bitmap->forget();
  EXPECT_EQ(pixels[3], GetParam().expected);
  EXPECT_EQ(pixels[0], 0xFF808080u);
}

// Half-transparent red, alpha 128: red is (255 * 128 + 128 * 127) / 255 = 191.7, rounded to 0xC0,
// and green and blue are 128 * 127 / 255 = 63.7, rounded to 0x40. The result remains opaque.
INSTANTIATE_TEST_SUITE_P(Alphas, AlphaTest,
                         ::testing::Values(AlphaCase{0x00FF0000u, 0xFF808080u},
                                           AlphaCase{0xFFFF0000u, 0xFFFF0000u},
                                           AlphaCase{0x80FF0000u, 0xFFC04040u},
                                           AlphaCase{0x40000000u, 0xFF606060u}));

TEST(Rendering, FrameBackgroundAndBitmapOffset) {
  CFrame frame(CRect(0, 0, kStripWidth, kStripFrameHeight), nullptr, nullptr);
  CBitmap* strip = makeStrip(kStripWidth, kStripFrameHeight, kStripFrames);
  frame.setBackground(strip);
  // The offset is where reading starts in the bitmap: row 20 of a strip with 10 rows per frame,
  // hence frame 2.
  frame.setBackOffset(CPoint(0, 2 * kStripFrameHeight));
  strip->forget();
  frame.idle();
  EXPECT_EQ(shownFrame(surfaceOf(frame), CRect(0, 0, kStripWidth, kStripFrameHeight)), 2);
}

// The switch is exactly at 0.5, with 0.4999 still on frame 0. NaN compares false with everything
// and must give frame 0 too.
TEST(Rendering, MovieButtonShowsFrameOneFromHalfUp) {
  const struct {
    float value;
    int frame;
  } cases[] = {{0.0f, 0}, {0.3f, 0}, {0.4999f, 0}, {0.5f, 1}, {0.7f, 1}, {1.0f, 1}, {NAN, 0}};
  for (const auto& c : cases) {
    CFrame frame(CRect(0, 0, 50, 50), nullptr, nullptr);
    CBitmap* strip = makeStrip(kStripWidth, kStripFrameHeight, 2);
    const CRect where(3, 4, 3 + kStripWidth, 4 + kStripFrameHeight);
    auto* button = new CMovieButton(where, nullptr, 4, kStripFrameHeight, strip);
    strip->forget();
    button->setValue(c.value);
    frame.addView(button);
    frame.idle();
    EXPECT_EQ(shownFrame(surfaceOf(frame), where), c.frame) << c.value;
  }
}

TEST(Rendering, SplashScreenShowsItsPictureOverTheAreaAndAPressHidesIt) {
  RecordingListener listener;
  CFrame frame(CRect(0, 0, 40, 40), nullptr, nullptr);
  // Covers the whole frame beneath the splash screen, so a press that slipped through would end up
  // in its calls.
  auto* under = new ScriptedView(CRect(0, 0, 40, 40), 0xFF0000, &listener, 3);
  frame.addView(under);
  CBitmap* picture = makeStrip(kStripWidth, kStripFrameHeight, 1);
  const CRect area(10, 10, 10 + kStripWidth, 10 + kStripFrameHeight);
  auto* splash = new CSplashScreen(CRect(30, 30, 35, 35), &listener, 7, picture, area);
  picture->forget();
  frame.addView(splash);
  frame.idle();
  OffscreenWindow& surface = surfaceOf(frame);

  // The press hits the small hot spot at (30, 30), while the picture appears in a separate area
  // starting at (10, 10).
  surface.mouseDown(31, 31, kLButton);
  // Shown at once, without an idle.
  EXPECT_EQ(shownFrame(surface, area), 0);
  EXPECT_EQ(splash->getValue(), 1.0f);
  EXPECT_EQ(frame.getModalView() != nullptr, true);

  surface.mouseUp(31, 31, 0);
  // (2, 2) is outside both the hot spot and the picture, so only the modal state can keep this
  // press from the view beneath.
  surface.mouseDown(2, 2, kRButton);  // not a left press: stays, and nothing beneath hears it
  EXPECT_TRUE(splash->isSplashShown());
  surface.mouseDown(2, 2, kLButton);
  EXPECT_FALSE(splash->isSplashShown());
  EXPECT_EQ(splash->getValue(), 0.0f);
  // The covered view is already visible again here, with no idle in between.
  EXPECT_EQ(surface.pixel(area.left, area.top), kRed);
  EXPECT_TRUE(under->calls.empty());
  EXPECT_EQ(listener.heard, (std::vector<Heard>{{"changed", 7, 1.0f}, {"changed", 7, 0.0f}}));
}

TEST(Rendering, FrameDeletedWhileSplashIsShownReleasesEverything) {
  auto frame = std::make_unique<CFrame>(CRect(0, 0, 40, 40), nullptr, nullptr);
  CBitmap* picture = makeStrip(kStripWidth, kStripFrameHeight, 1);
  auto* splash = new CSplashScreen(CRect(0, 0, 5, 5), nullptr, 7, picture, CRect(0, 0, 20, 10));
  frame->addView(splash);
  surfaceOf(*frame).mouseDown(1, 1, kLButton);
  ASSERT_TRUE(splash->isSplashShown());
  // The test's own reference keeps the bitmap alive past the frame, so the count can still be read
  // after the reset.
  EXPECT_EQ(picture->getNbReference(), 3);  // ours, the splash screen's, its picture's
  frame.reset();
  EXPECT_EQ(picture->getNbReference(), 1);
  picture->forget();
}

}  // namespace
