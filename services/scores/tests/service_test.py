#!/usr/bin/env python3
"""The scores service against a real PostgreSQL made by this test under the
build folder: a recorded game submitted, verified and ranked; a table of
hostile submissions, each refused with its status and reason and nothing
stored; a worker killed mid-job; a worker hung past its lease; half-open
connections; a game program that misbehaves in each way its limits stop;
the native --ranked game under Xvfb; PostgreSQL restarted under load. Everything talks to 127.0.0.1 or a Unix socket only."""

import argparse
import json
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

FAILURES = []


def check(condition, what):
    if condition:
        print(f"ok: {what}")
    else:
        print(f"FAIL: {what}")
        FAILURES.append(what)
    return condition


class Service:
    """The cluster, the API and its workers, all stopped by stop()."""

    def __init__(self, args):
        self.args = args
        self.dir = args.work_dir
        self.processes = {}
        self.url = None
        self.conninfo = None

    def start_cluster(self):
        out = subprocess.run([self.args.cluster_script, "start", os.path.join(self.dir, "pg")],
                             check=True, capture_output=True, text=True)
        self.conninfo = out.stdout.strip().splitlines()[-1]

    def env(self, **extra):
        return dict(os.environ, COILIX_SCORES_DATABASE=self.conninfo, **extra)

    def run(self, *command):
        return subprocess.run([self.args.scores, *command], env=self.env(), capture_output=True,
                              text=True, timeout=60)

    def start(self, name, *command, env=None):
        log = open(os.path.join(self.dir, name + ".log"), "w")
        process = subprocess.Popen([self.args.scores, *command], env=env or self.env(),
                                   stdout=subprocess.PIPE if command[0] == "serve" else log,
                                   stderr=log, text=True)
        self.processes[name] = process
        return process

    def start_api(self, *options):
        process = self.start("serve", "serve", "--listen", "127.0.0.1:0", *options)
        line = process.stdout.readline()
        match = re.search(r"http://[0-9.]+:\d+", line)
        if not match:
            raise RuntimeError("serve did not say where it listens: " + line)
        self.url = match.group(0)

    def start_worker(self, name, *options, env=None):
        # AddressSanitizer's game reserves far more address space than any limit.
        memory = ("--replay-memory-mb", "0") if self.args.sanitized == "1" else ()
        process = self.start(name, "work", "--worker-name", name, "--poll-ms", "200", *memory,
                             *options, env=env)
        wait_for(lambda: "ready" in self.log(name), 30, f"worker {name} ready")
        return process

    def stop_process(self, name, sig=signal.SIGTERM):
        process = self.processes.pop(name)
        process.send_signal(sig)
        process.wait(timeout=30)

    def log(self, name):
        with open(os.path.join(self.dir, name + ".log")) as log:
            return log.read()

    def sql(self, query):
        out = subprocess.run(["psql", self.conninfo, "-At", "-v", "ON_ERROR_STOP=1", "-c", query],
                             check=True, capture_output=True, text=True)
        return out.stdout.strip()

    def stop(self):
        for name in list(self.processes):
            process = self.processes.pop(name)
            if process.poll() is None:
                process.send_signal(signal.SIGCONT)
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
        if self.conninfo:
            subprocess.run([self.args.cluster_script, "stop", os.path.join(self.dir, "pg")])


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    raise RuntimeError("timed out waiting for " + what)


def http(method, url, body=None, timeout=10):
    data = None
    if body is not None:
        data = body if isinstance(body, bytes) else json.dumps(body).encode()
    request = urllib.request.Request(url, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(request, timeout=timeout) as response:
            return response.status, response.read().decode()
    except urllib.error.HTTPError as error:
        return error.code, error.read().decode()


def table_of(clx_dat):
    """The written entries of a clx.dat, as the service's JSON has them."""
    entries = []
    for level in range(5):
        for place in range(10):
            at = (level * 10 + place) * 26
            entry = clx_dat[at:at + 26]
            if len(entry) == 26 and any(entry):
                name = entry[2:22].split(b"\0")[0].decode("ascii")
                entries.append({"level": level + 1, "place": place, "name": name,
                                "score": struct.unpack("<i", entry[22:26])[0]})
    return entries


def play_headless(coilix, recording, epoch):
    """The table the game itself leaves after the recording, from empty."""
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "game.txt"), "w") as script:
            script.write(recording)
        subprocess.run([coilix, "--headless", "--script", "game.txt", "--epoch", str(epoch),
                        "--max-ms", "10800000"], cwd=folder, check=True, timeout=60)
        path = os.path.join(folder, "clx.dat")
        return table_of(open(path, "rb").read()) if os.path.exists(path) else []


