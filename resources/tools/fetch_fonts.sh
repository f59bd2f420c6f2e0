#!/usr/bin/env bash
# Fetches the OFL "Oswald" faces the editor embeds: the npm package is pinned to one
# version and its tarball checked against the registry's integrity value before anything
# is taken from it. The tarball is cached outside the source tree.
# Usage: fetch_fonts.sh <output folder>
set -euo pipefail

out="$1"
package="@expo-google-fonts/oswald"
version="0.4.2"
integrity="sha512-ZLB8ou0SmSWThyLDCHQdFnbMrj93hRrpkKMLLoPrIs4QTrPxZyOxHoJ4mFoFCs0efZdV1Yd8mULfaggAblX5Mg=="
cache="${VANTOR_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vantor}/npm"
tarball="$cache/expo-google-fonts-oswald-$version.tgz"

digest_of() { echo "sha512-$(openssl dgst -sha512 -binary "$1" | base64 -w0)"; }

mkdir -p "$cache" "$out"
if [ ! -f "$tarball" ] || [ "$(digest_of "$tarball")" != "$integrity" ]; then
  rm -f "$tarball"
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' EXIT
  (cd "$tmp" && npm pack --silent "$package@$version" >/dev/null)
  mv "$tmp"/expo-google-fonts-oswald-"$version".tgz "$tarball.part"
  if [ "$(digest_of "$tarball.part")" != "$integrity" ]; then
    rm -f "$tarball.part"
    echo "fetch_fonts: $package@$version does not match its pinned integrity" >&2
    exit 1
  fi
  mv "$tarball.part" "$tarball"
fi

tar -xzf "$tarball" -C "$out" --strip-components=2 \
  package/300Light/Oswald_300Light.ttf package/700Bold/Oswald_700Bold.ttf
