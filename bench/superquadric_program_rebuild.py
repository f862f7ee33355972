#!/usr/bin/python3
"""Super quadric rebuild in the program itself, one core against all usable ones.

Starts `build/tessaloom -test 2` (needs DISPLAY, e.g. under Xvfb), raises the tessellation to 50 x 50
('x' twelve times) and the repetition to 5 ('p' four times), then rebuilds the 50 x 50 x 5 scene
ROUNDS more times ('o' then 'p'). Each 5-layer rebuild prints 60 producer timing lines; their sum is the
rebuild's production time. Runs the program under `taskset -c 0` and without affinity, alternating,
so both see the same machine, and prints the median sums and their ratio. The first 5-layer build of
each start writes fresh arrays (page faults, several times slower) and is left out of the medians. One
start of the program can be a quarter faster than another on one core, the same binary minutes apart,
so a single pair's ratio varies widely: the spread of the per-pair ratios is printed too, and PAIRS of
4 or more give a steadier median.

    /usr/bin/python3 bench/superquadric_program_rebuild.py [ROUNDS] [PAIRS]

TESSALOOM_BIN names another build of the program to measure (default build/tessaloom).
"""

import os
import re
import statistics
import subprocess
import sys
import time

PROGRAM = os.environ.get("TESSALOOM_BIN", "build/tessaloom")
TIMING = re.compile(r"Total SuperQuadricShapesProducer N-CP run time: ([0-9.e+-]+) msecs\.")


def wait_for(proc_output, predicate, timeout=120.0):
    """Reads the program's output file until predicate(text) holds."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        with open(proc_output, encoding="utf-8", errors="replace") as f:
            text = f.read()
        if predicate(text):
            return text
        time.sleep(0.05)
    raise RuntimeError("timed out waiting for the program")


def key(window, name):
    subprocess.run(["xdotool", "key", "--window", window, name], check=True)


def run_once(prefix, rounds):
    output = "/tmp/tessaloom_sq_rebuild_%d.log" % time.time_ns()
    with open(output, "w") as out:
        proc = subprocess.Popen(prefix + [PROGRAM, "-test", "2"], stdout=out, stderr=subprocess.STDOUT)
    try:
        wait_for(output, lambda t: "Current framerate: " in t)
        window = ""
        for _ in range(100):
            found = subprocess.run(["xdotool", "search", "--pid", str(proc.pid)], capture_output=True, text=True)
            if found.stdout.split():
                window = found.stdout.split()[-1]
                break
            time.sleep(0.1)
        for _ in range(12):
            key(window, "x")
        wait_for(output, lambda t: "Slices: 50 Segments: 50" in t)
        for level in range(2, 6):
            key(window, "p")
            wait_for(output, lambda t, level=level: t.count("Geometry repetition: %d\n" % level) >= 1)
        sums = []  # the first (fresh arrays) is dropped by the caller
        for r in range(rounds + 1):
            if r > 0:
                key(window, "o")
                key(window, "p")
            wanted = r + 1
            text = wait_for(output, lambda t: t.count("Geometry repetition: 5\n") >= wanted and
                            len(TIMING.findall(t[t.rfind("Geometry repetition: 5\n"):])) >= 60)
            lines = TIMING.findall(text[text.rfind("Geometry repetition: 5\n"):])
            sums.append(sum(float(v) for v in lines[:60]))
        key(window, "Escape")
        proc.wait(timeout=30)
        return sums
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def main():
    rounds = max(1, int(sys.argv[1])) if len(sys.argv) > 1 else 5
    pairs = int(sys.argv[2]) if len(sys.argv) > 2 else 2
    one, all_, first_builds, pair_ratios = [], [], [], []
    for _ in range(pairs):
        single = run_once(["taskset", "-c", "0"], rounds)
        multi = run_once([], rounds)
        first_builds += [single[0], multi[0]]
        one += single[1:]
        all_ += multi[1:]
        pair_ratios.append(statistics.median(single[1:]) / statistics.median(multi[1:]))
    m1, m2 = statistics.median(one), statistics.median(all_)
    print("one core:  median %.2f ms  (%s)" % (m1, " ".join("%.1f" % v for v in one)))
    print("all cores: median %.2f ms  (%s)" % (m2, " ".join("%.1f" % v for v in all_)))
    print("first build of each start (fresh arrays, not in the medians): %s ms" %
          " ".join("%.1f" % v for v in first_builds))
    print("speed-up per pair of starts: %s" % " ".join("%.2f" % r for r in pair_ratios))
    print("speed-up: %.2f" % (m1 / m2))


if __name__ == "__main__":
    main()
