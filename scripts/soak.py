"""Soak of the real program: random keys and resizes for a number of minutes per test.

    /usr/bin/python3 scripts/soak.py MINUTES [TEST ...]      (scripts/soak.sh starts X and builds)

Random keys come every 0.37 s and a random resize every 10 s, limited to settings whose frames
stay under a second on llvmpipe: tessellation level at most 8, at most 5 layers, and whenever the
program reports under 1 FPS the soak takes its last keys back (the last first: a toggle pressed again,
a step the other way, the previous choice, the previous size) until the rate is 1 FPS or more, since
combinations such as layers, the high-quality outline and motion blur together still make frames of
tens of seconds. Every minute the
soak returns to the start settings (the keys that set them, read back from the lines the program
logs), restores the start size, stays there for SETTLE_SECONDS (the program's grace period for shader
variants of settings just left, plus margin), waits for two frames, then reads the resident set size (RSS)
every 2 s until three readings in a row agree within 0.5 % (at most 60 s) and samples the last.
At the end it presses Escape and times how long the program takes to end.

Report per test: RSS at equal settings per minute, growth after the first minute, GL error lines,
crash (exit status), seconds from Escape to exit, and the verdict on the accepted goal with the line of
each criterion (scripts/soak_verdict.py). A program that ends during the soak is a finding, not a
failure of the script: its exit status (or signal) and last lines are printed, then the summary. So is a
program that stops answering (no frame within a wait): it is killed after its last lines are printed.

Environment: TESSALOOM_SOAK_SEED (default 12) seeds the walk; TESSALOOM_SOAK_REPEAT=1 starts the walk
again from that seed after every sample, so each minute visits the settings of the first: growth that
remains then is not the driver compiling for states it had not seen. TESSALOOM_SOAK_LOG=PREFIX saves the
program's lines as PREFIX.testN.txt. TESSALOOM_GLCOUNT_LIB names the library that counts the program's live
GL objects (tools/glcount, loaded with LD_PRELOAD; scripts/soak.sh passes the one it built): each sample
then also gives the programs, shaders, display lists, textures, buffers, framebuffers and renderbuffers
the program holds, and a count that differs between samples after the first minute is a finding. Counts
that hold while the RSS grows say the growth is inside the driver, not objects the program keeps."""

import os
import random
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from tessaloom_e2e import BINARY, Tessaloom  # noqa: E402
from soak_keys import COUNTER_LINES, MAX_TESSELLATION_LEVEL, load_key_lists  # noqa: E402
from soak_log import FRAME_RATE, KEY_LINE, LogFollower  # noqa: E402
from soak_report import Outcome, print_report, stall_text, status_text  # noqa: E402
from soak_sampling import take_sample  # noqa: E402

# How many frame-rate lines to wait for after a key is taken back: the first still covers the frame
# that was running when it was pressed.
RATE_LINES_AFTER_UNDO = 2
START_SIZE = (640, 480)
KEY_INTERVAL = 0.37
# How long a key that logs a counter may take to answer: one frame, which at tessellation level 32 (the
# program's start level, stepped down at setup) takes tens of seconds on a loaded llvmpipe. A counter line
# that comes later still counts: every press reads the values the program logged since the last one.
COUNTER_TIMEOUT = 300
COUNTER_WAIT = 60
RESIZE_INTERVAL = 10.0
SAMPLE_INTERVAL = 60.0
# How long the soak waits for the program to end after Escape before it reports that it did not.
ESCAPE_WAIT = 300

ARGS = {1: ["-test", "1"], 2: ["-test", "2"], 3: ["-test", "3", "-useModelLoaderDescriptor"]}

# What fails when the program is gone or stuck: a wait for a line (AssertionError) or an xdotool call.
DRIVE_ERRORS = (AssertionError, subprocess.CalledProcessError, subprocess.TimeoutExpired)


class ProgramEnded(Exception):
    """The program ended while the soak was driving it (a crash or an early exit)."""


def glcount_environment():
    """(environment, counts file) that load the GL object counting library named by
    TESSALOOM_GLCOUNT_LIB, or (None, None) without one."""
    library = os.environ.get("TESSALOOM_GLCOUNT_LIB", "")
    if not library:
        return None, None
    handle, counts_file = tempfile.mkstemp(prefix="tessaloom-soak-glcount-", suffix=".txt")
    os.close(handle)
    preload = os.environ.get("LD_PRELOAD", "")
    return {"LD_PRELOAD": library + (" " + preload if preload else ""),
            "TESSALOOM_GLCOUNT_FILE": counts_file}, counts_file


def token(line):
    """The last word of a key's line (its new state), None for no line."""
    return line.split()[-1] if line else None


