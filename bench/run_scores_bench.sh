#!/usr/bin/env bash
# The scores service's figures: verification throughput, then API latency and
# memory under load on loopback against scripts/scores.sh's service (started
# here on a port of its own and stopped at the end).
#   bench/run_scores_bench.sh BUILD_DIR     (built with -DCOILIX_BENCH=ON)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: bench/run_scores_bench.sh BUILD_DIR}
ninja -C "$build" coilix scores_verify_bench >/dev/null
"$build/bench/scores_verify_bench" "$build/coilix"

export COILIX_SCORES_LISTEN=127.0.0.1:8097
scripts/scores.sh
trap 'scripts/scores.sh --stop >/dev/null' EXIT
conninfo="host=$PWD/build/scores/pg/socket user=coilix dbname=coilix_scores"
serve_pid=$(awk '$1 == "serve" {print $2}' build/scores/pids)
python3 bench/scores_load.py "http://$COILIX_SCORES_LISTEN" "$conninfo" "$serve_pid" 20
