-- ardour7-lua create_session.lua WORK PROGRAM V0 V1 V2 V3 V4 V5: a session in WORK/sess with one
-- stereo track, two seconds recorded from the dummy back end's generator, the effect added by
-- name, PROGRAM chosen from its program list and each parameter set (Ardour's values, the
-- controller's plain values); the recorded region exported without the effect (WORK/raw.wav) and
-- through it (WORK/wet.wav); the session saved. Prints "param N VALUE" as Ardour holds them.
io.stdout:setvbuf("no")
local work, program = arg[1], arg[2]
local values = {}
for i = 0, 5 do values[i] = tonumber(arg[3 + i]) end
local export_preset = "5e0f3c7a-25b1-4d8e-9a6c-3f1b7d2e8c40" -- float-wav.preset: 32-bit float WAV, no dither

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
backend:set_device_name("Sine Sweep Swell")
local s = create_session(work .. "/sess", "sess", 48000)
assert(s, "no session")
-- The export starts at the region's first sample, with no silent pre-roll through the effect.
ARDOUR.config():set_export_preroll(0)

local track = s:new_audio_track(2, 2, nil, 1, "T", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
s:maybe_enable_record(false)
s:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
sleep(2)
s:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
sleep(1)
s:disable_record(false, false)
track:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorDisk, PBD.GroupControlDisposition.NoGroup)
local region = nil
for r in track:playlist():region_list():iter() do region = r end
assert(region, "nothing recorded")

local effect = ARDOUR.LuaAPI.new_plugin(s, "Brickhut Reverb", ARDOUR.PluginType.VST3, "")
assert(not effect:isnil(), "Ardour does not know the effect")
assert(track:add_processor_by_index(effect, 0, nil, true) == 0, "the effect was not added")
local plugin = effect:to_insert():plugin(0)
local preset = plugin:preset_by_label(program)
assert(preset, "no program " .. program)
assert(plugin:load_preset(preset), "the program did not load")
sleep(1)
for i = 0, 5 do ARDOUR.LuaAPI.set_processor_param(effect, i, values[i]) end
sleep(1)

local function export(name)
  local e = s:simple_export()
  assert(e:set_preset(export_preset), "no export preset")  -- first: it sets the file name too
  e:set_range(region:position():samples(), (region:position() + region:length()):samples())
  e:set_folder(work)
  e:set_name(name)
  assert(e:run_export(), "export " .. name .. " failed")
end
effect:deactivate()
export("raw")
effect:activate()
export("wet")

for i = 0, 5 do print("param", i, ARDOUR.LuaAPI.get_processor_param(effect, i)) end
print("program", plugin:last_preset().label)
s:save_state("", false, false, false, false, false)
