/*
 * Turns control-change messages into parameter values and runs the learn gesture that ties a
 * controller to a parameter. The gesture and the audio thread both change the learn state by
 * compare-and-swap, so whichever wins makes the follow-up changes alone. An assignment is written
 * both to the live map, which is searched for each message, and to the current program's record,
 * from which installProgram refills the map.
 */
#include "shell/midiLearn.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
constexpr float kControllerScale = 127.0f;
}  // namespace

int midiLearn::controllerFor(int param) const {
  if (!param::isIndex(param)) return -1;
  return controllerMap[param].load(relaxed);
}

void midiLearn::toggleLearn(int index) {
  if (!param::isIndex(index)) return;
  int waiting = learnParam.load(std::memory_order_acquire);
  for (;;) {
    if (waiting != index) {
      // Start learning, or move it to another control.
      if (learnParam.compare_exchange_weak(waiting, index, std::memory_order_seq_cst)) {
        client.setLearnHighlight(index, true);
        return;
      }
      // The failed exchange put the present state into waiting, so the next pass chooses between
      // start, move and end afresh.
      continue;
    }
    // The waiting control pressed again: end learning and drop its assignment.
    if (learnParam.compare_exchange_weak(waiting, kNotLearning, std::memory_order_seq_cst)) {
      if (controllerMap[index].exchange(-1, relaxed) >= 0)
        programs.setController(client.currentProgram(), index, kNoController);
      client.setLearnHighlight(index, false);
      return;
    }
  }
}

void midiLearn::handleController(int controller, int value) {
  int waiting = learnParam.load(std::memory_order_acquire);
  if (waiting != kNotLearning) {
    // A controller counts once it arrives twice in a row; no parameter moves while learning.
    if (controller != lastLearnController.load(relaxed)) {
      lastLearnController.store(controller, relaxed);
      return;
    }
    // No retry: a failure means a press moved or ended learning meanwhile, and this message is
    // dropped.
    if (!learnParam.compare_exchange_strong(waiting, kNotLearning, std::memory_order_seq_cst)) return;
    controllerMap[waiting].store(static_cast<std::int16_t>(controller), relaxed);
    lastLearnController.store(kNoneSeen, relaxed);
    programs.setController(client.currentProgram(), waiting, static_cast<std::int8_t>(controller));
    client.setLearnHighlight(waiting, false);
    return;
  }
  const float x = static_cast<float>(static_cast<std::int8_t>(value)) / kControllerScale;
  for (int param = 0; param < param::kCount; ++param)
    if (controllerMap[param].load(relaxed) == controller) client.setParameterFromMidi(param, x);
}

void midiLearn::installProgram(int program) {
  for (int param = 0; param < param::kCount; ++param) {
    const std::int8_t c = programs.controller(program, param);
    // Any negative byte becomes -1, which no controller number 0..127 can match.
    controllerMap[param].store(c >= 0 ? c : -1, relaxed);
  }
}
