#!/usr/bin/env bash
# Splits the product processor's cost into a part per host call and a part per sample, by
# function: callgrind counts instructions for the same audio at two block sizes, and the
# difference, spread over the host calls of the small block, is each function's fixed cost
# per call. Prints the functions with the largest fixed cost first, then the totals.
#
#   scripts/profile-fixed-cost.sh [small [large [seconds [rows]]]]   (defaults 32 4096 1 40)
#
# Names are symbols after inlining, so a caller's figure holds what was inlined into it.
# Builds a Release tree with debug lines in build/profile (same optimisation as what ships).
set -euo pipefail
source "$(dirname "$0")/env.sh"
SMALL="${1:-32}"
LARGE="${2:-4096}"
SECONDS_OF_AUDIO="${3:-1}"
ROWS="${4:-40}"
OUT="$ROOT/build/profile/callgrind"

command -v valgrind >/dev/null || { echo "valgrind is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
configure_and_build "$ROOT/build/profile" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g \
  -DVANTOR_BUILD_HOST=OFF -DVANTOR_BUILD_FUZZERS=OFF -DVANTOR_BUILD_PLUGIN=OFF -- plugin_benchmarks >/dev/null
mkdir -p "$OUT"
BIN="$ROOT/build/profile/benchmarks/plugin_benchmarks"
for block in "$SMALL" "$LARGE"; do
  # Only the timed loop is counted, not loading presets or starting the processor.
  valgrind --tool=callgrind --callgrind-out-file="$OUT/$block.out" \
    "--toggle-collect=vantor::host::benchmark*lambda*" "$BIN" "$SECONDS_OF_AUDIO" "$block" 1 product \
    >"$OUT/$block.log" 2>&1 &
done
wait

python3 - "$OUT" "$SMALL" "$LARGE" "$ROWS" <<'PY'
import re, subprocess, sys
out, small, large, rows = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])

def calls_and_costs(block, inclusive):
    path = f"{out}/{block}.out"
    names, calls, current = {}, 0, None
    for line in open(path):
        m = re.match(r"(c?fn)=\((\d+)\)(?: (.*))?", line)
        if m:
            if m.group(3):
                names[m.group(2)] = m.group(3)
            current = names.get(m.group(2)) if m.group(1) == "cfn" else None
        elif line.startswith("calls=") and current and current.startswith("MultibandCompressorProcessor::processBlock("):
            calls += int(line.split("=")[1].split()[0])
    text = subprocess.run(["callgrind_annotate", f"--inclusive={'yes' if inclusive else 'no'}", "--threshold=100", "--auto=no", path],
                          capture_output=True, text=True).stdout
    costs = {}
    for line in text.splitlines():
        m = re.match(r"\s*([\d,]+) \([^)]*\)\s+PROGRAM TOTALS", line)
        if m:
            costs[" whole timed loop"] = int(m.group(1).replace(",", ""))
        m = re.match(r"\s*([\d,]+) \([^)]*\)\s+([^=\s].*?):(.*?)(?: \[.*\])?$", line)
        if m:
            name = m.group(3).replace("(anonymous namespace)", "(anon)")
            name = re.sub(r"^\S+ (?=\S*::)", "", re.sub(r"\(.*", "", name)) or m.group(2)
            value = int(m.group(1).replace(",", ""))
            # Inclusive figures repeat under each file that lent the symbol lines: take the largest.
            costs[name] = max(costs.get(name, 0), value) if inclusive else costs.get(name, 0) + value
    return calls, costs

for inclusive in (False, True):
    cs, a = calls_and_costs(small, inclusive)
    cl, b = calls_and_costs(large, inclusive)
    fs, fl = cs * small, cl * large
    table = sorted((((a[k] / fs - b.get(k, 0) / fl) * small, a[k] / fs, b.get(k, 0) / fl, k) for k in a), reverse=True)
    print(f"\n{'inclusive' if inclusive else 'self (inlined code counts where its lines are)'}: "
          f"instructions per host call fixed at block {small}, and per stereo frame at {small} / {large}")
    for fixed, ps, pl, name in table[:rows]:
        print(f"{fixed:9.0f} {ps:8.1f} {pl:8.1f}  {name[:140]}")
    if inclusive:
        total = next(r for r in table if r[3] == " whole timed loop")
        print(f"\nwhole timed loop: {total[1]:.1f} / {total[2]:.1f} instructions per stereo frame "
              f"(ratio {total[1] / total[2]:.2f}), {total[0]:.0f} fixed per host call")
PY
