/*
 * Builds the table a host calls through and carries parameter values, MIDI, audio and editor
 * gestures between the host and the adapter. A host creates the instance, then calls init, which
 * fetches the host's extensions, before it activates and processes. In process, queued gestures go
 * out first, then input events and audio alternate, and what learned controllers moved is reported
 * as it happens. News for the host's project crosses from the audio side through the dirty flag
 * and a requested main-thread callback.
 */
#include "clap/clapPlugin.h"

#include <cstring>
#include <new>
#include <utility>

#include "clap/clapDescriptor.h"

namespace {
// The first sample rate until the host activates with its own.
constexpr double kRateBeforeActivate = 44100.0;

// A null list or one without a size function counts as empty, so the loops that index up to this
// count never touch a null list.
std::uint32_t eventCount(const clap_input_events* in) { return in && in->size ? in->size(in) : 0; }
}  // namespace

// The host gets the address of the table inside the object and holds the instance through it until
// destroy deletes it. If the non-throwing new yields null, the constructor does not run and the
// local unique_ptr still frees the adapter.
const clap_plugin* clapPlugin::create(const clap_host* host) {
  std::unique_ptr<effectAdapter> adapter = effectAdapter::create(kRateBeforeActivate);
  if (!adapter) return nullptr;
  auto* made = new (std::nothrow) clapPlugin(host, std::move(adapter));
  return made ? &made->table : nullptr;
}

clapPlugin::clapPlugin(const clap_host* host, std::unique_ptr<effectAdapter> effect)
    : hostTable(host), adapter(std::move(effect)) {
  table.desc = &clapDescriptor::descriptor();
  // Every static slot gets back to its instance through this pointer by way of of(), so it must
  // stay set and the object must stay at this address while the host holds the table.
  table.plugin_data = this;
  table.init = init;
  table.destroy = destroy;
  table.activate = activate;
  table.deactivate = deactivate;
  table.start_processing = startProcessing;
  table.stop_processing = stopProcessing;
  table.reset = reset;
  table.process = process;
  table.get_extension = extension;
  table.on_main_thread = onMainThread;
}

// ---- Life ------------------------------------------------------------------------------------------

bool CLAP_CALL clapPlugin::init(const clap_plugin* plugin) {
  clapPlugin* self = of(plugin);
  const clap_host* h = self->hostTable;
  // A host without get_extension yields null for every id, so later uses test the single extension
  // pointer instead of the host.
  auto fetch = [h](const char* id) { return h->get_extension ? h->get_extension(h, id) : nullptr; };
  hostExtensions& e = self->ext;
  e.log = static_cast<const clap_host_log*>(fetch(CLAP_EXT_LOG));
  e.params = static_cast<const clap_host_params*>(fetch(CLAP_EXT_PARAMS));
  e.state = static_cast<const clap_host_state*>(fetch(CLAP_EXT_STATE));
  e.gui = static_cast<const clap_host_gui*>(fetch(CLAP_EXT_GUI));
  e.timers = static_cast<const clap_host_timer_support*>(fetch(CLAP_EXT_TIMER_SUPPORT));
  e.presetLoad = static_cast<const clap_host_preset_load*>(fetch(CLAP_EXT_PRESET_LOAD));
  // Editor gestures reach the host from process or flush, through the adapter's queue.
  self->adapter->setEditorListener(self);
  self->adapter->queueGestures(true);
  return true;
}

void CLAP_CALL clapPlugin::destroy(const clap_plugin* plugin) {
  clapPlugin* self = of(plugin);
  // The editor must go before the instance: closing it needs the adapter, and its idle timer,
  // still registered, would otherwise call into a deleted object.
  if (self->editorCreated) clapGuiTables::kGui.destroy(plugin);
  delete self;
}

bool CLAP_CALL clapPlugin::activate(const clap_plugin* plugin, double rate, std::uint32_t, std::uint32_t) {
  effectAdapter& a = of(plugin)->effect();
  // The host's rate replaces the provisional 44100 before the effect is activated, so activation
  // already sees the real rate.
  a.setSampleRate(rate);
  a.activate();
  return true;
}

void CLAP_CALL clapPlugin::deactivate(const clap_plugin* plugin) { of(plugin)->effect().deactivate(); }

// Starting and stopping keep the echo's tail: a host lets a plug-in sleep and wakes it.
bool CLAP_CALL clapPlugin::startProcessing(const clap_plugin* plugin) {
  // This store pairs with the acquire load in askForFlush, where the main thread decides whether a
  // flush request is needed.
  of(plugin)->processing.store(true, std::memory_order_release);
  return true;
}

void CLAP_CALL clapPlugin::stopProcessing(const clap_plugin* plugin) {
  of(plugin)->processing.store(false, std::memory_order_release);
}

void CLAP_CALL clapPlugin::reset(const clap_plugin* plugin) { of(plugin)->effect().reset(); }

// ---- Processing ----------------------------------------------------------------------------------

