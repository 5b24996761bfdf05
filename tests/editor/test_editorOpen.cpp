// The editor's size, its lifecycle as the host drives it, and what it shows: the current values at
// open, the film-strip frame of each value, and a program change while open.
#include <cstring>

#include "tests/editor/editorFixture.h"

namespace {

TEST_F(EditorTest, ReportsItsSizeBeforeAnyOpen) {
  EXPECT_TRUE(plugin->effect()->flags & effFlagsHasEditor);
  ERect* size = nullptr;
  ASSERT_EQ(plugin->dispatch(effEditGetRect, 0, 0, &size), 1);
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->top, 0);
  EXPECT_EQ(size->left, 0);
  EXPECT_EQ(size->bottom, 402);
  EXPECT_EQ(size->right, 500);
}

TEST_F(EditorTest, GivesItsProbeOnlyWhileOpenOffscreen) {
  const BhOffscreenProbe* untouched = reinterpret_cast<const BhOffscreenProbe*>(&host);
  const BhOffscreenProbe* answer = untouched;
  EXPECT_EQ(plugin->dispatch(effVendorSpecific, kBhOffscreenProbeRequest, 0, &answer), 0);
  EXPECT_EQ(answer, untouched);
  openEditor();
  closeEditor();
  EXPECT_EQ(plugin->dispatch(effVendorSpecific, kBhOffscreenProbeRequest, 0, &answer), 0);
  EXPECT_EQ(answer, untouched);
  EXPECT_EQ(plugin->dispatch(effVendorSpecific, kBhOffscreenProbeRequest, 0, nullptr), 0);
}

TEST_F(EditorTest, ValueConversionRequestsStillWork) {
  openEditor();
  float real = 0.0f;
  // Normalised 1 of Delay is 150 ms.
  EXPECT_EQ(plugin->dispatch(effVendorSpecific, 23456, 1, &real, 1.0f), 1);
  EXPECT_FLOAT_EQ(real, 150.0f);
}

TEST_F(EditorTest, FirstIdlePaintsThePanelAndEveryControl) {
  openEditor();
  idle();
  EXPECT_TRUE(showsBitmapIn(kPanelBitmap, rect{0, 300, 500, 380}));
  for (const controlPlace& c : kParameterControls) EXPECT_GE(shownFrame(c), 0) << "tag " << c.tag;
  EXPECT_TRUE(outlinedTags().empty());
}

// A host shows the window as soon as open answers: it is never black until the first idle.
TEST_F(EditorTest, OpenPaintsTheWholeFrameBeforeItAnswers) {
  const std::size_t pixels = static_cast<std::size_t>(kEditorWidth) * kEditorHeight;
  const auto readBack = [&] {
    std::vector<std::uint32_t> frame(pixels);
    EXPECT_EQ(probe->copyPixels(probe->context, frame.data(), static_cast<int32_t>(pixels)),
              static_cast<int32_t>(pixels));
    return frame;
  };
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // A reopen with other values than the last time.
    plugin->setParameter(kDelay.tag, 0.3f * static_cast<float>(round));
    plugin->setParameter(kPowerSwitch.tag, round == 1 ? 0.0f : 1.0f);
    openEditor();
    const std::vector<std::uint32_t> atOpen = readBack();
    EXPECT_TRUE(showsBitmapIn(kPanelBitmap, rect{0, 300, 500, 380}));
    idle();
    EXPECT_TRUE(atOpen == readBack()) << "the first idle changed what open had painted";
    closeEditor();
  }
}

TEST_F(EditorTest, OpeningShowsTheValuesSetBefore) {
  // The slider frames: value * 5635 truncated, then cut to the 161-pixel frame it falls in.
  struct {
    float value;
    int frame;
  } const sliderCases[] = {{0.0f, 0}, {0.5f, 17}, {0.999f, 34}, {1.0f, 35}};
  for (int i = 0; i < 4; ++i) plugin->setParameter(kSliders[i].tag, sliderCases[i].value);
  plugin->setParameter(kInputSelector.tag, 1.0f);
  plugin->setParameter(kPowerSwitch.tag, 0.0f);
  // A closed editor ignores changes; open reads the effect's values.
  idle();
  openEditor();
  idle();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(shownFrame(kSliders[i]), sliderCases[i].frame) << "value " << sliderCases[i].value;
  EXPECT_EQ(shownFrame(kInputSelector), 1);
  EXPECT_EQ(shownFrame(kPowerSwitch), 0);
}

TEST_F(EditorTest, EachSliderShowsTheFrameOfItsValue) {
  struct {
    float value;
    int frame;
  } const cases[] = {{0.0f, 0}, {0.5f, 17}, {0.999f, 34}, {1.0f, 35}, {0.25f, 8}, {1.0f / 35.0f, 1}};
  openEditor();
  for (const auto& c : cases) {
    for (const controlPlace& slider : kSliders) plugin->setParameter(slider.tag, c.value);
    idle();
    for (const controlPlace& slider : kSliders)
      EXPECT_EQ(shownFrame(slider), c.frame) << "tag " << slider.tag << " value " << c.value;
  }
}

TEST_F(EditorTest, AProgramChangeWhileOpenMovesAllSixControlsAtTheNextIdle) {
  const float first[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  const float second[6] = {1.0f, 0.5f, 0.999f, 0.25f, 1.0f, 1.0f};
  const int secondFrames[6] = {35, 17, 34, 8, 1, 1};
  plugin->setProgram(1);
  for (int i = 0; i < 6; ++i) plugin->setParameter(i, second[i]);
  plugin->setProgram(0);
  for (int i = 0; i < 6; ++i) plugin->setParameter(i, first[i]);
  openEditor();
  idle();
  for (const controlPlace& c : kParameterControls) ASSERT_EQ(shownFrame(c), 0) << "tag " << c.tag;

  const int presentsBefore = probe->presentCount(probe->context);
  plugin->setProgram(1);
  // Nothing is drawn from the program change's own thread.
  EXPECT_EQ(probe->presentCount(probe->context), presentsBefore);
  for (const controlPlace& c : kParameterControls) EXPECT_EQ(shownFrame(c), 0) << "tag " << c.tag;
  idle();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(shownFrame(kParameterControls[i]), secondFrames[i]) << "tag " << i;
}

TEST_F(EditorTest, ReopeningShowsChangesMadeWhileClosed) {
  openEditor();
  setAndShow(kDelay.tag, 0.0f);
  closeEditor();
  plugin->setParameter(kDelay.tag, 1.0f);
  openEditor();
  idle();
  EXPECT_EQ(shownFrame(kDelay), 35);
}

TEST_F(EditorTest, OpenAndCloseAnswerAsTheHostExpects) {
  // A close without an open, and a second open without a close, are harmless.
  plugin->dispatch(effEditClose);
  openEditor();
  ASSERT_EQ(plugin->dispatch(effEditOpen, 0, 0, nullptr), 1);
  probe = queryProbe();
  ASSERT_NE(probe, nullptr);
  idle();
  EXPECT_GE(shownFrame(kDelay), 0);
  closeEditor();
  plugin->dispatch(effEditIdle);
  plugin->dispatch(effEditClose);
}

}  // namespace
