// The editor base between an effect and a frame: registration, routing of the host's editor
// requests, gestures reaching the host, and open/close cycles that leave nothing behind.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/gui/toolkitDoubles.h"
#include "tests/support/panelPlaces.h"
#include "vst/audioeffect.h"

namespace {

std::vector<VstInt32> hostHeard;  // "opcode:index" packed as opcode * 1000 + index

VstIntPtr VSTCALLBACK recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float) {
  if (opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit) hostHeard.push_back(opcode * 1000 + index);
  return opcode == audioMasterVersion ? 2400 : 1;
}

class QuietEffect : public AudioEffectX {
 public:
  QuietEffect() : AudioEffectX(&recordingHost, 1, 6) {}
  void processReplacing(float**, float**, VstInt32) override {}
};

CRect toolkitRect(const rect& r) { return CRect(r.left, r.top, r.right, r.bottom); }

// A small editor in the shape of the plug-in's: background, a film-strip knob, a movie button and
// the about hot spot, all from the real resources.
class PanelEditor : public AEffGUIEditor {
 public:
  explicit PanelEditor(AudioEffect* effect) : AEffGUIEditor(effect), background(new CBitmap(kPanelBitmap)) {
    rect.right = static_cast<VstInt16>(background->getWidth());
    rect.bottom = static_cast<VstInt16>(background->getHeight());
  }
  ~PanelEditor() override {
    close();
    background->forget();
  }
  bool open(void* parent) override {
    AEffGUIEditor::open(parent);
    frame = new CFrame(CRect(0, 0, background->getWidth(), background->getHeight()), parent, this);
    frame->setBackground(background);
    CBitmap* slider = new CBitmap(kMicLevel.bitmap);
    knob = new CAnimKnob(toolkitRect(kMicLevel.area), nullptr, kMicLevel.tag, kSliderFrames, kSliderFrameHeight, slider);
    frame->addView(knob);
    slider->forget();
    CBitmap* cables = new CBitmap(kInputSelector.bitmap);
    frame->addView(new CMovieButton(toolkitRect(kInputSelector.area), nullptr, kInputSelector.tag,
                                    kInputSelector.frameHeight, cables));
    cables->forget();
    CBitmap* about = new CBitmap(kAboutBitmap);
    frame->addView(new CSplashScreen(toolkitRect(kAboutHotSpot), nullptr, 7, about, CRect(0, 0, kEditorWidth, kEditorHeight)));
    about->forget();
    return true;
  }
  CBitmap* background;
  CAnimKnob* knob = nullptr;
};

class EditorBaseTest : public ::testing::Test {
 protected:
  EditorBaseTest() : effect(std::make_unique<QuietEffect>()) {
    editor = new PanelEditor(effect.get());
    hostHeard.clear();
  }
  std::unique_ptr<QuietEffect> effect;
  PanelEditor* editor;  // owned by the effect
};

TEST_F(EditorBaseTest, ConstructionRegistersTheEditorWithTheEffect) {
  EXPECT_EQ(effect->getEditor(), editor);
  EXPECT_TRUE(effect->getAeffect()->flags & effFlagsHasEditor);
  EXPECT_FALSE(editor->isOpen());
  ERect* rect = nullptr;
  ASSERT_TRUE(editor->getRect(&rect));
  EXPECT_EQ(rect->top, 0);
  EXPECT_EQ(rect->left, 0);
  EXPECT_EQ(rect->bottom, kEditorHeight);
  EXPECT_EQ(rect->right, kEditorWidth);
}

TEST_F(EditorBaseTest, HostRequestsReachTheFrame) {
  ERect* rect = nullptr;
  ASSERT_EQ(effect->dispatcher(effEditGetRect, 0, 0, &rect, 0), 1);
  ASSERT_EQ(effect->dispatcher(effEditOpen, 0, 0, nullptr, 0), 1);
  ASSERT_NE(editor->getFrame(), nullptr);
  OffscreenWindow& surface = surfaceOf(*editor->getFrame());
  effect->dispatcher(effEditIdle, 0, 0, nullptr, 0);
  EXPECT_EQ(surface.presentCount(), 1);
  // A pixel of the panel outside every control is the background's.
  CBitmap* panel = editor->background;
  EXPECT_EQ(surface.pixel(20, 380), panel->getImage()->at(20, 380));

  editor->knob->setValue(1.0f);  // as the effect would from any thread
  effect->dispatcher(effEditIdle, 0, 0, nullptr, 0);
  ASSERT_EQ(surface.lastPresented().size(), 1u);
  EXPECT_EQ(surface.lastPresented()[0].left, 55);
  EXPECT_EQ(surface.lastPresented()[0].bottom, 291);

  surface.mouseDown(60, 200, kLButton);
  surface.mouseUp(60, 200, 0);
  EXPECT_EQ(hostHeard, (std::vector<VstInt32>{audioMasterBeginEdit * 1000 + 0, audioMasterEndEdit * 1000 + 0}));
  // The knob began the last edit, so the host's keys are its.
  EXPECT_EQ(effect->dispatcher(effEditKeyDown, 0, VKEY_DOWN, nullptr, 0), 1);
  EXPECT_NEAR(editor->knob->getValue(), 0.9f, 1e-6f);

  effect->dispatcher(effEditClose, 0, 0, nullptr, 0);
  EXPECT_EQ(editor->getFrame(), nullptr);
  EXPECT_FALSE(editor->isOpen());
  effect->dispatcher(effEditIdle, 0, 0, nullptr, 0);  // closed: nothing to do, nothing to crash
}

TEST_F(EditorBaseTest, OpenCloseCyclesGiveEveryReferenceBack) {
  for (int cycle = 0; cycle < 100; ++cycle) {
    ASSERT_TRUE(editor->open(nullptr));
    editor->idle();
    surfaceOf(*editor->getFrame()).click(470, 390, kLButton);  // shows the about screen
    EXPECT_EQ(editor->background->getNbReference(), 2);
    editor->close();
    EXPECT_EQ(editor->background->getNbReference(), 1);
  }
}

TEST_F(EditorBaseTest, EffectDeletedWhileTheEditorIsOpenClosesIt) {
  editor->open(nullptr);
  editor->idle();
  effect.reset();  // ASan reports the frame, views or bitmaps if anything stays behind
  SUCCEED();
}

TEST_F(EditorBaseTest, KeysAndWheelWithoutAFrameAreNotHandled) {
  VstKeyCode up = key(VKEY_UP);
  EXPECT_FALSE(editor->onKeyDown(up));
  EXPECT_FALSE(editor->onKeyUp(up));
  EXPECT_FALSE(editor->onWheel(1.0f));
}

}  // namespace
