-- remove-after-load.lua COMMON DIR CYCLES: with the transport rolling, CYCLES times: a new
-- instance on t2, Ardour loads t1's host preset into it (another look-ahead: the latency
-- changes too) and removes the instance at once.
dofile (arg[1])
local cycles = tonumber (arg[3])
start_engine ()
create_session (arg[2], "r", 48000)
local trs, ps = make_tracks (2)
set_variant (ps[1], 7, lookahead_choice (ps[1], 1))
sleep (0.5)
local pr = plug (ps[1]):save_preset ("r1")
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
sleep (0.3)
local p = ps[2]
for c = 1, cycles do
  assert (plug (p):load_preset (pr), "load refused")
  trs[2]:remove_processor (p, nil, true)
  p = add_instance (trs[2])
end
print ("LAST LOAD", plug (p):load_preset (pr))
collectgarbage ()
close_session ()
print ("CLOSED")
