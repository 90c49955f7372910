# shellcheck shell=bash
# Sourced by the compare.d scripts: the timers and the line they print. Every case runs
# COMPARE_RUNS times (5 unless set), interleaved with its peer so that a change of load
# on the shared machine hits both alike, and a time is the median of its runs in
# milliseconds, carried with its spread as "<ms>~<spread>", which awk reads as the
# number <ms>. The spread is the interquartile range over the median (of five runs, the
# second fastest to the second slowest): like the median it stands firm against one
# stray run, which on a shared virtual machine is common (a neighbour's burst, memory
# the host hands back late), and it still grows when the runs disagree as a whole.
# Our benchmarks warm up for COMPARE_WARMUP seconds (0.5 unless set) before their first
# timed run: the first pass over pictures of a hundred megabytes in a fresh process
# faults their pages in, which costs more than the pass itself on these machines and
# varies run to run, while the program pays it once per session (the scratch arena
# keeps such buffers between calls).
#
# A compare.d script prints, per case:
#   RATIO <case> <ours_ms> <peer_ms> <ours/peer> <goal> [spread=<s>] <note>
# goal: <=X (ours/peer at most X), >=X (a speed-up, at least X) or - (for the record);
# spread: the larger of the two sides' spreads, when they are known; compare.sh marks a
# case whose spread is above 0.2 noisy and runs its script once more;
# note: free text to the end of the line, saying what is compared where it is not like
# for like. Lines starting with # are comments that compare.sh passes on.

runs=${COMPARE_RUNS:-5}
warmup=${COMPARE_WARMUP:-0.5}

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

# stats MS...: "<median>~<spread>" of the times given.
stats() {
  printf '%s\n' "$@" | sort -g | awk '{ v[++n] = $1 } END {
    if (n == 0) exit 1
    m = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    q = int((n - 1) / 4)
    printf "%.3f~%.4f\n", m, (m > 0 ? (v[n - q] - v[1 + q]) / m : 0) }'
}

# vips_once THREADS OP ARGS...: vips's own time for one `vips OP ARGS...` on THREADS
# threads: from the start of the evaluation of the result to its end, as its
# --vips-progress report gives it, which leaves out vips's start-up and the opening of
# the input.
vips_once() {
  local threads=$1
  shift
  vips --vips-concurrency="$threads" --vips-progress "$@" | tr '\r' '\n' | awk -v want="$threads" '
    / threads, / { for (i = 2; i <= NF; i++) if ($i ~ /^threads,/) got = $(i - 1) }
    /: done in / { secs = $NF; sub(/s$/, "", secs) }
    END {
      if (secs == "") exit 1
      if (got != want) { printf "vips ran %s threads, not %s\n", got, want > "/dev/stderr"; exit 1 }
      print secs * 1000 }' || fail "vips $* gave no time"
}

# vips_ms THREADS OP ARGS...: vips_once COMPARE_RUNS times, as "<median>~<spread>".
vips_ms() {
  local t=() i
  for ((i = 0; i < runs; i++)); do t+=("$(vips_once "$@")") || exit 1; done
  stats "${t[@]}"
}

# work_of WORK BASE OP: the time of an operation less that of one with the same file
# I/O that does none of the work (both "<median>~<spread>"), its spread the two ranges
# over the difference. Fails when the work vanishes in the time of the I/O, rather than
# print a ratio of noise.
work_of() {
  awk -v w="$1" -v b="$2" -v op="$3" 'BEGIN {
    split(w, W, "~"); split(b, B, "~")
    if (W[1] - B[1] < 0.05 * W[1]) { printf "vips %s: %.1f ms against %.1f ms for its I/O alone\n", op, W[1], B[1] > "/dev/stderr"; exit 1 }
    d = W[1] - B[1]
    printf "%.3f~%.4f\n", d, (W[1] * W[2] + B[1] * B[2]) / d }' || fail "the peer's work is lost in its I/O time"
}

