#!/usr/bin/env bash
# Inflating a 64 MiB document image (zlib_bench) into the spill stream against zlib's
# own inflate loop on the same input into memory already sized for the result, one
# thread each. Ours writes all but the first 4 MiB to its temporary file (the page cache,
# as a rule) and closes it again; the peer keeps it all in memory.
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
res=$(gbench "$build/bench/zlib_bench")
ratio_line inflate_64mb "$(pick "$res" BM_OursInflate)" "$(pick "$res" BM_ZlibInflate)" '<=1.3' \
  "ours into the spill stream (a file past 4 MiB), zlib into sized memory"
