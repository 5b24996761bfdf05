#include "editor/tinechoEditor.h"

#include <cmath>

#include "editor/editorScale.h"
#include "editor/learnTarget.h"
#include "editor/linearKnob.h"
#include "editor/movieToggle.h"
#if BH_OFFSCREEN_PROBE
#include "editor/offscreenProbeBinding.h"
#endif
#include "editor/tinechoFrame.h"
#include "gui/bitmap.h"
#include "gui/movieButton.h"
#include "gui/platformWindow.h"
#include "gui/splashScreen.h"
#include "vst/audioeffect.h"

using namespace editorLayout;

namespace {
// The value a control shows for a parameter value. A NaN (a host's, or a chunk's) is the lowest
// setting, as the effect acts with it (sounding::ofReal); a control holding NaN would hand a drag
// that starts from it nothing but NaN.
float shownValue(float value) { return std::isnan(value) ? 0.0f : value; }
}  // namespace

tinechoEditor::tinechoEditor(AudioEffect* effect, tinechoLearnTarget& learn)
    : AEffGUIEditor(effect), learn(learn) {
  backgroundBitmap = new CBitmap(kPanelBitmap);
  setRectFor(1.0f);
}

tinechoEditor::~tinechoEditor() {
  if (frame) close();
  backgroundBitmap->forget();
  backgroundBitmap = nullptr;
  controlsByTag.clear();
}

void tinechoEditor::setRectFor(float setScale) {
  rect.top = 0;
  rect.left = 0;
  rect.bottom = static_cast<VstInt16>(editorScale::scaled(backgroundBitmap->getHeight(), setScale));
  rect.right = static_cast<VstInt16>(editorScale::scaled(backgroundBitmap->getWidth(), setScale));
}

float tinechoEditor::requestedScale() const {
  const float fromHost = hostScale.load(std::memory_order_acquire);
  if (fromHost && hostScaleWins.load(std::memory_order_acquire)) return fromHost;
  if (const float fromEnvironment = editorScale::environmentScale()) return fromEnvironment;
  return fromHost;
}

float tinechoEditor::chooseScale(void* parentWindow) const {
  if (const float requested = requestedScale()) return requested;
  if (const float desktop = editorScale::setScaleFor(desktopScale(parentWindow))) return desktop;
  return 1.0f;
}

// While closed, the scale the next open picks as far as it can be known without the host's
// window: the desktop's for a window not yet placed, which on X11 is the one the open reads too.
bool tinechoEditor::getRect(ERect** answer) {
  if (!frame) setRectFor(chooseScale(nullptr));
  return AEffGUIEditor::getRect(answer);
}

bool tinechoEditor::setHostScale(float factor, bool overridesEnvironment) {
  const float setScale = editorScale::setScaleFor(factor);
  if (!setScale) return false;
  hostScaleWins.store(overridesEnvironment, std::memory_order_release);
  hostScale.store(setScale, std::memory_order_release);
  hostScaleChanged.store(true, std::memory_order_release);
  return true;
}

void tinechoEditor::addControl(CControl* control, CBitmap* bitmap) {
  if (effect && param::isIndex(control->getTag())) control->setValue(shownValue(effect->getParameter(control->getTag())));
  frame->addView(control);
  if (param::isIndex(control->getTag())) controlsByTag[control->getTag()] = control;
  // The control holds its own reference to the bitmap.
  bitmap->forget();
}

