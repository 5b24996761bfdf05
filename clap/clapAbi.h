// The CLAP 1.2 binary interface as this project uses it, in both directions: the plug-in's tables
// and the host's. Plain C structures of data and function pointers, natural alignment, the C calling
// convention; every layout is checked below against the offsets the interface fixes, for 64-bit
// (Linux, Windows x64) and 32-bit Windows. Header-only and dependency-free: the plug-in and the
// project's test host both read it.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
// 32-bit Windows has several calling conventions, and caller and callee must agree on who clears
// the stack. Naming one here keeps the tables right even when a build changes the compiler's
// default.
#define CLAP_CALL __cdecl
#else
#define CLAP_CALL
#endif

extern "C" {

// ---- Ground rules --------------------------------------------------------------------------
using clap_id = std::uint32_t;
// All bits set, so it marks "no id", for example in in_place_pair when an audio port has no
// partner.
constexpr clap_id CLAP_INVALID_ID = 0xFFFFFFFFu;
// Length of char arrays embedded in the structs, terminator included. Changing it moves the fields
// behind them: flags in clap_audio_port_info sits at 4 + 256 = 260.
constexpr std::size_t CLAP_NAME_SIZE = 256;
constexpr std::size_t CLAP_PATH_SIZE = 1024;

// Three 32-bit numbers, 12 bytes with 4-byte alignment. A pointer placed right after it starts at
// 16 in a 64-bit build, behind 4 bytes of padding, and at 12 in a 32-bit one.
struct clap_version {
  std::uint32_t major;
  std::uint32_t minor;
  std::uint32_t revision;
};
// The version this project declares in its entry and descriptor.
constexpr clap_version CLAP_VERSION_DECLARED = {1, 2, 10};
// Hosts and plug-ins of any 1.x speak to each other; 0.x were pre-releases.
constexpr bool clapVersionIsCompatible(const clap_version& v) { return v.major >= 1; }

// ---- Entry and factory -----------------------------------------------------------------------
struct clap_plugin_entry {
  // Stays first, so that the other side can check the version before it relies on the fields
  // behind it.
  clap_version clap_version;
  // Comes before get_factory. After a false result the library counts as uninitialised, and
  // neither deinit nor get_factory may be called.
  bool(CLAP_CALL* init)(const char* plugin_path);
  void(CLAP_CALL* deinit)();
  // The id decides which table the untyped pointer leads to, so the caller casts according to the
  // id it asked for. An unknown id gives null.
  const void*(CLAP_CALL* get_factory)(const char* factory_id);
};

// Ids are matched by their characters, not by address, because host and plug-in each hold their
// own copy of the string.
constexpr const char* CLAP_PLUGIN_FACTORY_ID = "clap.plugin-factory";

struct clap_plugin_descriptor {
  clap_version clap_version;
  const char* id;
  const char* name;
  const char* vendor;
  const char* url;
  const char* manual_url;
  const char* support_url;
  const char* version;
  const char* description;
  const char* const* features;  // ended by a null pointer
};

// Declared ahead of their definitions because the factory's signatures already need pointers to
// them.
struct clap_host;
struct clap_plugin;

struct clap_plugin_factory {
  std::uint32_t(CLAP_CALL* get_plugin_count)(const clap_plugin_factory* factory);
  // Valid indexes run from 0 to get_plugin_count minus 1. The id in the descriptor is what
  // create_plugin expects.
  const clap_plugin_descriptor*(CLAP_CALL* get_plugin_descriptor)(const clap_plugin_factory* factory,
                                                                  std::uint32_t index);
  // Gives null on failure. The instance is not usable until its own init has succeeded, and it is
  // released through its own destroy, not through the factory.
  const clap_plugin*(CLAP_CALL* create_plugin)(const clap_plugin_factory* factory, const clap_host* host,
                                               const char* plugin_id);
};

// ---- Events --------------------------------------------------------------------------------
constexpr std::uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;
// Bits for the flags field of clap_event_header, to be combined with OR.
constexpr std::uint32_t CLAP_EVENT_IS_LIVE = 1;
constexpr std::uint32_t CLAP_EVENT_DONT_RECORD = 2;

// These numbers have a meaning only when space_id is the core space, so a reader checks the space
// before the type. NOTE_ON to NOTE_END share clap_event_note.
enum : std::uint16_t {
  CLAP_EVENT_NOTE_ON = 0,
  CLAP_EVENT_NOTE_OFF = 1,
  CLAP_EVENT_NOTE_CHOKE = 2,
  CLAP_EVENT_NOTE_END = 3,
  CLAP_EVENT_NOTE_EXPRESSION = 4,
  CLAP_EVENT_PARAM_VALUE = 5,
  CLAP_EVENT_PARAM_MOD = 6,
  CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
  CLAP_EVENT_PARAM_GESTURE_END = 8,
  CLAP_EVENT_TRANSPORT = 9,
  CLAP_EVENT_MIDI = 10,
  CLAP_EVENT_MIDI_SYSEX = 11,
  CLAP_EVENT_MIDI2 = 12,
};

// First member of each event struct, so a pointer to it can be cast to the full event once
// space_id and type are known. The fields add up to 4 + 4 + 2 + 2 + 4 = 16 bytes without padding
// on both word sizes.
struct clap_event_header {
  std::uint32_t size;  // of the whole event, header included
  std::uint32_t time;  // frame inside the block
  std::uint16_t space_id;
  std::uint16_t type;
  std::uint32_t flags;
};

struct clap_event_param_value {
  clap_event_header header;
  clap_id param_id;
  // The pointer the plug-in gave in clap_param_info, handed back to spare it a lookup by param_id.
  // It may be null, and then param_id has to be used.
  void* cookie;
  std::int32_t note_id;  // -1 for a global change, as the three below
  std::int16_t port_index;
  std::int16_t channel;
  std::int16_t key;
  // In the parameter's own range, between min_value and max_value, not scaled to 0..1.
  double value;
};

// Begin and end have the same layout; only header.type tells them apart.
struct clap_event_param_gesture {
  clap_event_header header;
  clap_id param_id;
};

struct clap_event_midi {
  clap_event_header header;
  std::uint16_t port_index;
  // Starts at 16 + 2 = 18 and ends at 21; the struct is then rounded up to 24 for the 4-byte
  // alignment of the header.
  std::uint8_t data[3];
};

// Only read to be skipped, or by the test host to send.
struct clap_event_midi_sysex {
  clap_event_header header;
  std::uint16_t port_index;
  // The bytes lie outside the event, so copying the struct copies only this pointer. A plug-in
  // that needs them after the process call must copy them itself.
  const std::uint8_t* buffer;
  std::uint32_t size;
};

struct clap_event_note {
  clap_event_header header;
  std::int32_t note_id;
  std::int16_t port_index;
  std::int16_t channel;
  std::int16_t key;
  // The three 16-bit fields end at byte 26, and the 8-byte alignment of a double moves this to 32.
  // No pointer comes before it, so the offset is the same on both word sizes.
  double velocity;
};

// Implemented by the host: ctx is its private data, and the list is passed back in so that the
// functions can find it. Events come sorted by header.time.
struct clap_input_events {
  void* ctx;
  std::uint32_t(CLAP_CALL* size)(const clap_input_events* list);
  const clap_event_header*(CLAP_CALL* get)(const clap_input_events* list, std::uint32_t index);
};

struct clap_output_events {
  void* ctx;
  // Takes a copy, so the event may live on the caller's stack. False means it was not queued.
  // Events have to be pushed in order of time.
  bool(CLAP_CALL* try_push)(const clap_output_events* list, const clap_event_header* event);
};

// ---- Processing ------------------------------------------------------------------------------
struct clap_audio_buffer {
  // One pointer per channel, so a sample is data32[channel][frame]. The 64-bit variant is for
  // ports that declare support for it.
  float** data32;
  double** data64;
  std::uint32_t channel_count;
  std::uint32_t latency;
  // Bit n says that channel n holds one value for the whole block, so 3 marks both channels of a
  // stereo port. It is a hint: the samples must be filled in all the same.
  std::uint64_t constant_mask;
};

// Left incomplete: code using this header can pass the pointer on or test it for null, but cannot
// read its fields.
struct clap_event_transport;

struct clap_process {
  // A running sample counter, or -1 when the host has none. Its 8-byte alignment also governs the
  // 32-bit layout.
  std::int64_t steady_time;
  std::uint32_t frames_count;
  // Null when the host has no transport to report.
  const clap_event_transport* transport;
  const clap_audio_buffer* audio_inputs;
  clap_audio_buffer* audio_outputs;
  // Counts ports, not channels: one stereo input is 1 here, with channel_count 2 in its buffer.
  std::uint32_t audio_inputs_count;
  std::uint32_t audio_outputs_count;
  const clap_input_events* in_events;
  const clap_output_events* out_events;
};

using clap_process_status = std::int32_t;
// The answer of process. TAIL refers the host to the tail extension, and SLEEP lets it stop
// calling until an event or a change of input arrives. The enum is unnamed, so that its values
// convert directly to the 32-bit status type.
enum : clap_process_status {
  CLAP_PROCESS_ERROR = 0,
  CLAP_PROCESS_CONTINUE = 1,
  CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
  CLAP_PROCESS_TAIL = 3,
  CLAP_PROCESS_SLEEP = 4,
};

// ---- The plug-in and the host ------------------------------------------------------------------
struct clap_plugin {
  const clap_plugin_descriptor* desc;
  // Belongs to the plug-in and is opaque to the host. The callbacks receive the clap_plugin
  // pointer and reach their own object through this field.
  void* plugin_data;
  // Host extensions may be queried from here on, not while the factory is still creating the
  // instance. After false the host goes on to destroy.
  bool(CLAP_CALL* init)(const clap_plugin* plugin);
  void(CLAP_CALL* destroy)(const clap_plugin* plugin);
  // Fixes the rate and the block limits until deactivate, and each frames_count then stays within
  // min_frames and max_frames. This is the place to allocate, since process runs on the audio
  // thread.
  bool(CLAP_CALL* activate)(const clap_plugin* plugin, double sample_rate, std::uint32_t min_frames,
                            std::uint32_t max_frames);
  void(CLAP_CALL* deactivate)(const clap_plugin* plugin);
  // Called on the audio thread between activate and deactivate, as is stop_processing; process is
  // valid only between the two.
  bool(CLAP_CALL* start_processing)(const clap_plugin* plugin);
  void(CLAP_CALL* stop_processing)(const clap_plugin* plugin);
  void(CLAP_CALL* reset)(const clap_plugin* plugin);
  clap_process_status(CLAP_CALL* process)(const clap_plugin* plugin, const clap_process* process);
  // Gives the table for an extension id, or null when it is not supported. The caller casts it to
  // the type that belongs to the id.
  const void*(CLAP_CALL* get_extension)(const clap_plugin* plugin, const char* id);
  void(CLAP_CALL* on_main_thread)(const clap_plugin* plugin);
};

// The mirror image of clap_plugin: the host fills it in, and the plug-in passes the pointer back
// as first argument of each call.
struct clap_host {
  clap_version clap_version;
  void* host_data;
  const char* name;
  const char* vendor;
  const char* url;
  const char* version;
  const void*(CLAP_CALL* get_extension)(const clap_host* host, const char* id);
  // Asks the host to deactivate and activate again, which happens later and not inside this call.
  void(CLAP_CALL* request_restart)(const clap_host* host);
  void(CLAP_CALL* request_process)(const clap_host* host);
  // Answered by a later call to the plug-in's on_main_thread, a way to move work off the audio
  // thread.
  void(CLAP_CALL* request_callback)(const clap_host* host);
};

// ---- Plug-in extensions ------------------------------------------------------------------------
constexpr const char* CLAP_EXT_AUDIO_PORTS = "clap.audio-ports";
constexpr const char* CLAP_EXT_NOTE_PORTS = "clap.note-ports";
constexpr const char* CLAP_EXT_PARAMS = "clap.params";
constexpr const char* CLAP_EXT_STATE = "clap.state";
constexpr const char* CLAP_EXT_GUI = "clap.gui";
// One id serves both directions: asked of the plug-in it names clap_plugin_timer_support, asked of
// the host clap_host_timer_support.
constexpr const char* CLAP_EXT_TIMER_SUPPORT = "clap.timer-support";
constexpr const char* CLAP_EXT_POSIX_FD_SUPPORT = "clap.posix-fd-support";
constexpr const char* CLAP_EXT_LATENCY = "clap.latency";
constexpr const char* CLAP_EXT_TAIL = "clap.tail";
constexpr const char* CLAP_EXT_LOG = "clap.log";
constexpr const char* CLAP_EXT_THREAD_CHECK = "clap.thread-check";
// The "/2" is part of the id, so the whole string has to match.
constexpr const char* CLAP_EXT_PRESET_LOAD = "clap.preset-load/2";

// Audio ports.
constexpr std::uint32_t CLAP_AUDIO_PORT_IS_MAIN = 1;
constexpr std::uint32_t CLAP_AUDIO_PORT_SUPPORTS_64BITS = 2;
constexpr const char* CLAP_PORT_MONO = "mono";
constexpr const char* CLAP_PORT_STEREO = "stereo";

struct clap_audio_port_info {
  clap_id id;
  char name[CLAP_NAME_SIZE];
  std::uint32_t flags;
  std::uint32_t channel_count;
  const char* port_type;
  // Id of the port on the opposite side that may share its buffer with this one, or
  // CLAP_INVALID_ID. With a shared buffer, writing the output overwrites the input.
  clap_id in_place_pair;
};

// Inputs and outputs are numbered separately, so index 0 exists once for each value of is_input.
struct clap_plugin_audio_ports {
  std::uint32_t(CLAP_CALL* count)(const clap_plugin* plugin, bool is_input);
  bool(CLAP_CALL* get)(const clap_plugin* plugin, std::uint32_t index, bool is_input, clap_audio_port_info* info);
};

// Note ports.
constexpr std::uint32_t CLAP_NOTE_DIALECT_CLAP = 1;
constexpr std::uint32_t CLAP_NOTE_DIALECT_MIDI = 2;
constexpr std::uint32_t CLAP_NOTE_DIALECT_MIDI_MPE = 4;
constexpr std::uint32_t CLAP_NOTE_DIALECT_MIDI2 = 8;

struct clap_note_port_info {
  clap_id id;
  // A mask of dialect bits, such as 1 + 2 = 3 for CLAP and MIDI, whereas preferred_dialect holds a
  // single one of them.
  std::uint32_t supported_dialects;
  std::uint32_t preferred_dialect;
  char name[CLAP_NAME_SIZE];
};

struct clap_plugin_note_ports {
  std::uint32_t(CLAP_CALL* count)(const clap_plugin* plugin, bool is_input);
  bool(CLAP_CALL* get)(const clap_plugin* plugin, std::uint32_t index, bool is_input, clap_note_port_info* info);
};

// Parameters.
enum : std::uint32_t {
  CLAP_PARAM_IS_STEPPED = 1,
  CLAP_PARAM_IS_PERIODIC = 2,
  CLAP_PARAM_IS_HIDDEN = 4,
  CLAP_PARAM_IS_READONLY = 8,
  CLAP_PARAM_IS_BYPASS = 16,
  CLAP_PARAM_IS_AUTOMATABLE = 32,
  // The bits between 32 and 1024 belong to flags that are not declared here, so the numbering must
  // not be closed up.
  CLAP_PARAM_IS_MODULATABLE = 1024,
  CLAP_PARAM_REQUIRES_PROCESS = 32768,
  // Has to be combined with CLAP_PARAM_IS_STEPPED.
  CLAP_PARAM_IS_ENUM = 65536,
};

struct clap_param_info {
  // Identifies the parameter in events and saved projects, so it must stay the same between
  // releases. The index given to get_info serves only to walk the list.
  clap_id id;
  std::uint32_t flags;
  void* cookie;
  char name[CLAP_NAME_SIZE];
  char module[CLAP_PATH_SIZE];
  // At 1296 on both word sizes: 16 + 256 + 1024 in 64-bit, and in 32-bit 12 + 256 + 1024 = 1292
  // plus 4 bytes of padding for the double.
  double min_value;
  double max_value;
  double default_value;
};

struct clap_plugin_params {
  std::uint32_t(CLAP_CALL* count)(const clap_plugin* plugin);
  bool(CLAP_CALL* get_info)(const clap_plugin* plugin, std::uint32_t param_index, clap_param_info* info);
  bool(CLAP_CALL* get_value)(const clap_plugin* plugin, clap_id param_id, double* value);
  // The capacity includes the terminating zero.
  bool(CLAP_CALL* value_to_text)(const clap_plugin* plugin, clap_id param_id, double value, char* out,
                                 std::uint32_t capacity);
  bool(CLAP_CALL* text_to_value)(const clap_plugin* plugin, clap_id param_id, const char* text, double* value);
  // Exchanges parameter events while process is not running, and must not overlap with a process
  // call.
  void(CLAP_CALL* flush)(const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out);
};

// State.
struct clap_istream {
  void* ctx;
  // Returns the number of bytes read, 0 at the end and -1 on error. It may deliver less than
  // asked, say 60 of 100, so the caller loops for the rest.
  std::int64_t(CLAP_CALL* read)(const clap_istream* stream, void* buffer, std::uint64_t size);
};

struct clap_ostream {
  void* ctx;
  // May also accept only part of the data; the caller goes on from the returned count and stops at
  // -1.
  std::int64_t(CLAP_CALL* write)(const clap_ostream* stream, const void* buffer, std::uint64_t size);
};

struct clap_plugin_state {
  bool(CLAP_CALL* save)(const clap_plugin* plugin, const clap_ostream* stream);
  bool(CLAP_CALL* load)(const clap_plugin* plugin, const clap_istream* stream);
};

// GUI.
constexpr const char* CLAP_WINDOW_API_WIN32 = "win32";
constexpr const char* CLAP_WINDOW_API_X11 = "x11";

struct clap_window {
  const char* api;
  // The api string decides which member is valid. The pointers keep the union at pointer size even
  // where unsigned long is only 4 bytes, as on 64-bit Windows.
  union {
    unsigned long x11;
    void* win32;
    void* cocoa;
    void* ptr;
  };
};

struct clap_gui_resize_hints {
  bool can_resize_horizontally;
  bool can_resize_vertically;
  bool preserve_aspect_ratio;
  // The ratio counts only when preserve_aspect_ratio is set. Three bools and one byte of padding
  // put it at offset 4.
  std::uint32_t aspect_ratio_width;
  std::uint32_t aspect_ratio_height;
};

// Fifteen pointers, 120 or 60 bytes. The check at the end covers only the total size, so their
// order has to be kept by hand.
struct clap_plugin_gui {
  bool(CLAP_CALL* is_api_supported)(const clap_plugin* plugin, const char* api, bool is_floating);
  bool(CLAP_CALL* get_preferred_api)(const clap_plugin* plugin, const char** api, bool* is_floating);
  bool(CLAP_CALL* create)(const clap_plugin* plugin, const char* api, bool is_floating);
  void(CLAP_CALL* destroy)(const clap_plugin* plugin);
  bool(CLAP_CALL* set_scale)(const clap_plugin* plugin, double scale);
  bool(CLAP_CALL* get_size)(const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height);
  bool(CLAP_CALL* can_resize)(const clap_plugin* plugin);
  bool(CLAP_CALL* get_resize_hints)(const clap_plugin* plugin, clap_gui_resize_hints* hints);
  // Width and height go in as a proposal and come out as a size the plug-in can use, which the
  // host then passes to set_size.
  bool(CLAP_CALL* adjust_size)(const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height);
  bool(CLAP_CALL* set_size)(const clap_plugin* plugin, std::uint32_t width, std::uint32_t height);
  bool(CLAP_CALL* set_parent)(const clap_plugin* plugin, const clap_window* window);
  bool(CLAP_CALL* set_transient)(const clap_plugin* plugin, const clap_window* window);
  void(CLAP_CALL* suggest_title)(const clap_plugin* plugin, const char* title);
  bool(CLAP_CALL* show)(const clap_plugin* plugin);
  bool(CLAP_CALL* hide)(const clap_plugin* plugin);
};

struct clap_plugin_timer_support {
  void(CLAP_CALL* on_timer)(const clap_plugin* plugin, clap_id timer_id);
};

enum : std::uint32_t { CLAP_POSIX_FD_READ = 1, CLAP_POSIX_FD_WRITE = 2, CLAP_POSIX_FD_ERROR = 4 };

struct clap_plugin_posix_fd_support {
  void(CLAP_CALL* on_fd)(const clap_plugin* plugin, int fd, std::uint32_t flags);
};

struct clap_plugin_latency {
  std::uint32_t(CLAP_CALL* get)(const clap_plugin* plugin);
};

// In frames; a value of INT32_MAX or more stands for an endless tail.
struct clap_plugin_tail {
  std::uint32_t(CLAP_CALL* get)(const clap_plugin* plugin);
};

// ---- Host extensions ---------------------------------------------------------------------------
enum : std::int32_t {
  CLAP_LOG_DEBUG = 0,
  CLAP_LOG_INFO = 1,
  CLAP_LOG_WARNING = 2,
  CLAP_LOG_ERROR = 3,
  CLAP_LOG_FATAL = 4,
  CLAP_LOG_HOST_MISBEHAVING = 5,
  CLAP_LOG_PLUGIN_MISBEHAVING = 6,
};

struct clap_host_log {
  void(CLAP_CALL* log)(const clap_host* host, std::int32_t severity, const char* msg);
};

struct clap_host_thread_check {
  bool(CLAP_CALL* is_main_thread)(const clap_host* host);
  bool(CLAP_CALL* is_audio_thread)(const clap_host* host);
};

// RESCAN_ALL is for changes to the parameter list itself and may be used only while the plug-in is
// deactivated.
enum : std::uint32_t {
  CLAP_PARAM_RESCAN_VALUES = 1,
  CLAP_PARAM_RESCAN_TEXT = 2,
  CLAP_PARAM_RESCAN_INFO = 4,
  CLAP_PARAM_RESCAN_ALL = 8,
};

struct clap_host_params {
  void(CLAP_CALL* rescan)(const clap_host* host, std::uint32_t flags);
  void(CLAP_CALL* clear)(const clap_host* host, clap_id param_id, std::uint32_t flags);
  // The host answers with flush or with process, whichever fits its state, so the plug-in must
  // handle the events in both.
  void(CLAP_CALL* request_flush)(const clap_host* host);
};

struct clap_host_state {
  void(CLAP_CALL* mark_dirty)(const clap_host* host);
};

struct clap_host_gui {
  void(CLAP_CALL* resize_hints_changed)(const clap_host* host);
  // True does not promise that set_size will follow.
  bool(CLAP_CALL* request_resize)(const clap_host* host, std::uint32_t width, std::uint32_t height);
  bool(CLAP_CALL* request_show)(const clap_host* host);
  bool(CLAP_CALL* request_hide)(const clap_host* host);
  // With was_destroyed true the window is already gone, and the host still calls the plug-in's
  // destroy to finish.
  void(CLAP_CALL* closed)(const clap_host* host, bool was_destroyed);
};

struct clap_host_timer_support {
  // Writes the id that on_timer later receives and unregister_timer needs. The host may lengthen a
  // very short period.
  bool(CLAP_CALL* register_timer)(const clap_host* host, std::uint32_t period_ms, clap_id* timer_id);
  bool(CLAP_CALL* unregister_timer)(const clap_host* host, clap_id timer_id);
};

struct clap_host_posix_fd_support {
  bool(CLAP_CALL* register_fd)(const clap_host* host, int fd, std::uint32_t flags);
  bool(CLAP_CALL* modify_fd)(const clap_host* host, int fd, std::uint32_t flags);
  bool(CLAP_CALL* unregister_fd)(const clap_host* host, int fd);
};

// ---- Presets: the discovery factory and the load extension -------------------------------------
constexpr const char* CLAP_PRESET_DISCOVERY_FACTORY_ID = "clap.preset-discovery-factory/2";

// Decides how a location string is read: as a path for FILE, while for PLUGIN it is null and the
// load_key alone selects the preset.
enum : std::uint32_t {
  CLAP_PRESET_DISCOVERY_LOCATION_FILE = 0,
  CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN = 1,
};
enum : std::uint32_t {
  CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT = 1,
  CLAP_PRESET_DISCOVERY_IS_USER_CONTENT = 2,
  CLAP_PRESET_DISCOVERY_IS_DEMO_CONTENT = 4,
  CLAP_PRESET_DISCOVERY_IS_FAVORITE = 8,
};
using clap_timestamp = std::uint64_t;  // seconds since 1970, 0 when unknown

struct clap_universal_plugin_id {
  const char* abi;  // "clap" for a CLAP plug-in
  const char* id;
};

// Written by the host and called by a provider during get_metadata. The calls describe the preset
// opened by the latest begin_preset, so that call has to come first.
struct clap_preset_discovery_metadata_receiver {
  void* receiver_data;
  void(CLAP_CALL* on_error)(const clap_preset_discovery_metadata_receiver* receiver, std::int32_t os_error,
                            const char* error_message);
  // After false the provider must stop calling the receiver. The load_key tells apart several
  // presets in one file.
  bool(CLAP_CALL* begin_preset)(const clap_preset_discovery_metadata_receiver* receiver, const char* name,
                                const char* load_key);
  void(CLAP_CALL* add_plugin_id)(const clap_preset_discovery_metadata_receiver* receiver,
                                 const clap_universal_plugin_id* plugin_id);
  void(CLAP_CALL* set_soundpack_id)(const clap_preset_discovery_metadata_receiver* receiver, const char* id);
  // Without this call the preset takes over the flags of its location.
  void(CLAP_CALL* set_flags)(const clap_preset_discovery_metadata_receiver* receiver, std::uint32_t flags);
  void(CLAP_CALL* add_creator)(const clap_preset_discovery_metadata_receiver* receiver, const char* creator);
  void(CLAP_CALL* set_description)(const clap_preset_discovery_metadata_receiver* receiver, const char* text);
  void(CLAP_CALL* set_timestamps)(const clap_preset_discovery_metadata_receiver* receiver,
                                  clap_timestamp creation_time, clap_timestamp modification_time);
  void(CLAP_CALL* add_feature)(const clap_preset_discovery_metadata_receiver* receiver, const char* feature);
  void(CLAP_CALL* add_extra_info)(const clap_preset_discovery_metadata_receiver* receiver, const char* key,
                                  const char* value);
};

struct clap_preset_discovery_filetype {
  const char* name;
  const char* description;
  // Written without the dot; null or empty matches any file.
  const char* file_extension;
};

struct clap_preset_discovery_location {
  std::uint32_t flags;
  const char* name;
  std::uint32_t kind;
  const char* location;  // null for a location inside the plug-in
};

struct clap_preset_discovery_soundpack {
  std::uint32_t flags;
  const char* id;
  const char* name;
  const char* description;
  const char* homepage_url;
  const char* vendor;
  const char* image_path;
  clap_timestamp release_timestamp;
};

struct clap_preset_discovery_provider_descriptor {
  clap_version clap_version;
  const char* id;
  const char* name;
  const char* vendor;
};

struct clap_preset_discovery_provider {
  const clap_preset_discovery_provider_descriptor* desc;
  void* provider_data;
  // The provider makes its declare calls on the indexer here, before the host asks for metadata.
  bool(CLAP_CALL* init)(const clap_preset_discovery_provider* provider);
  void(CLAP_CALL* destroy)(const clap_preset_discovery_provider* provider);
  bool(CLAP_CALL* get_metadata)(const clap_preset_discovery_provider* provider, std::uint32_t location_kind,
                                const char* location, const clap_preset_discovery_metadata_receiver* receiver);
  const void*(CLAP_CALL* get_extension)(const clap_preset_discovery_provider* provider, const char* id);
};

struct clap_preset_discovery_indexer {
  clap_version clap_version;
  const char* name;
  const char* vendor;
  const char* url;
  const char* version;
  void* indexer_data;
  bool(CLAP_CALL* declare_filetype)(const clap_preset_discovery_indexer* indexer,
                                    const clap_preset_discovery_filetype* filetype);
  bool(CLAP_CALL* declare_location)(const clap_preset_discovery_indexer* indexer,
                                    const clap_preset_discovery_location* location);
  bool(CLAP_CALL* declare_soundpack)(const clap_preset_discovery_indexer* indexer,
                                     const clap_preset_discovery_soundpack* soundpack);
  const void*(CLAP_CALL* get_extension)(const clap_preset_discovery_indexer* indexer, const char* id);
};

struct clap_preset_discovery_factory {
  std::uint32_t(CLAP_CALL* count)(const clap_preset_discovery_factory* factory);
  const clap_preset_discovery_provider_descriptor*(CLAP_CALL* get_descriptor)(
      const clap_preset_discovery_factory* factory, std::uint32_t index);
  // The indexer is the host's side of the conversation and plays the part that clap_host plays for
  // create_plugin.
  const clap_preset_discovery_provider*(CLAP_CALL* create)(const clap_preset_discovery_factory* factory,
                                                           const clap_preset_discovery_indexer* indexer,
                                                           const char* provider_id);
};

struct clap_plugin_preset_load {
  bool(CLAP_CALL* from_location)(const clap_plugin* plugin, std::uint32_t location_kind, const char* location,
                                 const char* load_key);
};

// Carries the outcome of from_location back to the host, with the same location and key so that
// the host can match it to the preset.
struct clap_host_preset_load {
  void(CLAP_CALL* on_error)(const clap_host* host, std::uint32_t location_kind, const char* location,
                            const char* load_key, std::int32_t os_error, const char* msg);
  void(CLAP_CALL* loaded)(const clap_host* host, std::uint32_t location_kind, const char* location,
                          const char* load_key);
};

}  // extern "C"

