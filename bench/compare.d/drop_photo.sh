#!/usr/bin/env bash
# A 6000 x 4000 JPEG dropped from a library strip's record onto the empty A4 page of a
# 1920 x 1080 document zoomed to fit, at the resample method "High" (at most 300 dpi):
# ours from the drop (decode and reduction into the photo's resource) to the end of the
# repaint that shows it, on one row worker (drop_photo_bench). The peer does the same
# work on one thread, each step timed by vips itself: `vips thumbnail` of the JPEG to
# the decoded resource's size the bench prints, then `vips resize` of that to the size
# the photo covers on screen.
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
bench="$build/bench/drop_photo_bench"
need_bench "$bench"
need_tool vips libvips-tools
work=$(mktemp -d /dev/shm/orvelle-drop.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --write-photo="$work/photo.jpg" || fail "cannot write the photo"
sizes=$("$bench" --photo="$work/photo.jpg" --sizes) || fail "no sizes"
read -r dw dh < <(awk '$1 == "decoded" { split($2, s, "x"); print s[1], s[2] }' <<<"$sizes")
read -r sw sh < <(awk '$1 == "screen" { split($2, s, "x"); print s[1], s[2] }' <<<"$sizes")
[ -n "$dw" ] && [ -n "$sw" ] || fail "the bench printed no sizes"

# The decoded size as vips's thumbnail makes it (its longer side), then the scale from
# there to the screen.
vips thumbnail "$work/photo.jpg" "$work/decoded.v" "$dw" --height "$dh" --size both
scale=$(awk -v a="$sw" -v b="$dw" 'BEGIN { printf "%.6f", a / b }')
vscale=$(awk -v a="$sh" -v b="$dh" 'BEGIN { printf "%.6f", a / b }')

ours=$(pick "$(gbench "$bench" --photo="$work/photo.jpg")" BM_DropPhoto/iterations:3)
thumb=$(vips_ms 1 thumbnail "$work/photo.jpg" "$work/decoded.v" "$dw" --height "$dh" --size both)
resize=$(vips_ms 1 resize "$work/decoded.v" "$work/screen.v" "$scale" --vscale "$vscale")
peer=$(awk -v a="$thumb" -v b="$resize" 'BEGIN { split(a, A, "~"); split(b, B, "~");
  printf "%.3f~%.4f\n", A[1] + B[1], (A[2] > B[2] ? A[2] : B[2]) }')
ratio_line drop_photo_24mp "$ours" "$peer" '<=1.5' \
  "6000x4000 JPEG to ${dw}x${dh}, shown at ${sw}x${sh}, one thread each; peer vips thumbnail + vips resize"
