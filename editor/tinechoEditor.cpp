#include "editor/tinechoEditor.h"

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

tinechoEditor::tinechoEditor(AudioEffect* effect, tinechoLearnTarget& learn)
    : AEffGUIEditor(effect), learn(learn) {
  backgroundBitmap = new CBitmap(kPanelBitmap);
  rect.top = 0;
  rect.left = 0;
  rect.bottom = static_cast<VstInt16>(backgroundBitmap->getHeight());
  rect.right = static_cast<VstInt16>(backgroundBitmap->getWidth());
}

tinechoEditor::~tinechoEditor() {
  if (frame) close();
  backgroundBitmap->forget();
  backgroundBitmap = nullptr;
  controlsByTag.clear();
}

void tinechoEditor::addControl(CControl* control, CBitmap* bitmap) {
  if (effect && isParameterTag(control->getTag())) control->setValue(effect->getParameter(control->getTag()));
  frame->addView(control);
  if (isParameterTag(control->getTag())) controlsByTag[control->getTag()] = control;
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
  // Sequentially consistent with the learn state's own changes: a request that this open drops as
  // stale was made after a change that the read of the learn state below sees.
  openGeneration.fetch_add(1, std::memory_order_seq_cst);
  pendingHighlight.store(0, std::memory_order_release);

  CBitmap* sliderBitmaps[kSliderCount];
  for (int i = 0; i < kSliderCount; ++i) sliderBitmaps[i] = new CBitmap(kSliders[i].bitmap);
  CBitmap* cablesBitmap = new CBitmap(kCablesBitmap);
  CBitmap* powerBitmap = new CBitmap(kPowerBitmap);
  CBitmap* aboutBitmap = new CBitmap(kAboutBitmap);

  editorFrame = new tinechoFrame(CRect(0, 0, backgroundBitmap->getWidth(), backgroundBitmap->getHeight()),
                                 parentWindow, this);
  frame = editorFrame;
  frame->setBackground(backgroundBitmap);

  for (int i = 0; i < kSliderCount; ++i) {
    sliders[i] = new CLinearKnob(kSliders[i].rect, this, kSliders[i].tag, kSliderFrames, kSliderFrameHeight,
                                 sliderBitmaps[i], CPoint(0, 0));
    addControl(sliders[i], sliderBitmaps[i]);
  }
  powerSwitch = new CMovieToggle(kPowerSwitchRect, this, kPowerSwitchTag, kPowerFrameHeight, powerBitmap,
                                 CPoint(0, 0));
  addControl(powerSwitch, powerBitmap);
  inputSelector = new CMovieButton(kInputSelectorRect, this, kInputSelectorTag, kCablesFrameHeight,
                                   cablesBitmap, CPoint(0, 0));
  addControl(inputSelector, cablesBitmap);
  aboutControl = new CSplashScreen(kAboutHotSpotRect, this, kAboutTag, aboutBitmap, kAboutDisplayRect,
                                   CPoint(0, 0));
  addControl(aboutControl, aboutBitmap);

  // Learning that waits since before this open shows its outline at once.
  const int waiting = learn.learningParameter();
  if (isParameterTag(waiting)) showLearnHighlight(waiting, true);
  // The host shows the window as soon as this answers: never an unpainted one.
  frame->repaintNow(frame->getViewSize());
  return true;
}

void tinechoEditor::close() {
  opened.store(false, std::memory_order_release);
  if (editorFrame) editorFrame->setHighlightedControl(nullptr);
  editorFrame = nullptr;
  for (CLinearKnob*& slider : sliders) slider = nullptr;
  powerSwitch = nullptr;
  inputSelector = nullptr;
  aboutControl = nullptr;
  // Deletes the frame, which closes the window and releases every control and bitmap.
  AEffGUIEditor::close();
}

void tinechoEditor::idle() {
  if (!opened.load(std::memory_order_relaxed) || inIdle || !frame) return;
  applyPendingValues();
  applyPendingHighlight();
  AEffGUIEditor::idle();
}

void tinechoEditor::setParameter(VstInt32 index, float value) {
  if (!isParameterTag(index) || !opened.load(std::memory_order_acquire)) return;
  pendingValues[index].store(value, std::memory_order_relaxed);
  pendingValueMask.fetch_or(1u << index, std::memory_order_release);
}

void tinechoEditor::applyPendingValues() {
  const std::uint32_t mask = pendingValueMask.exchange(0, std::memory_order_acquire);
  if (mask == 0) return;
  for (std::int32_t tag = 0; tag < kParameterTagCount; ++tag) {
    if (!(mask & (1u << tag))) continue;
    auto found = controlsByTag.find(tag);
    if (found != controlsByTag.end()) found->second->setValue(pendingValues[tag].load(std::memory_order_relaxed));
  }
}

void tinechoEditor::setLearnHighlight(std::int32_t tag, bool on) {
  const std::uint32_t generation = openGeneration.load(std::memory_order_seq_cst) & kGenerationMask;
  // A tag outside the byte names no control, which removes the outline as an unknown tag does.
  const std::uint32_t tagBits = (tag >= 0 && static_cast<std::uint32_t>(tag) < kLearnTagMask)
                                    ? static_cast<std::uint32_t>(tag)
                                    : kLearnTagMask;
  pendingHighlight.store(kLearnPending | (on ? kLearnOn : 0u) | (tagBits << kLearnTagShift) | generation,
                         std::memory_order_release);
}

void tinechoEditor::applyPendingHighlight() {
  const std::uint32_t request = pendingHighlight.exchange(0, std::memory_order_acq_rel);
  if (!(request & kLearnPending)) return;
  const std::uint32_t current = openGeneration.load(std::memory_order_acquire) & kGenerationMask;
  // Made before this open (while closed, or racing with the open): never shown.
  if ((request & kGenerationMask) != current) return;
  showLearnHighlight(static_cast<std::int32_t>((request >> kLearnTagShift) & kLearnTagMask),
                     (request & kLearnOn) != 0);
}

void tinechoEditor::showLearnHighlight(std::int32_t tag, bool on) {
  if (!editorFrame) return;
  if (CControl* old = editorFrame->getHighlightedControl()) old->setDirty(true);
  if (!on) {
    editorFrame->setHighlightedControl(nullptr);
    return;
  }
  auto found = controlsByTag.find(tag);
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
  if (!control || !effect || !isParameterTag(control->getTag())) return;
  effect->setParameterAutomated(control->getTag(), control->getValue());
}

std::int32_t tinechoEditor::controlModifierClicked(CControl* control, std::int32_t buttons) {
  if (!control || !isParameterTag(control->getTag())) return 0;
  if (!(buttons & kControl) || !(buttons & kShift)) return 0;
  learn.toggleLearn(control->getTag());
  return 1;
}

// Only parameter tags reach the effect (and so the host).
void tinechoEditor::beginEdit(std::int32_t tag) {
  if (isParameterTag(tag)) AEffGUIEditor::beginEdit(tag);
}

void tinechoEditor::endEdit(std::int32_t tag) {
  if (isParameterTag(tag)) AEffGUIEditor::endEdit(tag);
}
