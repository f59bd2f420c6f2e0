-- preset-load.lua COMMON DIR LOOKAHEAD: tracks t1 and t2 with different values (the look-ahead
-- too when LOOKAHEAD is "other"), transport rolling; Ardour
-- saves t1's settings as a host preset "p1", as its plug-in window's preset menu does, and
-- loads it into t2. What Ardour reads of t2 must be t1's values when the load returns and a
-- second later; the session saved then (DIR/p.ardour) records for t2 whether Ardour took
-- anything after the load for an edit of the preset (parameter-changed-since-last-preset).
dofile (arg[1])
start_engine ()
create_session (arg[2], "p", 48000)
local trs, ps = make_tracks (2)
set_variant (ps[1], 5, lookahead_choice (ps[1], arg[3] == "other" and 2 or 0))
set_variant (ps[2], 10, lookahead_choice (ps[2], 0))
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
sleep (1)
local pr = plug (ps[1]):save_preset ("p1")
print ("LOADED", plug (ps[2]):load_preset (pr))
report ("AT ONCE", ps[2], vals (ps[2]), vals (ps[1]))
sleep (1)
report ("A SECOND LATER", ps[2], vals (ps[2]), vals (ps[1]))
Session:save_state ("", false, false, false, false, false)
close_session ()
print ("CLOSED")