def game_keys(round_ms, name, start_ms=0, held=""):
    """Level 1 from start_ms on, the snake going straight until Esc ends the
    round; the name. held: "# pause" lines of holds before the round."""
    end_ms = start_ms + round_ms
    keys = f"{held}{start_ms} p\n{end_ms} esc\n{end_ms + 10000} {name[0]}\n"
    for i, char in enumerate(name[1:], 1):
        keys += f"{end_ms + 10000 + 20 * i} {char}\n"
    return keys + f"{end_ms + 10000 + 20 * len(name) + 20} enter\n"


def issue(service, player="tester"):
    status, text = http("POST", service.url + "/api/runs", {"player": player})
    if status != 201:
        raise RuntimeError(f"no run issued: {status} {text}")
    return json.loads(text)


def submit(service, token, recording, claimed):
    return http("POST", service.url + "/api/submissions",
                {"token": token, "recording": recording, "claimed": claimed})


def verdict(service, submission_id, seconds=60):
    result = {}

    def done():
        status, text = http("GET", f"{service.url}/api/submissions/{submission_id}")
        result.update(json.loads(text))
        return status == 200 and result["state"] != "queued"

    wait_for(done, seconds, f"the verdict on submission {submission_id}")
    return result


def ranked_play(service, coilix, round_ms, name, held=""):
    run = issue(service, name)
    recording = f"# epoch {run['epoch']}\n" + game_keys(round_ms, name, held=held)
    claimed = play_headless(coilix, recording, run["epoch"])
    status, text = submit(service, run["token"], recording, claimed)
    return run, recording, claimed, status, text


def board_rows(service, level):
    status, page = http("GET", f"{service.url}/levels/{level}")
    rows = re.findall(r'<tr><td>(\d+)</td><td class="name">([^<]*)</td><td>(-?\d+)</td>', page)
    return status, page, [(int(rank), name, int(score)) for rank, name, score in rows]


def test_end_to_end(service, coilix):
    played = []
    # Bo's game was held before its round and during it: the holds are
    # comments to the replay, and within the service's limits.
    games = ((600000, "Ann", ""),
             (300000, "Bo", "# pause 0 100000\n# pause 200000 60000\n"), (450000, "Cyd", ""))
    for round_ms, name, held in games:
        run, recording, claimed, status, text = ranked_play(service, coilix, round_ms, name,
                                                            held)
        check(status == 202, f"{name}'s submission is queued ({status} {text})")
        check(len(claimed) == 1 and claimed[0]["score"] > 0, f"{name}'s game scored")
        played.append((json.loads(text)["id"], recording, claimed))
    for submission_id, recording, claimed in played:
        result = verdict(service, submission_id)
        check(result["state"] == "accepted" and result["reason"] == "reproduced by replay",
              f"submission {submission_id} is reproduced by replay ({result})")
        check([{k: s[k] for k in ("level", "place", "name", "score")} for s in result["scores"]]
              == claimed, f"submission {submission_id} keeps the claimed table")
        status, text = http("GET", f"{service.url}/recordings/{submission_id}.txt")
        check(status == 200 and text == recording, f"recording {submission_id} downloads as sent")
    status, page, rows = board_rows(service, 1)
    scores = sorted((claimed[0]["score"] for _, _, claimed in played), reverse=True)
    expected = [(1 + sum(other > claimed[0]["score"] for other in scores), claimed[0]["name"],
                 claimed[0]["score"]) for _, _, claimed in played]
    check(status == 200 and sorted(rows) == sorted(expected),
          f"level 1's board ranks the three games ({rows}, expected {expected})")
    check("not who typed them" in page, "the board says what a replay proves")
    status, page = http("GET", f"{service.url}/submissions/{played[0][0]}")
    check(status == 200 and "Accepted" in page, "the verdict page shows the acceptance")
    return played


