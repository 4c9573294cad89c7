#!/usr/bin/env bash
# Starts or stops a private MariaDB server on 127.0.0.1 with its own data folder.
#   mariadb.sh start DIR   -> writes DIR/env with ZORVO_TEST_MYSQL_* variables
#                             (a DIR whose server was stopped starts again on the same port)
#   mariadb.sh stop DIR
set -euo pipefail
cmd="${1:?start|stop}"; D="${2:?folder}"

case "$cmd" in
start)
  MARIADBD=/usr/sbin/mariadbd
  [ -x "$MARIADBD" ] || MARIADBD=/usr/sbin/mysqld
  [ -x "$MARIADBD" ] || { echo "mariadb: server not installed" >&2; exit 1; }
  mkdir -p "$D"
  PORT=""
  RESUME=""
  if [ -f "$D/env" ] && [ -f "$D/mysqld.pid" ] && kill -0 "$(cat "$D/mysqld.pid")" 2>/dev/null; then
    echo "mariadb: already running"
    exit 0
  fi
  if [ -f "$D/env" ] && [ -d "$D/data/mysql" ]; then
    # A folder whose server was stopped: start it again on its port, with its data and user.
    PORT=$(sed -n 's/^export ZORVO_TEST_MYSQL_PORT=//p' "$D/env")
    RESUME=1
  fi
  # Ports below the kernel's ephemeral range: a test's outgoing connection or
  # a listener on port 0 can never hold one while a stopped server restarts.
  pick_port() {
    for _ in $(seq 50); do
      p=$(( 20000 + RANDOM % 12000 ))
      if ! (exec 3<>/dev/tcp/127.0.0.1/$p) 2>/dev/null; then echo "$p"; return 0; fi
    done
    return 1
  }
  if [ -z "$PORT" ]; then
    PORT=$(pick_port) || { echo "mariadb: no free port" >&2; exit 1; }
  fi
  if [ -z "$RESUME" ]; then
    mariadb-install-db --no-defaults --user=root --datadir="$D/data" \
      --auth-root-authentication-method=normal --skip-test-db --innodb-log-file-size=16M >"$D/install.log" 2>&1 \
      || { cat "$D/install.log" >&2; exit 1; }
  fi
  # Its own temporary folder: the tests' files in TMPDIR are no business of
  # the server's, nor its temporary tables of theirs.
  mkdir -p "$D/tmp"
  started=""
  for attempt in 1 2 3 4 5; do
    : >"$D/error.log"
    "$MARIADBD" --no-defaults --user=root --datadir="$D/data" --bind-address=127.0.0.1 --port="$PORT" \
      --socket="$D/mysqld.sock" --pid-file="$D/mysqld.pid" --log-error="$D/error.log" --tmpdir="$D/tmp" \
      --innodb-log-file-size=16M --skip-name-resolve --character-set-server=utf8mb4 \
      --collation-server=utf8mb4_unicode_ci --max-connections=500 >/dev/null 2>&1 &
    SERVER_PID=$!
    for _ in $(seq 300); do
      if mariadb-admin --no-defaults --socket="$D/mysqld.sock" -uroot ping >/dev/null 2>&1; then started=1; break; fi
      kill -0 "$SERVER_PID" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$started" ] && break
    # Another program took the port between the check and the bind: a new
    # server takes another one; a restarted one must keep its own, so it waits.
    grep -q 'Address already in use' "$D/error.log" 2>/dev/null || break
    if [ -z "$RESUME" ]; then
      PORT=$(pick_port) || break
    else
      sleep 1
    fi
  done
  [ -n "$started" ] || { echo "mariadb: server did not start" >&2; cat "$D/error.log" >&2 || true; exit 1; }
  if [ -n "$RESUME" ]; then
    echo "mariadb: running again on 127.0.0.1:$PORT"
    exit 0
  fi
  PASS="zt$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')"
  mariadb --no-defaults --socket="$D/mysqld.sock" -uroot -e \
    "CREATE USER IF NOT EXISTS 'zorvo'@'127.0.0.1' IDENTIFIED BY '$PASS'; GRANT ALL PRIVILEGES ON *.* TO 'zorvo'@'127.0.0.1';"
  cat >"$D/env" <<ENV
export ZORVO_TEST_MYSQL_HOST=127.0.0.1
export ZORVO_TEST_MYSQL_PORT=$PORT
export ZORVO_TEST_MYSQL_USER=zorvo
export ZORVO_TEST_MYSQL_PASSWORD=$PASS
export ZORVO_TEST_MYSQL_SOCKET=$D/mysqld.sock
export ZORVO_TEST_MYSQL_PIDFILE=$D/mysqld.pid
ENV
  echo "mariadb: running on 127.0.0.1:$PORT"
  ;;
stop)
  [ -f "$D/mysqld.pid" ] || exit 0
  PID=$(cat "$D/mysqld.pid")
  kill -TERM "$PID" 2>/dev/null || exit 0
  for _ in $(seq 100); do kill -0 "$PID" 2>/dev/null || exit 0; sleep 0.1; done
  kill -KILL "$PID" 2>/dev/null || true
  ;;
esac