bool tinechoEditor::open(void* parentWindow) {
  if (frame) close();
  AEffGUIEditor::open(parentWindow);

  // From here on setParameter hands values over. Whatever was handed over before this open is
  // stale: the values are read afresh below, and an outline request must not outlive a close.
  opened.store(true, std::memory_order_release);
  pendingValueMask.store(0, std::memory_order_relaxed);
  // Sequentially consistent with the learn state's own changes: one signalled before this point is
  // seen by the read of the learn state when the frame is built, one signalled later stays for idle.
  learnChanged.store(false, std::memory_order_seq_cst);
  hostScaleChanged.store(false, std::memory_order_release);

  const ERect promised = rect;
  buildFrame(parentWindow, chooseScale(parentWindow));
  // Only the desktop can make the frame differ from what getRect said before the open: a host
  // that did not ask, or a parent whose DPI is not the system's.
  if ((rect.right != promised.right || rect.bottom != promised.bottom) && effect &&
      effect->canHostDo("sizeWindow")) {
    effect->sizeWindow(rect.right, rect.bottom);
  }
  return true;
}

void tinechoEditor::buildFrame(void* parentWindow, float wanted) {
  using editorScale::resourceAt;
  using editorScale::scaled;
  // A set whose panel is missing from the binary falls back to 1x rather than show nothing.
  CBitmap* background = backgroundBitmap;
  background->remember();
  if (wanted != 1.0f) {
    auto* larger = new CBitmap(resourceAt(kPanelBitmap, wanted));
    if (larger->isLoaded()) {
      background->forget();
      background = larger;
    } else {
      larger->forget();
      wanted = 1.0f;
    }
  }
  scale = wanted;
  setRectFor(scale);

  CBitmap* sliderBitmaps[kSliderCount];
  for (int i = 0; i < kSliderCount; ++i) sliderBitmaps[i] = new CBitmap(resourceAt(kSliders[i].bitmap, scale));
  CBitmap* cablesBitmap = new CBitmap(resourceAt(kCablesBitmap, scale));
  CBitmap* powerBitmap = new CBitmap(resourceAt(kPowerBitmap, scale));
  CBitmap* aboutBitmap = new CBitmap(resourceAt(kAboutBitmap, scale));

  editorFrame = new tinechoFrame(CRect(0, 0, background->getWidth(), background->getHeight()), parentWindow, this);
  frame = editorFrame;
  frame->setBackground(background);
  background->forget();
  editorFrame->setOutlineWidth(scaled(1, scale));

  for (int i = 0; i < kSliderCount; ++i) {
    sliders[i] = new CLinearKnob(scaled(kSliders[i].rect, scale), this, kSliders[i].tag, kSliderFrames,
                                 scaled(kSliderFrameHeight, scale), sliderBitmaps[i], CPoint(0, 0));
    sliders[i]->setDragScale(scale);
    addControl(sliders[i], sliderBitmaps[i]);
  }
  powerSwitch = new CMovieToggle(scaled(kPowerSwitchRect, scale), this, param::kPowerSwitch,
                                 scaled(kPowerFrameHeight, scale), powerBitmap, CPoint(0, 0));
  addControl(powerSwitch, powerBitmap);
  inputSelector = new CMovieButton(scaled(kInputSelectorRect, scale), this, param::kInputSelector,
                                   scaled(kCablesFrameHeight, scale), cablesBitmap, CPoint(0, 0));
  addControl(inputSelector, cablesBitmap);
  aboutControl = new CSplashScreen(scaled(kAboutHotSpotRect, scale), this, kAboutTag, aboutBitmap,
                                   scaled(kAboutDisplayRect, scale), CPoint(0, 0));
  addControl(aboutControl, aboutBitmap);

  // Learning that waits since before this frame (an earlier open, or the frame of the old scale)
  // shows its outline at once.
  showWaitingLearn();
  // The host shows the window as soon as open answers: never an unpainted one.
  frame->repaintNow(frame->getViewSize());
}

void tinechoEditor::close() {
  opened.store(false, std::memory_order_release);
  // Deletes the frame, which closes the window and releases every control and bitmap.
  dropFrame();
  for (CLinearKnob*& slider : sliders) slider = nullptr;
  powerSwitch = nullptr;
  inputSelector = nullptr;
  aboutControl = nullptr;
  AEffGUIEditor::close();
}

