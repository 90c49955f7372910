#!/usr/bin/env bash
# Runs each benchmark beside the peer doing the same work on the same input (every
# script in compare.d/), holds each case to its goal and exits non-zero when a case
# misses its goal, a script fails, or a script prints no case.
#
# A script prints per case:  RATIO <case> <ours_ms> <peer_ms> <ours/peer> <goal> [spread=<s>] <note>
# goal: <=X  ours/peer at most X (lower is better)
#       >=X  the fourth field is a speed-up, at least X (higher is better)
#       -    for the record, no goal
# spread: the interquartile range of the case's runs over their median (compare_lib.sh); above 0.2
# the case is `noisy` rather than met or missed unless its verdict holds across the
# spread (see judge below), and its script runs once more, the second run's line
# taking the place of the first.
# The note, free text to the end of the line, says what is compared where it is not
# like for like. This prints the line with its columns lined up and `met`, `MISSED` or
# `noisy` appended (nothing for -); lines starting with # are passed on.
#
# Usage: bash bench/compare.sh [build folder]   (COMPARE_RUNS=n: median of n, default 5;
#        COMPARE_WARMUP=s: seconds our benchmarks warm up first, default 0.5)
set -uo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
[ -d "$build/bench" ] || { echo "compare: no $build/bench: build first (cmake --build $build -j 3)" >&2; exit 2; }

echo "# case, ours ms, peer ms (medians), ours/peer (lower is better), goal, spread, note, met, MISSED" \
  "or noisy; a >= goal holds a speed-up (higher is better), - is for the record"

met=0 missed=0 noisy=0 record=0 failed=0 missed_cases="" noisy_cases="" failed_scripts=""
out=$(mktemp) again=$(mktemp)
trap 'rm -f "$out" "$again"' EXIT
limit=0.2  # the largest spread a case may have to be judged
# judge(ratio, goal, spread): "met", "MISSED", "noisy", or "" for no goal. Past the
# limit the case is still judged when its verdict holds across the spread: the ours'
# and the peer's runs may each move the ratio by their spread, so it is taken as far as
# 1 + 2 x spread either way (a case at a tenth of its goal is met whatever its noise).
verdict_awk='
  function judge(r, goal, s,   x, f, le) {
    if (goal == "-") return ""
    x = substr(goal, 3) + 0; le = substr(goal, 1, 2) == "<="
    f = s > limit ? 1 + 2 * s : 1
    if (le) return r * f <= x ? "met" : (r / f > x ? "MISSED" : "noisy")
    return r / f >= x ? "met" : (r * f < x ? "MISSED" : "noisy")
  }
  function spread_of(field) { return field ~ /^spread=/ ? substr(field, 8) + 0 : 0 }'
shopt -s nullglob
for script in "$here"/compare.d/*.sh; do
  name=$(basename "$script")
  echo "# $name: running"
  bash "$script" "$build" >"$out"
  rc=$?
  # A noisy case is measured once more: the script runs again and its new lines take
  # the places of the noisy ones (a case still noisy then is reported so).
  noisy_now=$(awk -v limit="$limit" "$verdict_awk"'
    $1 == "RATIO" && judge($5 + 0, $6, spread_of($7)) == "noisy" { print $2 }' "$out")
  if [ "$rc" -eq 0 ] && [ -n "$noisy_now" ]; then
    echo "# $name: noisy ($(paste -sd' ' <<<"$noisy_now")): running again"
    if bash "$script" "$build" >"$again"; then
      awk -v cases="$noisy_now" 'BEGIN { n = split(cases, c, "\n"); for (i = 1; i <= n; i++) want[c[i]] = 1 }
        NR == FNR { if ($1 == "RATIO" && ($2 in want)) redo[$2] = $0; next }
        $1 == "RATIO" && ($2 in redo) { print redo[$2]; next }
        { print }' "$again" "$out" >"$out.new" && mv "$out.new" "$out"
    fi
  fi
  # One line of counts, then the script's lines as they are to be shown.
  report=$(awk -v script="$name" -v limit="$limit" "$verdict_awk"'
    function num(s) { return s ~ /^[0-9]+(\.[0-9]*)?([eE][-+]?[0-9]+)?$/ }
    /^#/ { shown[++n] = $0; next }
    /^[[:space:]]*$/ { next }
    $1 != "RATIO" { shown[++n] = "# " script ": " $0; next }
    {
      goal = $6
      ok = NF >= 6 && num($3) && num($4) && num($5) && (goal == "-" || goal ~ /^(<=|>=)[0-9]+(\.[0-9]*)?$/)
      if (!ok) {
        shown[++n] = "# " script ": malformed (want RATIO <case> <ours_ms> <peer_ms> <ours/peer> <goal> [spread=<s>] <note>): " $0
        bad++
        next
      }
      skip = 6
      spread = ""
      if ($7 ~ /^spread=/) { spread = substr($7, 8); skip = 7 }
      note = $0
      for (f = 1; f <= skip; f++) sub(/^[[:space:]]*[^[:space:]]+/, "", note)
      sub(/^[[:space:]]+/, "", note)
      verdict = judge($5 + 0, goal, spread + 0)
      if (verdict == "met") good++
      else if (verdict == "MISSED") { lost++; lostnames = lostnames " " $2 }
      else if (verdict == "noisy") { loud++; loudnames = loudnames " " $2 }
      else kept++
      cases++
      line[++n] = sprintf("RATIO %-24s %10s %10s %8s %-6s %6s", $2, $3, $4, $5, goal, spread == "" ? "" : sprintf("%.0f%%", spread * 100))
      notes[n] = note
      verdicts[n] = verdict
      if (length(note) > width) width = length(note)
    }
    END {
      printf "%d %d %d %d %d %d|%s|%s\n", cases, good + 0, lost + 0, loud + 0, kept + 0, bad + 0, lostnames, loudnames
      for (i = 1; i <= n; i++) {
        if (i in line) {
          s = line[i] " " notes[i]
          if (verdicts[i] != "") s = sprintf("%s %-" width "s  %s", line[i], notes[i], verdicts[i])
          print s
        } else print shown[i]
      }
    }' "$out")
  IFS='|' read -r counts lostnames loudnames <<<"$(head -n 1 <<<"$report")"
  read -r cases good lost loud kept bad <<<"$counts"
  tail -n +2 <<<"$report"
  met=$((met + good)) missed=$((missed + lost)) noisy=$((noisy + loud)) record=$((record + kept))
  missed_cases="$missed_cases${lostnames:+ $lostnames}"
  noisy_cases="$noisy_cases${loudnames:+ $loudnames}"
  why=""
  if [ "$rc" -ne 0 ]; then why="exit $rc"
  elif [ "$bad" -gt 0 ]; then why="$bad malformed line(s)"
  elif [ "$cases" -eq 0 ]; then why="no RATIO line"
  fi
  if [ -n "$why" ]; then
    echo "# $name: FAILED ($why)"
    failed=$((failed + 1)) failed_scripts="$failed_scripts $name"
  fi
done

listed() { [ -n "$1" ] && echo " ($(tr -s ' ' '\n' <<<"$1" | sed '/^$/d' | paste -sd, | sed 's/,/, /g'))"; }
echo "compare: $met met, $missed MISSED$(listed "$missed_cases"), $noisy noisy$(listed "$noisy_cases")," \
  "$record for the record," \
  "$failed script(s) failed$(listed "$failed_scripts")"
[ "$missed" -eq 0 ] && [ "$failed" -eq 0 ]
