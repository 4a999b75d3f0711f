#!/usr/bin/env bash
# Several velmora-server processes over one PostgreSQL database, behind HAProxy, on this machine.
#
#   scripts/server_cluster.sh start [--dir DIR] [--port 8765] [--processes 4] [--server EXE] [--content DIR]
#   scripts/server_cluster.sh stop  --dir DIR
#   scripts/server_cluster.sh restart-server N --dir DIR     (kills process N and starts it again)
#   scripts/server_cluster.sh restart-db --dir DIR           (the database stops as in a crash and starts again)
#   scripts/server_cluster.sh add-account NAME --dir DIR     (the password is read from standard input)
#
# start makes DIR (a new temporary folder when not given, printed on the last line): a PostgreSQL
# cluster in DIR/pg reached only through a Unix socket in DIR (run as the unprivileged "postgres"
# user when this runs as root; the server refuses root), the database "velmora", N server
# processes on the ports after --port, each with its own data folder (packages built from the same
# catalogue) and HAProxy on 127.0.0.1:--port spreading requests over them. stop ends them all and
# removes DIR.
#
# VELMORA_SERVER_CPUS="0 1 2 3" pins server process N to the Nth core of the list (one process, one
# core, as on separate machines); VELMORA_OTHER_CPUS="4-14" puts PostgreSQL and HAProxy on those,
# or VELMORA_DB_CPUS and VELMORA_PROXY_CPUS each on their own. VELMORA_PG_CONF="name = value;…" adds
# settings to the database's postgresql.conf (a measured comparison, e.g. of commit settings).
set -euo pipefail

cmd=${1:-}
shift || true
dir="" port=8765 processes=4
root=$(cd "$(dirname "$0")/.." && pwd)
server="$root/build/release/app/velmora-server"
content="$root/content"
node=""
if [ "$cmd" = restart-server ] || [ "$cmd" = add-account ]; then node=${1:?which server or account}; shift; fi
while [ $# -gt 0 ]; do
  case "$1" in
    --dir) dir=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    --processes) processes=$2; shift 2 ;;
    --server) server=$2; shift 2 ;;
    --content) content=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

pgbin=${VELMORA_PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)}
as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }

