#!/usr/bin/env bash
# Runs the given command on a private Xvfb display with openbox managing its windows
# (JUCE's windows need a window manager's atoms). Without Xvfb or openbox, or when the
# server does not come up, the command runs with no DISPLAY and its tests skip.
set -u

work="$(mktemp -d)"
xvfb_pid="" wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_display() {
  command -v Xvfb >/dev/null || { echo "run-on-xvfb: Xvfb not installed"; return 1; }
  command -v openbox >/dev/null || { echo "run-on-xvfb: openbox not installed"; return 1; }
  command -v xprop >/dev/null || { echo "run-on-xvfb: xprop not installed"; return 1; }

  # Far from :0: JUCE falls back to :0 when DISPLAY is unset, so headless tests running
  # meanwhile must not find this server there.
  local n
  for n in $(seq 91 130); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
      xprop -display ":$n" -root >/dev/null 2>&1 && kill -0 "$xvfb_pid" 2>/dev/null && { export DISPLAY=":$n"; break 2; }
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.05
    done
    kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; xvfb_pid=""
  done
  [ -n "$xvfb_pid" ] || { echo "run-on-xvfb: Xvfb did not start:"; cat "$work/xvfb.log"; return 1; }

  HOME="$work" XDG_CONFIG_HOME="$work" openbox --sm-disable >"$work/wm.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "run-on-xvfb: openbox did not start:"; cat "$work/wm.log"
  return 1
}

if ! start_display; then
  unset DISPLAY
fi
"$@"
