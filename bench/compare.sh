#!/usr/bin/env bash
# Runs each benchmark beside the peer doing the same work on the same input (every
# script in compare.d/), holds each case to its goal and exits non-zero when a case
# misses its goal, a script fails, or a script prints no case.
#
# A script prints per case:  RATIO <case> <ours_ms> <peer_ms> <ours/peer> <goal> <note>
# goal: <=X  ours/peer at most X (lower is better)
#       >=X  the fourth field is a speed-up, at least X (higher is better)
#       -    for the record, no goal
# The note, free text to the end of the line, says what is compared where it is not
# like for like. This prints the line with its columns lined up and `met` or `MISSED`
# appended (nothing for -); lines starting with # are passed on.
#
# Usage: bash bench/compare.sh [build folder]   (COMPARE_RUNS=n: best of n, default 5)
set -uo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
[ -d "$build/bench" ] || { echo "compare: no $build/bench: build first (cmake --build $build -j 3)" >&2; exit 2; }

echo "# case, ours ms, peer ms, ours/peer (lower is better), goal, note, met or MISSED;" \
  "a >= goal holds a speed-up (higher is better), - is for the record"

met=0 missed=0 record=0 failed=0 missed_cases="" failed_scripts=""
out=$(mktemp)
trap 'rm -f "$out"' EXIT
shopt -s nullglob
for script in "$here"/compare.d/*.sh; do
  name=$(basename "$script")
  echo "# $name: running"
  bash "$script" "$build" >"$out"
  rc=$?
  # One line of counts, then the script's lines as they are to be shown.
  report=$(awk -v script="$name" '
    function num(s) { return s ~ /^[0-9]+(\.[0-9]*)?([eE][-+]?[0-9]+)?$/ }
    /^#/ { shown[++n] = $0; next }
    /^[[:space:]]*$/ { next }
    $1 != "RATIO" { shown[++n] = "# " script ": " $0; next }
    {
      goal = $6
      ok = NF >= 6 && num($3) && num($4) && num($5) && (goal == "-" || goal ~ /^(<=|>=)[0-9]+(\.[0-9]*)?$/)
      if (!ok) {
        shown[++n] = "# " script ": malformed (want RATIO <case> <ours_ms> <peer_ms> <ours/peer> <goal> <note>): " $0
        bad++
        next
      }
      note = $0
      for (f = 1; f <= 6; f++) sub(/^[[:space:]]*[^[:space:]]+/, "", note)
      sub(/^[[:space:]]+/, "", note)
      if (goal == "-") verdict = ""
      else if (substr(goal, 1, 2) == "<=") verdict = $5 + 0 <= substr(goal, 3) + 0 ? "met" : "MISSED"
      else verdict = $5 + 0 >= substr(goal, 3) + 0 ? "met" : "MISSED"
      if (verdict == "met") good++
      else if (verdict == "MISSED") { lost++; lostnames = lostnames " " $2 }
      else kept++
      cases++
      line[++n] = sprintf("RATIO %-24s %10s %10s %8s %-6s", $2, $3, $4, $5, goal)
      notes[n] = note
      verdicts[n] = verdict
      if (length(note) > width) width = length(note)
    }
    END {
      printf "%d %d %d %d %d%s\n", cases, good + 0, lost + 0, kept + 0, bad + 0, lostnames
      for (i = 1; i <= n; i++) {
        if (i in line) {
          s = line[i] " " notes[i]
          if (verdicts[i] != "") s = sprintf("%s %-" width "s  %s", line[i], notes[i], verdicts[i])
          print s
        } else print shown[i]
      }
    }' "$out")
  read -r cases good lost kept bad lostnames <<<"$(head -n 1 <<<"$report")"
  tail -n +2 <<<"$report"
  met=$((met + good)) missed=$((missed + lost)) record=$((record + kept))
  missed_cases="$missed_cases${lostnames:+ $lostnames}"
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
echo "compare: $met met, $missed MISSED$(listed "$missed_cases"), $record for the record," \
  "$failed script(s) failed$(listed "$failed_scripts")"
[ "$missed" -eq 0 ] && [ "$failed" -eq 0 ]
