#!/usr/bin/env bash
# A throwaway PostgreSQL 15 server for the tests, started and stopped by the test run
# itself (CTest's fixture `postgres`, see the top CMakeLists.txt):
#   scripts/pg-test-cluster.sh start DIR    make (or reuse) the server in DIR and start it
#   scripts/pg-test-cluster.sh stop DIR     stop it and remove DIR
#
# The server listens only on the Unix socket DIR/.s.PGSQL.54329 (no TCP at all), so neither
# a system cluster on port 5432 nor another build's test server on the same port number is
# in the way. Its roles:
#   courseware_admin           the bootstrap superuser (for the set-up script's test)
#   courseware_test            no superuser, owns the database courseware_test, where tests
#                              make and drop their own schemas
#   courseware_refused         a login the server refuses (pg_hba.conf: reject)
#   courseware_password_login  a group whose members must give their password (SCRAM):
#                              everyone else is trusted on the socket
# Both commands return at once when there is nothing to do, so a run that failed half-way
# and left a server behind does not stop the next one.
set -euo pipefail

PG_BIN=/usr/lib/postgresql/15/bin
PORT=54329
SUPERUSER=courseware_admin

usage() {
  echo "usage: $0 start|stop DIR" >&2
  exit 2
}
[ $# -eq 2 ] || usage
command=$1
dir=$2
case "$dir" in /*) ;; *) dir="$PWD/$dir" ;; esac
# The socket's full path must fit in sun_path (108 bytes, less the file name).
if [ ${#dir} -gt 80 ]; then
  echo "$0: $dir is too long for the server's socket (80 characters at most)" >&2
  exit 2
fi
data="$dir/data"

# initdb and the server refuse to run as root: they run as nobody then, in a folder
# nobody owns.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    (cd / && runuser -u nobody -- "$@")
  else
    "$@"
  fi
}

# Up and answering: a server killed outright can leave a postmaster.pid whose process
# still seems to be there (a zombie nobody reaps), which pg_ctl takes for a running server.
running() {
  [ -f "$data/PG_VERSION" ] && as_owner "$PG_BIN/pg_ctl" -D "$data" status > /dev/null 2>&1 &&
    "$PG_BIN/pg_isready" -q -h "$dir" -p "$PORT" -t 10
}

admin_psql() {
  "$PG_BIN/psql" -X -q -v ON_ERROR_STOP=1 "host=$dir port=$PORT dbname=postgres user=$SUPERUSER"
}

start() {
  if [ ! -x "$PG_BIN/initdb" ]; then
    echo "$0: $PG_BIN/initdb is missing: install postgresql-15 (scripts/install-deps.sh)" >&2
    exit 1
  fi
  if running; then
    return 0
  fi
  # A folder from a run that died (a server killed or hung, half a cluster made): what is
  # left of its server is stopped, and the cluster begins afresh.
  if [ -f "$data/postmaster.pid" ]; then
    as_owner "$PG_BIN/pg_ctl" -D "$data" -m immediate -w -t 5 stop > /dev/null 2>&1 ||
      kill -9 "$(head -n 1 "$data/postmaster.pid")" 2> /dev/null || true
  fi
  rm -rf "$dir"
  mkdir -p "$dir"
  chmod 0755 "$dir"
  if [ "$(id -u)" -eq 0 ]; then chown nobody: "$dir"; fi

  as_owner "$PG_BIN/initdb" -D "$data" -U "$SUPERUSER" --encoding=UTF8 --locale=C.UTF-8 \
    --auth=trust --no-instructions > "$dir/initdb.log" 2>&1 || {
    cat "$dir/initdb.log" >&2
    exit 1
  }
  # Thirty clients of a class, each program holding a few connections, and tests running
  # side by side. Nothing here has to survive a crash of the machine.
  as_owner tee -a "$data/postgresql.conf" > /dev/null <<EOF
listen_addresses = ''
port = $PORT
unix_socket_directories = '$dir'
max_connections = 200
shared_buffers = 32MB
fsync = off
synchronous_commit = off
full_page_writes = off
dynamic_shared_memory_type = mmap
log_min_messages = warning
EOF
  as_owner tee "$data/pg_hba.conf" > /dev/null <<EOF
local all courseware_refused reject
local all +courseware_password_login scram-sha-256
local all all trust
EOF
  as_owner "$PG_BIN/pg_ctl" -D "$data" -l "$dir/server.log" -w -t 60 start > /dev/null || {
    cat "$dir/server.log" >&2
    exit 1
  }
  admin_psql <<'EOF'
CREATE ROLE courseware_test LOGIN;
CREATE DATABASE courseware_test OWNER courseware_test;
CREATE ROLE courseware_refused LOGIN;
CREATE ROLE courseware_password_login NOLOGIN;
EOF
  # The pharmacy's find index needs pg_trgm; made once here, since tests loading
  # pharmacy.sql at the same time into their own schemas would race to make it.
  "$PG_BIN/psql" -X -q -v ON_ERROR_STOP=1 "host=$dir port=$PORT dbname=courseware_test user=$SUPERUSER" \
    -c 'CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA public' > /dev/null
}

stop() {
  [ -d "$dir" ] || return 0
  if running; then
    as_owner "$PG_BIN/pg_ctl" -D "$data" -m fast -w -t 60 stop > /dev/null
  fi
  rm -rf "$dir"
}

case "$command" in
  start) start ;;
  stop) stop ;;
  *) usage ;;
esac
