#!/usr/bin/env bash
# Times the product processor of an older commit and of this tree side by side, with
# interleaved repetitions (the older first in odd rounds, second in even ones) so that load
# from other work on the machine falls on both alike. Prints the median ns per stereo frame
# per block size, old/new ratios, and the new tree's cost per sample at block 32 against
# block 4096.
#
#   scripts/compare-speed.sh [commit [rounds [seconds]]]
#
# The older commit is checked out in build/compare-base/src (a detached git worktree) and
# built with this tree's benchmark and driver sources, so both sides are measured by the
# same code. Defaults: commit 900aac9, 5 rounds, 10 s of audio per run.
set -euo pipefail
source "$(dirname "$0")/env.sh"
BASE="${1:-900aac9}"
ROUNDS="${2:-5}"
SECONDS_PER_RUN="${3:-10}"
LOOKAHEAD=1 # 2 ms
SIDE="$ROOT/build/compare-base"

if [ ! -d "$SIDE/src" ]; then
  mkdir -p "$SIDE"
  git -C "$ROOT" worktree add --detach "$SIDE/src" "$BASE" >/dev/null
else
  # The measuring sources copied in last time go first, or the checkout refuses.
  git -C "$SIDE/src" checkout --quiet -- .
  git -C "$SIDE/src" checkout --quiet --detach "$BASE"
fi
# The same measuring code on both sides.
cp "$ROOT"/benchmarks/plugin/*.cpp "$SIDE/src/benchmarks/plugin/"
cp "$ROOT"/tools/host/ProcessorDriver.h "$ROOT"/tools/host/ProcessorDriver.cpp "$SIDE/src/tools/host/"

ROOT="$SIDE/src" CCACHE_BASEDIR="$SIDE/src" configure_and_build "$SIDE/build" -DCMAKE_BUILD_TYPE=Release \
  -DVANTOR_BUILD_HOST=OFF -DVANTOR_BUILD_FUZZERS=OFF -DVANTOR_BUILD_PLUGIN=OFF -DVANTOR_BENCHMARKS_LINK_TIME_OPTIMISED=ON \
  -- plugin_benchmarks >/dev/null
# The test run builds this tree's benchmarks without link-time optimisation; timings need it.
configure_and_build "$ROOT/build/release" -DCMAKE_BUILD_TYPE=Release -DVANTOR_BENCHMARKS_LINK_TIME_OPTIMISED=ON \
  -- plugin_benchmarks >/dev/null

OLD="$SIDE/build/benchmarks/plugin_benchmarks"
NEW="$ROOT/build/release/benchmarks/plugin_benchmarks"
figure() { "$1" "$SECONDS_PER_RUN" "$2" "$LOOKAHEAD" product | sed -n 's/.*: \([0-9.]*\) ns per stereo frame.*/\1/p'; }

declare -A runs
for ((r = 1; r <= ROUNDS; ++r)); do
  for block in 32 512 4096; do
    if ((r % 2)); then order="old new"; else order="new old"; fi
    for side in $order; do
      bin="$OLD"; [ "$side" = new ] && bin="$NEW"
      runs[$side,$block]+="$(figure "$bin" "$block") "
    done
  done
  echo "round $r of $ROUNDS done" >&2
done

median() { tr ' ' '\n' | sed '/^$/d' | sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
echo "product processor, 48 kHz, pink noise, look-ahead 2 ms; $ROUNDS interleaved rounds of $SECONDS_PER_RUN s"
echo "old = $BASE, new = $(git -C "$ROOT" rev-parse --short HEAD)$(git -C "$ROOT" diff --quiet || echo '+changes')"
printf "%-7s %-34s %-34s %s\n" block "old ns/frame (median; runs)" "new ns/frame (median; runs)" "old/new"
declare -A med
for block in 32 512 4096; do
  for side in old new; do med[$side,$block]=$(echo "${runs[$side,$block]}" | median); done
  printf "%-7s %-34s %-34s %.2f\n" "$block" "${med[old,$block]} (${runs[old,$block]% })" \
    "${med[new,$block]} (${runs[new,$block]% })" "$(echo "${med[old,$block]} / ${med[new,$block]}" | bc -l)"
done
printf "new, cost per sample at block 32 / block 4096: %.2f (old: %.2f)\n" \
  "$(echo "${med[new,32]} / ${med[new,4096]}" | bc -l)" "$(echo "${med[old,32]} / ${med[old,4096]}" | bc -l)"