def test_runs_and_rules(service, coilix):
    rules = int(subprocess.run([coilix, "--rules-version"], check=True, capture_output=True,
                               text=True).stdout)
    runs = [issue(service) for _ in range(4)]
    epochs = [run["epoch"] for run in runs]
    check(all(run["rules"] == rules for run in runs), f"a run names the game's rules {rules}")
    check(all(0 <= epoch <= 4294967295 for epoch in epochs) and len(set(epochs)) == len(epochs),
          f"runs issued within a second get different epochs in the game's range ({epochs})")
    check(all(abs(epoch - time.time()) > 60 for epoch in epochs),
          "the epochs are not the clock's")
    check(all(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", run["expires_at"])
              for run in runs), "a run says when it expires")
    # A recording under other rules waits for a worker that has them.
    run = issue(service, "Old")
    service.sql(f"UPDATE run_tokens SET rules = {rules + 1} WHERE token = '{run['token']}'")
    recording = f"# epoch {run['epoch']}\n" + game_keys(420000, "Old")
    claimed = play_headless(coilix, recording, run["epoch"])
    status, text = submit(service, run["token"], recording, claimed)
    check(status == 202, f"a run of other rules is queued ({status} {text})")
    submission_id = json.loads(text)["id"]
    time.sleep(2)
    status, text = http("GET", f"{service.url}/api/submissions/{submission_id}")
    waiting = json.loads(text)
    check(waiting["state"] == "queued" and waiting["rules"] == rules + 1,
          f"no worker of rules {rules} claims a job of rules {rules + 1} ({waiting})")
    check(all(f"claimed submission {submission_id}" not in service.log(w) for w in ("w1", "w2")),
          "the workers never took it")
    status, page = http("GET", f"{service.url}/submissions/{submission_id}")
    check(f"rules version {rules + 1}" in page, "its page says which rules will judge it")
    service.sql(f"UPDATE run_tokens SET rules = {rules} WHERE token = '{run['token']}'")
    result = verdict(service, submission_id)
    check(result["state"] == "accepted" and result["rules"] == rules,
          f"under the workers' rules it is judged ({result['state']})")
    status, page = http("GET", f"{service.url}/submissions/{submission_id}")
    check(f"Accepted by the game's rules version {rules}" in page,
          "the verdict page says which rules judged it")
    missing = service.run("serve", "--game", os.path.join(service.dir, "no-such-game"))
    check(missing.returncode == 1 and "cannot run" in missing.stderr,
          f"a game that cannot be run stops the service ({missing.stderr.strip()})")
    # A service of newer rules: the game refuses to play a run it would not judge.
    newer = os.path.join(service.dir, "newer-game")
    with open(newer, "w") as script:
        script.write(f"#!/bin/sh\necho {rules + 1}\n")
    os.chmod(newer, 0o755)
    process = service.start("serve-newer", "serve", "--listen", "127.0.0.1:0", "--game", newer)
    newer_url = re.search(r"http://[0-9.]+:\d+", process.stdout.readline()).group(0)
    status, text = http("POST", newer_url + "/api/runs", {"player": "Neu"})
    check(status == 201 and json.loads(text)["rules"] == rules + 1,
          "a service issues runs under its game's rules")
    home = os.path.join(service.dir, "newer-home")
    refused = subprocess.run([coilix, "--ranked", newer_url], capture_output=True, text=True,
                             timeout=60, env=dict(os.environ, HOME=home,
                                                  XDG_DATA_HOME=os.path.join(home, "data")))
    check(refused.returncode == 1 and f"judges ranked runs by rules {rules + 1}" in
          refused.stderr and not os.path.exists(home),
          f"the game plays no run of other rules ({refused.returncode} {refused.stderr.strip()})")
    service.stop_process("serve-newer")


