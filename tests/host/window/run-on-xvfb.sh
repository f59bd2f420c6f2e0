#!/usr/bin/env bash
# Runs the given command on a private Xvfb display with openbox managing its windows
# (JUCE's windows need a window manager's atoms) and xdotool at hand for real input.
#
# When a tool is missing or the display does not come up, the command does not run at all:
#  - with VANTOR_WINDOW_TESTS_REQUIRED=1 (the test command sets it) that is a failure, exit 1;
#  - otherwise (ctest by hand on a machine without X) the whole program is skipped, exit 77,
#    which ctest reports as skipped. 77 means only that: a command that itself exits 77 is
#    reported as failed, so a skip never hides anything that ran.
set -u

readonly skipped=77
work="$(mktemp -d)"
xvfb_pid="" wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_display() {
  local tool
  for tool in Xvfb openbox xprop xdotool; do
    command -v "$tool" >/dev/null || { echo "run-on-xvfb: $tool not installed"; return 1; }
  done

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
  if [ "${VANTOR_WINDOW_TESTS_REQUIRED:-0}" = 1 ]; then
    echo "run-on-xvfb: the window tests must run here (VANTOR_WINDOW_TESTS_REQUIRED=1): failed"
    exit 1
  fi
  echo "run-on-xvfb: skipped, nothing ran (needs Xvfb, openbox, xprop and xdotool)"
  exit "$skipped"
fi

"$@"
status=$?
[ "$status" = "$skipped" ] && { echo "run-on-xvfb: the command itself exited $skipped: failed"; exit 1; }
exit "$status"