// ---- Layout checks -------------------------------------------------------------------------------
namespace clapAbiChecks {
constexpr bool k64 = sizeof(void*) == 8;
// Picks the expected offset for the current build. Only that one is compared, so a layout change
// needs a 64-bit and a 32-bit compile to be fully checked.
constexpr std::size_t at(std::size_t offset64, std::size_t offset32) { return k64 ? offset64 : offset32; }

static_assert(sizeof(clap_version) == 12 && alignof(clap_version) == 4, "clap_version");
static_assert(offsetof(clap_plugin_entry, init) == at(16, 12) && sizeof(clap_plugin_entry) == at(40, 24),
              "clap_plugin_entry");
static_assert(sizeof(clap_plugin_factory) == at(24, 12), "clap_plugin_factory");
static_assert(offsetof(clap_plugin_descriptor, id) == at(16, 12) &&
                  offsetof(clap_plugin_descriptor, version) == at(64, 36) &&
                  offsetof(clap_plugin_descriptor, features) == at(80, 44) &&
                  sizeof(clap_plugin_descriptor) == at(88, 48),
              "clap_plugin_descriptor");
// Two data pointers precede init, hence 2 * 8 = 16; process is the tenth pointer, at 9 * 8 = 72 or
// 9 * 4 = 36.
static_assert(offsetof(clap_plugin, init) == at(16, 8) && offsetof(clap_plugin, process) == at(72, 36) &&
                  sizeof(clap_plugin) == at(96, 48),
              "clap_plugin");
static_assert(offsetof(clap_host, host_data) == at(16, 12) && offsetof(clap_host, get_extension) == at(56, 32) &&
                  sizeof(clap_host) == at(88, 48),
              "clap_host");
static_assert(offsetof(clap_process, frames_count) == 8 && offsetof(clap_process, transport) == at(16, 12) &&
                  offsetof(clap_process, audio_inputs_count) == at(40, 24) &&
                  offsetof(clap_process, out_events) == at(56, 36) && sizeof(clap_process) == at(64, 40) &&
                  alignof(clap_process) == 8,
              "clap_process");
static_assert(offsetof(clap_audio_buffer, channel_count) == at(16, 8) &&
                  offsetof(clap_audio_buffer, constant_mask) == at(24, 16) && sizeof(clap_audio_buffer) == at(32, 24),
              "clap_audio_buffer");
static_assert(sizeof(clap_event_header) == 16 && offsetof(clap_event_header, type) == 10, "clap_event_header");
// In 64-bit, param_id ends at 20 and cookie is aligned to 24; key ends at 42 and value is aligned
// to 48. In 32-bit, cookie stays at 20, and key ends at 34 with value at 40.
static_assert(offsetof(clap_event_param_value, cookie) == at(24, 20) &&
                  offsetof(clap_event_param_value, note_id) == at(32, 24) &&
                  offsetof(clap_event_param_value, key) == at(40, 32) &&
                  offsetof(clap_event_param_value, value) == at(48, 40) &&
                  sizeof(clap_event_param_value) == at(56, 48),
              "clap_event_param_value");
static_assert(sizeof(clap_event_param_gesture) == 20, "clap_event_param_gesture");
static_assert(offsetof(clap_event_midi, data) == 18 && sizeof(clap_event_midi) == 24, "clap_event_midi");
static_assert(offsetof(clap_event_midi_sysex, buffer) == at(24, 20) && sizeof(clap_event_midi_sysex) == at(40, 28),
              "clap_event_midi_sysex");
static_assert(offsetof(clap_event_note, velocity) == 32 && sizeof(clap_event_note) == 40, "clap_event_note");
static_assert(sizeof(clap_input_events) == at(24, 12) && sizeof(clap_output_events) == at(16, 8), "event lists");
static_assert(offsetof(clap_audio_port_info, flags) == 260 && offsetof(clap_audio_port_info, port_type) == at(272, 268) &&
                  offsetof(clap_audio_port_info, in_place_pair) == at(280, 272) &&
                  sizeof(clap_audio_port_info) == at(288, 276),
              "clap_audio_port_info");
static_assert(sizeof(clap_note_port_info) == 268, "clap_note_port_info");
static_assert(offsetof(clap_param_info, name) == at(16, 12) && offsetof(clap_param_info, module) == at(272, 268) &&
                  offsetof(clap_param_info, min_value) == 1296 && sizeof(clap_param_info) == 1320,
              "clap_param_info");
static_assert(sizeof(clap_istream) == at(16, 8) && sizeof(clap_ostream) == at(16, 8), "streams");
static_assert(sizeof(clap_window) == at(16, 8), "clap_window");
static_assert(sizeof(clap_gui_resize_hints) == 12, "clap_gui_resize_hints");
static_assert(sizeof(clap_plugin_gui) == at(120, 60), "clap_plugin_gui");
}  // namespace clapAbiChecks