def hostile_cases(service, coilix, played):
    """(what, body or None for a fresh token's run, expected status, reason part,
    expected verdict of a queued job or None)."""
    first_id, first_recording, first_claimed = played[0]
    first_token = service.sql(f"SELECT token FROM submissions WHERE id = {first_id}")
    cases = []

    def fresh(what, make, status, reason, verdict_reason=None):
        run = issue(service)
        recording, claimed = make(run)
        cases.append((what, {"token": run["token"], "recording": recording, "claimed": claimed},
                      status, reason, verdict_reason))

    def played_game(run, round_ms=400000, name="Eve", start_ms=0, held=""):
        recording = f"# epoch {run['epoch']}\n" + game_keys(round_ms, name, start_ms, held)
        return recording, play_headless(coilix, recording, run["epoch"])

    def altered(run):
        # The recording with one of the name's keys changed, the claim unchanged.
        recording, claimed = played_game(run)
        return recording.replace(" v\n", " a\n", 1), claimed

    def overclaimed(run):
        recording, claimed = played_game(run)
        return recording, [dict(claimed[0], score=claimed[0]["score"] + 1)]

    fresh("an altered key", altered, 202, "queued",
          "the replay does not give the claimed scores")
    fresh("a claimed score the game did not reach", overclaimed, 202, "queued",
          "the replay does not give the claimed scores")
    fresh("a wrong epoch",
          lambda run: (f"# epoch {run['epoch'] + 1}\n" + game_keys(400000, "Eve"), []),
          422, "epoch")
    cases.append(("a reused token", {"token": first_token, "recording": f"# epoch "
                  f"{service_epoch(service, first_token)}\n0 q\n", "claimed": []},
                  409, "submitted already", None))
    expired = issue(service)
    service.sql(f"UPDATE run_tokens SET expires_at = now() - interval '1 second'"
                f" WHERE token = '{expired['token']}'")
    cases.append(("an expired token", {"token": expired["token"], "recording":
                  f"# epoch {expired['epoch']}\n0 q\n", "claimed": []}, 410, "expired", None))
    cases.append(("an unknown token", {"token": "0" * 32, "recording": "# epoch 1\n0 q\n",
                                       "claimed": []}, 403, "no run", None))
    fresh("a recording too large", lambda run: (f"# epoch {run['epoch']}\n" +
                                                 "#" * 200001 + "\n", []), 413, "larger")
    cases.append(("a body too large", None, 413, "", None))
    fresh("too many keys", lambda run: (f"# epoch {run['epoch']}\n" +
                                        "".join(f"{i} up\n" for i in range(5001)), []),
          422, "more than 5000 keys")
    fresh("a time at the end of int64", lambda run: (
        f"# epoch {run['epoch']}\n0 p\n9223372036854775807 esc\n", []), 422, "recording")
    fresh("a time past int64", lambda run: (
        f"# epoch {run['epoch']}\n0 p\n9223372036854775808 esc\n", []), 422, "recording")
    fresh("a time past the longest game", lambda run: (
        f"# epoch {run['epoch']}\n0 p\n10800001 esc\n", []), 422, "longer than")
    fresh("a score past int32", lambda run: (f"# epoch {run['epoch']}\n0 q\n", [
        {"level": 1, "place": 0, "name": "X", "score": 2**31}]), 422, "out of range")
    fresh("a game longer than its wall time", lambda run: played_game(run, 3600000, "Fay"),
          422, "longer than the time since its run")
    fresh("a game held longer than allowed", lambda run: (
        f"# epoch {run['epoch']}\n0 p\n# pause 10 450000\n# pause 20 450001\n400000 esc\n", []),
        422, "held longer than 900000 ms")
    fresh("a game whose holds make it longer than its wall time",
          lambda run: played_game(run, 400000, "Gus", held="# pause 100 600000\n"),
          422, "with its holds is longer than the time since its run")
    fresh("a first round begun late", lambda run: played_game(run, 300000, "Hal", 400000),
          202, "queued", "the first round began 400 s after its run was issued, later than 300 s")
    fresh("a first round begun late after a hold",
          lambda run: played_game(run, 300000, "Ida", 100000, "# pause 0 250000\n"),
          202, "queued", "the first round began 350 s after its run was issued, later than 300 s")
    fresh("a name with HTML", lambda run: played_game(run, 400000, "<i>x"), 422, "HTML")
    fresh("the same recording twice", lambda run: (first_recording, first_claimed), 409,
          "submitted before")
    return cases


def service_epoch(service, token):
    return int(service.sql(f"SELECT epoch_s FROM run_tokens WHERE token = '{token}'"))


