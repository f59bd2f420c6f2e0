#!/usr/bin/env bash
# Checks run-on-xvfb.sh's rules with stand-in X tools: the program runs only on a display
# with xdotool at hand; without one it is skipped as a whole (exit 77) on a developer's
# machine and fails where the window tests are required; its own exit code passes through,
# and 77 from it is never taken for a skip.
set -u

runner="$(cd "$(dirname "$0")" && pwd)/run-on-xvfb.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A PATH of the few tools the runner needs, plus the stand-ins each case names.
bin="$work/bin"
mkdir -p "$bin"
for tool in bash env mktemp seq sleep rm cat grep touch; do
  ln -s "$(command -v "$tool")" "$bin/$tool"
done
make_tool() { printf '#!%s\n%s\n' "$(command -v bash)" "$2" >"$work/tools/$1"; chmod +x "$work/tools/$1"; }
mkdir -p "$work/tools"
make_tool Xvfb 'exec sleep 30'
make_tool openbox 'exec sleep 30'
make_tool xprop 'echo "_NET_SUPPORTING_WM_CHECK(WINDOW): window id # 0x200001"'
make_tool xdotool 'exit 0'
# The program under the runner: notes that it ran and on which display, then exits $1.
make_tool program 'echo "$DISPLAY" >"'"$work"'/ran"; exit "$1"'

failures=0
check() {
  local name="$1" tools="$2" required="$3" program_exit="$4" expected="$5" expect_ran="$6"
  local path="$work/path-$RANDOM$RANDOM"
  mkdir -p "$path"
  for tool in $tools; do ln -s "$work/tools/$tool" "$path/$tool"; done
  rm -f "$work/ran"
  local status
  env -i PATH="$path:$bin" VANTOR_WINDOW_TESTS_REQUIRED="$required" \
    bash "$runner" "$work/tools/program" "$program_exit" >"$work/out" 2>&1
  status=$?
  local ran=no
  [ -e "$work/ran" ] && ran="without a DISPLAY"
  [ -s "$work/ran" ] && [ "$(cat "$work/ran")" != "" ] && ran=yes
  if [ "$status" != "$expected" ] || [ "$ran" != "$expect_ran" ]; then
    echo "FAILED: $name: exit $status (expected $expected), program ran: $ran (expected $expect_ran)"
    sed 's/^/    /' "$work/out"
    failures=$((failures + 1))
  else
    echo "ok: $name: exit $status, program ran: $ran"
  fi
}

all="Xvfb openbox xprop xdotool"
#     case                                   tools present            required  program  exit  ran
check "no Xvfb, by hand"                     "openbox xprop xdotool"  0         0        77    no
check "no Xvfb, required"                    "openbox xprop xdotool"  1         0        1     no
check "no xdotool, by hand"                  "Xvfb openbox xprop"     0         0        77    no
check "no xdotool, required"                 "Xvfb openbox xprop"     1         0        1     no
check "no window manager, required"          "Xvfb xprop xdotool"     1         0        1     no
check "all tools, program passes"            "$all"                   1         0        0     yes
check "all tools, by hand, program passes"   "$all"                   0         0        0     yes
check "all tools, program fails"             "$all"                   0         1        1     yes
check "all tools, program exits 77"          "$all"                   0         77       1     yes

[ "$failures" = 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "all cases passed"
