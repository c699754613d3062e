#!/usr/bin/env bash
# A private PostgreSQL cluster in a folder: socket only, no TCP, run as an
# unprivileged user (postgres refuses root; as root, the user "nobody").
#   pg_cluster.sh start DIR   makes it if new, starts it, prints the conninfo
#   pg_cluster.sh stop DIR    stops it (fast shutdown)
#   pg_cluster.sh kill DIR    stops it at once (immediate), as a crash would
set -euo pipefail

command=${1:?usage: pg_cluster.sh start|stop|kill DIR}
dir=${2:?usage: pg_cluster.sh start|stop|kill DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

bin=${COILIX_PG_BIN:-}
if [[ -z "$bin" ]]; then
    for candidate in /usr/lib/postgresql/*/bin; do
        [[ -x "$candidate/initdb" ]] && bin=$candidate
    done
fi
if [[ -z "$bin" || ! -x "$bin/initdb" ]]; then
    echo "pg_cluster.sh: PostgreSQL's server programs are not installed (postgresql)" >&2
    exit 1
fi

as_owner=()
if [[ "$(id -u)" == 0 ]]; then
    as_owner=(runuser -u nobody --)
fi

data=$dir/data
socket=$dir/socket
log=$dir/postgres.log
pg_ctl() { "${as_owner[@]}" "$bin/pg_ctl" -D "$data" "$@"; }

case "$command" in
start)
    if [[ ! -f "$data/PG_VERSION" ]]; then
        rm -rf "$data" "$socket"
        mkdir -p "$data" "$socket"
        chmod 700 "$data" "$socket"
        if ((${#as_owner[@]})); then
            chown nobody: "$dir" "$data" "$socket"
            if ! runuser -u nobody -- test -x "$dir"; then
                echo "pg_cluster.sh: the user nobody cannot reach $dir" >&2
                exit 1
            fi
        fi
        "${as_owner[@]}" "$bin/initdb" -D "$data" -U coilix --auth=trust -E UTF8 --no-sync \
            --no-locale >"$dir/initdb.log"
        cat >>"$data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$socket'
unix_socket_permissions = 0700
max_connections = 200
CONF
        new=1
    fi
    touch "$log"
    ((${#as_owner[@]})) && chown nobody: "$log"
    if ! pg_ctl status >/dev/null 2>&1; then
        pg_ctl -l "$log" -w -t 60 start >/dev/null
    fi
    if [[ "${new:-0}" == 1 ]]; then
        "${as_owner[@]}" "$bin/createdb" -h "$socket" -U coilix coilix_scores
    fi
    echo "host=$socket user=coilix dbname=coilix_scores"
    ;;
stop)
    if [[ -f "$data/PG_VERSION" ]] && pg_ctl status >/dev/null 2>&1; then
        pg_ctl -m fast -w stop >/dev/null
    fi
    ;;
kill)
    pg_ctl -m immediate -w stop >/dev/null
    ;;
*)
    echo "pg_cluster.sh: unknown command $command" >&2
    exit 2
    ;;
esac
