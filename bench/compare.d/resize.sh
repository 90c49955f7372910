#!/usr/bin/env bash
# Lanczos reduction of a 6000 x 4000 picture to 2480 x 1654: our stretch transfer
# against libvips on the same pixels. Both work on four channels; vips reads its own
# uncompressed format, so its time is the resize, its start-up and the write.
# Prints: RATIO resize <ours_ms> <peer_ms> <ours/peer>
set -euo pipefail
build=${1:-build}
bin="$build/bench/resize_bench"
[ -x "$bin" ] || { echo "resize.sh: $bin not built" >&2; exit 1; }
command -v vips >/dev/null || { echo "resize.sh: vips not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bin" --write-input="$work/in.ppm"
vips bandjoin_const "$work/in.ppm" "$work/in.v" 255

ours=$("$bin" --input="$work/in.ppm" --report-ms)

# 6000 x 0.41333 = 2480; the height needs its own scale to land on 1654.
peer=""
for _ in 1 2 3 4 5; do
  t0=$(date +%s%N)
  vips resize "$work/in.v" "$work/out.v" 0.41333 --vscale 0.4135 --kernel lanczos3
  t1=$(date +%s%N)
  ms=$(( (t1 - t0) / 1000000 ))
  if [ -z "$peer" ] || [ "$ms" -lt "$peer" ]; then peer=$ms; fi
done
size=$(vipsheader -f width "$work/out.v")x$(vipsheader -f height "$work/out.v")
[ "$size" = "2480x1654" ] || { echo "resize.sh: vips made $size" >&2; exit 1; }

awk -v o="$ours" -v p="$peer" 'BEGIN { printf "RATIO resize %.1f %.1f %.3f\n", o, p, (p > 0 ? o / p : 0) }'
