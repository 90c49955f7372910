# shellcheck shell=bash
# Sourced by the compare.d scripts: the timers and the line they print. Every time is
# the best of COMPARE_RUNS runs (5 unless set) in milliseconds, because on a shared
# machine the noise only ever adds time.
#
# A compare.d script prints, per case:
#   RATIO <case> <ours_ms> <peer_ms> <ours/peer> <goal> <note>
# goal: <=X (ours/peer at most X), >=X (a speed-up, at least X) or - (for the record);
# note: free text to the end of the line, saying what is compared where it is not like
# for like. Lines starting with # are comments that compare.sh passes on.

runs=${COMPARE_RUNS:-5}

fail() {
  echo "$(basename "$0"): $*" >&2
  exit 1
}

need_bench() {
  [ -x "$1" ] || fail "$1 is not built (cmake --build on the build folder first)"
}

need_tool() {
  command -v "$1" >/dev/null || fail "$1 is not installed ($2)"
}

# vips_ms THREADS OP ARGS...: vips's own time for `vips OP ARGS...` on THREADS threads:
# from the start of the evaluation of the result to its end, as its --vips-progress
# report gives it, which leaves out vips's start-up and the opening of the input.
vips_ms() {
  local threads=$1 best="" s i
  shift
  for ((i = 0; i < runs; i++)); do
    s=$(vips --vips-concurrency="$threads" --vips-progress "$@" | tr '\r' '\n' | awk -v want="$threads" '
      / threads, / { for (i = 2; i <= NF; i++) if ($i ~ /^threads,/) got = $(i - 1) }
      /: done in / { secs = $NF; sub(/s$/, "", secs) }
      END {
        if (secs == "") exit 1
        if (got != want) { printf "vips ran %s threads, not %s\n", got, want > "/dev/stderr"; exit 1 }
        print secs * 1000 }') || fail "vips $* gave no time"
    best=$(awk -v a="$s" -v b="$best" 'BEGIN { print (b == "" || a + 0 < b + 0) ? a : b }')
  done
  echo "$best"
}

# vips_work_ms THREADS "OP ARGS" "BASE ARGS": the time of vips OP less that of vips BASE,
# an operation with the same file I/O that does none of the work (strings split at
# spaces: paths without spaces only). Fails when the work vanishes in the time of the
# I/O, rather than print a ratio of noise.
vips_work_ms() {
  local work base
  # shellcheck disable=SC2086
  work=$(vips_ms "$1" $2) && base=$(vips_ms "$1" $3) || exit 1
  awk -v w="$work" -v b="$base" -v op="$2" 'BEGIN {
    if (w - b < 0.05 * w) { printf "vips %s: %.1f ms against %.1f ms for its I/O alone\n", op, w, b > "/dev/stderr"; exit 1 }
    printf "%.3f\n", w - b }' || fail "the peer's work is lost in its I/O time"
}

# vips_lines CASE GOAL RESULTS BENCHMARK IN NULL "OP ARGS": two lines. CASE on one
# thread each, our BENCHMARK/1 (from the gbench RESULTS) against `vips OP ARGS` on one
# thread, held to GOAL; and CASE_all for the record, BENCHMARK/0 on all our row workers
# (its "workers" counter) against vips on as many threads. OP reads IN and writes to
# NULL, a link to /dev/null; the peer's time is OP's less that of `vips copy IN NULL`.
vips_lines() {
  local name=$1 goal=$2 res=$3 bench=$4 in=$5 null=$6 op=$7 all one many
  all=$(pick "$res" "$bench/0" workers) &&
    one=$(vips_work_ms 1 "$op" "copy $in $null") &&
    many=$(vips_work_ms "$all" "$op" "copy $in $null") || exit 1
  ratio_line "$name" "$(pick "$res" "$bench/1")" "$one" "$goal" \
    "one thread each: 1 row worker, vips --vips-concurrency=1"
  ratio_line "${name}_all" "$(pick "$res" "$bench/0")" "$many" - \
    "$all threads each: all our row workers, vips --vips-concurrency=$all"
}

# gbench BIN ARGS...: runs a Google Benchmark program with COMPARE_RUNS repetitions,
# interleaved so that a change of load hits ours and the peer alike, and
# prints per benchmark "<name> <best ms> [label=<label>] [<counter>=<value> ...]",
# where name drops the /real_time and /min_time suffixes and the counters are those of
# the best repetition.
gbench() {
  local bin=$1 json
  shift
  need_bench "$bin"
  json=$("$bin" --benchmark_format=json --benchmark_repetitions="$runs" \
    --benchmark_enable_random_interleaving=true "$@" 2>/dev/null) || fail "$bin $* failed"
  python3 -c '
import json, re, sys
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
fixed = {"name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
         "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit", "label",
         "error_occurred", "error_message"}
best = {}
for r in json.loads(sys.stdin.read())["benchmarks"]:
    if r.get("run_type") != "iteration":
        continue
    if r.get("error_occurred"):
        sys.exit("%s: %s" % (r["name"], r.get("error_message", "failed")))
    name = re.sub(r"/(real_time|min_time:[0-9.]+)", "", r["run_name"])
    ms = r["real_time"] * scale[r["time_unit"]]
    if name not in best or ms < best[name][0]:
        best[name] = (ms, r)
order = sorted(best, key=lambda n: (best[n][1]["family_index"], best[n][1]["per_family_instance_index"]))
for name in order:
    ms, r = best[name]
    extra = ["label=" + r["label"].replace(" ", "_")] if r.get("label") else []
    extra += ["%s=%.10g" % (k, v) for k, v in r.items() if k not in fixed and isinstance(v, (int, float))]
    print(" ".join([name, "%.3f" % ms] + extra))
' <<<"$json" || fail "cannot read the results of $bin"
}

# pick RESULTS NAME [KEY]: the best ms of NAME in the output of gbench, or its KEY.
pick() {
  awk -v name="$2" -v key="${3:-}" '
    $1 == name {
      if (key == "") { print $2; found = 1; exit }
      for (i = 3; i <= NF; i++) if (index($i, key "=") == 1) { print substr($i, length(key) + 2); found = 1; exit }
    }
    END { if (!found) exit 1 }' <<<"$1" || fail "no result for $2${3:+ $3}"
}

# ratio_line CASE OURS_MS PEER_MS GOAL NOTE...: the RATIO line with ours/peer.
ratio_line() {
  local name=$1 ours=$2 peer=$3 goal=$4
  shift 4
  awk -v c="$name" -v o="$ours" -v p="$peer" -v g="$goal" -v n="$*" \
    'BEGIN { if (o == "" || p + 0 <= 0) exit 1; printf "RATIO %s %.3f %.3f %.3f %s %s\n", c, o, p, o / p, g, n }' ||
    fail "$name: no time for ours or the peer"
}
