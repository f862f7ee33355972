#!/usr/bin/python3
"""Drives test 2 or 3 of a tessaloom binary through every key of the README, one key at a time,
and writes what each key logged to a file, so that two builds can be compared line by line:

    scripts/every-key-log.py 2 build/tessaloom /tmp/before-2.log
    ... change, rebuild ...
    scripts/every-key-log.py 2 build/tessaloom /tmp/after-2.log
    diff /tmp/before-2.log /tmp/after-2.log

Each key's lines come under a "== key" header. Frame-rate and slow-frame lines are left out, and figures that
change from run to run (production times, the driver's memory readings) are replaced by '#'.
Needs DISPLAY (start an Xvfb first: . scripts/xvfb-lib.sh; start_xvfb)."""

import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

SMALL = (320, 240)
COMMON = ["v", "a", "r", "b", "w", "u", "u"]
SHADED = ["F1", "F2", "F3", "F4", "F5", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "n", "space",
          "l", "d", "f", "t", "s", "bracketleft", "bracketright", "c", "g", "F7", "F8", "F9",
          "F10", ("n", 24), "F11", "F12", "m", "j", "k", "F4", "F6", "F6", "c", "c", "j", "F5", "k",
          "F1", "F2", "F3", "t", "s", "t", "space", "e", "q"]
TEST_KEYS = {
    2: [("z", 34), "x", "z", "o", "p", "e", "e"] + SHADED + COMMON,
    3: ["e", "q"] + SHADED + COMMON,
}
ARGS = {2: ["-test", "2"], 3: ["-test", "3", "-useModelLoaderDescriptor"]}
VARYING = re.compile(r"[0-9]+(\.[0-9]+)?")


def keep(line):
    # Frame rates and slow-frame warnings depend on the machine's load, not on the keys.
    return not line.startswith("Current framerate: ") and not line.startswith("Slow frame: ")


def normalise(line):
    if "time" in line.lower() or "memory" in line.lower() or "Memory" in line:
        return VARYING.sub("#", line)
    return line


def main():
    if len(sys.argv) != 4 or int(sys.argv[1]) not in TEST_KEYS:
        sys.exit("usage: every-key-log.py 2|3 BINARY OUTPUT")
    test = int(sys.argv[1])
    os.environ["TESSALOOM_BIN"] = os.path.abspath(sys.argv[2])
    import tessaloom_e2e
    tessaloom_e2e.BINARY = os.environ["TESSALOOM_BIN"]
    app = tessaloom_e2e.Tessaloom.start(*ARGS[test], timeout=300)
    out = []
    try:
        app.resize(*SMALL)
        app.wait_for_line("New screenWidth: %d" % SMALL[0], timeout=120)
        app.wait_for_next_frame(timeout=300)
        for item in TEST_KEYS[test]:
            key, count = (item, 1) if isinstance(item, str) else item
            start = app.mark()
            for _ in range(count):
                app.key(key)
            # Two frame-rate lines after the last key show that every key was handled.
            app.wait_for_next_frame(timeout=300)
            app.wait_for_next_frame(timeout=300)
            out.append("== " + key)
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
