"""Soak of the real program: random keys and resizes for a number of minutes per test.

    /usr/bin/python3 scripts/soak.py MINUTES [TEST ...]      (scripts/soak.sh starts X and builds)

Random keys come every 0.37 s and a random resize every 10 s, limited to settings whose frames
stay under a second on llvmpipe: tessellation level at most 8, at most 5 layers. Every minute the
soak returns to the start settings (the keys that set them, read back from the lines the program
logs), restores the start size, waits for two frames and samples the resident set size (RSS).
At the end it presses Escape and times how long the program takes to end.

Report per test: RSS at equal settings per minute, growth after the first minute, GL error lines,
crash (exit status), seconds from Escape to exit."""

import os
import random
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from tessaloom_e2e import Tessaloom  # noqa: E402

FRAME_RATE = "Current framerate: "
START_SIZE = (640, 480)
MAX_TESSELLATION_LEVEL = 8
MAX_LAYERS = 5
KEY_INTERVAL = 0.37
RESIZE_INTERVAL = 10.0

ARGS = {1: ["-test", "1"], 2: ["-test", "2"], 3: ["-test", "3", "-useModelLoaderDescriptor"]}
COMMON_TOGGLES = ["v", "a", "b", "w", "u"]
SHADED_TOGGLES = ["c", "g", "l", "d", "f", "t", "s", "j", "k", "F6"]
# Keys whose effect is a choice, not a toggle: the start choice is pressed again at the reset.
CHOICES = {1: ["F1", "F2", "F3"],
           2: ["F1", "F2", "F3", "F4", "F5", "1", "2", "3", "4", "5", "6", "9", "0", "F7", "F8", "F9",
               "F10", "F11", "F12"],
           3: ["F1", "F2", "F3", "F4", "F5", "1", "2", "3", "4", "5", "6", "9", "0", "F7", "F8", "F9",
               "F10", "F11", "F12"]}
START_CHOICES = {1: ["F1"], 2: ["2", "F5", "F7", "9"], 3: ["2", "F4", "F7", "9"]}
TOGGLES = {1: COMMON_TOGGLES,
           2: COMMON_TOGGLES + SHADED_TOGGLES + ["e", "space"],
           3: COMMON_TOGGLES + SHADED_TOGGLES + ["e", "q", "space"]}
# Counters: (down key, up key, lowest allowed, highest allowed); values are read from the log.
COUNTERS = {1: {},
            2: {"steps": ("z", "x", 3, 50), "layers": ("o", "p", 1, MAX_LAYERS),
                "blur": ("bracketleft", "bracketright", 0.05, 0.95),
                "level": ("n", "m", 1, MAX_TESSELLATION_LEVEL), "alpha": ("7", "8", 0.0, 1.0)},
            3: {"blur": ("bracketleft", "bracketright", 0.05, 0.95),
                "level": ("n", "m", 1, MAX_TESSELLATION_LEVEL), "alpha": ("7", "8", 0.0, 1.0)}}
TESSELLATION_KEYS = {"F10", "F11", "F12"}
NUMBER = re.compile(r"(-?[0-9]+(?:\.[0-9]+)?)\s*$")
# What a key logs (the geometry rebuilds and memory reports in between are not).
KEY_LINE = re.compile(r"^(Toggle |current|use[A-Z]|tessellation|motionBlurSize|Slices|Geometry repetition|"
                      r"Camera reset)")
COUNTER_LINES = {"steps": "Slices: ", "layers": "Geometry repetition: ", "blur": "motionBlurSize: ",
                 "level": "tessellationLevel: ", "alpha": "tessellationAlpha: "}


class ProgramEnded(Exception):
    """The program ended while the soak was driving it (a crash or an early exit)."""


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


