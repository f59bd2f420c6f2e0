#!/usr/bin/env bash
# run-in-ardour.sh BUNDLE: the module in Debian 12's Ardour 7.3, headless (its Lua host on the
# dummy audio backend), as a user loads host presets there:
#  - a preset loaded from Ardour's preset menu is the preset's values when the load returns,
#    and Ardour does not take anything after it for the user's edit;
#  - an instance removed right after a load crashes nothing (20 times, transport rolling).
# Without Ardour nothing runs: exit 77 (skipped), or 1 with VANTOR_ARDOUR_TESTS_REQUIRED=1
# (the test command sets it).
set -u
bundle="$(realpath "$1")"
here="$(cd "$(dirname "$0")" && pwd)"
if ! command -v ardour7-lua >/dev/null || [ ! -x /usr/lib/ardour7/ardour-vst3-scanner ]; then
  echo "run-in-ardour: Ardour 7.3 (Debian's ardour package) is not installed"
  [ "${VANTOR_ARDOUR_TESTS_REQUIRED:-0}" = 1 ] && exit 1
  exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A home of its own: Ardour's settings, the module's presets and settings, and the bundle
# as the only VST3 module Ardour finds.
export HOME="$work/home"
mkdir -p "$HOME/.vst3"
ln -s "$bundle" "$HOME/.vst3/"
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME DISPLAY
export VANTOR_UPDATE_BASE_URL=""
LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 120 /usr/lib/ardour7/ardour-vst3-scanner -f "$HOME/.vst3/$(basename "$bundle")" \
  >"$work/scan.log" 2>&1 || { cat "$work/scan.log"; echo "FAIL: Ardour's scanner refused the module"; exit 1; }

failed=0
fail() { echo "FAIL: $*"; failed=1; }
# runs SCRIPT ARGS... in a session folder of its own; prints the script's lines and Ardour's exit code
run() {
  local script="$1"; shift
  local session="$work/session-${script%.lua}"
  timeout 300 ardour7-lua "$here/$script" "$here/common.lua" "$session" "$@" >"$work/${script%.lua}.log" 2>&1
  local rc=$?
  grep -E '^(LOADED|AT ONCE|A SECOND LATER|LAST LOAD|CLOSED|Error|.*assert)' "$work/${script%.lua}.log"
  echo "$script: Ardour exited with $rc"
  return $rc
}

for lookahead in same other; do
  echo "== a host preset loaded into another track ($lookahead look-ahead)"
  if run preset-load.lua "$lookahead"; then
    log="$work/preset-load.log"
    grep -q '^LOADED true' "$log" || fail "Ardour refused the load"
    grep -q '^AT ONCE EQUAL' "$log" || fail "Ardour did not read the preset's values when the load returned"
    grep -q '^A SECOND LATER EQUAL' "$log" || fail "Ardour did not hold the preset's values a second later"
    grep -q '^CLOSED' "$log" || fail "the session did not close"
    # The instance that took the preset "p1": whether Ardour counted a change since the load.
    flag="$(grep -o 'last-preset-label="p1" parameter-changed-since-last-preset="[01]"' "$work/session-preset-load/p.ardour" | head -n 1)"
    echo "track 2: ${flag:-no preset recorded}"
    [ "$flag" = 'last-preset-label="p1" parameter-changed-since-last-preset="0"' ] \
      || fail "Ardour took something after the load for an edit of the preset"
  else
    fail "Ardour failed (exit code 124: it hung; 134 or 139: it crashed)"
  fi
  rm -rf "$work/session-preset-load"
done

echo "== an instance removed right after each load, 20 times"
if run remove-after-load.lua 20; then
  grep -q '^LAST LOAD true' "$work/remove-after-load.log" || fail "the last load was refused"
  grep -q '^CLOSED' "$work/remove-after-load.log" || fail "the session did not close"
else
  fail "Ardour failed (exit code 124: it hung; 134 or 139: it crashed)"
fi
[ "$failed" = 0 ] && echo "PASSED"
exit "$failed"