# The core list of server N ("" when the servers are not pinned).
server_cpu() { local cpus=(${VELMORA_SERVER_CPUS:-}); [ ${#cpus[@]} -gt 0 ] && echo "${cpus[$(( ($1 - 1) % ${#cpus[@]} ))]}" || true; }
pin() { [ -n "$1" ] && echo "taskset -c $1" || true; }  # CPUS: the prefix that runs a program on them
start_server() {  # N
  local n=$1
  mkdir -p "$dir/node$n"
  $(pin "$(server_cpu "$n")") "$(cat "$dir/server.path")" --data "$dir/node$n" --content "$(cat "$dir/content.path")" --host 127.0.0.1 \
    --port "$(( $(cat "$dir/port") + n ))" --public-url "http://127.0.0.1:$(cat "$dir/port")/" --store "postgres:host=$dir dbname=velmora user=velmora" \
    >"$dir/node$n.out" 2>"$dir/node$n.log" &
  echo $! >"$dir/node$n.pid"
}
wait_listening() {  # N
  local n=$1
  for _ in $(seq 1 300); do
    grep -q "listening" "$dir/node$n.out" 2>/dev/null && return 0
    kill -0 "$(cat "$dir/node$n.pid")" 2>/dev/null || { echo "server $n ended:" >&2; tail -5 "$dir/node$n.log" >&2; return 1; }
    sleep 0.1
  done
  echo "server $n did not start" >&2; return 1
}
stop_pids() {  # FILE… : asks them all to end, waits up to 5 s, then kills what is left
  local pids=() f
  for f in "$@"; do [ -f "$f" ] && pids+=("$(cat "$f")"); done
  [ ${#pids[@]} -gt 0 ] || return 0
  kill "${pids[@]}" 2>/dev/null || true
  local alive p
  for _ in $(seq 1 50); do
    alive=0
    for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null && alive=1; done
    [ $alive -eq 1 ] || break
    sleep 0.1
  done
  kill -9 "${pids[@]}" 2>/dev/null || true
  rm -f "$@"
}

case "$cmd" in
  start)
    [ -x "$server" ] || { echo "no server at $server (build the velmora-server target)" >&2; exit 1; }
    [ -x "$pgbin/initdb" ] || { echo "PostgreSQL's programs are not installed (postgresql-15)" >&2; exit 1; }
    command -v haproxy >/dev/null || { echo "haproxy is not installed" >&2; exit 1; }
    [ -n "$dir" ] || dir=$(mktemp -d "${TMPDIR:-/tmp}/velmora-cluster-XXXXXX")
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    echo "$port" >"$dir/port"; echo "$processes" >"$dir/processes"
    realpath "$server" >"$dir/server.path"; realpath "$content" >"$dir/content.path"
    if [ "$(id -u)" -eq 0 ]; then
      chown postgres: "$dir"
      runuser -u postgres -- test -w "$dir" || { echo "the postgres user cannot reach $dir" >&2; exit 1; }
    fi
    as_pg "$pgbin/initdb" -D "$dir/pg" -U velmora -A trust -E UTF8 --no-instructions >"$dir/initdb.log"
    cat >>"$dir/pg/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$dir'
max_connections = $(( processes * 16 + 20 ))
CONF
    [ -z "${VELMORA_PG_CONF:-}" ] || tr ';' '\n' <<<"$VELMORA_PG_CONF" >>"$dir/pg/postgresql.conf"
    as_pg $(pin "${VELMORA_DB_CPUS:-${VELMORA_OTHER_CPUS:-}}") "$pgbin/pg_ctl" -D "$dir/pg" -l "$dir/pg.log" -w start >/dev/null
    as_pg "$pgbin/createdb" -h "$dir" -U velmora velmora
    # The first process makes the tables; the others find them made.
    for n in $(seq 1 "$processes"); do start_server "$n"; [ "$n" -gt 1 ] || wait_listening 1; done
    for n in $(seq 1 "$processes"); do wait_listening "$n"; done
    {
      cat <<CONF
global
  maxconn 4096
defaults
  mode http
  timeout connect 2s
  timeout client 60s
  timeout server 60s
  retries 3
  option redispatch
  # A new connection to a server for every request, as the game makes: a server connection
  # kept open between requests would hold one of its workers.
  option http-server-close
frontend game
  bind 127.0.0.1:$port
  default_backend servers
backend servers
  balance roundrobin
CONF
      for n in $(seq 1 "$processes"); do
        echo "  server s$n 127.0.0.1:$(( port + n )) check inter 500ms fall 1 rise 1"
      done
    } >"$dir/haproxy.cfg"
    $(pin "${VELMORA_PROXY_CPUS:-${VELMORA_OTHER_CPUS:-}}") haproxy -f "$dir/haproxy.cfg" -D -p "$dir/haproxy.pid"
    echo "$dir"
    ;;
  stop)
    [ -n "$dir" ] && [ -f "$dir/port" ] || { echo "no cluster in '$dir'" >&2; exit 1; }
    stop_pids "$dir/haproxy.pid" $(for n in $(seq 1 "$(cat "$dir/processes")"); do echo "$dir/node$n.pid"; done)
    as_pg "$pgbin/pg_ctl" -D "$dir/pg" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$dir"
    ;;
  restart-server)
    [ -n "$dir" ] && [ -f "$dir/node$node.pid" ] || { echo "no server $node in '$dir'" >&2; exit 1; }
    kill -9 "$(cat "$dir/node$node.pid")" 2>/dev/null || true
    start_server "$node"
    wait_listening "$node"
    ;;
  restart-db)
    [ -n "$dir" ] && [ -d "$dir/pg" ] || { echo "no cluster in '$dir'" >&2; exit 1; }
    as_pg "$pgbin/pg_ctl" -D "$dir/pg" -l "$dir/pg.log" -m immediate -w restart >/dev/null
    ;;
  add-account)
    [ -n "$dir" ] && [ -f "$dir/server.path" ] || { echo "no cluster in '$dir'" >&2; exit 1; }
    mkdir -p "$dir/admin"
    "$(cat "$dir/server.path")" add-account "$node" --data "$dir/admin" --store "postgres:host=$dir dbname=velmora user=velmora"
    ;;
  *) sed -n 2,15p "$0" >&2; exit 2 ;;
esac
