# Services that the tests need, started by test.sh before ctest and stopped on exit.
# Sourced, not run. Each service exports what the tests read to find it.
#
# PostgreSQL: a throwaway cluster in a temporary folder, listening on 127.0.0.1 at a
# free port and on a socket in that folder, with a random password for "postgres"
# (scram over TCP). Exports VANTRO_PG_HOST, VANTRO_PG_PORT, VANTRO_PG_USER,
# VANTRO_PG_PASSWORD, VANTRO_PG_DATABASE, VANTRO_PG_SOCKETDIR and ODBCSYSINI (a folder
# with its own odbcinst.ini, so that the drivers write no communication logs).
#
# The same script can be run to manage one extra cluster (used by tests that stop the
# server on purpose, and by the benchmarks, which get no services):
#   bash Tools/test-services.sh pg-start DIR     # writes the exports to DIR/env
#   bash Tools/test-services.sh pg-halt DIR      # stops the server at once, keeps DIR
#   bash Tools/test-services.sh pg-resume DIR    # starts a halted server again, same port
#   bash Tools/test-services.sh pg-pause DIR     # stops (SIGSTOP) the server's processes: it hangs
#   bash Tools/test-services.sh pg-continue DIR  # lets a paused server run on (SIGCONT)
#   bash Tools/test-services.sh pg-stop DIR      # stops the server and removes DIR

VANTRO_PG_BIN=${VANTRO_PG_BIN:-/usr/lib/postgresql/15/bin}

# Runs a command as the postgres user when we are root (the server refuses root).
vantro_pg_as() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

vantro_pg_free_port() {
  local py=python3
  [ -x /usr/bin/python3 ] && py=/usr/bin/python3
  "$py" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

# vantro_pg_start DIR: initialises and starts a cluster under DIR (created, must not hold
# one yet) and writes DIR/env with the exports.
vantro_pg_start() {
  local dir=$1 port password tries
  mkdir -p "$dir"
  chmod 755 "$dir"
  mkdir -p "$dir/odbc"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  password=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 24)
  (umask 077 && printf '%s\n' "$password" > "$dir/pwfile")
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir/pwfile"
  if ! vantro_pg_as "$VANTRO_PG_BIN/initdb" -D "$dir/data" -U postgres --pwfile="$dir/pwfile" \
         --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 --no-sync >"$dir/initdb.log" 2>&1; then
    rm -f "$dir/pwfile"
    echo "test-services: initdb failed, see $dir/initdb.log" >&2
    return 1
  fi
  rm -f "$dir/pwfile"
  for tries in 1 2 3; do
    port=$(vantro_pg_free_port)
    echo "$port" > "$dir/port"
    if vantro_pg_resume "$dir"; then
      break
    fi
    port=
  done
  if [ -z "$port" ]; then
    echo "test-services: PostgreSQL did not start, see $dir/server.log" >&2
    return 1
  fi
  # Driver entries of our own: no communication or debug log files.
  cat > "$dir/odbc/odbcinst.ini" <<EOF
[PostgreSQL Unicode]
Description=PostgreSQL ODBC driver (Unicode version)
Driver=psqlodbcw.so
Debug=0
CommLog=0

[SQLite3]
Description=SQLite3 ODBC Driver
Driver=libsqlite3odbc.so
EOF
  # One data source for connects by name.
  cat > "$dir/odbc/odbc.ini" <<EOF
[VantroPG]
Driver=PostgreSQL Unicode
Servername=127.0.0.1
Port=$port
Database=postgres
Debug=0
CommLog=0
EOF
  (umask 077 && cat > "$dir/env" <<EOF
export VANTRO_PG_HOST=127.0.0.1
export VANTRO_PG_PORT=$port
export VANTRO_PG_USER=postgres
export VANTRO_PG_PASSWORD=$password
export VANTRO_PG_DATABASE=postgres
export VANTRO_PG_SOCKETDIR=$dir
export VANTRO_PG_DATADIR=$dir/data
export ODBCSYSINI=$dir/odbc
EOF
  )
}

# vantro_pg_resume DIR: starts the cluster under DIR on its port.
vantro_pg_resume() {
  local dir=$1 port
  port=$(cat "$dir/port")
  vantro_pg_as "$VANTRO_PG_BIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 start \
    -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$dir -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
    >/dev/null 2>&1
}

