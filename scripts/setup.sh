#!/usr/bin/env bash
# Installs what the build needs on a bare Debian 12 machine; a no-op when all is present.
set -euo pipefail

packages=(cmake ninja-build g++ clang libclang-rt-14-dev ccache pkg-config
          juce-modules-source libcurl4-gnutls-dev libexpat1-dev
          libgtest-dev libgmock-dev libbenchmark-dev python3 xvfb)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
