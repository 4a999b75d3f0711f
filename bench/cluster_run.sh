#!/usr/bin/env bash
# Throughput of the result endpoint: one velmora-server process over its SQLite file, then 1, 2
# and 4 processes over one PostgreSQL database behind HAProxy (scripts/server_cluster.sh), each
# with 16, 32 and 64 clients, driven by result_load (many connections on a few threads). Prints
# requests per second, p50/p99 latency and the CPU time each piece spent per request.
#
#   bench/cluster_run.sh [build folder, default build/release] [first port, default 28765]
#
# Build first: cmake --build build/release --target velmora-server result_load
#
# VELMORA_PIN=1: one core per server process (cores 0-3, as on separate machines), the database
#   on 4-7, HAProxy on 8-11 and the load on the rest, so that a process count measures capacity
#   rather than what one process can already spread over a shared machine (needs 15 cores).
# VELMORA_NICE=-10: everything measured runs at that priority (negative needs root), so that
#   other work on a shared machine does not take the pinned cores.
# VELMORA_CLUSTER_BASE=/dev/shm: where the database's folder goes (default $TMPDIR or /tmp);
#   its file system is printed, since a durable commit waits for the disk's flush.
# ROUNDS (default 2), SECONDS_EACH (default 4), CLIENTS (default "16 32 64").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
port=${2:-28765}
server="$build/app/velmora-server"
load="$build/bench/result_load"
rounds=${ROUNDS:-2} seconds=${SECONDS_EACH:-4} clients=${CLIENTS:-16 32 64}
base=${VELMORA_CLUSTER_BASE:-${TMPDIR:-/tmp}}
prio=()
[ -z "${VELMORA_NICE:-}" ] || prio=(nice -n "$VELMORA_NICE")
loadcpus=""
if [ -n "${VELMORA_PIN:-}" ]; then
  export VELMORA_SERVER_CPUS="0 1 2 3" VELMORA_DB_CPUS="4-7" VELMORA_PROXY_CPUS="8-11"
  loadcpus="12-$(( $(nproc) - 1 ))"
fi
run_load() { "${prio[@]}" ${loadcpus:+taskset -c $loadcpus} "$load" --threads 3 --seconds "$seconds" --warmup 0.5 "$@" || true; }
# CPU ticks of processes: PIDS, or "children-of:PID" (the database's server and the backends it has
# now; a backend started during a run counts whole).
ticks() {
  local t=0 p pids=()
  for p in "$@"; do
    if [[ $p == children-of:* ]]; then pids+=("${p#children-of:}" $(ps -o pid= --ppid "${p#children-of:}")); else pids+=("$p"); fi
  done
  for p in "${pids[@]}"; do [ -r "/proc/$p/stat" ] && t=$(( t + $(awk '{print $14 + $15}' "/proc/$p/stat" 2>/dev/null || echo 0) )); done
  echo $t
}
# CPU per request (µs) of each group of processes over one run: NAME=PIDS… then the load's output.
measure() {  # LOAD-ARGS -- NAME "PIDS" …
  local args=() names=() before=() groups=()
  while [ "$1" != -- ]; do args+=("$1"); shift; done; shift
  while [ $# -gt 0 ]; do names+=("$1"); groups+=("$2"); before+=("$(ticks $2)"); shift 2; done
  local out; out=$(run_load "${args[@]}"); echo "$out"
  local n; n=$(sed -nE 's/.*: ([0-9]+) requests.*/\1/p' <<<"$out"); [ "${n:-0}" -gt 0 ] || return 0
  local line="   CPU per request:" i
  for i in "${!names[@]}"; do
    line+=$(awk -v d=$(( $(ticks ${groups[$i]}) - ${before[$i]} )) -v hz="$(getconf CLK_TCK)" -v n="$n" -v s="$seconds" \
      -v name="${names[$i]}" 'BEGIN { printf " %s %.0f µs", name, d / hz / (n * (s + 0.5) / s) * 1e6 }')
  done
  echo "$line"
}
uptime
echo "database folder under $base ($(df --output=fstype "$base" | tail -1))"

for round in $(seq 1 "$rounds"); do
  echo "== round $round: one process, SQLite (direct, a new connection per request)"
  data=$(mktemp -d "$base/velmora-bench-sqlite-XXXXXX")
  "${prio[@]}" ${VELMORA_PIN:+taskset -c 0} "$server" --data "$data" --content "$root/content" --port "$port" 2>/dev/null >"$data/out" &
  pid=$!
  for _ in $(seq 1 100); do grep -q listening "$data/out" 2>/dev/null && break; sleep 0.1; done
  for c in $clients; do measure --target "127.0.0.1:$port" --connections "$c" --new-connection -- server "$pid"; done
  kill "$pid"; wait "$pid" 2>/dev/null || true
  rm -rf "$data"

  for n in 1 2 4; do
    echo "== round $round: $n processes, PostgreSQL, HAProxy (kept-alive clients; a new server connection per request)"
    dir=$(mktemp -d "$base/velmora-cluster-XXXXXX")
    "${prio[@]}" "$root/scripts/server_cluster.sh" start --dir "$dir" --port "$port" --processes "$n" --server "$server" >/dev/null
    servers=$(for i in $(seq 1 "$n"); do cat "$dir/node$i.pid"; done)
    pm=$(head -1 "$dir/pg/postmaster.pid")
    for c in $clients; do
      measure --target "127.0.0.1:$port" --connections "$c" -- servers "$servers" postgres "children-of:$pm" \
        haproxy "$(cat "$dir/haproxy.pid")"
    done
    "$root/scripts/server_cluster.sh" stop --dir "$dir"
  done
done
