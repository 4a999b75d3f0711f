#!/usr/bin/env bash
# Wall time of one whole `velmora-cli run` process: a 12-block program with a loop, played to
# the win at speed 1 (about eleven simulated seconds). Target: under 10 ms per run.
# Measured the same way in the same run, side by side: `velmora-cli --help` (loading and starting
# the program, no play) and the floor, an empty C program linked against the same shared
# libraries as velmora-cli (its NEEDED entries), so the part that is the play's own shows.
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

# The floor: an empty program with velmora-cli's shared libraries.
floor="$work/floor"
needed=()
while read -r lib; do
    case "$lib" in
        libc.so.*|libm.so.*|libgcc_s.so.*|ld-linux*) ;;
        lib*.so*) needed+=("-l:$lib") ;;
    esac
done < <(readelf -d "$cli" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
echo 'int main(void) { return 0; }' > "$work/floor.c"
cc -O2 "$work/floor.c" -o "$floor" -Wl,--no-as-needed "${needed[@]}" -lm
echo "floor: an empty program with the ${#needed[@]} libraries velmora-cli names besides libc, libm, libgcc_s: ${needed[*]}"

if command -v hyperfine >/dev/null 2>&1; then
    hyperfine --warmup 3 --runs "$runs" --shell=none -N "$cli ${args[*]}" "$cli --help" "$floor"
    exit 0
fi

# Interleaved, so that the three see the same load.
for _ in 1 2 3; do "$cli" "${args[@]}" >/dev/null; "$cli" --help >/dev/null; "$floor"; done  # warm the caches
# Microseconds from bash's own clock (EPOCHREALTIME: no process is started to read it).
run_t=() help_t=() floor_t=()
for ((i = 0; i < runs; i++)); do
    a=${EPOCHREALTIME/[.,]/}; "$cli" "${args[@]}" >/dev/null; b=${EPOCHREALTIME/[.,]/}
    "$cli" --help >/dev/null; c=${EPOCHREALTIME/[.,]/}
    "$floor"; d=${EPOCHREALTIME/[.,]/}
    run_t+=($((b - a))); help_t+=($((c - b))); floor_t+=($((d - c)))
done
report() {
    local name="$1"; shift
    printf '%s\n' "$@" | sort -n | awk -v name="$name" '
        { t[NR] = $1; sum += $1 }
        END {
            printf "%-22s %d runs: mean %6.2f ms, median %6.2f ms, min %6.2f ms, max %6.2f ms\n",
                   name, NR, sum / NR / 1000, t[int((NR + 1) / 2)] / 1000, t[1] / 1000, t[NR] / 1000
        }'
}
report "velmora-cli run" "${run_t[@]}"
report "velmora-cli --help" "${help_t[@]}"
report "floor (same libraries)" "${floor_t[@]}"
echo "(target: velmora-cli run under 10 ms)"
