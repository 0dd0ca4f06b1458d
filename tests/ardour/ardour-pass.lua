-- Run by ardour-pass.sh in Ardour's Lua session tool: a session at 48 kHz on the dummy
-- backend whose tempo map has a metre and a tempo change (4/4 at 120 bpm for bars 1-4,
-- 3/4 for bars 5-8, 7/8 at 96 bpm from bar 9), a MIDI track with Tollbell (VST3) and one
-- with Tollbell (LV2); the transport plays from the project start for 12 bars and stops,
-- and the session is saved. Prints Ardour's own bar starts ("bar N SAMPLE").
local dir = os.getenv ("TOLLBELL_ARDOUR_SESSION")
AudioEngine:set_backend ("None (Dummy)", "", "")
local s = create_session (dir, "pass", 48000)
assert (s, "no session")

local tpb = Temporal.ticks_per_beat
local tm = Temporal.TempoMap.write_copy ()
tm:set_tempo (Temporal.Tempo (120, 120, 4), Temporal.timepos_t (0))
tm:set_meter (Temporal.Meter (4, 4), Temporal.timepos_t (0))
tm:set_meter (Temporal.Meter (3, 4), Temporal.timepos_t.from_ticks (tpb * 16))
tm:set_meter (Temporal.Meter (7, 8), Temporal.timepos_t.from_ticks (tpb * 28))
tm:set_tempo (Temporal.Tempo (96, 96, 4), Temporal.timepos_t.from_ticks (tpb * 28))
Temporal.TempoMap.update (tm)
tm = nil

local function track_with (name, id, kind)
  local tl = s:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), true,
                               ARDOUR.PluginInfo (), nil, nil, 1, name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  local p = ARDOUR.LuaAPI.new_plugin (s, id, kind, "")
  if p:isnil () then
    print ("plugin " .. name .. " missing")
    return
  end
  tl:front ():add_processor_by_index (p, 0, nil, true)
  p:activate ()
  print ("plugin " .. name .. " loaded")
end
track_with ("vst3", "Tollbell", ARDOUR.PluginType.VST3)
track_with ("lv2", "https://tollbell.invalid/plugins/tollbell", ARDOUR.PluginType.LV2)

-- bar starts in quarter notes: 4/4, then 3/4, then 7/8 (3.5 quarters)
local quarters = { 0, 4, 8, 12, 16, 19, 22, 25, 28, 31.5, 35, 38.5, 42 }
for bar, q in ipairs (quarters) do
  print ("bar " .. bar .. " " .. Temporal.timepos_t.from_ticks (math.floor (q * tpb + 0.5)):samples ())
end

s:request_locate (0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (500000)
s:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
-- 12 bars: 8 s + 6 s + 4 x 2.1875 s, and a little of bar 13
ARDOUR.LuaAPI.usleep (23500000)
s:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
print ("stopped at " .. s:transport_sample ())
-- the plug-in finishes the pass and renders the cues on its own threads
ARDOUR.LuaAPI.usleep (6000000)
s:save_state ("", false, false, false, false, false)
close_session ()
quit ()
