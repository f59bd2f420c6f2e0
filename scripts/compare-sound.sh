#!/usr/bin/env bash
# Renders the engine of an older commit and of this tree for the table of cases in
# benchmarks/compare/EngineRender.cpp (test signals, settings, host blocks, gain ramps) and
# compares them: at steady settings the outputs may differ by float rounding only
# (<= -100 dB relative to the output's peak), while gains ramp by at most -60 dB; latency,
# meters and display values must match. Exits non-zero when a case is over its limit.
#
#   scripts/compare-sound.sh [commit]     (default 900aac9)
#
# The older commit is checked out in build/compare-base/src (a detached git worktree); the
# render tool, which uses only the kernel's long-standing interface, is compiled against it.
set -euo pipefail
source "$(dirname "$0")/env.sh"
BASE="${1:-900aac9}"
SIDE="$ROOT/build/compare-base"
OUT="$ROOT/build/compare-sound"

if [ ! -d "$SIDE/src" ]; then
  mkdir -p "$SIDE"
  git -C "$ROOT" worktree add --detach "$SIDE/src" "$BASE" >/dev/null
else
  git -C "$SIDE/src" checkout --quiet -- .
  git -C "$SIDE/src" checkout --quiet --detach "$BASE"
fi
ROOT="$SIDE/src" CCACHE_BASEDIR="$SIDE/src" configure_and_build "$SIDE/build" -DCMAKE_BUILD_TYPE=Release \
  -DVANTOR_BUILD_HOST=OFF -DVANTOR_BUILD_FUZZERS=OFF -DVANTOR_BUILD_PLUGIN=OFF -- vantor_dsp >/dev/null
c++ -std=c++20 -O2 -I"$SIDE/src" "$ROOT/benchmarks/compare/EngineRender.cpp" "$SIDE/build/libvantor_dsp.a" \
  -lmvec -lm -o "$SIDE/build/engine_render"
configure_and_build "$ROOT/build/release" -DCMAKE_BUILD_TYPE=Release -- engine_render >/dev/null

rm -rf "$OUT"
mkdir -p "$OUT/old" "$OUT/new"
"$SIDE/build/engine_render" render "$OUT/old"
"$ROOT/build/release/benchmarks/engine_render" render "$OUT/new"
echo "old = $BASE, new = $(git -C "$ROOT" rev-parse --short HEAD)$(git -C "$ROOT" diff --quiet || echo '+changes')"
"$ROOT/build/release/benchmarks/engine_render" compare "$OUT/old" "$OUT/new"
