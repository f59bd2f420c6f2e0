-- Shared by the scenarios run in Ardour 7.3's headless Lua host (run-in-ardour.sh), which
-- hands each script this file, a session folder and its own arguments.
local _p = print; print = function (...) _p (...); io.stdout:flush () end
NAME = "Vantor Multiband Compressor"
function now () local f = io.open ("/proc/uptime"); local u = f:read ("*n"); f:close (); return u end
function start_engine ()
  AudioEngine:set_backend ("None (Dummy)", "", "")
  AudioEngine:set_device_name ("Sine Wave")
end
-- n stereo tracks t1..tn, each hearing the dummy backend's sine and holding one instance
function make_tracks (n)
  local trs, ps = {}, {}
  local i = 0
  for tr in Session:new_audio_track (2, 2, nil, n, "t", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):iter () do
    i = i + 1
    tr:set_name ("t" .. i)
    tr:input ():audio (0):connect ("system:capture_1")
    tr:input ():audio (1):connect ("system:capture_2")
    tr:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
    trs[i] = tr; ps[i] = add_instance (tr)
  end
  return trs, ps
end
function add_instance (tr)
  local p = ARDOUR.LuaAPI.new_plugin (Session, NAME, ARDOUR.PluginType.VST3, "")
  assert (not p:isnil (), "plugin not found")
  assert (tr:add_processor_by_index (p, 0, nil, true) == 0, "add_processor failed")
  return p
end
function plug (p) return p:to_insert ():plugin (0) end
function desc (p, j)
  local _, pd = plug (p):get_parameter_descriptor (j, ARDOUR.ParameterDescriptor ())
  return pd[2]
end
function label (p, j) return plug (p):parameter_label (j) end
function writable (p, j) return plug (p):parameter_is_input (j) and plug (p):parameter_is_control (j) end
-- Left alone: the bypass, switches that only route (solo, mute, listen, selector, side-chain).
SKIP = { Bypass = true, BandSelector = true, SidechainListen = true, LowBandSolo = true, MidBandSolo = true, HighBandSolo = true,
         LowBandMute = true, MidBandMute = true, HighBandMute = true, SidechainMode = true }
-- the values as Ardour reads them
function vals (p)
  local t = {}
  for j = 0, plug (p):parameter_count () - 1 do t[j] = ARDOUR.LuaAPI.get_processor_param (p, j, true) end
  return t
end
-- a distinct in-range value for parameter j of variant k, on the 0.001 grid (whole steps for stepped ones)
function value_for (p, j, k)
  local d = desc (p, j)
  if d.toggled then return (j + k) % 2 end
  local v = d.lower + ((j * 37 + k * 11) % 97) / 96.0 * (d.upper - d.lower)
  if d.integer_step then return math.floor (v + 0.5) end
  return math.floor (v * 1000 + 0.5) / 1000
end
-- variant k of every writable value; the look-ahead as given (Ardour's value of that parameter)
function set_variant (p, k, lookahead)
  for j = 0, plug (p):parameter_count () - 1 do
    local l = label (p, j)
    if writable (p, j) and not SKIP[l] and not desc (p, j).toggled then
      local v = value_for (p, j, k)
      if l == "LookAhead" then v = lookahead end
      if v ~= nil then ARDOUR.LuaAPI.set_processor_param (p, j, v) end
    end
  end
end
function index_of (p, name)
  for j = 0, plug (p):parameter_count () - 1 do if label (p, j) == name then return j end end
  return nil
end
-- look-ahead choice c (0, 1, 2: 0, 2, 5 ms) as Ardour's value of that parameter
function lookahead_choice (p, c) local d = desc (p, index_of (p, "LookAhead")); return d.lower + c * (d.upper - d.lower) / 2 end
-- prints TAG EQUAL, or TAG DIFFER n with the first differences
function report (tag, p, got, want)
  local d = {}
  for j = 0, plug (p):parameter_count () - 1 do
    if writable (p, j) and math.abs (got[j] - want[j]) > 1e-4 then
      d[#d + 1] = string.format ("%d:%s %.5g/%.5g", j, label (p, j), got[j], want[j])
    end
  end
  print (string.format ("%s %s%s", tag, #d == 0 and "EQUAL" or ("DIFFER " .. #d), #d == 0 and "" or (": " .. table.concat (d, " ", 1, math.min (#d, 10)))))
end
