// The CLAP plug-in's event lists and state stream, through its own entry, factory and tables: blocks
// of any size from 0 to 256 frames on one or two channels a side, each with events of any type and
// space, at any time (sorted or not, past the block's end too), with sizes that understate their
// type, and flushes between them; then the rest of the input as a state stream read in pieces.
// Output stays finite, what the plug-in pushes is in time order inside the block, and a state it
// refuses changes nothing.
#include <algorithm>
#include <cstring>
#include <vector>

#include "clap/clapAbi.h"
#include "fuzz/fuzzHost.h"

extern "C" const clap_plugin_entry clap_entry;

namespace {
// A host with no extensions: the plug-in must do without every one of them.
const void* CLAP_CALL noExtension(const clap_host*, const char*) { return nullptr; }
void CLAP_CALL nothing(const clap_host*) {}
const clap_host kHost = {{1, 2, 10}, nullptr, "fuzz", "", "", "1", noExtension, nothing, nothing, nothing};

// Every event in room enough for its largest type, whatever its header claims.
struct anyEvent {
  union {
    clap_event_header header;
    clap_event_param_value value;
    clap_event_midi midi;
    clap_event_midi_sysex sysex;
    clap_event_note note;
    std::uint8_t bytes[128];
  };
};
constexpr int kMaxEvents = 24;
struct eventList {
  anyEvent events[kMaxEvents];
  std::uint32_t count = 0;
};
std::uint32_t CLAP_CALL listSize(const clap_input_events* l) { return static_cast<const eventList*>(l->ctx)->count; }
const clap_event_header* CLAP_CALL listGet(const clap_input_events* l, std::uint32_t i) {
  const auto* list = static_cast<const eventList*>(l->ctx);
  return i < list->count ? &list->events[i].header : nullptr;
}

// What the plug-in pushed, checked as it comes.
struct pushed {
  std::uint32_t frames = 0, lastTime = 0, count = 0;
};
bool CLAP_CALL push(const clap_output_events* l, const clap_event_header* e) {
  auto* p = static_cast<pushed*>(l->ctx);
  if (!e || e->size < sizeof(clap_event_header)) fuzzing::fault("an event without a header");
  if (p->frames > 0 && e->time >= p->frames) fuzzing::fault("an event past the block's end");
  if (e->time < p->lastTime) fuzzing::fault("events out of time order");
  p->lastTime = e->time;
  ++p->count;
  return true;
}

void readEvent(fuzzing::Reader& in, anyEvent& e) {
  std::memset(e.bytes, 0, sizeof e.bytes);
  static const std::uint8_t sysexBytes[] = {0xF0, 0xB0, 20, 127, 0xF7};
  const std::uint8_t kind = in.byte();
  e.header.time = in.byte();
  e.header.space_id = (kind & 0x80) ? in.byte() : CLAP_CORE_EVENT_SPACE_ID;
  e.header.flags = in.byte() & 3;
  switch (kind & 7) {
    case 0:
    case 1: {
      e.header.type = CLAP_EVENT_PARAM_VALUE;
      e.header.size = sizeof(clap_event_param_value);
      e.value.param_id = in.byte() % 8;
      const std::uint64_t bits = static_cast<std::uint64_t>(in.u32()) | static_cast<std::uint64_t>(in.u32()) << 32;
      std::memcpy(&e.value.value, &bits, sizeof bits);
      e.value.note_id = -1;
      e.value.port_index = e.value.channel = e.value.key = -1;
      break;
    }
    case 2:
    case 3:
      e.header.type = CLAP_EVENT_MIDI;
      e.header.size = sizeof(clap_event_midi);
      for (std::uint8_t& b : e.midi.data) b = in.byte();
      break;
    case 4:
      e.header.type = CLAP_EVENT_MIDI_SYSEX;
      e.header.size = sizeof(clap_event_midi_sysex);
      e.sysex.buffer = sysexBytes;
      e.sysex.size = sizeof sysexBytes;
      break;
    case 5:
      e.header.type = static_cast<std::uint16_t>(in.byte() % 16);
      e.header.size = sizeof(clap_event_note);
      e.note.key = in.byte();
      break;
    default:
      e.header.type = static_cast<std::uint16_t>(in.byte() % 16);
      e.header.size = in.byte();  // anything, also less than its type's size
      break;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Reader in(data, size);
  const auto* factory = static_cast<const clap_plugin_factory*>(clap_entry.get_factory(CLAP_PLUGIN_FACTORY_ID));
  const clap_plugin* plugin = factory->create_plugin(factory, &kHost, factory->get_plugin_descriptor(factory, 0)->id);
  if (!plugin || !plugin->init(plugin)) fuzzing::fault("no plug-in");
  const auto* params = static_cast<const clap_plugin_params*>(plugin->get_extension(plugin, CLAP_EXT_PARAMS));
  const auto* state = static_cast<const clap_plugin_state*>(plugin->get_extension(plugin, CLAP_EXT_STATE));
  if (!plugin->activate(plugin, 44100.0 + 1000.0 * in.byte(), 1, fuzzing::kBlock) || !plugin->start_processing(plugin))
    fuzzing::fault("no activation");

  static float input[2][fuzzing::kBlock], output[2][fuzzing::kBlock];
  static bool filled = false;
  if (!filled) {
    fuzzing::fillNoise(input);
    filled = true;
  }
  static eventList list;
  const clap_input_events inEvents = {&list, listSize, listGet};
  for (int block = in.byte() % 16; block > 0 && !in.done(); --block) {
    const std::uint8_t shape = in.byte();
    const std::uint32_t frames = in.byte() % (fuzzing::kBlock + 1);
    list.count = std::min<std::uint32_t>(in.byte() % (kMaxEvents + 1), kMaxEvents);
    for (std::uint32_t i = 0; i < list.count; ++i) readEvent(in, list.events[i]);
    if (shape & 0x10) std::sort(list.events, list.events + list.count, [](const anyEvent& a, const anyEvent& b) {
      return a.header.time < b.header.time;
    });
    pushed got;
    got.frames = frames;
    const clap_output_events outEvents = {&got, push};
    if (shape & 0x20) {
      got.frames = 0;
      plugin->stop_processing(plugin);
      params->flush(plugin, &inEvents, &outEvents);
      plugin->start_processing(plugin);
      continue;
    }
    if (shape & 0x40) plugin->reset(plugin);
    float* ins[2] = {input[0], input[1]};
    float* outs[2] = {output[0], output[1]};
    clap_audio_buffer inBuffer = {ins, nullptr, 1u + (shape & 1), 0, 0};
    clap_audio_buffer outBuffer = {outs, nullptr, 1u + ((shape >> 1) & 1), 0, 0};
    clap_process p{};
    p.steady_time = -1;
    p.frames_count = frames;
    p.audio_inputs = &inBuffer;
    p.audio_outputs = &outBuffer;
    p.audio_inputs_count = (shape & 4) ? 0 : 1;
    p.audio_outputs_count = 1;
    p.in_events = &inEvents;
    p.out_events = &outEvents;
    if (plugin->process(plugin, &p) == CLAP_PROCESS_ERROR) fuzzing::fault("process failed");
    fuzzing::checkFinite(output, static_cast<int>(frames));
  }

  // The rest: a state stream, in pieces of the size the next byte says.
  struct source {
    const std::uint8_t* data;
    std::size_t size, at, piece;
  } src{nullptr, 0, 0, 1u + in.byte() % 32};
  src.size = in.left();
  src.data = in.take(src.size);
  const clap_istream stream = {&src, [](const clap_istream* s, void* out, std::uint64_t room) -> std::int64_t {
                                 auto* from = static_cast<source*>(s->ctx);
                                 const std::size_t n = std::min<std::size_t>(
                                     {from->piece, static_cast<std::size_t>(room), from->size - from->at});
                                 std::memcpy(out, from->data + from->at, n);
                                 from->at += n;
                                 return static_cast<std::int64_t>(n);
                               }};
  std::vector<std::uint8_t> before, after;
  const clap_ostream sink = {&before, [](const clap_ostream* s, const void* bytes, std::uint64_t n) -> std::int64_t {
                               auto* to = static_cast<std::vector<std::uint8_t>*>(s->ctx);
                               to->insert(to->end(), static_cast<const std::uint8_t*>(bytes),
                                          static_cast<const std::uint8_t*>(bytes) + n);
                               return static_cast<std::int64_t>(n);
                             }};
  plugin->stop_processing(plugin);
  plugin->deactivate(plugin);
  if (!state->save(plugin, &sink)) fuzzing::fault("no state saved");
  const bool loaded = state->load(plugin, &stream);
  const clap_ostream sinkAfter = {&after, sink.write};
  if (!state->save(plugin, &sinkAfter)) fuzzing::fault("no state saved after a load");
  if (!loaded && after != before) fuzzing::fault("a refused state changed the plug-in");
  plugin->destroy(plugin);
  return 0;
}