void tinechoEditor::dropFrame() {
  if (editorFrame) editorFrame->setHighlightedControl(nullptr);
  editorFrame = nullptr;
  releaseFrame();
}

void tinechoEditor::idle() {
  if (!opened.load(std::memory_order_relaxed) || inIdle || !frame) return;
  applyPendingValues();
  applyPendingHighlight();
  applyScaleRequest();
  if (frame) AEffGUIEditor::idle();
}

void tinechoEditor::applyScaleRequest() {
  if (!hostScaleChanged.exchange(false, std::memory_order_acq_rel)) return;
  void* parentWindow = getSystemWindow();
  const float wanted = chooseScale(parentWindow);
  if (wanted == scale || !effect || !effect->canHostDo("sizeWindow")) return;

  // The same session in a new frame (which shows the outline of learning that waits): requests
  // handed over stay valid.
  dropFrame();
  buildFrame(parentWindow, wanted);
  effect->sizeWindow(rect.right, rect.bottom);
}

void tinechoEditor::setParameter(VstInt32 index, float value) {
  if (!param::isIndex(index) || !opened.load(std::memory_order_acquire)) return;
  pendingValues[index].store(shownValue(value), std::memory_order_relaxed);
  pendingValueMask.fetch_or(1u << index, std::memory_order_release);
}

void tinechoEditor::applyPendingValues() {
  const std::uint32_t mask = pendingValueMask.exchange(0, std::memory_order_acquire);
  if (mask == 0) return;
  for (std::int32_t tag = 0; tag < param::kCount; ++tag) {
    if (!(mask & (1u << tag))) continue;
    auto found = controlsByTag.find(tag);
    if (found != controlsByTag.end()) found->second->setValue(pendingValues[tag].load(std::memory_order_relaxed));
  }
}

// The signal carries no state: idle shows the state as it is then, so a change that a later one
// overtook, or one made while closed, never shows on its own.
void tinechoEditor::setLearnHighlight(std::int32_t, bool) {
  learnChanged.store(true, std::memory_order_seq_cst);
}

void tinechoEditor::applyPendingHighlight() {
  if (learnChanged.exchange(false, std::memory_order_seq_cst)) showWaitingLearn();
}

void tinechoEditor::showWaitingLearn() {
  if (!editorFrame) return;
  if (CControl* old = editorFrame->getHighlightedControl()) old->setDirty(true);
  auto found = controlsByTag.find(learn.learningParameter());  // none while not learning
  CControl* control = found != controlsByTag.end() ? found->second : nullptr;
  if (control) control->setDirty(true);
  editorFrame->setHighlightedControl(control);
}

#if BH_OFFSCREEN_PROBE
bool tinechoEditor::offscreenProbe(const BhOffscreenProbe** answer) {
  if (!answer || !opened.load(std::memory_order_relaxed) || !frame) return false;
  if (!bindOffscreenProbe(probe, frame)) return false;
  *answer = &probe;
  return true;
}
#endif

void tinechoEditor::valueChanged(CControl* control) {
  if (!control || !effect || !param::isIndex(control->getTag())) return;
  effect->setParameterAutomated(control->getTag(), control->getValue());
}

std::int32_t tinechoEditor::controlModifierClicked(CControl* control, std::int32_t buttons) {
  if (!control || !param::isIndex(control->getTag())) return 0;
  if (!(buttons & kControl) || !(buttons & kShift)) return 0;
  // Consumed either way: where learning is not offered the gesture changes nothing.
  if (learningOffered) learn.toggleLearn(control->getTag());
  return 1;
}

// Only parameter tags reach the effect (and so the host).
void tinechoEditor::beginEdit(std::int32_t tag) {
  if (param::isIndex(tag)) AEffGUIEditor::beginEdit(tag);
}

void tinechoEditor::endEdit(std::int32_t tag) {
  if (param::isIndex(tag)) AEffGUIEditor::endEdit(tag);
}
