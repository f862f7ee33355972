#!/usr/bin/python3
"""Drives one test of a tessaloom binary through every key its key tables list (`tessaloom -list json`),
one key at a time, and writes what each key logged to a file, so that two builds can be compared line by line:

    scripts/every-key-log.py 2 build/tessaloom /tmp/before-2.log
    ... change, rebuild ...
    scripts/every-key-log.py 2 build/tessaloom /tmp/after-2.log
    diff /tmp/before-2.log /tmp/after-2.log

Frames are kept cheap first: a test with a tessellation sweep in its built-in effects set starts with the keys
of the sweep's first scenario (its lowest level), as the program lists them. Then every listed key is pressed
once in the listed order, Escape last. Each key's lines come under a "== key" header. Frame-rate and slow-frame
lines are left out, and figures that change from run to run (production times, the driver's memory readings)
are replaced by '#'. Needs DISPLAY (start an Xvfb first: . scripts/xvfb-lib.sh; start_xvfb)."""

import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

SMALL = (320, 240)
# xdotool's names for the keys whose listed names are characters it does not take.
XDOTOOL_NAMES = {"[": "bracketleft", "]": "bracketright"}
ARGS = {1: ["-test", "1"], 2: ["-test", "2"], 3: ["-test", "3", "-useModelLoaderDescriptor"]}
VARYING = re.compile(r"[0-9]+(\.[0-9]+)?")


def keep(line):
    # Frame rates and slow-frame warnings depend on the machine's load, not on the keys.
    return not line.startswith("Current framerate: ") and not line.startswith("Slow frame: ")


def normalise(line):
    if "time" in line.lower() or "memory" in line.lower() or "Memory" in line:
        return VARYING.sub("#", line)
    return line


def listed_test(binary, test):
    """The test's entry of `binary -list json`: its keys and built-in sets."""
    listing = json.loads(subprocess.run([binary, "-list", "json"], check=True, capture_output=True,
                                        text=True).stdout)
    for entry in listing["tests"]:
        if entry["number"] == test:
            return entry
    sys.exit("every-key-log.py: the program lists no test %d" % test)


def keys_to_press(entry):
    """(key, count) items: the cheapest tessellation scenario's keys, then every listed key once, Escape apart."""
    setup = []
    for line in entry["sets"].get("effects", []):
        name, _, keys = line.partition(":")
        if name.startswith("tess-"):
            setup = keys.split()
            break
    items = []
    for key in setup:
        if items and items[-1][0] == key:
            items[-1] = (key, items[-1][1] + 1)
        else:
            items.append((key, 1))
    items.extend((row["key"], 1) for row in entry["keys"] if row["key"] != "Escape")
    return [(XDOTOOL_NAMES.get(key, key), count) for key, count in items]


def main():
    if len(sys.argv) != 4 or int(sys.argv[1]) not in ARGS:
        sys.exit("usage: every-key-log.py 1|2|3 BINARY OUTPUT")
    test = int(sys.argv[1])
    keys = keys_to_press(listed_test(os.path.abspath(sys.argv[2]), test))
    os.environ["TESSALOOM_BIN"] = os.path.abspath(sys.argv[2])
    import tessaloom_e2e
    tessaloom_e2e.BINARY = os.environ["TESSALOOM_BIN"]
    app = tessaloom_e2e.Tessaloom.start(*ARGS[test], timeout=300)
    out = []
    try:
        app.resize(*SMALL)
        app.wait_for_line("New screenWidth: %d" % SMALL[0], timeout=120)
        app.wait_for_next_frame(timeout=300)
        for key, count in keys:
            start = app.mark()
            for _ in range(count):
                app.key(key)
            # Two frame-rate lines after the last key show that every key was handled.
            app.wait_for_next_frame(timeout=300)
            app.wait_for_next_frame(timeout=300)
            out.append("== %s x%d" % (key, count) if count > 1 else "== " + key)
            out.extend(normalise(l) for l in app.lines_since(start) if keep(l))
        out.append("== Escape")
        mark = app.mark()
        app.key("Escape")
        status = app.wait(timeout=120)
        out.extend(normalise(l) for l in app.lines_since(mark) if keep(l))
        out.append("exit status %d" % status)
    finally:
        app.kill()
    with open(sys.argv[3], "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