namespace {
// The channels of a port this effect uses: none without buffers, else 1 or 2.
std::uint32_t usableChannels(const clap_audio_buffer* buffer) {
  // A port of six channels counts as 2, and a stereo port whose second pointer is null counts as
  // 1, so data32[1] may be read only when the answer is 2.
  if (!buffer || !buffer->data32 || buffer->channel_count == 0 || !buffer->data32[0]) return 0;
  return buffer->channel_count > 1 && buffer->data32[1] ? 2 : 1;
}
}  // namespace

// Events act at their frame: the block is cut at each event's time, which the echo does not hear
// (it gives the same bits for any cut without changes), so an event at frame n sounds as a VST 2
// host's change before a block that starts at n.
clap_process_status CLAP_CALL clapPlugin::process(const clap_plugin* plugin, const clap_process* p) {
  if (!p) return CLAP_PROCESS_ERROR;
  clapPlugin* self = of(plugin);
  const clap_audio_buffer* inBuffer = p->audio_inputs_count > 0 ? p->audio_inputs : nullptr;
  clap_audio_buffer* outBuffer = p->audio_outputs_count > 0 ? p->audio_outputs : nullptr;
  const std::uint32_t inChannels = usableChannels(inBuffer), outChannels = usableChannels(outBuffer);
  const std::uint32_t frames = p->frames_count;
  const std::uint32_t lastFrame = frames > 0 ? frames - 1 : 0;

  // Gestures are pushed at time 0 and so come before the learned moves, whose times rise with the
  // cuts; this keeps the output events in time order.
  self->reportGestures(p->out_events);
  const std::uint32_t events = eventCount(p->in_events);
  std::uint32_t at = 0, next = 0;
  // With 512 frames and events at 0, 100, 100 and 600, the first pass applies the event at 0 and
  // renders frames 0 to 99. The second applies both events at 100 and renders the other 412
  // frames. The event at 600 is left for the call after the loop. With zero frames nothing is
  // rendered, but the events are still applied.
  for (;;) {
    next = self->applyEvents(p->in_events, next, at, p->out_events, at < lastFrame ? at : lastFrame);
    std::uint32_t until = frames;
    if (next < events) {
      // applyEvents stopped here because this event's time is greater than at, so until is too and
      // each pass moves forward.
      const clap_event_header* e = p->in_events->get(p->in_events, next);
      if (e && e->time < until) until = e->time;
    }
    // Without usable buffers on both sides the audio is skipped, yet the loop goes on, so
    // parameter and MIDI events still take effect.
    if (until > at && inChannels > 0 && outChannels > 0) {
      const float* in[2] = {inBuffer->data32[0] + at, inChannels > 1 ? inBuffer->data32[1] + at : nullptr};
      float* out[2] = {outBuffer->data32[0] + at, outChannels > 1 ? outBuffer->data32[1] + at : nullptr};
      self->adapter->process(in, inChannels, out, outChannels, until - at);
    }
    if (until >= frames) break;
    at = until;
  }
  // Events a host placed at or past the block's end still count, after its audio.
  if (next < events) self->applyEvents(p->in_events, next, UINT32_MAX, p->out_events, lastFrame);
  // A set bit would tell the host that a channel holds one constant value; clearing them all makes
  // no such promise about the echo's output.
  if (outBuffer) outBuffer->constant_mask = 0;
  return CLAP_PROCESS_CONTINUE;
}

std::uint32_t clapPlugin::applyEvents(const clap_input_events* in, std::uint32_t first, std::uint32_t upTo,
                                      const clap_output_events* out, std::uint32_t outTime) {
  const std::uint32_t count = eventCount(in);
  std::uint32_t i = first;
  bool midi = false;
  for (; i < count; ++i) {
    const clap_event_header* e = in->get(in, i);
    if (!e) continue;
    // The walk ends at the first event that is too late, so it relies on the list being sorted by
    // time, as CLAP requires. Events skipped for another space, type or size count as consumed and
    // are not seen again.
    if (e->time > upTo) break;
    if (e->space_id != CLAP_CORE_EVENT_SPACE_ID) continue;
    // The declared size is checked before the cast, so a shorter event is never read past its end.
    // An unknown parameter id is ignored.
    if (e->type == CLAP_EVENT_PARAM_VALUE && e->size >= sizeof(clap_event_param_value)) {
      const auto* v = reinterpret_cast<const clap_event_param_value*>(e);
      if (const param::identity* row = param::byClapId(v->param_id)) adapter->hostValue(row->index, v->value);
    } else if (e->type == CLAP_EVENT_MIDI && e->size >= sizeof(clap_event_midi)) {
      const auto* m = reinterpret_cast<const clap_event_midi*>(e);
      adapter->midi(m->data, sizeof m->data, e->time);
      midi = true;
    }
  }
  // Delivery, reports and the assignment check run once per call, after all the MIDI events of
  // this pass are handed over. Their moves therefore share the single outTime.
  if (midi) {
    adapter->deliverMidi();
    reportLearnedMoves(out, outTime);
    noteAssignmentChange();
  }
  return i;
}

