#!/usr/bin/env bash
# Checks that every project include points down the layer list or stays in its own
# layer, that nothing below qtbridge/ includes Qt, and that the application's folders
# keep to their shape: only the window itself and the program that makes it include the
# main window (the shell's controllers reach it through the shell host), app/common
# includes no other folder of app/ but app/io, and the folders of app/ include each other
# in no circle, of two folders or more (one way is fine: app/wizard may include
# app/library). Run by CTest.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# Bottom up. A file belongs to the longest listed folder that holds it.
layers="platform/rtl platform/gfx platform/xml platform/imaging platform/text platform/metafile
  platform/ui platform/db
  engine/raster engine/io engine/resources engine/text engine/control
  engine
  engine/edit engine/print
  effects shapes
  panels/io app/io
  qtbridge panels app"

includes() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git grep -n -E '^#include [<"]' -- '*.h' '*.cpp'
  else
    grep -rn -E '^#include [<"]' --include='*.h' --include='*.cpp' platform engine effects shapes qtbridge panels app \
      2>/dev/null || true
  fi
}

found=$(includes)

status=0
printf '%s\n' "$found" | awk -v layers="$layers" '
  BEGIN { n = split(layers, L, /[ \n]+/); for (i = 1; i <= n; i++) if (L[i] == "qtbridge") qt = i }
  function rank(path,   i, best, len) {
    best = 0; len = 0
    for (i = 1; i <= n; i++)
      if (L[i] != "" && index(path, L[i] "/") == 1 && length(L[i]) > len) { best = i; len = length(L[i]) }
    return best
  }
  {
    split($0, f, ":"); file = f[1]; line = f[2]
    own = rank(file); if (!own) next
    if (match($0, /#include "[^"]+"/)) {
      target = substr($0, RSTART + 10, RLENGTH - 11); theirs = rank(target)
      if (theirs > own) { printf "%s:%s: includes %s, a layer above (%s over %s)\n", file, line, target, L[theirs], L[own]; bad = 1 }
    } else if (own < qt && $0 ~ /#include <Q[A-Za-z]*(\/[A-Za-z]*)?>/) {
      printf "%s:%s: includes Qt below qtbridge/\n", file, line; bad = 1
    }
  }
  END { exit bad }' || status=1

# The application's folders, product files only (tests may build the window).
printf '%s\n' "$found" | awk '
  {
    split($0, f, ":"); file = f[1]; line = f[2]
    if (file !~ /^(platform|engine|effects|shapes|qtbridge|panels|app)\// || !match($0, /#include "app\/[^"]+"/)) next
    target = substr($0, RSTART + 10, RLENGTH - 11)
    if (target == "app/shell/main_window.h" && file !~ /^app\/shell\/(main_window|program)\.(h|cpp)$/) {
      printf "%s:%s: includes the main window, which only the window and the program do\n", file, line; bad = 1
    }
    if (index(file, "app/") != 1) next
    split(file, a, "/"); split(target, b, "/"); from = a[2]; to = b[2]
    if (from == "common" && to != "common" && to != "io") {
      printf "%s:%s: includes %s, but app/common includes no other folder of app/ but app/io\n", file, line, target; bad = 1
    }
    if (from != to && !((from SUBSEP to) in edge)) {
      edge[from SUBSEP to] = file ":" line ": includes " target
      out[from] = out[from] " " to
    }
  }
  # A breadth-first walk from to back to from: the folders on the way, or "" for none.
  function path(to, from,   queue, head, tail, seen, prev, n, succ, i, node, p) {
    head = tail = 1; queue[1] = to; seen[to] = 1
    while (head <= tail) {
      node = queue[head++]
      if (node == from) {
        p = from
        while (node != to) { node = prev[node]; p = node " " p }
        return p
      }
      n = split(out[node], succ, " ")
      for (i = 1; i <= n; i++)
        if (!(succ[i] in seen)) { seen[succ[i]] = 1; prev[succ[i]] = node; queue[++tail] = succ[i] }
    }
    return ""
  }
  END {
    for (e in edge) {
      split(e, p, SUBSEP)
      way = path(p[2], p[1]); if (way == "") continue
      # Each circle once, named from its least folder.
      n = split(p[1] " " way, c, " "); n--
      least = 1
      for (i = 2; i <= n; i++) if (c[i] < c[least]) least = i
      name = ""
      for (i = 0; i <= n; i++) name = name (i ? " -> " : "") "app/" c[(least + i - 1) % n + 1]
      if (name in told) continue
      told[name] = 1; bad = 1
      printf "the folders of app/ include each other in a circle: %s\n", name
      for (i = 0; i < n; i++) printf "  %s\n", edge[c[(least + i - 1) % n + 1] SUBSEP c[(least + i) % n + 1]]
    }
    exit bad
  }' || status=1

exit $status
