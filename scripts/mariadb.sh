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
  if [ -z "$PORT" ]; then
    for _ in $(seq 50); do
      p=$(( 20000 + RANDOM % 30000 ))
      if ! (exec 3<>/dev/tcp/127.0.0.1/$p) 2>/dev/null; then PORT=$p; break; fi
    done
  fi
  [ -n "$PORT" ] || { echo "mariadb: no free port" >&2; exit 1; }
  if [ -z "$RESUME" ]; then
    mariadb-install-db --no-defaults --user=root --datadir="$D/data" \
      --auth-root-authentication-method=normal --skip-test-db --innodb-log-file-size=16M >"$D/install.log" 2>&1 \
      || { cat "$D/install.log" >&2; exit 1; }
  fi
  "$MARIADBD" --no-defaults --user=root --datadir="$D/data" --bind-address=127.0.0.1 --port="$PORT" \
    --socket="$D/mysqld.sock" --pid-file="$D/mysqld.pid" --log-error="$D/error.log" \
    --innodb-log-file-size=16M --skip-name-resolve --character-set-server=utf8mb4 \
    --collation-server=utf8mb4_unicode_ci --max-connections=500 >/dev/null 2>&1 &
  for _ in $(seq 300); do
    mariadb-admin --no-defaults --socket="$D/mysqld.sock" -uroot ping >/dev/null 2>&1 && break
    sleep 0.1
  done
  mariadb-admin --no-defaults --socket="$D/mysqld.sock" -uroot ping >/dev/null 2>&1 \
    || { echo "mariadb: server did not start" >&2; cat "$D/error.log" >&2 || true; exit 1; }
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
