#!/usr/bin/env bash
# The colour and mask effects on a 6000 x 4000 RGBA photo beside libvips and LittleCMS's
# own tool doing the same work on the same pixels, on one thread each (the goals) and on
# all our row workers for the record:
#   bright_contrast  our table pass          vips maplut with the same 256-entry table
#                                            (identity on alpha); and on the most workers
#                                            (8, or the processors allowed where fewer)
#                                            against the floor of a plain read-modify-write
#                                            of as many bytes on as many threads (in
#                                            process, bench/bandwidth_floor.h, judged only
#                                            where it agrees with colour_pass_bench's),
#                                            and on 1 and 3 for the record
#   sepia            our sepia               vips recomb with the same luminance weights
#                                            (vips also writes alpha through the matrix)
#   proof            our soft proof          LittleCMS's cmsDoTransform in process over
#                                            the same pixels, the same profiles, intent
#                                            and flags, one call on one thread
#   feather          the feather mask's map  vips convsep of the alpha band with the same
#                                            box of 31
#   sharpen, filter  ours                    vips conv with the same 3 x 3 kernel (vips
#                                            convolves alpha too, we leave it); and the
#                                            sharpen against our own filter on the same
#                                            picture, one worker each
#
# vips's time is its own evaluation time less that of `vips copy` of the same input to
# /dev/null (compare_lib.sh). The proof's peer runs in the same program as ours, so no
# file I/O is in either time; it runs on one thread: the line of the most workers is
# held to a goal of its own, 2 / workers (0.25 on 8).
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
bench="$build/bench/colour_effects_bench"
need_bench "$bench"
need_tool vips libvips-tools
icc=/usr/share/color/icc/ghostscript
[ -f "$icc/default_cmyk.icc" ] || fail "$icc/default_cmyk.icc is missing (libgs-common)"
work=$(mktemp -d /dev/shm/orvelle-colour.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --write-input="$work/in.raw"
vips rawload "$work/in.raw" "$work/in.v" 6000 4000 4
vips extract_band "$work/in.v" "$work/alpha.v" 3
ln -s /dev/null "$work/null.raw"

# The brightness/contrast table (brightness 10, contrast 1.5; Python rounds halves to
# even as we do), identity in the alpha band; the sepia weights; the kernels.
python3 - "$work" <<'PY'
import sys
w = sys.argv[1]
t = [max(0, min(255, round((i - 127) * 1.5 + 127 + 10))) for i in range(256)]
open(w + "/lut.raw", "wb").write(bytes(b for i in range(256) for b in (t[i], t[i], t[i], i)))
y = "%g %g %g 0" % (61 / 256, 174 / 256, 21 / 256)
open(w + "/sepia.mat", "w").write("4 4\n%s\n%s\n%s\n0 0 0 1\n" % (y, y, y))
open(w + "/box.mat", "w").write("31 1 31 0\n" + " ".join(["1"] * 31) + "\n")
open(w + "/sharpen.mat", "w").write("3 3 100 0\n-15 -15 -15\n-15 220 -15\n-15 -15 -15\n")
open(w + "/filter.mat", "w").write("3 3 16 0\n1 2 1\n2 4 2\n1 2 1\n")
PY
vips rawload "$work/lut.raw" "$work/lut.v" 256 1 4

res=$(gbench "$bench" --input="$work/in.raw")

# vips_case CASE GOAL BENCHMARK IN "OP ARGS": the two lines of vips_lines. On a busy
# machine vips's share of a cheap pass can vanish in the time vips takes to move the
# pixels at all; then the case says so in a comment instead of printing a ratio of
# noise, and the other cases still run.
vips_case() {
  local lines
  if lines=$(vips_lines "$1" "$2" "$res" "$3" "$4" "$work/null.raw" "$5" 2>&1); then
    echo "$lines"
  else
    echo "# $1: no ratio: $(echo "$lines" | head -1)"
  fi
}
vips_case bright_contrast '<=1.0' BM_BrightContr "$work/in.v" "maplut $work/in.v $work/null.raw $work/lut.v"
most=$(most_workers)
[ "$(pick "$res" "BM_BrightContr/$most" workers)" = "$most" ] || fail "BM_BrightContr/$most did not run $most workers"
other=$(gbench "$build/bench/colour_pass_bench" --benchmark_filter='^BM_PlainPass/1/')
goal='<=1.3' why=""
floors_agree "$(pick "$res" BM_PlainPass/1)" "$(pick "$other" BM_PlainPass/1)" ||
  goal=- why="not judged, the floor differs between the programs: "
ratio_line bright_contrast_floor "$(pick "$res" "BM_BrightContr/$most")" "$(pick "$res" "BM_PlainPass/$most")" "$goal" \
  "${why}$most row workers against a plain read-modify-write of as many bytes on $most threads"
ratio_line bright_contrast_floor_1 "$(pick "$res" BM_BrightContr/1)" "$(pick "$res" BM_PlainPass/1)" - \
  "1 row worker against the plain read-modify-write on 1 thread"
ratio_line bright_contrast_floor_3 "$(pick "$res" BM_BrightContr/3)" "$(pick "$res" BM_PlainPass/3)" - \
  "3 row workers against the plain read-modify-write on 3 threads"
vips_case sepia '<=1.0' BM_Sepia "$work/in.v" "recomb $work/in.v $work/null.raw $work/sepia.mat"
vips_case feather '<=0.5' BM_Feather "$work/alpha.v" "convsep $work/alpha.v $work/null.raw $work/box.mat --precision integer"
vips_case sharpen '<=1.0' BM_Sharpen "$work/in.v" "conv $work/in.v $work/null.raw $work/sharpen.mat --precision integer"
ratio_line sharpen_vs_filter "$(pick "$res" BM_Sharpen/1)" "$(pick "$res" BM_Filter/1)" '<=1.5' \
  "ours against ours: sharpen 8 neighbours at 15 against the 3 x 3 filter 1 2 1 / 2 4 2 / 1 2 1, one row worker each"
vips_case filter '<=1.0' BM_Filter "$work/in.v" "conv $work/in.v $work/null.raw $work/filter.mat --precision integer"

ratio_line proof "$(pick "$res" BM_Proof/1)" "$(pick "$res" BM_ProofLcms)" '<=1.1' \
  "one thread each: 1 row worker, a cmsDoTransform per row, against one cmsDoTransform over the picture"
[ "$(pick "$res" "BM_Proof/$most" workers)" = "$most" ] || fail "BM_Proof/$most did not run $most workers"
ratio_line proof_8 "$(pick "$res" "BM_Proof/$most")" "$(pick "$res" BM_ProofLcms)" "<=$(awk -v w="$most" 'BEGIN { printf "%.3g", 2 / w }')" \
  "$most row workers (8, or the processors allowed where fewer), rows split, one shared transform, against cmsDoTransform on its one thread; goal 2 / workers"