def test_hostile(service, coilix, played):
    cases = hostile_cases(service, coilix, played)
    scores_before = service.sql("SELECT count(*) FROM scores")
    for what, body, status, reason, verdict_reason in cases:
        before = service.sql("SELECT count(*) FROM submissions")
        if body is None:
            got, text = http("POST", service.url + "/api/submissions", b"x" * 400001)
        else:
            got, text = http("POST", service.url + "/api/submissions", body)
        check(got == status and reason in text, f"{what}: {got} {text[:120]}")
        after = service.sql("SELECT count(*) FROM submissions")
        if verdict_reason is None:
            check(before == after, f"{what}: nothing stored")
        else:
            result = verdict(service, json.loads(text)["id"])
            check(result["state"] == "rejected" and result["reason"] == verdict_reason,
                  f"{what}: rejected by its replay ({result['reason']})")
    check(service.sql("SELECT count(*) FROM scores") == scores_before,
          "the hostile submissions added no score")


def test_killed_worker(service, coilix):
    for name in ("w1", "w2"):
        service.stop_process(name)
    doomed = service.start_worker("doomed", "--hold-ms", "60000")
    _, _, claimed, status, text = ranked_play(service, coilix, 350000, "Kil")
    submission_id = json.loads(text)["id"]
    wait_for(lambda: f"claimed submission {submission_id}" in service.log("doomed"), 30,
             "the doomed worker's claim")
    os.kill(doomed.pid, signal.SIGKILL)
    doomed.wait()
    service.processes.pop("doomed")
    service.start_worker("w3")
    result = verdict(service, submission_id)
    check(result["state"] == "accepted", "a job whose worker died is finished by another")
    check(service.sql(f"SELECT verified_by FROM submissions WHERE id = {submission_id}") == "w3",
          "the verdict is the second worker's")
    check(int(service.sql(f"SELECT count(*) FROM scores WHERE submission_id = {submission_id}"))
          == len(claimed), "its scores are stored exactly once")
    check(service.log("w3").count(f"submission {submission_id} accepted") == 1,
          "the second worker judged it once")


def test_hung_worker(service, coilix):
    service.stop_process("w3")
    hung = service.start_worker("hung", "--hold-ms", "60000", "--lease-ms", "1500")
    _, _, _, status, text = ranked_play(service, coilix, 320000, "Hu")
    submission_id = json.loads(text)["id"]
    wait_for(lambda: f"claimed submission {submission_id}" in service.log("hung"), 30,
             "the hung worker's claim")
    os.kill(hung.pid, signal.SIGSTOP)
    service.start_worker("w4")
    result = verdict(service, submission_id, 30)
    check(result["state"] == "accepted" and
          service.sql(f"SELECT verified_by FROM submissions WHERE id = {submission_id}") == "w4",
          "a job held past its lease goes to another worker")
    os.kill(hung.pid, signal.SIGCONT)
    time.sleep(1)
    check(service.sql(f"SELECT verified_by FROM submissions WHERE id = {submission_id}") == "w4",
          "the hung worker, woken, cannot write its verdict")
    service.stop_process("hung", signal.SIGKILL)


FAKE_GAME = '''#!/bin/sh
# Misbehaves as the recording's second line says; otherwise is the game.
case "$(sed -n 2p "$3")" in
"# sleep") exec sleep 1000 ;;
"# spin") while :; do :; done ;;
"# signal") kill -KILL $$ ;;
"# file") exec head -c 10000000 /dev/zero > big ;;
"# memory") exec python3 -c 'a = []
while True: a.append(bytearray(b"x" * (1 << 20)))' ;;
esac
exec {coilix} "$@"
'''


