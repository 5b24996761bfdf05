// The bundle binary's UI entry point: the plug-in's own editor as an LV2 X11 UI, embedded in the
// host's parent window and driven by the host's idle calls.
//
// With instance access (Ardour, Carla, jalv) the UI opens the running effect's own editor, so MIDI
// learning (Ctrl+Shift, the outline) works as in the VST 2 build; without it the UI opens the editor
// of an effect adapter of its own that only mirrors the ports, hears no MIDI and so does not offer
// learning (Ctrl+Shift-click does nothing there). Either way a gesture reaches the host
// as port writes framed by the touch extension, and the host's port events move the controls at
// the next idle. Everything here runs on the host's UI thread.
#include <lv2/core/lv2.h>
#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "adapter/effectAdapter.h"
#include "lv2/lv2Effect.h"
#include "lv2/lv2Ports.h"

namespace {

const void* findFeature(const LV2_Feature* const* features, const char* uri) {
  for (int i = 0; features && features[i]; ++i)
    if (std::strcmp(features[i]->URI, uri) == 0) return features[i]->data;
  return nullptr;
}

// The host's UI scale factor (ui:scaleFactor among its options), or 0 if it gives none.
float hostScaleFactor(const LV2_Feature* const* features) {
  const auto* map = static_cast<const LV2_URID_Map*>(findFeature(features, LV2_URID__map));
  const auto* options = static_cast<const LV2_Options_Option*>(findFeature(features, LV2_OPTIONS__options));
  if (!map || !map->map || !options) return 0.0f;
  const LV2_URID scaleFactor = map->map(map->handle, LV2_UI__scaleFactor);
  const LV2_URID atomFloat = map->map(map->handle, LV2_ATOM__Float);
  for (const LV2_Options_Option* o = options; o->key || o->value; ++o)
    if (o->key == scaleFactor && o->type == atomFloat && o->size == sizeof(float) && o->value)
      return *static_cast<const float*>(o->value);
  return 0.0f;
}

class lv2Ui : public editorListener {
 public:
  static lv2Ui* create(LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                       const LV2_Feature* const* features);
  ~lv2Ui() override;

  void portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer);
  int idle() {
    effect->editorIdle();
    return 0;
  }

  // editorListener: the editor's gestures, to the host's ports.
  void beginGesture(int param) override { touch(param, true); }
  void gestureValue(int param, double value) override;
  void endGesture(int param) override { touch(param, false); }
  bool resizeEditor(int width, int height) override {
    return resize && resize->ui_resize(resize->handle, width, height) == 0;
  }

 private:
  lv2Ui(LV2UI_Write_Function write, LV2UI_Controller controller) : write(write), controller(controller) {}
  void touch(int param, bool grabbed);

  LV2UI_Write_Function write;
  LV2UI_Controller controller;
  const LV2UI_Touch* touchFeature = nullptr;
  const LV2UI_Resize* resize = nullptr;
  lv2Effect* instance = nullptr;          // with instance access
  std::unique_ptr<effectAdapter> mirror;  // without it
  effectAdapter* effect = nullptr;        // the running instance's, or the mirror
};

lv2Ui* lv2Ui::create(LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                     const LV2_Feature* const* features) {
  void* parent = const_cast<void*>(findFeature(features, LV2_UI__parent));
  if (!parent || !write || !widget) return nullptr;
  std::unique_ptr<lv2Ui> ui(new (std::nothrow) lv2Ui(write, controller));
  if (!ui) return nullptr;
  ui->touchFeature = static_cast<const LV2UI_Touch*>(findFeature(features, LV2_UI__touch));
  ui->resize = static_cast<const LV2UI_Resize*>(findFeature(features, LV2_UI__resize));
  if (auto* handle = const_cast<void*>(findFeature(features, LV2_INSTANCE_ACCESS_URI))) {
    ui->instance = static_cast<lv2Effect*>(handle);
    ui->effect = &ui->instance->effect();
  } else {
    ui->mirror = effectAdapter::create(0.0);
    ui->effect = ui->mirror.get();
  }
  // One editor per effect: a second UI on the same instance is refused (and must not take the
  // first one's gestures or close its editor on its way out).
  if (!ui->effect || ui->effect->editorIsOpen()) return nullptr;
  // Only the running effect hears controllers: the mirror's outline would wait for ever.
  ui->effect->offerLearning(ui->instance != nullptr);
  // A host's scale factor picks the panel's size.
  if (const float factor = hostScaleFactor(features)) ui->effect->setEditorScale(factor);
  ui->effect->setEditorListener(ui.get());
  if (!ui->effect->openEditor(parent) || !ui->effect->editorWindow()) {
    ui->effect->setEditorListener(nullptr);
    ui->effect = nullptr;
    return nullptr;
  }
  *widget = ui->effect->editorWindow();
  int width = 0, height = 0;
  if (ui->resize && ui->effect->editorSize(&width, &height)) ui->resize->ui_resize(ui->resize->handle, width, height);
  return ui.release();
}

lv2Ui::~lv2Ui() {
  if (!effect) return;
  // The close ends gestures still open, which still reach the host.
  effect->closeEditor();
  effect->setEditorListener(nullptr);
}

void lv2Ui::gestureValue(int param, double formatValue) {
  if (!param::isIndex(param)) return;
  const float value = static_cast<float>(formatValue);
  write(controller, lv2Ports::kFirstControl + param, sizeof value, 0, &value);
}

void lv2Ui::touch(int param, bool grabbed) {
  if (!param::isIndex(param) || !touchFeature || !touchFeature->touch) return;
  touchFeature->touch(touchFeature->handle, lv2Ports::kFirstControl + param, grabbed);
}

void lv2Ui::portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer) {
  if (format != 0 || size != sizeof(float) || !buffer) return;
  if (port < lv2Ports::kFirstControl || port >= lv2Ports::kPortCount) return;
  const int param = static_cast<int>(port - lv2Ports::kFirstControl);
  float value;
  std::memcpy(&value, buffer, sizeof value);
  // The running effect hears the port from the host itself; only its editor is told here, with the
  // value the effect holds for it. The mirror takes the value as its own, which shows it too.
  if (mirror) mirror->hostValue(param, value);
  else effect->showInEditor(param, instance->valueForPortEvent(param, value));
}

lv2Ui* self(LV2UI_Handle handle) { return static_cast<lv2Ui*>(handle); }

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) {
  try {
    return lv2Ui::create(write, controller, widget, features);
  } catch (...) {
    return nullptr;
  }
}

void cleanup(LV2UI_Handle handle) { delete self(handle); }

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
  self(handle)->portEvent(port, size, format, buffer);
}

int idle(LV2UI_Handle handle) {
  try {
    return self(handle)->idle();
  } catch (...) {
    return 0;
  }
}

const LV2UI_Idle_Interface kIdleInterface = {idle};

const void* extensionData(const char* uri) {
  if (uri && std::strcmp(uri, LV2_UI__idleInterface) == 0) return &kIdleInterface;
  return nullptr;
}

const LV2UI_Descriptor kDescriptor = {lv2Ports::kUiUri, instantiate, cleanup, portEvent, extensionData};
}  // namespace

extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
  return index == 0 ? &kDescriptor : nullptr;
}
