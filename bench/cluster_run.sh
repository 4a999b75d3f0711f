#!/usr/bin/env bash
# Throughput of the result endpoint: one velmora-server process over its SQLite file, then 1, 2
# and 4 processes over one PostgreSQL database behind HAProxy (scripts/server_cluster.sh), each
# with 16, 32 and 64 clients (bench_server against the running server).
#
#   bench/cluster_run.sh [build folder, default build/release] [first port, default 28765]
#
# Build first: cmake --build build/release --target velmora-server bench_server
#
# VELMORA_PIN=1: one core per server process (cores 0-3, as on separate machines), the database,
# HAProxy and the clients on the other cores, so that a process count measures capacity rather
# than what one process can already spread over a shared machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
port=${2:-28765}
server="$build/app/velmora-server"
bench="$build/bench/bench_server"
clients=()
if [ -n "${VELMORA_PIN:-}" ]; then
  last=$(( $(nproc) - 1 ))
  export VELMORA_SERVER_CPUS="0 1 2 3" VELMORA_OTHER_CPUS="4-$last"
  clients=(taskset -c "4-$last")
fi

echo "== one process, SQLite"
data=$(mktemp -d "${TMPDIR:-/tmp}/velmora-bench-sqlite-XXXXXX")
${VELMORA_PIN:+taskset -c 0} "$server" --data "$data" --port "$port" 2>/dev/null >"$data/out" &
pid=$!
for _ in $(seq 1 100); do grep -q listening "$data/out" 2>/dev/null && break; sleep 0.1; done
VELMORA_BENCH_SERVER="127.0.0.1:$port" "${clients[@]}" "$bench" --benchmark_counters_tabular=true 2>&1 | grep -E "clients|BM_" || true
kill "$pid"; wait "$pid" 2>/dev/null || true
rm -rf "$data"

for n in 1 2 4; do
  echo "== $n processes, PostgreSQL, HAProxy"
  dir=$("$root/scripts/server_cluster.sh" start --port "$port" --processes "$n" --server "$server" | tail -1)
  VELMORA_BENCH_SERVER="127.0.0.1:$port" "${clients[@]}" "$bench" --benchmark_counters_tabular=true 2>&1 | grep -E "clients|BM_" || true
  "$root/scripts/server_cluster.sh" stop --dir "$dir"
done
