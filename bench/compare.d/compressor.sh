#!/usr/bin/env bash
# The byte compressor against zlib levels 1 and 6 on the same data, in one run.
# One line per case:
#   RATIO <case> <ours_ms> <zlib6_ms> <ours/zlib6> zlib1_ms=<ms> vs_zlib1=<ours/zlib1>
#         size_ratio_zlib6=<our bytes/zlib6 bytes> size_ratio_zlib1=<our bytes/zlib1 bytes>
set -euo pipefail
build=${1:?build folder}
bin="$build/bench/compressor_bench"
[ -x "$bin" ] || { echo "compare: $bin was not built"; exit 1; }
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$bin" --benchmark_format=json --benchmark_min_time=0.2 >"$json" 2>/dev/null
python3 - "$json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
data = ["photo", "flat", "random"]
def find(prefix, *args):
    name = prefix + "/" + "/".join(str(a) for a in args)
    for r in runs:
        if r["name"] == name or r["name"].startswith(name + "/"):
            return r
    raise SystemExit("compare: no result for " + name)
for way in ("Compress", "Decompress"):
    for i, d in enumerate(data):
        ours = find("BM_Ours" + way, i)
        z1 = find("BM_Zlib" + way, i, 1)
        z6 = find("BM_Zlib" + way, i, 6)
        o, a, b = ours["real_time"], z6["real_time"], z1["real_time"]
        print("RATIO %s_%s %.3f %.3f %.3f zlib1_ms=%.3f vs_zlib1=%.3f size_ratio_zlib6=%.3f size_ratio_zlib1=%.3f" % (
            way.lower(), d, o, a, o / a, b, o / b,
            ours["packed"] / z6["packed"], ours["packed"] / z1["packed"]))
PY
