#!/usr/bin/python3
"""What the HUD costs in test 1, measured in one run of the real program.

Starts `build/tessaloom -test 1` on the current X display (run it under Xvfb:
`. scripts/xvfb-lib.sh; start_xvfb; /usr/bin/python3 scripts/measure-hud-cost.py`),
sizes the window, switches VSync off ('v') and then alternates the HUD shown and
hidden ('u') every SECONDS seconds, ROUNDS times. For each phase it averages the
"Current framerate" lines that lie wholly inside it (the first line after a key
covers frames of both states and is dropped). Prints one line per round with the
two rates and their ratio (shown / hidden), then the median ratio.

Usage: measure-hud-cost.py [--width 800] [--height 600] [--seconds 10] [--rounds 4]
                           [--binary build/tessaloom]
"""

import argparse
import queue
import re
import statistics
import subprocess
import sys
import threading
import time

RATE = re.compile(r"^Current framerate: ([0-9.]+) FPS$")


def xdotool(*args):
    return subprocess.run(["xdotool"] + list(args), check=True, capture_output=True, text=True, timeout=60).stdout


def main():
    parser = argparse.ArgumentParser(description="HUD shown against hidden frame rate of test 1")
    parser.add_argument("--width", type=int, default=800)
    parser.add_argument("--height", type=int, default=600)
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--rounds", type=int, default=4)
    parser.add_argument("--binary", default="build/tessaloom")
    options = parser.parse_args()

    program = subprocess.Popen([options.binary, "-test", "1"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True, bufsize=1)
    lines = queue.Queue()

    def read():
        for line in program.stdout:
            lines.put(line.rstrip("\n"))
        lines.put(None)

    threading.Thread(target=read, daemon=True).start()

    def wait_for(predicate, timeout=60.0):
        deadline = time.monotonic() + timeout
        while True:
            line = lines.get(timeout=max(0.1, deadline - time.monotonic()))
            if line is None:
                sys.exit("the program ended early")
            if predicate(line):
                return line

    def rates_for(seconds):
        """Frame rates reported during the next `seconds`, after dropping the first."""
        wait_for(lambda l: RATE.match(l) is not None)
        rates = []
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            try:
                line = lines.get(timeout=0.2)
            except queue.Empty:
                continue
            match = RATE.match(line or "")
            if match:
                rates.append(float(match.group(1)))
        return rates

    window = None
    try:
        wait_for(lambda l: l.startswith("Current framerate: "))
        window = xdotool("search", "--onlyvisible", "--name", "^Tessaloom Version").split()[0]
        xdotool("windowsize", "--sync", window, str(options.width), str(options.height))
        wait_for(lambda l: l == "New screenHeight: %d" % options.height)
        xdotool("windowfocus", "--sync", window)
        xdotool("key", "v")
        wait_for(lambda l: l == "Toggle VSynch: off")

        ratios = []
        shown = True
        for round_number in range(1, options.rounds + 1):
            phase = {}
            for _ in range(2):
                phase[shown] = statistics.mean(rates_for(options.seconds) or [float("nan")])
                xdotool("windowfocus", "--sync", window)
                xdotool("key", "u")
                shown = not shown
                wait_for(lambda l: l == "Toggle UI Information: %s" % ("on" if shown else "off"))
            ratio = phase[True] / phase[False]
            ratios.append(ratio)
            print("round %d: HUD shown %.1f FPS, hidden %.1f FPS, ratio %.3f" % (round_number, phase[True],
                                                                             phase[False], ratio), flush=True)
        print("median ratio (shown / hidden): %.3f over %d rounds" % (statistics.median(ratios), len(ratios)))
    finally:
        try:
            xdotool("windowfocus", "--sync", window)
            xdotool("key", "Escape")
        except Exception:
            pass
        try:
            program.wait(timeout=20)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()


if __name__ == "__main__":
    main()
