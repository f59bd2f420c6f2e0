#!/usr/bin/env bash
# Installs what is missing, builds the VST3 module in Release, installs it into ~/.vst3
# and renders a test signal through it with the project's own VST3 host, printing the
# latency and the levels in and out. Extra arguments go to the render tool
# (for example: --in song.wav --out out.wav LookAhead=2 or --benchmark).
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$ROOT/scripts/setup.sh"

configure_and_build "$ROOT/build/release" -DCMAKE_BUILD_TYPE=Release -- VantorMultibandCompressor_VST3 vantor_render

bundle_name="Vantor Multiband Compressor.vst3"
built="$ROOT/build/release/VantorMultibandCompressor_artefacts/Release/VST3/$bundle_name"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/$bundle_name"
cp -r "$built" "$HOME/.vst3/"
echo "Installed: $HOME/.vst3/$bundle_name"

args=("$@")
[ ${#args[@]} -eq 0 ] && args=(--out "$ROOT/build/release/render.wav")
"$ROOT/build/release/tools/vantor_render" --plugin "$HOME/.vst3/$bundle_name" "${args[@]}"