class Soak:
    def __init__(self, test):
        self.test = test
        self.app = Tessaloom.start(*ARGS[test], timeout=300)
        self.tessellation_on = False
        self.values = {}
        self.start_tokens = {}
        self.start_values = {}
        self.silent = set()
        self.keys = 0

    def press(self, key, wait=True, timeout=20, prefix=None):
        """Presses a key; with wait, returns the first line it logged (None when it logged nothing),
        or with prefix the first line that starts with it."""
        try:
            self.app.key(key)
            if not wait:
                return None
            if prefix is not None:
                return self.app.wait_for_line(lambda l: l.startswith(prefix), timeout=timeout)
            return self.app.wait_for_line(lambda l: KEY_LINE.match(l) is not None, timeout=timeout)
        except (AssertionError, subprocess.CalledProcessError, subprocess.TimeoutExpired):
            # xdotool fails once the window is gone; a wait fails once the output ends.
            self.check_running()
            return None

    def check_running(self):
        """Raises ProgramEnded when the program is no longer running."""
        if self.app.proc.poll() is not None:
            raise ProgramEnded()

    def token(self, line):
        return line.split()[-1] if line else None

    def setup(self):
        """Brings the program to the start settings and learns what they log."""
        self.app.resize(*START_SIZE)
        self.app.wait_for_line("New screenWidth: %d" % START_SIZE[0], timeout=120)
        counters = COUNTERS[self.test]
        if "level" in counters:
            # Tessellation on, its level from 32 down to the soak's limit, then off again.
            self.press("F10")
            for _ in range(40):
                line = self.press("n", prefix=COUNTER_LINES["level"])
                if line is None or float(NUMBER.search(line).group(1)) <= MAX_TESSELLATION_LEVEL:
                    break
            self.read_counter("level")
            self.read_counter("alpha")
            self.press("F7")
        for name in counters:
            if name not in ("level", "alpha"):
                self.read_counter(name)
        for name, value in self.values.items():
            self.start_values[name] = value
        for key in TOGGLES[self.test]:
            # Twice: the second line is the start state.
            first = self.press(key)
            second = self.press(key) if first is not None else None
            if second is None:
                self.silent.add(key)
            else:
                self.start_tokens[key] = self.token(second)
        for key in START_CHOICES[self.test]:
            self.press(key)

    def read_counter(self, name):
        """Learns a counter's value: one step down and back up (or up and back down)."""
        down, up, low, high = COUNTERS[self.test][name]
        prefix = COUNTER_LINES[name]
        first = self.press(down, prefix=prefix)
        if first is None:
            self.silent.add(name)
            return
        second = self.press(up, prefix=prefix)
        value = float(NUMBER.search(second).group(1)) if second and NUMBER.search(second) else None
        if value is None:
            self.silent.add(name)
            return
        # At the lower bound the down key changed nothing and the up key went one step above.
        first_value = float(NUMBER.search(first).group(1))
        if first_value == value:
            third = self.press(down, prefix=prefix)
            if third is None or NUMBER.search(third) is None:
                self.silent.add(name)
                return
            value = float(NUMBER.search(third).group(1))
        self.values[name] = value

    def step_counter(self, name, up):
        down_key, up_key, low, high = COUNTERS[self.test][name]
        if name in self.silent or name not in self.values:
            return
        if name in ("level", "alpha") and not self.tessellation_on:
            return
        value = self.values[name]
        step = 0.05 if isinstance(low, float) or name == "blur" else 1
        if (up and value + step > high + 1e-6) or (not up and value - step < low - 1e-6):
            return
        line = self.press(up_key if up else down_key, prefix=COUNTER_LINES[name])
        if line and NUMBER.search(line):
            self.values[name] = float(NUMBER.search(line).group(1))

    def random_key(self):
        kind = random.random()
        counters = [n for n in COUNTERS[self.test] if n not in self.silent]
        if kind < 0.35 and counters:
            self.step_counter(random.choice(counters), random.random() < 0.5)
        elif kind < 0.65:
            key = random.choice(CHOICES[self.test])
            if self.test != 1 and key in ("F7", "F8", "F9") + tuple(TESSELLATION_KEYS):
                self.tessellation_on = key in TESSELLATION_KEYS
            self.press(key, wait=False)
        else:
            # Toggles that logged nothing at the setup (every one, when frames are slower than the key
            # timeout, as under a sanitizer) are left out; then a choice key other than the tessellation
            # keys is pressed instead.
            toggles = [k for k in TOGGLES[self.test] if k not in self.silent] or \
                [k for k in CHOICES[self.test] if k not in TESSELLATION_KEYS]
            self.press(random.choice(toggles), wait=False)

    def reset(self):
        """Back to the start settings and size."""
        self.app.resize(*START_SIZE)
        counters = COUNTERS[self.test]
        if "level" in counters and "level" not in self.silent:
            self.press("F10")
            self.tessellation_on = True
            for name in ("level", "alpha"):
                self.return_counter(name)
        for name in counters:
            if name not in ("level", "alpha"):
                self.return_counter(name)
        for key in START_CHOICES[self.test]:
            self.press(key)
        self.tessellation_on = False
        for key, wanted in self.start_tokens.items():
            for _ in range(3):
                if self.token(self.press(key)) == wanted:
                    break
        self.press("r")

    def return_counter(self, name):
        if name in self.silent or name not in self.start_values:
            return
        # Re-read (keys without a wait may have moved it), then step towards the start value.
        self.read_counter(name)
        for _ in range(60):
            value, wanted = self.values[name], self.start_values[name]
            if abs(value - wanted) < 1e-3:
                return
            self.step_counter(name, value < wanted)

    def sample(self):
        self.app.wait_for_next_frame(timeout=120)
        self.app.wait_for_next_frame(timeout=120)
        return rss_kib(self.app.proc.pid)

    def drive(self, minutes, samples):
        """Setup, random keys (counted in self.keys) and the per-minute samples. Raises ProgramEnded
        when the program ends on the way."""
        try:
            self.setup()
            samples.append(self.sample())
        except (AssertionError, subprocess.CalledProcessError, subprocess.TimeoutExpired):
            self.check_running()
            raise
        print("test %d: start settings, RSS %d KiB" % (self.test, samples[0]), flush=True)
        end = time.monotonic() + minutes * 60
        next_sample = time.monotonic() + 60
        next_resize = time.monotonic() + RESIZE_INTERVAL
        while time.monotonic() < end:
            self.check_running()
            try:
                self.random_key()
                self.keys += 1
                now = time.monotonic()
                if now >= next_resize:
                    self.app.resize(random.randint(200, 1000), random.randint(150, 750))
                    next_resize = now + RESIZE_INTERVAL
                if now >= next_sample:
                    self.reset()
                    samples.append(self.sample())
                    print("test %d: minute %d, start settings, RSS %d KiB" % (self.test, len(samples) - 1,
                                                                              samples[-1]), flush=True)
                    next_sample = time.monotonic() + 60
            except (AssertionError, subprocess.CalledProcessError, subprocess.TimeoutExpired):
                self.check_running()
                raise
            time.sleep(KEY_INTERVAL)

    def run(self, minutes):
        samples = []
        crashed = False
        try:
            self.drive(minutes, samples)
        except ProgramEnded:
            crashed = True
        escape_seconds = None
        if not crashed:
            # The last sample, at the end of the run.
            try:
                self.reset()
                samples.append(self.sample())
                print("test %d: end, start settings, RSS %d KiB" % (self.test, samples[-1]), flush=True)
                self.app.wait_for_next_frame(timeout=300)
                pressed = time.monotonic()
                self.app.key("Escape")
                status = self.app.wait(timeout=300)
                escape_seconds = time.monotonic() - pressed
            except (ProgramEnded, AssertionError, subprocess.CalledProcessError, subprocess.TimeoutExpired):
                if self.app.proc.poll() is None:
                    raise
                crashed = True
        if crashed:
            status = self.app.wait(timeout=10)
            print("test %d: the program ended during the soak (exit status %s) after %d keys; last lines:" % (
                self.test, status, self.keys), flush=True)
            for line in [l for l in self.app.output() if not l.startswith(FRAME_RATE)][-10:]:
                print("  " + line)
        if not samples:
            samples = [0]
        lines = self.app.output()
        gl_errors = [l for l in lines if "glGetError() returned" in l]
        slow = [l for l in lines if l.startswith("Slow frame:")]
        base = samples[1] if len(samples) > 1 else samples[0]
        growth = 100.0 * (max(samples[1:] or samples) - base) / base if base else 0.0
        print("test %d: %d keys; RSS at start settings (KiB): %s" % (self.test, self.keys, " ".join(map(str, samples))))
        print("test %d: RSS growth after the first minute: %.2f %%; GL error lines: %d; slow-frame lines: %d; "
              "exit status: %s%s; Escape to exit: %s s" % (
                  self.test, growth, len(gl_errors), len(slow), status, " (CRASH)" if crashed or status != 0 else "",
                  "%.2f" % escape_seconds if escape_seconds is not None else "-"))
        for line in gl_errors[:5]:
            print("  " + line)
        if self.app.stderr_text.strip():
            print("test %d: standard error:\n%s" % (self.test, self.app.stderr_text[-2000:]))
        ok = growth < 2.0 and not gl_errors and status == 0 and not crashed and escape_seconds is not None \
            and escape_seconds < 5.0
        return ok


def main():
    if len(sys.argv) < 2:
        print("usage: soak.py MINUTES [TEST ...]", file=sys.stderr)
        return 2
    minutes = float(sys.argv[1])
    tests = [int(t) for t in sys.argv[2:]] or [1, 2, 3]
    random.seed(int(os.environ.get("TESSALOOM_SOAK_SEED", "12")))
    results = []
    for test in tests:
        soak = Soak(test)
        try:
            results.append(soak.run(minutes))
        finally:
            soak.app.kill()
    print("soak: %s" % ("all goals met" if all(results) else "GOAL MISSED"))
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
