#!/usr/bin/env bash
# The full-capacity tick on 1, 2 and 4 workers, each worker count pinned to
# cores that share a cache, for one or more builds side by side.
#
#   bash bench/tick_scaling.sh ROUNDS BENCH [BENCH ...]
#
# BENCH is a build's hw_gameplay_bench. Each round picks four cores that share
# a cache now (bench/cache_groups --pick 4), then runs BM_FullCapacityTick on
# 1 worker (the first of them), 2 (the first two) and 4 (all four) for every
# BENCH, the order of the builds alternating from round to round. A virtual
# machine's host may move its cores between core complexes at any moment, so
# every 2- and 4-worker run is checked before and after (--check): a run whose
# cores stopped sharing a cache on either side counts as "split".
#
# Writes one line a run to tick_scaling.log in the working folder (round,
# cores, check before and after in ns, build, workers, median ms, checksum,
# allocations a tick, the helpers' wait share in percent), then prints for
# each build its medians, its speed-ups on 2 and 4 workers over its own
# 1-worker tick in the same round (the runs that kept one cache, then every
# run), its median wait share, and each build's ratio to the first round by
# round.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: bash bench/tick_scaling.sh ROUNDS BENCH [BENCH ...]" >&2; exit 2; }
rounds="$1"; shift
groups="$(dirname "$1")/cache_groups"
[ -x "$groups" ] || groups="$(cd "$(dirname "$0")/.." && pwd)/${HW_BUILD_DIR:-build/linux}/bench/cache_groups"
[ -x "$groups" ] || { echo "tick_scaling: no cache_groups beside $1 or in the build folder" >&2; exit 2; }
log=tick_scaling.log
: >"$log"

check() { "$groups" --check "$1" | cut -d' ' -f1 || true; }

for ((r = 1; r <= rounds; ++r)); do
  if ! four=$("$groups" --pick 4); then
    echo "round $r: no four cores share a cache now" >&2
    sleep 5
    continue
  fi
  two=$(echo "$four" | cut -d, -f1,2); one=$(echo "$four" | cut -d, -f1)
  builds=("$@")
  if ((r % 2 == 0)); then
    builds=(); for ((i = $#; i >= 1; --i)); do builds+=("${!i}"); done
  fi
  for w in 1 2 4; do
    cores=$one; ((w == 2)) && cores=$two; ((w == 4)) && cores=$four
    for b in "${builds[@]}"; do
      before=0 after=0
      ((w > 1)) && before=$(check "$cores")
      out=$(taskset -c "$cores" "$b" --benchmark_filter="BM_FullCapacityTick/$w/" 2>/dev/null | grep '^BM_FullCapacityTick/' || true)
      ((w > 1)) && after=$(check "$cores")
      # The wall median: cpu_median_ms, the game thread's CPU, ends in the same name.
      median=$(echo "$out" | grep -oE '(^|[^_a-z])median_ms=[0-9.]*' | head -1 | cut -d= -f2)
      field=$(echo "$out" | grep -o 'field [0-9a-f]*' | cut -d' ' -f2)
      allocs=$(echo "$out" | grep -o 'allocs_per_tick=[0-9.a-z]*' | cut -d= -f2)
      wait=$(echo "$out" | grep -o 'pool_wait_pct=[0-9.]*' | cut -d= -f2 || true)  # none on 1 worker
      # A check that printed nothing counts as split.
      echo "$r $cores ${before:-99} ${after:-99} $b $w ${median:-none} ${field:-none} ${allocs:-none} ${wait:-none}" >>"$log"
    done
  done
done

python3 - "$log" "$@" <<'PY'
import statistics as st, sys
from collections import defaultdict
log, builds = sys.argv[1], sys.argv[2:]
LIMIT = 4.0
runs = defaultdict(dict)  # (round, build) -> workers -> (ms, kept one cache)
waits = defaultdict(list)  # (build, workers) -> wait shares, every run
fields, allocs = set(), set()
for line in open(log):
    r, cores, before, after, b, w, ms, field, alloc, wait = (line.split() + ["none"])[:10]
    if ms == "none":
        continue
    kept = float(before) < LIMIT and float(after) < LIMIT
    runs[(int(r), b)][int(w)] = (float(ms), kept)
    fields.add(field), allocs.add(alloc)
    if wait != "none":
        waits[(b, int(w))].append(float(wait))
print("checksums:", " ".join(sorted(fields)), "| allocations a tick:", " ".join(sorted(allocs)))

def spread(v):
    if len(v) < 2:
        return "%.2f" % v[0] if v else "-"
    q = st.quantiles(v, n=4)
    return "%.2f (quartiles %.2f-%.2f)" % (st.median(v), q[0], q[2])

for b in builds:
    mine = {r: d for (r, bb), d in runs.items() if bb == b and 1 in d}
    print(b)
    print("  1 worker: %.4f ms median over %d runs" % (st.median(d[1][0] for d in mine.values()), len(mine)))
    for w, target in ((2, 1.7), (4, 2.5)):
        kept = [d[1][0] / d[w][0] for d in mine.values() if w in d and d[w][1]]
        every = [d[1][0] / d[w][0] for d in mine.values() if w in d]
        ms = [d[w][0] for d in mine.values() if w in d and d[w][1]]
        print("  %d workers, one cache: %s ms, speed-up %s, %.1fx or more in %d of %d"
              % (w, "%.4f" % st.median(ms) if ms else "-", spread(kept), target, sum(x >= target for x in kept), len(kept)))
        print("  %d workers, every run: speed-up %s, %.1fx or more in %d of %d"
              % (w, spread(every), target, sum(x >= target for x in every), len(every)))
        if waits[(b, w)]:
            print("  %d workers: the helpers wait %.1f %% of their time (median of %d runs)"
                  % (w, st.median(waits[(b, w)]), len(waits[(b, w)])))
for b in builds[1:]:
    for w in (1, 2, 4):
        ratio = [runs[(r, b)][w][0] / runs[(r, builds[0])][w][0] for (r, bb) in runs if bb == b
                 and w in runs[(r, b)] and w in runs.get((r, builds[0]), {})
                 and (w == 1 or (runs[(r, b)][w][1] and runs[(r, builds[0])][w][1]))]
        if ratio:
            print("%s / %s on %d workers%s: %.3f, faster in %d of %d" % (b, builds[0], w, "" if w == 1 else " (one cache)",
                  st.median(ratio), sum(x < 1 for x in ratio), len(ratio)))
PY
