// A PlatformEvents that remembers every call, so a test can ask what the window reported.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/platformWindow.h"

enum class EventKind { MouseDown, MouseMoved, MouseUp, Wheel, Exposed };

struct RecordedEvent {
  EventKind kind;
  int x = 0;
  int y = 0;
  std::int32_t buttons = 0;
  float distance = 0;
  PixelRect rect{};
};

class RecordingEvents : public PlatformEvents {
 public:
  void onMouseDown(int x, int y, std::int32_t buttons) override {
    add({EventKind::MouseDown, x, y, buttons});
  }
  void onMouseMoved(int x, int y, std::int32_t buttons) override {
    add({EventKind::MouseMoved, x, y, buttons});
  }
  void onMouseUp(int x, int y, std::int32_t buttons) override {
    add({EventKind::MouseUp, x, y, buttons});
  }
  void onWheel(int x, int y, float distance, std::int32_t buttons) override {
    add({EventKind::Wheel, x, y, buttons, distance});
  }
  void onExpose(const PixelRect& rect) override {
    RecordedEvent event{EventKind::Exposed};
    event.rect = rect;
    add(event);
  }

  int count(EventKind kind) const {
    int n = 0;
    for (const RecordedEvent& event : events) n += event.kind == kind;
    return n;
  }
  // The most recent event of this kind; only valid while count(kind) > 0.
  const RecordedEvent& last(EventKind kind) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
      if (it->kind == kind) return *it;
    }
    return events.front();
  }
  // Mouse events only: a window may be exposed at any time.
  int inputCount() const { return static_cast<int>(events.size()) - count(EventKind::Exposed); }
  void clear() { events.clear(); }

  std::vector<RecordedEvent> events;

 private:
  void add(const RecordedEvent& event) { events.push_back(event); }
};
