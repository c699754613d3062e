#!/usr/bin/env python3
"""Fails when a file under src/ includes what its place does not allow.

The folders form one stack, and every include points down it (or stays in
its own folder). A rule that reached up into the shell, or a screen routine
that reached up into the state, would tie the lower floor to the upper one:
the lower floor could no longer be built, tested or reused on its own.

Beneath the platform interface the platform has rooms, and they keep their
own rules, so that a change inside one backend can break no other:
- the game's floors see the interface only (src/platform/*.h), never a room;
- the interface sees no room;
- a backend (headless, window, web) never includes another backend;
- the shared rooms point one way, down their own order, and never at a
  backend;
- SDL is seen only in the window backend, Emscripten only in the web backend,
  the HTTP library only in the network's room;
  the system's own headers (POSIX, Windows) only in the files named for their
  system (_posix, _windows), in the window's X11 files and in the web backend,
  whose files are Emscripten's POSIX layer.

Usage: check_include_direction.py SRC_DIR
"""

import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
from source_check import run, source_files  # noqa: E402

# Top to bottom: the entry points, the five floors of the game, the platform.
STACK = ["app", "shell", "round", "scores", "state", "screen", "platform"]
GAME_FLOORS = {"shell", "round", "scores", "state", "screen"}
BACKENDS = {"headless", "window", "web"}
# The shared rooms, top to bottom: each may include the rooms below it. The
# network, which only ranked play uses, is above them all: no room of the
# game's own play may come to need it.
SHARED_ROOMS = ["net", "realtime", "replay", "display", "keyboard", "speaker", "settings", "os"]
INTERFACE = "(interface)"
TOP = "(src)"

LOCAL_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s*<([^>]+)>')

POSIX_HEADERS = {"unistd.h", "fcntl.h", "dlfcn.h", "poll.h", "pthread.h", "dirent.h", "pwd.h",
                 "termios.h", "spawn.h", "syslog.h", "netdb.h", "signal.h", "sched.h"}
POSIX_PREFIXES = ("sys/", "arpa/", "netinet/", "X11/")
WINDOWS_HEADERS = {"windows.h", "shlobj.h", "shellapi.h", "io.h", "direct.h", "knownfolders.h",
                   "winsock2.h", "ws2tcpip.h", "objbase.h", "shlwapi.h", "winerror.h"}


def floor_of(folder):
    if folder == TOP:
        return -1
    return STACK.index(folder) if folder in STACK else None


def room_of(parts):
    """The room of a path under platform/ given as its parts after 'platform'."""
    return parts[0] if len(parts) > 1 else INTERFACE


def system_header_kind(header):
    if header.startswith(("SDL", "SDL2/")):
        return "SDL"
    if header.startswith("emscripten"):
        return "Emscripten"
    if header == "httplib.h":
        return "HTTP library"
    if header in WINDOWS_HEADERS:
        return "Windows"
    if header in POSIX_HEADERS or header.startswith(POSIX_PREFIXES):
        return "POSIX"
    return None


def system_header_allowed(kind, relative):
    parts = relative.parts
    room = room_of(parts[1:]) if parts[0] == "platform" else None
    stem = relative.stem
    if kind == "SDL":
        return room == "window"
    if kind == "Emscripten":
        return room == "web"
    if kind == "HTTP library":
        return room == "net"
    return (stem.endswith("_posix") or stem.endswith("_windows") or room == "web"
            or parts[:3] == ("platform", "window", "x11"))


def room_problem(own_room, target_room):
    """Why a file of own_room may not include one of target_room, or None."""
    if own_room == target_room:
        return None
    if own_room == INTERFACE:
        return "the platform interface sees no room"
    if target_room == INTERFACE:
        return None
    if target_room not in BACKENDS and target_room not in SHARED_ROOMS:
        return f"room '{target_room}' is no known room"
    if own_room in BACKENDS:
        if target_room in BACKENDS:
            return f"backend '{own_room}' includes backend '{target_room}'"
        return None
    if target_room in BACKENDS:
        return f"shared room '{own_room}' includes backend '{target_room}'"
    if SHARED_ROOMS.index(target_room) < SHARED_ROOMS.index(own_room):
        return f"shared room '{own_room}' points up to '{target_room}'"
    return None


def check_local(relative, folder, own, target):
    if "/" not in target:
        return f"include \"{target}\" names no folder"
    target_parts = target.split("/")
    target_floor = floor_of(target_parts[0])
    if target_floor is None:
        return f"include \"{target}\" is from no known folder"
    if target_floor < own:
        return f"include \"{target}\" points up from '{folder}' to '{target_parts[0]}'"
    if target_parts[0] != "platform":
        return None
    target_room = room_of(target_parts[1:])
    if folder in GAME_FLOORS and target_room != INTERFACE:
        return f"include \"{target}\": the game sees the platform interface only"
    if folder != "platform":
        return None
    why = room_problem(room_of(relative.parts[1:]), target_room)
    return f"include \"{target}\": {why}" if why else None


def check(src):
    problems = []
    for path in source_files(src):
        relative = path.relative_to(src)
        folder = relative.parts[0] if len(relative.parts) > 1 else TOP
        own = floor_of(folder)
        if own is None:
            problems.append(f"{relative}: folder '{folder}' has no place in the stack {STACK}")
            continue
        if folder == "platform":
            own_room = room_of(relative.parts[1:])
            if own_room != INTERFACE and own_room not in BACKENDS | set(SHARED_ROOMS):
                problems.append(f"{relative}: room '{own_room}' is no known room")
                continue
        lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
        for number, line in enumerate(lines, start=1):
            local = LOCAL_INCLUDE.match(line)
            if local:
                problem = check_local(relative, folder, own, local.group(1))
                if problem:
                    problems.append(f"{relative}:{number}: {problem}")
                continue
            system = SYSTEM_INCLUDE.match(line)
            if system:
                kind = system_header_kind(system.group(1))
                if kind and not system_header_allowed(kind, relative):
                    problems.append(f"{relative}:{number}: <{system.group(1)}>: {kind} "
                                    "headers are not for this file")
    return problems


if __name__ == "__main__":
    sys.exit(run(sys.argv, __doc__.strip().splitlines()[-1], check,
                 lambda count: f"{count} include(s) against the stack {' > '.join(STACK)} "
                               "and the platform's rooms"))
