#!/usr/bin/env bash
# Installs what is missing, builds the VST3 module in Release and says where it is.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$ROOT/scripts/setup.sh"

configure_and_build "$ROOT/build/release" -DCMAKE_BUILD_TYPE=Release -- VantorMultibandCompressor_VST3

bundle="$ROOT/build/release/VantorMultibandCompressor_artefacts/Release/VST3/Vantor Multiband Compressor.vst3"
echo "VST3 bundle: $bundle"
