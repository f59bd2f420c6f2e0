#!/usr/bin/env bash
# Builds the libFuzzer tree (clang, ASan+UBSan, coverage feedback on all code, JUCE
# included) and fuzzes every target at the same time, each for a bounded time.
#
#   scripts/fuzz.sh [seconds per target] [processes per target] [target ...]
#
# Defaults: 600 s, 1 process, every fuzz/*Fuzzer.cpp. The test run calls it with 75 s.
# New inputs go to build/fuzz/corpus/<target> (the seeds in fuzz/corpus stay as they
# are), crash, leak and timeout inputs to build/fuzz/artifacts/<target>/, logs to
# build/fuzz/logs/. Fails when any target reports a crash, a leak, a timeout or runs
# out of memory; prints executions, speed and coverage per target.
set -euo pipefail
source "$(dirname "$0")/env.sh"

seconds="${1:-600}"
processes="${2:-1}"
shift $(( $# > 2 ? 2 : $# ))

build="$ROOT/build/fuzz"
fuzz_tree_configure
cmake --build "$build" -j "$JOBS" --target $(cd "$ROOT/fuzz" && ls *Fuzzer.cpp | sed 's/\.cpp$//')

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=($(cd "$ROOT/fuzz" && ls *Fuzzer.cpp | sed 's/\.cpp$//'))

# A smaller quarantine and shorter allocation stacks than the defaults: the targets
# allocate a lot per input, and this doubles their speed.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1:quarantine_size_mb=32:malloc_context_size=10"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp"

# Per target: the largest input worth trying, and its dictionary.
options_for() {
  case "$1" in
    WavFileFuzzer) echo "-max_len=4096 -dict=$ROOT/fuzz/wav.dict" ;;
    SampleFileFuzzer) echo "-max_len=4096 -dict=$ROOT/fuzz/audio.dict" ;;
    *)             echo "-max_len=4096 -dict=$ROOT/fuzz/xml.dict" ;;
  esac
}

mkdir -p "$build/logs"
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target" "$build/artifacts/$target"
  for ((p = 0; p < processes; ++p)); do
    # Each process in a folder of its own: the targets write scratch files relative to it.
    work="$build/work/$target-$p"
    mkdir -p "$work"
    (cd "$work" && exec "$build/fuzz/$target" $(options_for "$target") \
        -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 -malloc_limit_mb=2048 \
        -detect_leaks=1 -print_final_stats=1 -seed=$((1000 + p)) \
        -artifact_prefix="$build/artifacts/$target/" \
        "$build/corpus/$target" "$ROOT/fuzz/corpus/$target") >"$build/logs/$target-$p.log" 2>&1 &
    pids+=("$!:$target-$p")
  done
done

failed=()
for entry in "${pids[@]}"; do
  wait "${entry%%:*}" || failed+=("${entry#*:}")
done

printf '%-20s %12s %9s %7s %7s %7s\n' target executions exec/s cov ft corpus
for target in "${targets[@]}"; do
  execs=0; speed=0; cov=0; ft=0; corp=0
  for log in "$build/logs/$target"-*.log; do
    e=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    s=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    line=$(grep -E '^#[0-9]+.*(cov|ft):' "$log" | tail -1 || true)
    c=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$line"); f=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$line")
    execs=$((execs + ${e:-0})); speed=$((speed + ${s:-0}))
    [ "${c:-0}" -gt "$cov" ] && cov=$c
    [ "${f:-0}" -gt "$ft" ] && ft=$f
  done
  corp=$(find "$build/corpus/$target" "$ROOT/fuzz/corpus/$target" -type f | wc -l)
  printf '%-20s %12d %9d %7d %7d %7d\n' "$target" "$execs" "$speed" "$cov" "$ft" "$corp"
done

if [ ${#failed[@]} -gt 0 ]; then
  for name in "${failed[@]}"; do
    echo "== $name failed; end of its log ($build/logs/$name.log):"
    tail -n 60 "$build/logs/$name.log"
  done
  echo "fuzz: ${#failed[@]} run(s) found a fault; inputs in $build/artifacts/"
  exit 1
fi
echo "fuzz: every target ran $seconds s without a crash, leak or timeout"
