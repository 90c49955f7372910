#!/usr/bin/env bash
# The tree of turned groups ten wide and five deep (page_render_bench: 11,111 page-sized
# groups on an A4 page, a rectangle in each of the last level's, about 56 MB), each case
# in a fresh process and held to a bound rather than a peer:
#   turned_tree_open       opened as the window opens a project (read, prepared, the page
#                          painted on a 1920 x 1080 view fitted to its width, its thumbnail
#                          drawn for the page list), against 5 s
#   turned_tree_open_peak  that process's peak resident memory, against 512 MB
#   turned_tree_body       the page-render fuzz body over the document's stream (the page
#                          drawn every way a user can ask for), against 5 s
#   turned_tree_body_peak  that process's peak resident memory, against 512 MB
# The tree is made once into ORVELLE_TURNED_TREE_CACHE (default $TMPDIR/orvelle-turned-
# tree-v2) and kept for the next run.
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
bench="$build/bench/page_render_bench"
need_bench "$bench"
cache=${ORVELLE_TURNED_TREE_CACHE:-${TMPDIR:-/tmp}/orvelle-turned-tree-v2}
res=$(warmup=0 gbench "$bench" --cache="$cache")
mb=$(awk -v b="$(pick "$res" BM_TurnedTreeOpen/iterations:1/manual_time bytes)" 'BEGIN { printf "%.0f MB", b / 1e6 }')
ratio_line turned_tree_open "$(pick "$res" BM_TurnedTreeOpen/iterations:1/manual_time)" 5000 '<=1.0' \
  "the 10 x 5 tree of turned groups ($mb) opened, painted at 1920x1080 and its thumbnail drawn, in a fresh process; against the bound of 5 s"
ratio_line turned_tree_open_peak "$(pick "$res" BM_TurnedTreeOpen/iterations:1/manual_time peak_mb)" 512 '<=1.0' \
  "peak resident MB (VmHWM) of that process, against 512 MB"
ratio_line turned_tree_body "$(pick "$res" BM_TurnedTreeBody/iterations:1/manual_time)" 5000 '<=1.0' \
  "the page-render fuzz body over the tree's document stream, in a fresh process; against the bound of 5 s"
ratio_line turned_tree_body_peak "$(pick "$res" BM_TurnedTreeBody/iterations:1/manual_time peak_mb)" 512 '<=1.0' \
  "peak resident MB (VmHWM) of that process, against 512 MB"
awk -v o="$(pick "$res" BM_TurnedTreeOpen/iterations:1/manual_time cache_mpx)" \
  -v r="$(pick "$res" BM_TurnedTreeOpen/iterations:1/manual_time read_ms)" \
  -v b="$(pick "$res" BM_TurnedTreeBody/iterations:1/manual_time cache_mpx)" \
  'BEGIN { printf "# turned_tree: the open read the file in %.0f ms and made %.1f Mpx of caches (the page at 1920x1080: 5.1 Mpx); the body made %.1f Mpx\n", r, o, b }'