# vips_work_ms THREADS "OP ARGS" "BASE ARGS": the time of vips OP less that of vips BASE,
# an operation with the same file I/O that does none of the work (strings split at
# spaces: paths without spaces only).
vips_work_ms() {
  local work base
  # shellcheck disable=SC2086
  work=$(vips_ms "$1" $2) && base=$(vips_ms "$1" $3) || exit 1
  work_of "$work" "$base" "$2"
}

# vips_lines CASE GOAL RESULTS BENCHMARK IN NULL "OP ARGS": two lines. CASE on one
# thread each, our BENCHMARK/1 against `vips OP ARGS` on one thread, held to GOAL; and
# CASE_all for the record, BENCHMARK/0 on all our row workers (its "workers" counter in
# the gbench RESULTS) against vips on as many threads. OP reads IN and writes to NULL,
# a link to /dev/null; the peer's time is OP's less that of `vips copy IN NULL`. Each of
# the COMPARE_RUNS rounds runs our two benchmarks once (the program and arguments that
# gave RESULTS), then the four vips runs once.
vips_lines() {
  local name=$1 goal=$2 res=$3 bench=$4 in=$5 null=$6 op=$7 all i r
  local o1=() o0=() w1=() b1=() wa=() ba=() cmd
  all=$(pick "$res" "$bench/0" workers) || exit 1
  cmd=$(awk '$1 == "@command" { $1 = ""; sub(/^ /, ""); print; exit }' <<<"$res")
  [ -n "$cmd" ] || fail "$bench: the results do not say how they were made"
  for ((i = 0; i < runs; i++)); do
    # shellcheck disable=SC2086
    r=$(runs=1 gbench $cmd --benchmark_filter="^$bench/(0|1)(/|\$)") || exit 1
    o1+=("$(pick "$r" "$bench/1" | cut -d'~' -f1)") && o0+=("$(pick "$r" "$bench/0" | cut -d'~' -f1)") || exit 1
    # shellcheck disable=SC2086
    w1+=("$(vips_once 1 $op)") && b1+=("$(vips_once 1 copy "$in" "$null")") &&
      wa+=("$(vips_once "$all" $op)") && ba+=("$(vips_once "$all" copy "$in" "$null")") || exit 1
  done
  local one many
  one=$(work_of "$(stats "${w1[@]}")" "$(stats "${b1[@]}")" "$op") &&
    many=$(work_of "$(stats "${wa[@]}")" "$(stats "${ba[@]}")" "$op") || exit 1
  ratio_line "$name" "$(stats "${o1[@]}")" "$one" "$goal" \
    "one thread each: 1 row worker, vips --vips-concurrency=1"
  ratio_line "${name}_all" "$(stats "${o0[@]}")" "$many" - \
    "$all threads each: all our row workers, vips --vips-concurrency=$all"
}

