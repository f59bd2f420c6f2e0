#!/usr/bin/env bash
# Installs what the build needs on a bare Debian 12 machine; a no-op when all is present.
set -euo pipefail

packages=(cmake ninja-build g++ clang libclang-rt-14-dev ccache pkg-config
          juce-modules-source libcurl4-gnutls-dev libexpat1-dev
          libgtest-dev libgmock-dev libbenchmark-dev python3 xvfb openbox x11-utils xdotool x11-apps openssl valgrind locales
          libutf8proc-dev
          dpkg-dev  # dpkg-buildflags: the build test configures a packager's tree
          ardour)  # Debian 12's Ardour 7.3: its headless Lua host runs the module in the tests

missing=()
# npm fetches the pinned font package; any npm on the path will do.
command -v npm >/dev/null 2>&1 || missing+=(npm)
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The tests set locales as hosts do: one whose decimal point is a comma (a German session)
# and one whose capital of "i" is not "I" (a Turkish session).
for name in de_DE tr_TR; do
  if ! locale -a 2>/dev/null | grep -qix "$name\.utf-\?8"; then
    grep -qx "$name.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null \
      || echo "$name.UTF-8 UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    $SUDO locale-gen >/dev/null
  fi
done

# Warms the font cache, so that configuring a build tree needs no network.
fonts="$(mktemp -d)"
bash "$(dirname "$0")/../resources/tools/fetch_fonts.sh" "$fonts" >/dev/null
rm -rf "$fonts"