void clapPlugin::reportLearnedMoves(const clap_output_events* out, std::uint32_t time) {
  effectAdapter::learnedMove moves[param::kCount];
  // The moves are taken before out is tested, so a call without an output list takes them too; the
  // array has room for one per parameter.
  const int count = adapter->takeLearnedMoves(moves);
  if (!out || !out->try_push) return;
  for (int k = 0; k < count; ++k) {
    clap_event_param_value v{};
    v.header = {sizeof v, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, CLAP_EVENT_DONT_RECORD};
    v.param_id = param::kTable[moves[k].index].clapId;
    v.cookie = nullptr;
    v.note_id = -1;
    // In CLAP, -1 is the wildcard: the value applies to the whole plug-in and not to a single
    // note, port, channel or key.
    v.port_index = v.channel = v.key = -1;
    v.value = moves[k].value;
    out->try_push(out, &v.header);
  }
}

void clapPlugin::reportGestures(const clap_output_events* out) {
  effectAdapter::gesture g;
  while (adapter->takeGesture(&g)) {
    // The loop keeps emptying the queue even when there is nowhere to push, so old gestures do not
    // turn up in a later block.
    if (!out || !out->try_push) continue;
    const clap_id id = param::kTable[g.index].clapId;
    if (g.what == effectAdapter::gesture::kValue) {
      clap_event_param_value v{};
      v.header = {sizeof v, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, CLAP_EVENT_IS_LIVE};
      v.param_id = id;
      v.cookie = nullptr;
      v.note_id = -1;
      v.port_index = v.channel = v.key = -1;
      v.value = g.value;
      out->try_push(out, &v.header);
    } else {
      clap_event_param_gesture b{};
      const std::uint16_t type =
          g.what == effectAdapter::gesture::kBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END;
      b.header = {sizeof b, 0, CLAP_CORE_EVENT_SPACE_ID, type, CLAP_EVENT_IS_LIVE};
      b.param_id = id;
      out->try_push(out, &b.header);
    }
  }
}

void clapPlugin::noteAssignmentChange() {
  if (!adapter->takeAssignmentChange()) return;
  // CLAP allows mark_dirty on the main thread only, while request_callback may come from any
  // thread. The flag is set first, so the callback finds it.
  dirty.store(true, std::memory_order_release);
  hostTable->request_callback(hostTable);
}

void clapPlugin::askForFlush() {
  if (processing.load(std::memory_order_acquire)) return;  // the next process takes the gestures
  if (ext.params) ext.params->request_flush(hostTable);
}

bool clapPlugin::resizeEditor(int width, int height) {
  // Without the gui extension the answer is false, the same as when the host refuses the size.
  return ext.gui && ext.gui->request_resize(hostTable, static_cast<std::uint32_t>(width),
                                            static_cast<std::uint32_t>(height));
}

// ---- Main thread -------------------------------------------------------------------------------------

void clapPlugin::valuesChanged(byUser user) {
  if (ext.params) ext.params->rescan(hostTable, CLAP_PARAM_RESCAN_VALUES);
  // This runs on the main thread, so mark_dirty can be called directly, without the flag that
  // noteAssignmentChange needs.
  if (user == byUser::yes && ext.state) ext.state->mark_dirty(hostTable);
}

void CLAP_CALL clapPlugin::onMainThread(const clap_plugin* plugin) {
  clapPlugin* self = of(plugin);
  // The exchange reads and clears in one step: several changes before the callback give one
  // mark_dirty, and a change arriving afterwards sets the flag again and requests its own
  // callback.
  if (self->dirty.exchange(false, std::memory_order_acq_rel) && self->ext.state)
    self->ext.state->mark_dirty(self->hostTable);
}

const void* CLAP_CALL clapPlugin::extension(const clap_plugin*, const char* id) {
  if (!id) return nullptr;
  const std::pair<const char*, const void*> tables[] = {
      {CLAP_EXT_AUDIO_PORTS, &clapPorts::kAudioPorts}, {CLAP_EXT_NOTE_PORTS, &clapPorts::kNotePorts},
      {CLAP_EXT_PARAMS, &clapParams::kParams},         {CLAP_EXT_STATE, &clapState::kState},
      {CLAP_EXT_PRESET_LOAD, &clapState::kPresetLoad}, {CLAP_EXT_GUI, &clapGuiTables::kGui},
      {CLAP_EXT_TIMER_SUPPORT, &clapGuiTables::kTimers},
  };
  // Ids are compared by content, since the host's string need not be the same pointer. The tables
  // are shared by all instances, and their functions find theirs from the plugin argument.
  for (const auto& t : tables)
    if (std::strcmp(t.first, id) == 0) return t.second;
  return nullptr;
}
