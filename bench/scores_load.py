#!/usr/bin/env python3
"""API latency of the scores service under load on loopback: the level-1
board at about 500 requests a second (wrk, with a delay per connection) while
submissions arrive at SUBMIT_RATE a second; the service's memory at rest and
after. Needs the service running (scripts/scores.sh) and its database.

    bench/scores_load.py URL CONNINFO SERVE_PID [SECONDS]"""

import json
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

SUBMIT_RATE = 20
BOARD_CONNECTIONS = 10
BOARD_DELAY_MS = 16  # 10 connections, a request each per ~16 ms delay + ~3 ms served + wrk: ~500/s
SEEDED_SCORES = 20000


def memory_kb(pid, field):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def post(url, body):
    request = urllib.request.Request(url, data=json.dumps(body).encode(), method="POST",
                                     headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(request, timeout=10) as response:
            return response.status, json.loads(response.read())
    except urllib.error.HTTPError as error:
        return error.code, {}


def seed(conninfo, rules):
    """Many accepted scores on level 1, so the board reads a real index; their
    runs under the rules the service issues runs by."""
    subprocess.run(["psql", conninfo, "-q", "-v", "ON_ERROR_STOP=1", "-c", f"""
        INSERT INTO players (name) VALUES ('bench') ON CONFLICT DO NOTHING;
        INSERT INTO run_tokens (token, player_id, epoch_s, rules, expires_at, used_at)
          SELECT md5('bench' || i), (SELECT id FROM players WHERE name = 'bench'), i, {rules},
                 now(), now()
          FROM generate_series(1, {SEEDED_SCORES}) i ON CONFLICT DO NOTHING;
        INSERT INTO submissions (token, recording, recording_sha256, claimed, game_ms,
                                 key_count, state, reason, verified_at, verified_by)
          SELECT md5('bench' || i), '# epoch ' || i || E'\\n', sha256(('bench' || i)::bytea),
                 '[]', 600000, 1, 'accepted', 'reproduced by replay', now(), 'bench'
          FROM generate_series(1, {SEEDED_SCORES}) i ON CONFLICT DO NOTHING;
        INSERT INTO scores (submission_id, level, place, name, score)
          SELECT s.id, 1, 0, 'Bench', (s.id * 7919) % 1000 FROM submissions s
          WHERE s.verified_by = 'bench' ON CONFLICT DO NOTHING;
        ANALYZE;"""], check=True)


def percentile(values, share):
    values = sorted(values)
    return values[min(len(values) - 1, int(share * len(values)))]


def main():
    url, conninfo, pid = sys.argv[1].rstrip("/"), sys.argv[2], int(sys.argv[3])
    seconds = int(sys.argv[4]) if len(sys.argv) > 4 else 20
    status, run = post(url + "/api/runs", {"player": "load"})
    if status != 201:
        sys.exit(f"the service issued no run: {status}")
    seed(conninfo, int(run["rules"]))
    urllib.request.urlopen(url + "/levels/1").read()
    print(f"serve at rest: VmRSS {memory_kb(pid, 'VmRSS')} kB")
    tokens = [post(url + "/api/runs", {"player": "load"})[1]
              for _ in range(SUBMIT_RATE * seconds)]
    with tempfile.NamedTemporaryFile("w", suffix=".lua") as script:
        script.write(f"function delay() return {BOARD_DELAY_MS} end\n")
        script.flush()
        wrk = subprocess.Popen(["wrk", "-t2", f"-c{BOARD_CONNECTIONS}", f"-d{seconds}s",
                                "--latency", "-s", script.name, url + "/levels/1"],
                               stdout=subprocess.PIPE, text=True)
        latencies = []
        statuses = {}
        start = time.monotonic()
        for i, run in enumerate(tokens):
            due = start + i / SUBMIT_RATE
            time.sleep(max(0.0, due - time.monotonic()))
            body = {"token": run["token"],
                    "recording": f"# epoch {run['epoch']}\n# load {i}\n0 q\n", "claimed": []}
            sent = time.perf_counter()
            status, _ = post(url + "/api/submissions", body)
            latencies.append((time.perf_counter() - sent) * 1000)
            statuses[status] = statuses.get(status, 0) + 1
        out, _ = wrk.communicate()
    print(out.strip())
    print(f"submissions: {len(latencies)} at {SUBMIT_RATE}/s, statuses {statuses}, "
          f"p50 {percentile(latencies, 0.5):.1f} ms, p99 {percentile(latencies, 0.99):.1f} ms")
    print(f"serve after the load: VmRSS {memory_kb(pid, 'VmRSS')} kB, "
          f"VmHWM {memory_kb(pid, 'VmHWM')} kB")


if __name__ == "__main__":
    main()
