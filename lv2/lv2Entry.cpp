// The bundle binary's plug-in entry point: the LV2 descriptor and the state interface, each a thin
// C function that hands the call to the instance. Nothing throws into the host.
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <cstring>

#include "lv2/lv2Effect.h"

namespace {
// The handle is the lv2Effect pointer that instantiate returned as void*, so it must be cast back
// to exactly that type. The UI makes the same cast on the handle it gets through instance access.
lv2Effect* self(LV2_Handle handle) { return static_cast<lv2Effect*>(handle); }

LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features) {
  try {
    return lv2Effect::create(rate, features);
  } catch (...) {
    // Null tells the host that instantiation failed, the same answer create gives when it has no
    // adapter.
    return nullptr;
  }
}

void connectPort(LV2_Handle h, uint32_t port, void* data) { self(h)->connect(port, data); }
void activate(LV2_Handle h) { self(h)->activate(); }
void run(LV2_Handle h, uint32_t frames) { self(h)->run(frames); }
void deactivate(LV2_Handle h) { self(h)->deactivate(); }
void cleanup(LV2_Handle h) { delete self(h); }

// The host's flags and features are ignored: save uses the URIDs mapped at instantiation.
LV2_State_Status saveState(LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle,
                           uint32_t, const LV2_Feature* const*) {
  if (!store) return LV2_STATE_ERR_UNKNOWN;
  try {
    return self(h)->save(store, handle);
  } catch (...) {
    // Properties stored before the exception stay with the host; only the status reports the
    // failure.
    return LV2_STATE_ERR_UNKNOWN;
  }
}

LV2_State_Status restoreState(LV2_Handle h, LV2_State_Retrieve_Function retrieve,
                              LV2_State_Handle handle, uint32_t, const LV2_Feature* const*) {
  if (!retrieve) return LV2_STATE_ERR_UNKNOWN;
  try {
    return self(h)->restore(retrieve, handle);
  } catch (...) {
    return LV2_STATE_ERR_UNKNOWN;
  }
}

const LV2_State_Interface kStateInterface = {saveState, restoreState};

const void* extensionData(const char* uri) {
  // Compared by content, since the host passes its own copy of the URI. The answer has static
  // storage, so it outlives the call.
  if (uri && std::strcmp(uri, LV2_STATE__interface) == 0) return &kStateInterface;
  return nullptr;
}

// Filled by position, so the order must match LV2_Descriptor's fields.
const LV2_Descriptor kDescriptor = {lv2Ports::kPluginUri, instantiate, connectPort, activate, run,
                                    deactivate, cleanup, extensionData};
}  // namespace

extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(uint32_t index) {
  // Hosts count up from 0 until they get null: 0 gives the plug-in, 1 ends the list.
  return index == 0 ? &kDescriptor : nullptr;
}