def test_misbehaving_game(service, coilix):
    service.stop_process("w4")
    game = os.path.join(service.dir, "fake-game")
    with open(game, "w") as out:
        out.write(FAKE_GAME.format(coilix=coilix))
    os.chmod(game, 0o755)
    scratch = os.path.join(service.dir, "replays")
    os.makedirs(scratch)
    # A sanitized game cannot run under an address-space limit at all.
    memory = () if service.args.sanitized == "1" else ("--replay-memory-mb", "100")
    service.start_worker("limited", "--replay-wall-ms", "4000", "--replay-cpu-s", "1",
                         "--replay-file-kb", "64", *memory,
                         env=service.env(COILIX_SCORES_GAME=game, TMPDIR=scratch))
    cases = [("sleep", "the replay took longer than 4000 ms"),
             ("spin", "the replay used more than 1 s of processor time"),
             ("signal", "the replay was ended by signal 9"),
             ("file", "the replay wrote a file larger than 64 KB")]
    if service.args.sanitized != "1":
        cases.append(("memory", "the replay used more than its 100 MB of memory"))
    for fault, reason in cases:
        run = issue(service, fault)
        recording = f"# epoch {run['epoch']}\n# {fault}\n" + game_keys(300000, "Zed")
        status, text = submit(service, run["token"], recording, [])
        result = verdict(service, json.loads(text)["id"], 60)
        check(result["state"] == "rejected" and result["reason"].startswith(reason),
              f"a game that misbehaves ({fault}) is refused: {result['reason']}")
    _, _, claimed, status, text = ranked_play(service, coilix, 310000, "Fin")
    result = verdict(service, json.loads(text)["id"], 60)
    check(result["state"] == "accepted",
          f"the same worker then verifies a good game ({result['reason']})")
    check(service.processes["limited"].poll() is None, "the worker is still running")
    check(os.listdir(scratch) == [], "every replay's folder is removed")
    check(subprocess.run(["pgrep", "-f", "sleep 1000"], capture_output=True).returncode != 0,
          "nothing the replays started is left running")
    service.stop_process("limited")
    missing = service.start("nogame", "work", "--game", os.path.join(service.dir, "none"))
    missing.wait(timeout=30)
    service.processes.pop("nogame")
    said = service.log("nogame")
    check(missing.returncode == 1 and "cannot run" in said and "none" in said,
          "a worker whose game cannot be run says so and stops")
    service.start_worker("w5")


def test_half_open(service):
    host, port = service.url.removeprefix("http://").split(":")
    sockets = []
    try:
        for i in range(64):
            connection = socket.create_connection((host, int(port)), timeout=5)
            if i % 2:
                connection.sendall(b"GET /levels/1 HTTP/1.1\r\nHost: x\r\n")  # never ends
            sockets.append(connection)
        time.sleep(0.2)
        started = time.monotonic()
        status, _ = http("GET", service.url + "/levels/1", timeout=5)
        elapsed = time.monotonic() - started
        check(status == 200 and elapsed < 1.0,
              f"64 half-open connections leave a request its answer ({elapsed:.3f} s)")
    finally:
        for connection in sockets:
            connection.close()


