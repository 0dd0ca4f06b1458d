-- Run by ardour-click-output.sh in Ardour's Lua session tool, in two steps
-- (TOLLBELL_ARDOUR_STEP): "make" builds the session and saves it; "play" opens it, plays one
-- pass (each Tollbell records the timeline and renders its cues and its click), then plays
-- the same bars again with the recording tracks armed, and saves.
--
-- Four MIDI tracks with Tollbell, at 120 bpm in 4/4: "vst3-own" and "lv2-own" with the
-- plug-in's four outputs in use (the cues' pair and the click's pair, as a user sets the
-- pins), the click's pair sent to a track of its own; "vst3-one" and "lv2-one" with the two
-- outputs a new instance has. Each pair is recorded by an audio track named after it:
-- "<track>-cues", "<track>-click".
local dir = os.getenv ("TOLLBELL_ARDOUR_SESSION")
local step = os.getenv ("TOLLBELL_ARDOUR_STEP")
local bars = 6
AudioEngine:set_backend ("None (Dummy)", "", "")
local audio, midi = ARDOUR.DataType ("audio"), ARDOUR.DataType ("midi")

local function recorder (name)
  local t = Session:new_audio_track (2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false)
  local r = t:front ()
  r:input ():disconnect_all (nil)
  return r
end

local function instrument (name, id, kind, preset, own)
  local tl = Session:new_midi_track (ARDOUR.ChanCount (midi, 1), ARDOUR.ChanCount (audio, 2), true, ARDOUR.PluginInfo (), nil, nil, 1, name,
                                     ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  local r = tl:front ()
  local p = ARDOUR.LuaAPI.new_plugin (Session, id, kind, preset or "")
  if p:isnil () then
    print ("plugin " .. name .. " missing")
    return
  end
  r:add_processor_by_index (p, 0, nil, true)
  p:activate ()
  if own then
    -- the plug-in's four outputs on four track outputs, as the pin dialog sets them
    r:customize_plugin_insert (p, 1, ARDOUR.ChanCount (audio, 4), ARDOUR.ChanCount (midi, 1))
    local map = ARDOUR.ChanMapping ()
    for c = 0, 3 do map:set (audio, c, c) end
    p:to_insert ():set_output_map (0, map)
    while r:n_outputs ():n_audio () < 4 do r:output ():add_port ("", nil, audio) end
    -- four outputs get a panner that spreads each input over them all: each output its own
    r:panner_shell ():set_bypassed (true)
  end
  local cues = recorder (name .. "-cues")
  for c = 0, 1 do r:output ():audio (c):connect (cues:input ():audio (c):name ()) end
  if own then
    local click = recorder (name .. "-click")
    for c = 2, 3 do
      r:output ():audio (c):disconnect_all ()
      r:output ():audio (c):connect (click:input ():audio (c - 2):name ())
    end
  end
  print ("plugin " .. name .. " loaded: " .. p:to_insert ():output_streams ():n_audio () .. " outputs, track " .. r:n_outputs ():n_audio ())
end

if step == "make" then
  local s = create_session (dir, "route", 48000)
  assert (s, "no session")
  instrument ("vst3-own", "Tollbell", ARDOUR.PluginType.VST3, nil, true)
  instrument ("vst3-one", "Tollbell", ARDOUR.PluginType.VST3, nil, false)
  instrument ("lv2-own", "https://tollbell.invalid/plugins/tollbell", ARDOUR.PluginType.LV2, "Tollbell click own output", true)
  instrument ("lv2-one", "https://tollbell.invalid/plugins/tollbell", ARDOUR.PluginType.LV2, "Tollbell click", false)
  s:save_state ("", false, false, false, false, false)
  close_session ()
  quit ()
  return
end

local s = load_session (dir, "route")
assert (s, "no session")
local seconds = bars * 2.0
local function play (record)
  s:request_locate (0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
  ARDOUR.LuaAPI.usleep (500000)
  if record then
    for r in s:get_tracks ():iter () do
      if r:data_type ():to_string () == "audio" then
        r:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
      end
    end
    s:maybe_enable_record (false)
    ARDOUR.LuaAPI.usleep (200000)
  end
  s:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
  ARDOUR.LuaAPI.usleep (math.floor ((seconds + 0.5) * 1000000))
  s:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
  ARDOUR.LuaAPI.usleep (1000000)
  print ((record and "recorded" or "played") .. " to " .. s:transport_sample ())
end
play (false)
ARDOUR.LuaAPI.usleep (6000000) -- the plug-ins finish the pass and render on their own threads
play (true)
s:save_state ("", false, false, false, false, false)
close_session ()
quit ()