# vantro_pg_halt DIR: stops the server under DIR at once (as a crash would), keeping DIR.
vantro_pg_halt() {
  local dir=$1
  vantro_pg_as "$VANTRO_PG_BIN/pg_ctl" -D "$dir/data" -m immediate -w -t 20 stop >/dev/null 2>&1
}

# vantro_pg_signal DIR SIGNAL: sends SIGNAL to the server under DIR and its child processes.
vantro_pg_signal() {
  local dir=$1 sig=$2 pid
  [ -f "$dir/data/postmaster.pid" ] || return 1
  pid=$(head -n 1 "$dir/data/postmaster.pid")
  [ -n "$pid" ] || return 1
  # shellcheck disable=SC2046
  kill "-$sig" "$pid" $(pgrep -P "$pid") 2>/dev/null
}

# vantro_pg_stop DIR [immediate]: stops the cluster under DIR and removes DIR.
vantro_pg_stop() {
  local dir=$1 mode=${2:-fast} pid
  [ -d "$dir/data" ] || { rm -rf "$dir"; return 0; }
  vantro_pg_signal "$dir" CONT || true   # a paused server cannot stop
  if [ -f "$dir/data/postmaster.pid" ]; then
    vantro_pg_as "$VANTRO_PG_BIN/pg_ctl" -D "$dir/data" -m "$mode" -w -t 20 stop >/dev/null 2>&1 || true
    if [ -f "$dir/data/postmaster.pid" ]; then
      pid=$(head -n 1 "$dir/data/postmaster.pid")
      [ -n "$pid" ] && kill -QUIT "$pid" 2>/dev/null || true
      sleep 1
    fi
  fi
  rm -rf "$dir"
}

VANTRO_SERVICES_DIR=

vantro_services_start() {
  # From here a missing server fails the SQL tests instead of skipping them.
  export VANTRO_REQUIRE_SERVICES=1
  VANTRO_SERVICES_DIR=$(mktemp -d /tmp/vantro-services-XXXXXX)
  chmod 755 "$VANTRO_SERVICES_DIR"
  if vantro_pg_start "$VANTRO_SERVICES_DIR/pg"; then
    # shellcheck disable=SC1091
    source "$VANTRO_SERVICES_DIR/pg/env"
    echo "test-services: PostgreSQL on 127.0.0.1:$VANTRO_PG_PORT"
  else
    echo "test-services: PostgreSQL is not available; the SQL tests will fail" >&2
  fi
}

vantro_services_stop() {
  [ -n "${VANTRO_SERVICES_DIR:-}" ] || return 0
  vantro_pg_stop "$VANTRO_SERVICES_DIR/pg"
  rm -rf "$VANTRO_SERVICES_DIR"
  VANTRO_SERVICES_DIR=
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  case "${1:-}" in
    pg-start) [ -n "${2:-}" ] || { echo "usage: $0 pg-start DIR" >&2; exit 2; }
              vantro_pg_start "$2" && echo "PostgreSQL on 127.0.0.1:$(cat "$2/port"); exports in $2/env" ;;
    pg-stop)  [ -n "${2:-}" ] || { echo "usage: $0 pg-stop DIR [immediate]" >&2; exit 2; }
              vantro_pg_stop "$2" "${3:-fast}" ;;
    pg-halt)  [ -n "${2:-}" ] || { echo "usage: $0 pg-halt DIR" >&2; exit 2; }
              vantro_pg_halt "$2" ;;
    pg-resume) [ -n "${2:-}" ] || { echo "usage: $0 pg-resume DIR" >&2; exit 2; }
              vantro_pg_resume "$2" ;;
    pg-pause) [ -n "${2:-}" ] || { echo "usage: $0 pg-pause DIR" >&2; exit 2; }
              vantro_pg_signal "$2" STOP ;;
    pg-continue) [ -n "${2:-}" ] || { echo "usage: $0 pg-continue DIR" >&2; exit 2; }
              vantro_pg_signal "$2" CONT ;;
    *) echo "usage: $0 pg-start DIR | pg-halt DIR | pg-resume DIR | pg-pause DIR | pg-continue DIR | pg-stop DIR [immediate]" >&2; exit 2 ;;
  esac
fi
