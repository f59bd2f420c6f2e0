# Shared build settings for the scripts; sourced, not run.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# JUCE uses __DATE__/__TIME__; the precompiled headers are rebuilt with the same content.
export CCACHE_SLOPPINESS=time_macros,pch_defines,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
JOBS="${JOBS:-$(nproc)}"
ROOT="$CCACHE_BASEDIR"
unset DISPLAY                                  # everything runs headless

configure_and_build() { # dir, cmake args..., then -- targets...
  local dir="$1"; shift
  local args=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do args+=("$1"); shift; done
  [ "${1:-}" = "--" ] && shift
  targets=("$@")
  cmake -S "$ROOT" -B "$dir" -G Ninja "${args[@]}" >/dev/null
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$dir" -j "$JOBS" --target "${targets[@]}"
  else
    cmake --build "$dir" -j "$JOBS"
  fi
}
# The clang tree with ASan+UBSan and libFuzzer's coverage feedback: the fuzz targets and the
# unit tests are built and run there. Further cmake arguments follow.
fuzz_tree_configure() {
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$ROOT/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVANTOR_SANITIZER=fuzzer -DVANTOR_BUILD_BENCHMARKS=OFF -DVANTOR_BUILD_PLUGIN=OFF -DVANTOR_BUILD_HOST=OFF "$@" >/dev/null
}
# The scripts never contact the maker's update server; tests start their own on 127.0.0.1.
export VANTOR_UPDATE_BASE_URL=""
