// params: the six parameters from the one table of their identities, with values on the box's
// scale (sliders 0 to 10, the two switches as stepped positions), the VST 2 display texts, and
// flush for the host's changes and the plug-in's own reports while not processing.
#include <cstdio>
#include <cstring>

#include "clap/clapPlugin.h"

namespace {
const param::identity* rowOf(clap_id id) { return param::byClapId(id); }

std::uint32_t CLAP_CALL count(const clap_plugin*) { return param::kCount; }

bool CLAP_CALL getInfo(const clap_plugin* plugin, std::uint32_t index, clap_param_info* info) {
  if (!info || !param::isIndex(index)) return false;
  const param::identity& row = param::kTable[index];
  *info = clap_param_info{};
  info->id = row.clapId;
  info->flags = CLAP_PARAM_IS_AUTOMATABLE;
  if (row.stepCount > 0) info->flags |= CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM;
  info->cookie = nullptr;
  std::snprintf(info->name, sizeof info->name, "%s", row.name);
  info->module[0] = 0;
  info->min_value = row.formatMin;
  info->max_value = row.formatMax;
  info->default_value = clapPlugin::of(plugin)->effect().defaultValue(row.index);
  return true;
}

bool CLAP_CALL getValue(const clap_plugin* plugin, clap_id id, double* value) {
  const param::identity* row = rowOf(id);
  if (!row || !value) return false;
  *value = clapPlugin::of(plugin)->effect().value(row->index);
  return true;
}

bool CLAP_CALL valueToText(const clap_plugin* plugin, clap_id id, double value, char* out, std::uint32_t capacity) {
  const param::identity* row = rowOf(id);
  if (!row || !out) return false;
  return clapPlugin::of(plugin)->effect().valueText(row->index, value, out, capacity);
}

bool CLAP_CALL textToValue(const clap_plugin*, clap_id id, const char* text, double* value) {
  const param::identity* row = rowOf(id);
  if (!row || !text || !value) return false;
  return effectAdapter::textValue(row->index, text, value);
}

void CLAP_CALL flush(const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out) {
  clapPlugin* self = clapPlugin::of(plugin);
  self->reportGestures(out);
  self->applyEvents(in, 0, UINT32_MAX, out, 0);
}
}  // namespace

const clap_plugin_params clapParams::kParams = {count, getInfo, getValue, valueToText, textToValue, flush};
