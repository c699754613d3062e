#!/usr/bin/env bash
# Builds and starts the world high-score service on 127.0.0.1: a private
# PostgreSQL cluster under build/scores (socket only, as an unprivileged
# user), the schema, the API with its pages and two verification workers.
#   scripts/scores.sh          start it all and print the address
#   scripts/scores.sh --stop   stop it all
# COILIX_SCORES_LISTEN chooses the address (default 127.0.0.1:8080).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
state=$root/build/scores
build=$root/build/scores-release
cluster=$root/services/scores/scripts/pg_cluster.sh

stop_all() {
    if [[ -f "$state/pids" ]]; then
        while read -r name pid; do
            if kill -0 "$pid" 2>/dev/null; then
                kill -TERM "$pid"
                for _ in $(seq 50); do
                    kill -0 "$pid" 2>/dev/null || break
                    sleep 0.1
                done
                echo "stopped $name ($pid)"
            fi
        done <"$state/pids"
        rm -f "$state/pids"
    fi
    "$cluster" stop "$state/pg"
}

if [[ "${1:-}" == "--stop" ]]; then
    stop_all
    echo "the scores service is stopped"
    exit 0
fi
if [[ -f "$state/pids" ]]; then
    echo "scripts/scores.sh: already running (scripts/scores.sh --stop first)" >&2
    exit 1
fi

scripts/install-deps.sh scores
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCOILIX_TESTS=OFF >/dev/null
ninja -C "$build" coilix coilix-scores >/dev/null

mkdir -p "$state"
conninfo=$("$cluster" start "$state/pg")
export COILIX_SCORES_DATABASE=$conninfo
export COILIX_SCORES_LISTEN=${COILIX_SCORES_LISTEN:-127.0.0.1:8080}
scores=$build/services/scores/coilix-scores
"$scores" migrate

: >"$state/pids"
trap 'stop_all; exit 1' ERR
nohup "$scores" serve >"$state/serve.log" 2>&1 &
echo "serve $!" >>"$state/pids"
for worker in 1 2; do
    nohup "$scores" work --worker-name "worker-$worker" >"$state/worker-$worker.log" 2>&1 &
    echo "worker-$worker $!" >>"$state/pids"
done
for _ in $(seq 100); do
    if grep -q "serving" "$state/serve.log"; then
        break
    fi
    if ! kill -0 "$(awk '$1 == "serve" {print $2}' "$state/pids")" 2>/dev/null; then
        cat "$state/serve.log" >&2
        false
    fi
    sleep 0.1
done
address=$(grep -o "http://[^ ]*" "$state/serve.log" | head -n 1)
echo "the scores service is at $address (logs in build/scores; scripts/scores.sh --stop)"
