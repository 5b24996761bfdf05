#include "gui/aeffguieditor.h"

#include "gui/frame.h"
#include "vst/audioeffect.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {
  if (effect) effect->setEditor(this);
}

// The effect forgets an editor that goes before it does: one whose constructor threw after this
// one registered it (memory running out), which the effect's destructor would delete again.
AEffGUIEditor::~AEffGUIEditor() {
  if (frame) frame->forget();
  frame = nullptr;
  if (effect && effect->getEditor() == this) effect->setEditor(nullptr);
}

bool AEffGUIEditor::getRect(ERect** answer) {
  if (!answer) return false;
  *answer = &rect;
  return true;
}

bool AEffGUIEditor::open(void* ptr) {
  AEffEditor::open(ptr);
  return true;
}

void AEffGUIEditor::close() {
  releaseFrame();
  AEffEditor::close();
}

void AEffGUIEditor::releaseFrame() {
  CFrame* closing = frame;
  frame = nullptr;
  if (closing) closing->forgetEditor();
  // Freed now, or, when the host closes from inside the frame's own input or idle (its callback
  // during a gesture), as soon as that returns.
  if (closing) closing->forget();
}

void AEffGUIEditor::idle() {
  if (inIdle || !frame) return;
  inIdle = true;
  frame->idle();
  inIdle = false;
}

bool AEffGUIEditor::onKeyDown(VstKeyCode& key) { return frame && frame->onKeyDown(key); }

bool AEffGUIEditor::onKeyUp(VstKeyCode& key) { return frame && frame->onKeyUp(key); }

bool AEffGUIEditor::onWheel(float distance) { return frame && frame->onWheel(distance, 0); }

bool AEffGUIEditor::setKnobMode(VstInt32 mode) {
  knobMode = mode;
  return true;
}

void AEffGUIEditor::setParameter(VstInt32, float) {}

void AEffGUIEditor::draw(ERect*) {
  if (frame) frame->repaintNow(frame->getViewSize());
}

void AEffGUIEditor::beginEdit(std::int32_t tag) {
  if (effect) effect->beginEdit(tag);
}

void AEffGUIEditor::endEdit(std::int32_t tag) {
  if (effect) effect->endEdit(tag);
}