class Soak:
    """Drives one test: the start settings, the random walk with its way back, the samples and Escape."""

    def __init__(self, test, keys, repeat_seed=None):
        self.test = test
        self.lists = keys  # the test's TestKeys (scripts/soak_keys.py)
        # With a seed, every minute presses the keys of the first (the random walk starts again from
        # this seed after each sample): RSS that still grows then does not come from settings or
        # driver state the walk had not visited before.
        self.repeat_seed = repeat_seed
        env, self.counts_file = glcount_environment()
        self.app = Tessaloom.start(*ARGS[test], env=env, timeout=300)
        self.log = LogFollower(keys.counters)
        self.outcome = Outcome(test)
        self.tessellation_on = False
        self.start_tokens = {}
        self.start_values = {}
        self.silent = set()
        # How to take back each key (and resize) since the last return to the start settings, last on top.
        self.undo = []
        self.choices = {}  # the current choice of each choice group, where the soak knows it
        self.size = START_SIZE

    @property
    def values(self):
        return self.log.values

    # ---- the program ----

    def press(self, key, wait=True, timeout=20, prefix=None):
        """Presses a key; with wait, returns the first line it logged (None when it logged nothing),
        or with prefix the first line that starts with it. Raises ProgramEnded once the program is gone."""
        line = None
        try:
            self.app.key(key)
            if wait:
                if prefix is not None:
                    line = self.app.wait_for_line(lambda l: l.startswith(prefix), timeout=timeout)
                else:
                    line = self.app.wait_for_line(lambda l: KEY_LINE.match(l) is not None, timeout=timeout)
        except DRIVE_ERRORS:
            # xdotool fails once the window is gone; a wait fails once the output ends (or on a slow frame,
            # when the key is only late: the program still runs and the soak goes on).
            self.check_running()
        self.sync()
        return line

    def check_running(self):
        """Raises ProgramEnded when the program is no longer running."""
        if self.app.proc.poll() is not None:
            raise ProgramEnded()

    def sync(self):
        """Reads the lines the program logged since the last call: frame rates and counter values."""
        self.app.drain()
        self.log.read(self.app.lines)

    # ---- counters ----

    def read_counter(self, name):
        """Learns a counter's value: one step down and back up; the value is the last one the program
        logged (at the lower bound the down key changes nothing, and the value ends one step above)."""
        down, up, _, _ = self.lists.counters[name]
        prefix = COUNTER_LINES[name]
        first = self.press(down, prefix=prefix, timeout=COUNTER_WAIT)
        second = self.press(up, prefix=prefix, timeout=COUNTER_WAIT)
        if first is None and second is None and name not in self.values:
            self.silent.add(name)

    def step_counter(self, name, up):
        """Steps a counter one step within its limits; returns whether a key was pressed."""
        down_key, up_key, low, high = self.lists.counters[name]
        self.sync()
        if name in self.silent or name not in self.values:
            return False
        if name in ("level", "alpha") and not self.tessellation_on:
            return False
        value = self.values[name]
        step = 0.05 if isinstance(low, float) or name == "blur" else 1
        if (up and value + step > high + 1e-6) or (not up and value - step < low - 1e-6):
            return False
        self.press(up_key if up else down_key, prefix=COUNTER_LINES[name], timeout=COUNTER_WAIT)
        return True

    def return_counter(self, name):
        """Steps a counter back to its start value."""
        if name in self.silent or name not in self.start_values:
            return
        # Re-read (keys without a wait may have moved it), then step towards the start value.
        self.read_counter(name)
        for _ in range(60):
            value, wanted = self.values[name], self.start_values[name]
            if abs(value - wanted) < 1e-3:
                return
            self.step_counter(name, value < wanted)

    def level_above_limit(self):
        return self.values.get("level", MAX_TESSELLATION_LEVEL + 1) > MAX_TESSELLATION_LEVEL

    def lower_tessellation_level(self):
        """Tessellation on, its level from 32 down to the soak's limit.
        The program starts tessellating at level 32, where a frame takes up to a minute on a loaded
        llvmpipe: the steps down go in one burst (the keys of a burst all reach the program before
        its next frame), then the soak waits for their lines, and steps again if some were lost."""
        self.press("F10", wait=False)
        for _ in range(4):
            for _ in range(int(self.values.get("level", 32)) - MAX_TESSELLATION_LEVEL):
                self.app.key("n")
            deadline = time.monotonic() + COUNTER_TIMEOUT
            while time.monotonic() < deadline and self.level_above_limit():
                time.sleep(0.5)
                self.sync()
            if not self.level_above_limit():
                break
        if self.level_above_limit():
            raise AssertionError("could not bring the tessellation level to %d or below" % MAX_TESSELLATION_LEVEL)

    # ---- start settings ----

    def setup(self):
        """Brings the program to the start settings and learns what they log."""
        self.app.resize(*START_SIZE)
        self.app.wait_for_line("New screenWidth: %d" % START_SIZE[0], timeout=120)
        counters = self.lists.counters
        if "level" in counters:
            # Tessellation on, its level down to the soak's limit, then off again.
            self.lower_tessellation_level()
            self.read_counter("level")
            self.read_counter("alpha")
            self.press("F7")
        for name in counters:
            if name not in ("level", "alpha"):
                self.read_counter(name)
        self.start_values.update(self.values)
        for key in self.lists.toggles:
            # Twice: the second line is the start state.
            first = self.press(key)
            second = self.press(key) if first is not None else None
            if second is None:
                self.silent.add(key)
            else:
                self.start_tokens[key] = token(second)
        for key in self.lists.start_choices:
            self.press(key)
        self.at_start_settings()

    def reset(self):
        """Back to the start settings and size."""
        self.app.resize(*START_SIZE)
        counters = self.lists.counters
        if "level" in counters and "level" not in self.silent:
            self.press("F10")
            self.tessellation_on = True
            for name in ("level", "alpha"):
                self.return_counter(name)
        for name in counters:
            if name not in ("level", "alpha"):
                self.return_counter(name)
        for key in self.lists.start_choices:
            self.press(key)
        self.tessellation_on = False
        for key, wanted in self.start_tokens.items():
            for _ in range(3):
                if token(self.press(key)) == wanted:
                    break
        self.press("r")
        self.at_start_settings()

    def at_start_settings(self):
        """Back at the start choices and size: nothing to take back, and the frame rates of the way
        there (tessellation at level 32 in the setup) no longer count."""
        self.choices = {self.group_of(key): key for key in self.lists.start_choices}
        self.size = START_SIZE
        self.undo = []
        self.sync()
        self.log.forget_rates()

    # ---- the random walk and its way back ----

    def group_of(self, key):
        """The choice group of a key, None for a key in none."""
        return next((g for g in self.lists.choice_groups if key in g), None)

    def choose(self, key):
        """Presses a choice key and remembers how to take it back (the group's previous choice)."""
        group = self.group_of(key)
        previous = self.choices.get(group)
        tessellation_before = self.tessellation_on
        if self.test != 1 and key in ("F7", "F8", "F9") + tuple(self.lists.tessellation_keys):
            self.tessellation_on = key in self.lists.tessellation_keys
        self.press(key, wait=False)
        if group is not None:
            self.choices[group] = key
        if previous is not None and previous != key:
            def take_back():
                self.press(previous, wait=False)
                self.choices[group] = previous
                self.tessellation_on = tessellation_before
            self.undo.append(take_back)

    def resize_to(self, size):
        previous = self.size
        self.resize(size)
        self.undo.append(lambda: self.resize(previous))

    def resize(self, size):
        self.app.resize(*size)
        self.size = size

    def random_counter_step(self, counters):
        name, up = random.choice(counters), random.random() < 0.5
        if self.step_counter(name, up):
            self.undo.append(lambda: self.step_counter(name, not up))

    def random_toggle(self):
        # Toggles that logged nothing at the setup (every one, when frames are slower than the key
        # timeout, as under a sanitizer) are left out; then a choice key other than the tessellation
        # keys is pressed instead.
        toggles = [k for k in self.lists.toggles if k not in self.silent] or \
            [k for k in self.lists.choices if k not in self.lists.tessellation_keys]
        key = random.choice(toggles)
        if key in self.lists.toggles:
            self.press(key, wait=False)
            self.undo.append(lambda: self.press(key, wait=False))
        else:
            self.choose(key)

    def random_key(self):
        kind = random.random()
        counters = [n for n in self.lists.counters if n not in self.silent]
        if kind < 0.35 and counters:
            self.random_counter_step(counters)
        elif kind < 0.65:
            self.choose(random.choice(self.lists.choices))
        else:
            self.random_toggle()

    def keep_frames_short(self):
        """Takes the last keys back, the last first, while the program reports under MIN_FRAME_RATE.
        After each, waits for RATE_LINES_AFTER_UNDO new frame-rate lines and judges again."""
        self.sync()
        while self.log.too_slow() and self.undo:
            self.undo.pop()()
            self.outcome.taken_back += 1
            wanted = self.log.rate_lines + RATE_LINES_AFTER_UNDO
            while self.log.rate_lines < wanted:
                try:
                    self.app.wait_for_line(lambda l: l.startswith(FRAME_RATE), timeout=COUNTER_TIMEOUT)
                except DRIVE_ERRORS:
                    self.check_running()
                    raise
                self.sync()

    # ---- samples ----

    def sample(self, label):
        """Back at the start settings (after the setup, or reset here), one sample, and its line."""
        sample = take_sample(self.app, self.counts_file)
        self.outcome.samples.append(sample.rss)
        if sample.counted:
            self.outcome.objects.append(sample.objects)
        print("test %d: %s, %s" % (self.test, label, sample.text()), flush=True)

    def restart_walk(self):
        if self.repeat_seed is not None:
            random.seed(self.repeat_seed)

    def drive(self, minutes):
        """Setup, random keys, the per-minute samples and the last one at the start settings."""
        self.setup()
        self.sync()
        self.outcome.after_setup = len(self.app.lines)
        self.sample("start settings")
        end = time.monotonic() + minutes * 60
        next_sample = time.monotonic() + SAMPLE_INTERVAL
        next_resize = time.monotonic() + RESIZE_INTERVAL
        self.restart_walk()
        while time.monotonic() < end:
            self.check_running()
            self.random_key()
            self.outcome.keys += 1
            now = time.monotonic()
            if now >= next_resize:
                self.resize_to((random.randint(200, 1000), random.randint(150, 750)))
                next_resize = now + RESIZE_INTERVAL
            self.keep_frames_short()
            if now >= next_sample:
                self.reset()
                self.sample("minute %d, start settings" % len(self.outcome.samples))
                next_sample = time.monotonic() + SAMPLE_INTERVAL
                next_resize = time.monotonic() + RESIZE_INTERVAL
                self.restart_walk()
            time.sleep(KEY_INTERVAL)
        # The last sample, at the end of the run.
        self.reset()
        self.sample("end, start settings")

    # ---- the end ----

    def escape(self):
        """Presses Escape once a frame has been shown; notes the seconds to exit (None when the program
        had not ended after ESCAPE_WAIT) and the exit status."""
        self.app.wait_for_next_frame(timeout=300)
        pressed = time.monotonic()
        self.app.key("Escape")
        try:
            self.app.proc.wait(timeout=ESCAPE_WAIT)
        except subprocess.TimeoutExpired:
            print("test %d: the program had not ended %d s after Escape; last lines:" % (self.test, ESCAPE_WAIT))
            self.print_last_lines()
            self.app.kill()
            self.outcome.status = self.app.proc.returncode
            return
        self.outcome.escape_seconds = time.monotonic() - pressed
        self.outcome.status = self.app.wait(timeout=10)

    def print_last_lines(self):
        for line in [l for l in self.app.output() if not l.startswith(FRAME_RATE)][-10:]:
            print("  " + line, flush=True)

    def note_early_end(self, error):
        """After the program ended or stopped answering during the soak: what happened and its last lines.
        A program still running but no longer answering within the soak's waits is killed."""
        outcome = self.outcome
        if self.app.proc.poll() is not None:
            outcome.crashed = True
            outcome.status = self.app.wait(timeout=10)
            print("test %d: the program ended during the soak (exit status %s) after %d keys; last lines:" % (
                self.test, status_text(outcome.status), outcome.keys), flush=True)
            self.print_last_lines()
            return
        outcome.stalled = stall_text(error)
        print("test %d: the program stopped answering after %d keys (%s); last lines:" % (
            self.test, outcome.keys, outcome.stalled), flush=True)
        self.print_last_lines()
        self.app.kill()
        outcome.status = self.app.proc.returncode

    def run(self, minutes):
        """The soak of the test and its report; returns whether the goal was met."""
        try:
            self.drive(minutes)
            self.escape()
        except (ProgramEnded,) + DRIVE_ERRORS as error:
            self.note_early_end(error)
        return print_report(self.outcome, self.app.output(), self.app.stderr_text)

    def close(self):
        """Ends the program if still running and removes the counts file; with TESSALOOM_SOAK_LOG, saves
        the program's lines for a look at what it did between the samples."""
        self.app.kill()
        if self.counts_file:
            os.unlink(self.counts_file)
        log = os.environ.get("TESSALOOM_SOAK_LOG")
        if log:
            with open("%s.test%d.txt" % (log, self.test), "w") as out:
                out.write("\n".join(self.app.output()) + "\n")


def main():
    if len(sys.argv) < 2:
        print("usage: soak.py MINUTES [TEST ...]", file=sys.stderr)
        return 2
    minutes = float(sys.argv[1])
    tests = [int(t) for t in sys.argv[2:]] or [1, 2, 3]
    seed = int(os.environ.get("TESSALOOM_SOAK_SEED", "12"))
    random.seed(seed)
    repeat = os.environ.get("TESSALOOM_SOAK_REPEAT", "") not in ("", "0")
    keys = load_key_lists(os.environ.get("TESSALOOM_BIN", BINARY), tests)
    results = []
    for test in tests:
        soak = Soak(test, keys[test], seed if repeat else None)
        try:
            results.append(soak.run(minutes))
        finally:
            soak.close()
    print("soak: %s" % ("all goals met" if all(results) else "GOAL MISSED"))
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