# gbench BIN ARGS...: runs a Google Benchmark program with COMPARE_RUNS repetitions,
# interleaved so that a change of load hits ours and the peer alike, and prints per
# benchmark "<name> <median ms> spread=<spread> [label=<label>] [<counter>=<value> ...]",
# where name drops the /real_time and /min_time suffixes and the counters are those of
# the median repetition; and a line "@command BIN ARGS..." saying how.
gbench() {
  local bin=$1 json
  shift
  need_bench "$bin"
  json=$("$bin" --benchmark_format=json --benchmark_repetitions="$runs" \
    --benchmark_enable_random_interleaving=true --benchmark_min_warmup_time="$warmup" "$@" 2>/dev/null) ||
    fail "$bin $* failed"
  echo "@command $bin $*"
  python3 -c '
import json, re, sys
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
fixed = {"name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
         "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit", "label",
         "error_occurred", "error_message"}
runs = {}
for r in json.loads(sys.stdin.read())["benchmarks"]:
    if r.get("run_type") != "iteration":
        continue
    if r.get("error_occurred"):
        sys.exit("%s: %s" % (r["name"], r.get("error_message", "failed")))
    name = re.sub(r"/(real_time|min_time:[0-9.]+)", "", r["run_name"])
    runs.setdefault(name, []).append((r["real_time"] * scale[r["time_unit"]], r))
order = sorted(runs, key=lambda n: (runs[n][0][1]["family_index"], runs[n][0][1]["per_family_instance_index"]))
for name in order:
    t = sorted(runs[name], key=lambda x: x[0])
    n = len(t)
    ms = t[n // 2][0] if n % 2 else (t[n // 2 - 1][0] + t[n // 2][0]) / 2
    r = t[n // 2][1]
    q = (n - 1) // 4
    spread = (t[n - 1 - q][0] - t[q][0]) / ms if ms > 0 else 0
    extra = ["spread=%.4f" % spread]
    extra += ["label=" + r["label"].replace(" ", "_")] if r.get("label") else []
    extra += ["%s=%.10g" % (k, v) for k, v in r.items() if k not in fixed and isinstance(v, (int, float))]
    print(" ".join([name, "%.3f" % ms] + extra))
' <<<"$json" || fail "cannot read the results of $bin"
}

# pick RESULTS NAME [KEY]: "<median ms>~<spread>" of NAME in the output of gbench, or
# its KEY.
pick() {
  awk -v name="$2" -v key="${3:-}" '
    $1 == name {
      if (key == "") {
        s = ""
        for (i = 3; i <= NF; i++) if (index($i, "spread=") == 1) s = "~" substr($i, 8)
        print $2 s; found = 1; exit
      }
      for (i = 3; i <= NF; i++) if (index($i, key "=") == 1) { print substr($i, length(key) + 2); found = 1; exit }
    }
    END { if (!found) exit 1 }' <<<"$1" || fail "no result for $2${3:+ $3}"
}

# most_workers: how many row workers a line of several workers runs, 8 or the processors
# this process may run on where fewer (nproc honours the affinity mask, as the
# benchmarks' bench::MostWorkers() does).
most_workers() {
  local n
  n=$(nproc) || fail "nproc failed"
  echo $((n < 8 ? n : 8))
}

# floors_agree FLOOR OTHER: whether two measurements ("<ms>~<spread>") of the bandwidth
# floor, the one benchmark body of bench/bandwidth_floor.h run in two programs, agree
# within their noise: the larger over the smaller at most 1 + max(0.1, 2 x the larger
# spread). A floor line is judged only then.
floors_agree() {
  awk -v a="$1" -v b="$2" 'BEGIN {
    split(a, A, "~"); split(b, B, "~")
    if (A[1] <= 0 || B[1] <= 0) exit 1
    r = A[1] > B[1] ? A[1] / B[1] : B[1] / A[1]
    s = A[2] + 0 > B[2] + 0 ? A[2] : B[2]
    exit !(r <= 1 + (2 * s > 0.1 ? 2 * s : 0.1)) }'
}

# ratio_line CASE OURS_MS PEER_MS GOAL NOTE...: the RATIO line with ours/peer; each time
# may carry its spread ("<ms>~<spread>"), and the line then carries the larger one.
ratio_line() {
  local name=$1 ours=$2 peer=$3 goal=$4
  shift 4
  awk -v c="$name" -v o="$ours" -v p="$peer" -v g="$goal" -v n="$*" 'BEGIN {
    split(o, O, "~"); split(p, P, "~")
    if (O[1] == "" || P[1] + 0 <= 0) exit 1
    s = ""
    if (O[2] != "" || P[2] != "") s = sprintf(" spread=%.3f", O[2] + 0 > P[2] + 0 ? O[2] : P[2])
    printf "RATIO %s %.3f %.3f %.3f %s%s %s\n", c, O[1], P[1], O[1] / P[1], g, s, n }' ||
    fail "$name: no time for ours or the peer"
}