def test_ranked_window(service, coilix):
    """coilix --ranked in a window on Xvfb, played with real key presses."""
    home = os.path.join(service.dir, "player-home")
    data = os.path.join(home, ".local", "share", "coilix")
    os.makedirs(data)
    own_scores = bytes(range(256)) * 5 + bytes(20)
    for folder in (home, data):
        with open(os.path.join(folder, "clx.dat"), "wb") as out:
            out.write(own_scores)
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24"],
                            pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_fd, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read_fd)
    display = ":" + number.decode().strip()
    env = dict(os.environ, DISPLAY=display, HOME=home, XDG_DATA_HOME=os.path.join(home, ".local",
               "share"), XDG_CONFIG_HOME=os.path.join(home, ".config"),
               SDL_AUDIODRIVER="dummy")
    env.pop("COILIX_SCORES_DATABASE", None)

    def xdotool(*args):
        return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True,
                              timeout=20).stdout.strip()

    try:
        game = subprocess.Popen([coilix, "--ranked", service.url + "/"], cwd=home, env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        window = xdotool("search", "--sync", "--name", "^Coilix$").split("\n")[0]
        xdotool("windowfocus", "--sync", window)
        time.sleep(1)
        # Play a few seconds, Esc stops the snake, a key ends the round's
        # last picture; a name if the round earned a place; Q or q at the
        # menu ends the game (the second q if the first went elsewhere).
        xdotool("key", "p")
        time.sleep(3)
        xdotool("key", "Up")
        time.sleep(1)
        xdotool("key", "Escape")
        time.sleep(4)
        xdotool("key", "space")
        time.sleep(1)
        xdotool("type", "--delay", "100", "Q")
        xdotool("key", "Return")
        for _ in range(2):
            time.sleep(2)
            if game.poll() is None:
                xdotool("key", "q")
        out, err = game.communicate(timeout=30)
    finally:
        xvfb.terminate()
        xvfb.wait()
    match = re.search(r"verdict and scores: (\S+)/submissions/(\d+)", out)
    check(game.returncode == 0 and match is not None,
          f"the ranked game submits and says where ({game.returncode}, {out!r}, {err!r})")
    if match:
        result = verdict(service, int(match.group(2)))
        check(result["state"] == "accepted",
              f"the ranked window game is reproduced by replay ({result})")
        status, _ = http("GET", f"{match.group(1)}/submissions/{match.group(2)}")
        check(status == 200, "its verdict page is where the game said")
    for folder in (home, data):
        with open(os.path.join(folder, "clx.dat"), "rb") as kept:
            check(kept.read() == own_scores, f"the player's {folder}/clx.dat is untouched")
    runs = os.listdir(os.path.join(data, "ranked"))
    check(len(runs) == 1 and os.path.exists(os.path.join(data, "ranked", runs[0],
                                                         "recording.txt")),
          "the run keeps its recording in a folder of its own")


def test_database_restart(service):
    """PostgreSQL stopped at once and started again while runs are submitted:
    503 meanwhile, no request hangs, every accepted submission verified."""
    outcomes = []
    back = {}  # when the database was back, once it is

    def submit_loop():
        i = 0
        while "at" not in back or time.monotonic() < back["at"] + 3:
            i += 1
            started = time.monotonic()
            status, text = http("POST", service.url + "/api/runs", {"player": "load"})
            if status == 201:
                run = json.loads(text)
                status, text = submit(service, run["token"],
                                      f"# epoch {run['epoch']}\n# restart {i}\n0 q\n", [])
            outcomes.append((status, text, time.monotonic() - started, time.monotonic()))
            time.sleep(0.02)

    submitter = threading.Thread(target=submit_loop)
    submitter.start()
    time.sleep(2)
    pg = os.path.join(service.dir, "pg")
    subprocess.run([service.args.cluster_script, "kill", pg], check=True)
    time.sleep(2)
    subprocess.run([service.args.cluster_script, "start", pg], check=True, capture_output=True)
    up_at = time.monotonic()
    back["at"] = up_at
    submitter.join()
    statuses = [status for status, _, _, _ in outcomes]
    check(503 in statuses, f"the API answers 503 while the database is down ({len(outcomes)}"
          f" requests, statuses {sorted(set(statuses))})")
    check(set(statuses) <= {202, 503},
          f"nothing but accepted or try-again ({sorted(set(statuses))})")
    check(max(elapsed for _, _, elapsed, _ in outcomes) < 5, "no request waits for the database")
    check(any(status == 202 and at > up_at for status, _, _, at in outcomes),
          "submissions are accepted again once it is back")
    accepted = [json.loads(text)["id"] for status, text, _, _ in outcomes if status == 202]
    for submission_id in accepted:
        verdict(service, submission_id, 60)
    stored = service.sql("SELECT count(*) FROM submissions WHERE id IN (%s) AND state <> 'queued'"
                         % ",".join(map(str, accepted)))
    check(int(stored) == len(accepted),
          f"all {len(accepted)} accepted submissions are stored and verified")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scores", required=True)
    parser.add_argument("--coilix", required=True)
    parser.add_argument("--cluster-script", required=True)
    parser.add_argument("--work-dir", required=True)
    parser.add_argument("--sanitized", default="0")
    args = parser.parse_args()
    for name in ("scores", "coilix", "cluster_script", "work_dir"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    shutil.rmtree(args.work_dir, ignore_errors=True)
    os.makedirs(args.work_dir)
    service = Service(args)
    try:
        service.start_cluster()
        first = service.run("migrate")
        again = service.run("migrate")
        check(first.returncode == 0 and "applied 001_initial.sql" in first.stdout and
              "applied 002_rules_version.sql" in first.stdout,
              f"migrate applies the schema ({first.stdout.strip()} {first.stderr.strip()})")
        check(again.returncode == 0 and "up to date" in again.stdout, "migrate twice is harmless")
        service.start_api("--wall-slack-ms", "900000", "--max-keys", "5000",
                          "--max-recording-bytes", "200000", "--max-body-bytes", "400000")
        service.start_worker("w1")
        service.start_worker("w2")
        played = test_end_to_end(service, args.coilix)
        test_runs_and_rules(service, args.coilix)
        test_hostile(service, args.coilix, played)
        test_killed_worker(service, args.coilix)
        test_hung_worker(service, args.coilix)
        test_misbehaving_game(service, args.coilix)
        test_half_open(service)
        test_ranked_window(service, args.coilix)
        test_database_restart(service)
    finally:
        service.stop()
    if FAILURES:
        print(f"{len(FAILURES)} failed")
        return 1
    print("all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
