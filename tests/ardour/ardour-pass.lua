-- Run by ardour-pass.sh in Ardour's Lua session tool: a session at TOLLBELL_ARDOUR_RATE on
-- the dummy backend whose tempo map changes metre and tempo together every two bars
-- (5/4 at 132, 6/8 at 96, 2/4 at 150, 7/8 at 110, 4/4 at 84): none of those changes falls
-- on a block boundary. A MIDI track with Tollbell (VST3) and one with Tollbell (LV2, from
-- the preset "Tollbell click": the click on, a WAV of its own); the transport plays from
-- the project start through the ten bars and stops, and the session is saved. Prints the
-- map ("signature BAR NUM DEN", "tempo BAR BPM"), Ardour's own bar starts ("bar N SAMPLE")
-- and the beats of its metronome grid ("beat BAR K SAMPLE", K from 1).
local dir = os.getenv ("TOLLBELL_ARDOUR_SESSION")
local rate = tonumber (os.getenv ("TOLLBELL_ARDOUR_RATE") or "48000")
AudioEngine:set_backend ("None (Dummy)", "", "")
local s = create_session (dir, "pass", rate)
assert (s, "no session")
print ("rate " .. s:nominal_sample_rate ())

local sections = { { 2, 5, 4, 132 }, { 2, 6, 8, 96 }, { 2, 2, 4, 150 }, { 2, 7, 8, 110 }, { 3, 4, 4, 84 } } -- bars, metre, bpm
local tpb = Temporal.ticks_per_beat
local tm = Temporal.TempoMap.write_copy ()
local starts, metres, seconds, quarter, bar = {}, {}, 0, 0, 1
for _, section in ipairs (sections) do
  local bars, num, den, bpm = section[1], section[2], section[3], section[4]
  local at = Temporal.timepos_t.from_ticks (math.floor (quarter * tpb + 0.5))
  tm:set_tempo (Temporal.Tempo (bpm, bpm, 4), at)
  tm:set_meter (Temporal.Meter (num, den), at)
  print ("signature " .. bar .. " " .. num .. " " .. den)
  print ("tempo " .. bar .. " " .. bpm)
  for _ = 1, bars do
    starts[bar] = quarter
    metres[bar] = { num, den }
    quarter = quarter + num * 4 / den
    seconds = seconds + num * 4 / den * 60 / bpm
    bar = bar + 1
  end
end
starts[bar] = quarter
Temporal.TempoMap.update (tm)
tm = nil

local function track_with (name, id, kind, preset)
  local tl = s:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), true,
                               ARDOUR.PluginInfo (), nil, nil, 1, name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  local p = ARDOUR.LuaAPI.new_plugin (s, id, kind, preset or "")
  if p:isnil () then
    print ("plugin " .. name .. " missing")
    return
  end
  tl:front ():add_processor_by_index (p, 0, nil, true)
  p:activate ()
  print ("plugin " .. name .. " loaded")
end
track_with ("vst3", "Tollbell", ARDOUR.PluginType.VST3)
track_with ("lv2", "https://tollbell.invalid/plugins/tollbell", ARDOUR.PluginType.LV2, "Tollbell click")

local function sample_at (q) return Temporal.timepos_t.from_ticks (math.floor (q * tpb + 0.5)):samples () end
for b, q in ipairs (starts) do
  print ("bar " .. b .. " " .. sample_at (q))
  if metres[b] then
    for k = 1, metres[b][1] do
      print ("beat " .. b .. " " .. k .. " " .. sample_at (q + (k - 1) * 4 / metres[b][2]))
    end
  end
end

s:request_locate (0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (500000)
s:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
-- every bar, and a little of the next
ARDOUR.LuaAPI.usleep (math.floor ((seconds + 0.6) * 1000000))
s:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
print ("stopped at " .. s:transport_sample ())
-- the plug-in finishes the pass and renders the cues on its own threads
ARDOUR.LuaAPI.usleep (6000000)
s:save_state ("", false, false, false, false, false)
close_session ()
quit ()
