#!/usr/bin/env bash
# The full-capacity tick on 2 workers, pinned to two cores that share a cache
# and to two that do not, against 1 worker, for one build.
#
#   bash bench/tick_pairs.sh ROUNDS BENCH
#
# BENCH is a build's hw_gameplay_bench. Each round asks cache_groups (beside
# BENCH or in the build folder) for the groups of cores that share a cache
# now, then runs BM_FullCapacityTick on 1 worker (the first core of a group
# of two or more), on 2 workers pinned to that group's first two cores
# ("same") and on 2 pinned to the first cores of the two largest groups
# ("split"). Each 2-worker run is checked before and after (--check): a
# virtual machine's host regroups its cores every few seconds, so a "same"
# run whose pair stopped sharing a cache on either side counts as split.
# Where tick_scaling.sh needs four cores in one cache and finds none on a
# loaded machine, a pair is nearly always there: this shows what the
# threads' placement alone makes of the same build in the same round.
#
# Writes one line a run to tick_pairs.log in the working folder (round, kind,
# cores, check before and after in ns, median ms), then prints the speed-ups
# of the runs that kept one cache and of those that did not.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: bash bench/tick_pairs.sh ROUNDS BENCH" >&2; exit 2; }
rounds="$1" bench="$2"
groups="$(dirname "$bench")/cache_groups"
[ -x "$groups" ] || groups="$(cd "$(dirname "$0")/.." && pwd)/${HW_BUILD_DIR:-build/linux}/bench/cache_groups"
[ -x "$groups" ] || { echo "tick_pairs: no cache_groups beside $bench or in the build folder" >&2; exit 2; }
log=tick_pairs.log
: >"$log"

check() { "$groups" --check "$1" | cut -d' ' -f1 || true; }
median() {
  # The wall median: cpu_median_ms, the game thread's CPU, ends in the same name.
  taskset -c "$1" "$bench" --benchmark_filter="BM_FullCapacityTick/$2/" 2>/dev/null | grep '^BM_FullCapacityTick/' |
    grep -oE '(^|[^_a-z])median_ms=[0-9.]*' | head -1 | cut -d= -f2 || true
}

for ((r = 1; r <= rounds; ++r)); do
  mapfile -t found < <("$groups" | awk '$1 == "group" { print $2 }')
  same=""
  for g in "${found[@]}"; do
    if [[ "$g" == *,* ]]; then same=$(echo "$g" | cut -d, -f1,2); break; fi
  done
  if [ -z "$same" ] || [ "${#found[@]}" -lt 2 ]; then
    echo "round $r: no two cores share a cache now" >&2
    continue
  fi
  split="$(echo "${found[0]}" | cut -d, -f1),$(echo "${found[1]}" | cut -d, -f1)"
  one=$(echo "$same" | cut -d, -f1)
  echo "$r one $one 0 0 $(median "$one" 1)" >>"$log"
  for kind in same split; do
    cores=$same; [ "$kind" = split ] && cores=$split
    before=$(check "$cores"); ms=$(median "$cores" 2); after=$(check "$cores")
    # A check that printed nothing counts as split.
    echo "$r $kind $cores ${before:-99} ${after:-99} ${ms:-none}" >>"$log"
  done
done

python3 - "$log" <<'PY'
import statistics as st, sys
LIMIT = 4.0
one, kept, split = {}, [], []
rows = [line.split() for line in open(sys.argv[1])]
for r, kind, cores, before, after, ms in rows:
    if kind == "one" and ms != "none":
        one[r] = float(ms)
for r, kind, cores, before, after, ms in rows:
    if kind == "one" or ms == "none" or r not in one:
        continue
    shared = float(before) < LIMIT and float(after) < LIMIT
    (kept if shared else split).append(one[r] / float(ms))
def spread(v):
    if not v:
        return "-"
    return "%.2f (%.2f-%.2f)" % (st.median(v), min(v), max(v))
print("1 worker: %.4f ms median over %d rounds" % (st.median(one.values()), len(one)) if one else "no rounds")
print("2 workers on one cache: speed-up %s, 1.7x or more in %d of %d" % (spread(kept), sum(x >= 1.7 for x in kept), len(kept)))
print("2 workers split:        speed-up %s, 1.7x or more in %d of %d" % (spread(split), sum(x >= 1.7 for x in split), len(split)))
PY
