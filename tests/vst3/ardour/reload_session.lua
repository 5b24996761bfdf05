-- ardour7-lua reload_session.lua WORK: loads WORK/sess again, prints "param N VALUE" and the
-- program as Ardour restored them, exports the region through the effect again (WORK/wet2.wav)
-- and saves the session, so that the state it holds now can be read.
io.stdout:setvbuf("no")
local work = arg[1]
local export_preset = "5e0f3c7a-25b1-4d8e-9a6c-3f1b7d2e8c40"
AudioEngine:set_backend("None (Dummy)", "", "")
local s = load_session(work .. "/sess", "sess")
assert(s, "the session does not load")
ARDOUR.config():set_export_preroll(0)
local track = nil
for t in s:get_tracks():iter() do track = t end
local effect = track:nth_plugin(0)
assert(not effect:isnil(), "the effect is gone")
local plugin = effect:to_insert():plugin(0)
sleep(1)
for i = 0, 5 do print("param", i, ARDOUR.LuaAPI.get_processor_param(effect, i)) end
print("program", plugin:last_preset().label)
local region = nil
for r in track:to_track():playlist():region_list():iter() do region = r end
local e = s:simple_export()
assert(e:set_preset(export_preset), "no export preset")  -- first: it sets the file name too
e:set_range(region:position():samples(), (region:position() + region:length()):samples())
e:set_folder(work)
e:set_name("wet2")
assert(e:run_export(), "export failed")
s:save_state("", false, false, false, false, false)
