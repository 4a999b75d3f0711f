#!/usr/bin/env bash
# Wall time of one whole `velmora-cli run` process: a 12-block program with a loop, played to
# the win at speed 1 (about eleven simulated seconds). Target: under 100 ms per run.
#
#   bench/cli_run.sh [path/to/velmora-cli] [runs]
#
# Build the CLI in Release first, e.g.
#   cmake -S . -B build/h-result-rel -G Ninja -DCMAKE_BUILD_TYPE=Release
#   cmake --build build/h-result-rel -j4 --target velmora-cli
#
# No content stage allows twelve blocks and a loop, so the stage is content/stage_04 (the secret
# switch) with its block limit raised to 12 and one loop block allowed; nothing else changes.
# Uses hyperfine when it is installed, otherwise a loop timed with date +%s%N.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cli="${1:-$root/build/h-result-rel/app/velmora-cli}"
runs="${2:-50}"
[[ -x "$cli" ]] || { echo "cli_run.sh: no velmora-cli at $cli (build it in Release first)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
stage="$work/stage_04_twelve_blocks.json"
python3 - "$root/content/stage_04_the_secret_switch.json" "$stage" <<'EOF'
import json, sys
stage = json.load(open(sys.argv[1]))
limits = [l for l in stage["limitation"] if l["typeId"] not in (10, 13)]
limits += [{"typeId": 10, "limitCount": 1}, {"typeId": 13, "limitCount": 12}]
stage["limitation"] = limits
json.dump(stage, open(sys.argv[2], "w"))
EOF

# Five pauses, a step north and back, north, to the switch and back, then a loop of three
# steps north to the flag: twelve blocks, every one of them run.
program="Stop,Stop,Stop,Stop,Stop,N,S,N,E,W,LP_L3,N,LP_end"
# The play alone, with no game server (a fresh server in each run's fresh data folder adds about
# 0.3 s, most of it its new databases reaching the disk); BENCH_WITH_SERVER=1 measures that too.
args=(run --stage "$stage" --program "$program" --speed 1)
[[ "${BENCH_WITH_SERVER:-0}" == 1 ]] || args+=(--no-server)

# The play itself must be what is measured: a win with all twelve blocks.
report="$("$cli" "${args[@]}")"
python3 - "$report" <<'EOF'
import json, sys
r = json.loads(sys.argv[1])
assert r["ending"] == "won" and r["blocks"] == 12, r
print(f"play: ending {r['ending']}, {r['blocks']} blocks, {r['seconds']} simulated seconds")
EOF

if command -v hyperfine >/dev/null 2>&1; then
    hyperfine --warmup 3 --runs "$runs" --shell=none "$cli ${args[*]}"
    exit 0
fi

for _ in 1 2 3; do "$cli" "${args[@]}" >/dev/null; done  # warm the caches
times=()
for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$cli" "${args[@]}" >/dev/null
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
done
printf '%s\n' "${times[@]}" | sort -n | awk -v runs="$runs" '
    { t[NR] = $1; sum += $1 }
    END {
        printf "velmora-cli run, %d runs: mean %.1f ms, median %.1f ms, min %.1f ms, max %.1f ms (target < 100 ms)\n",
               runs, sum / NR / 1000, t[int((NR + 1) / 2)] / 1000, t[1] / 1000, t[NR] / 1000
    }'
