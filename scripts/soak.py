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

import json
import os
import random
import re
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from tessaloom_e2e import BINARY, Tessaloom, live_gl_objects  # noqa: E402
from soak_verdict import verdict as goal_verdict  # noqa: E402

FRAME_RATE = "Current framerate: "
# Frames must stay under a second: below this rate the soak takes its last keys back.
MIN_FRAME_RATE = 1.0
# How many frame-rate lines to wait for after a key is taken back: the first still covers the frame
# that was running when it was pressed.
RATE_LINES_AFTER_UNDO = 2
START_SIZE = (640, 480)
MAX_TESSELLATION_LEVEL = 8
MAX_LAYERS = 5
KEY_INTERVAL = 0.37
# How long a key that logs a counter may take to answer: one frame, which at tessellation level 32 (the
# program's start level, stepped down at setup) takes tens of seconds on a loaded llvmpipe. A counter line
# that comes later still counts: every press reads the values the program logged since the last one.
COUNTER_TIMEOUT = 300
COUNTER_WAIT = 60
RESIZE_INTERVAL = 10.0
# The program keeps the shader variants of settings left less than 10 s ago (a user flipping a key
# back and forth finds them again). The way back to the start settings passes through others, so the
# sample waits until those have aged out and only what the start settings hold is measured.
SETTLE_SECONDS = 12.0
# Variants age out after 10 s *and* 4 frames, and the freed memory goes back at the next check a second
# later: on a loaded machine, where a frame takes seconds, that is well after SETTLE_SECONDS. So after it
# the sample reads the RSS every STEADY_POLL seconds until STEADY_READINGS readings in a row stay within
# STEADY_TOLERANCE of each other (at most STEADY_LIMIT seconds), and takes the last.
STEADY_POLL = 2.0
STEADY_READINGS = 3
STEADY_TOLERANCE = 0.005
STEADY_LIMIT = 60.0
# How long the soak waits for the program to end after Escape before it reports that it did not.
ESCAPE_WAIT = 300

ARGS = {1: ["-test", "1"], 2: ["-test", "2"], 3: ["-test", "3", "-useModelLoaderDescriptor"]}
# The keys come from the program's own key list (`tessaloom -list json`, read by load_key_lists): a row whose
# log line shares its label (the text up to ':') with other rows is a choice among them (the one that keeps
# the start state is the start choice), a row whose label is one of COUNTER_LIMITS steps a counter (the
# lower value after one press is the down key), and any other row with a label is a toggle.
# Counters: name -> (log label, lowest allowed, highest allowed); values are read from the log.
COUNTER_LIMITS = {"steps": ("Slices:", 3, 50), "layers": ("Geometry repetition:", 1, MAX_LAYERS),
                  "blur": ("motionBlurSize:", 0.05, 0.95), "level": ("tessellationLevel:", 1, MAX_TESSELLATION_LEVEL),
                  "alpha": ("tessellationAlpha:", 0.0, 1.0)}
# Filled per test by load_key_lists.
TOGGLES = {}
CHOICES = {}
START_CHOICES = {}
# Counters: (down key, up key, lowest allowed, highest allowed).
COUNTERS = {}
# Per test, the choice keys that select among each other: taking one back presses the group's previous choice.
CHOICE_GROUPS = {}
# Geometry-shader choices with tessellation on (their log line says the LOD is on).
TESSELLATION_KEYS = set()
NUMBER = re.compile(r"(-?[0-9]+(?:\.[0-9]+)?)\s*$")
RATE = re.compile(r"^Current framerate: ([0-9]+(?:\.[0-9]+)?) FPS")
# What a key logs (the geometry rebuilds and memory reports in between are not).
KEY_LINE = re.compile(r"^(Toggle |current|use[A-Z]|tessellation|motionBlurSize|Slices|Geometry repetition|"
                      r"Camera reset)")
COUNTER_LINES = {name: label + " " for name, (label, _, _) in COUNTER_LIMITS.items()}


# xdotool's names for the keys whose listed names are characters it does not take.
XDOTOOL_NAMES = {"[": "bracketleft", "]": "bracketright"}


def load_key_lists(binary, tests):
    """Fills TOGGLES, CHOICES, START_CHOICES, COUNTERS, CHOICE_GROUPS and TESSELLATION_KEYS for `tests`
    from the program's key list."""
    listing = json.loads(subprocess.run([binary, "-list", "json"], check=True, capture_output=True,
                                        text=True).stdout)
    for entry in listing["tests"]:
        test = entry["number"]
        if test not in tests:
            continue
        rows = [dict(row, key=XDOTOOL_NAMES.get(row["key"], row["key"])) for row in entry["keys"]
                if row["key"] != "Escape" and ":" in row["log"]]
        by_label = {}
        for row in rows:
            by_label.setdefault(row["log"].split(":")[0] + ":", []).append(row)
        counter_names = {label: name for name, (label, _, _) in COUNTER_LIMITS.items()}
        TOGGLES[test], CHOICES[test], START_CHOICES[test], COUNTERS[test] = [], [], [], {}
        CHOICE_GROUPS[test] = []
        for label, same in by_label.items():
            if label in counter_names and len(same) == 2:
                name = counter_names[label]
                down, up = sorted(same, key=lambda row: float(NUMBER.search(row["log"]).group(1)))
                COUNTERS[test][name] = (down["key"], up["key"]) + COUNTER_LIMITS[name][1:]
            elif len(same) > 1:
                keys = tuple(row["key"] for row in same)
                CHOICES[test].extend(keys)
                START_CHOICES[test].extend(row["key"] for row in same if row["keepsStartState"])
                CHOICE_GROUPS[test].append(keys)
                TESSELLATION_KEYS.update(row["key"] for row in same if "LOD turned on" in row["log"])
            else:
                TOGGLES[test].append(same[0]["key"])


# What fails when the program is gone or stuck: a wait for a line (AssertionError) or an xdotool call.
DRIVE_ERRORS = (AssertionError, subprocess.CalledProcessError, subprocess.TimeoutExpired)


class ProgramEnded(Exception):
    """The program ended while the soak was driving it (a crash or an early exit)."""


def status_text(status):
    """An exit status as Popen gives it, with the signal's name when a signal ended the program."""
    if status is not None and status < 0:
        try:
            return "%d (signal %s)" % (status, signal.Signals(-status).name)
        except ValueError:
            return "%d (signal %d)" % (status, -status)
    return str(status)


def stall_text(error):
    """What timed out, in one line: the e2e helper's waits name their predicate and append the last lines."""
    text = str(error).splitlines()[0] if str(error) else type(error).__name__
    text = text.split("; last lines")[0]
    return re.sub(r"<function .*? at 0x[0-9a-f]+>", "a line", text)


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def rss_parts_kib(pid):
    """Where the resident set is: the main heap, other anonymous memory (mapped heap blocks, other
    threads' heaps, the driver's own mappings), files, shared memory. Empty when unreadable."""
    parts = {}
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                for name in ("RssAnon", "RssFile", "RssShmem"):
                    if line.startswith(name + ":"):
                        parts[name] = int(line.split()[1])
        heap = 0
        with open("/proc/%d/smaps" % pid) as smaps:
            in_heap = False
            for line in smaps:
                fields = line.split()
                if len(fields) >= 5 and "-" in fields[0] and ":" not in fields[0]:
                    in_heap = len(fields) >= 6 and fields[5] == "[heap]"
                elif in_heap and line.startswith("Rss:"):
                    heap += int(fields[1])
    except OSError:
        return {}
    if len(parts) < 3:
        return {}
    return {"heap": heap, "other anonymous": parts["RssAnon"] - heap, "files": parts["RssFile"],
            "shared": parts["RssShmem"]}


def objects_text(objects):
    return ", ".join("%s %d" % item for item in objects.items()) if objects else "no answer"


def parts_text(parts):
    return ", ".join("%s %d" % (name, kib) for name, kib in parts.items()) if parts else "parts unreadable"


class Soak:
    def __init__(self, test, repeat_seed=None):
        self.test = test
        # With a seed, every minute presses the keys of the first (the random walk starts again from
        # this seed after each sample): RSS that still grows then does not come from settings or
        # driver state the walk had not visited before.
        self.repeat_seed = repeat_seed
        self.counts_file = None
        self.objects = []  # live GL object counts at each sample, when the counting library is loaded
        env = None
        library = os.environ.get("TESSALOOM_GLCOUNT_LIB", "")
        if library:
            handle, self.counts_file = tempfile.mkstemp(prefix="tessaloom-soak-glcount-", suffix=".txt")
            os.close(handle)
            preload = os.environ.get("LD_PRELOAD", "")
            env = {"LD_PRELOAD": library + (" " + preload if preload else ""),
                   "TESSALOOM_GLCOUNT_FILE": self.counts_file}
        self.app = Tessaloom.start(*ARGS[test], env=env, timeout=300)
        self.tessellation_on = False
        self.values = {}
        self.start_tokens = {}
        self.start_values = {}
        self.silent = set()
        self.parts = {}
        self.scanned = 0  # program lines already read for counter values
        self.keys = 0  # random keys pressed
        # How to take back each key (and resize) since the last return to the start settings, last on top.
        self.undo = []
        self.choices = {}  # the current choice of each choice group, where the soak knows it
        self.size = START_SIZE
        self.rates = []  # the frame rates the program reported since the start settings, last at the end
        self.rate_lines = 0  # frame-rate lines read so far
        self.taken_back = 0  # keys and resizes taken back for frames of a second or more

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
        """Counter values as the program last logged them: a key whose line came after its wait (a slow
        frame) still moved the counter, and the limits hold only if the soak knows where it is."""
        self.app.drain()
        lines = self.app.lines
        for line in lines[self.scanned:]:
            if line.startswith(FRAME_RATE):
                rate = RATE.search(line)
                if rate:
                    self.rates = self.rates[-1:] + [float(rate.group(1))]
                    self.rate_lines += 1
            for name, prefix in COUNTER_LINES.items():
                if line.startswith(prefix) and name in COUNTERS[self.test]:
                    number = NUMBER.search(line)
                    if number:
                        self.values[name] = float(number.group(1))
        self.scanned = len(lines)

    def token(self, line):
        return line.split()[-1] if line else None

    def setup(self):
        """Brings the program to the start settings and learns what they log."""
        self.app.resize(*START_SIZE)
        self.app.wait_for_line("New screenWidth: %d" % START_SIZE[0], timeout=120)
        counters = COUNTERS[self.test]
        if "level" in counters:
            # Tessellation on, its level from 32 down to the soak's limit, then off again.
            # The program starts tessellating at level 32, where a frame takes up to a minute on a loaded
            # llvmpipe: the steps down go in one burst (the keys of a burst all reach the program before
            # its next frame), then the soak waits for their lines, and steps again if some were lost.
            self.press("F10", wait=False)
            for _ in range(4):
                for _ in range(int(self.values.get("level", 32)) - MAX_TESSELLATION_LEVEL):
                    self.app.key("n")
                deadline = time.monotonic() + COUNTER_TIMEOUT
                while time.monotonic() < deadline and \
                        self.values.get("level", MAX_TESSELLATION_LEVEL + 1) > MAX_TESSELLATION_LEVEL:
                    time.sleep(0.5)
                    self.sync()
                if self.values.get("level", MAX_TESSELLATION_LEVEL + 1) <= MAX_TESSELLATION_LEVEL:
                    break
            if self.values.get("level", MAX_TESSELLATION_LEVEL + 1) > MAX_TESSELLATION_LEVEL:
                raise AssertionError("could not bring the tessellation level to %d or below" % MAX_TESSELLATION_LEVEL)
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
        self.at_start_settings()

    def read_counter(self, name):
        """Learns a counter's value: one step down and back up; the value is the last one the program
        logged (at the lower bound the down key changes nothing, and the value ends one step above)."""
        down, up, low, high = COUNTERS[self.test][name]
        prefix = COUNTER_LINES[name]
        first = self.press(down, prefix=prefix, timeout=COUNTER_WAIT)
        second = self.press(up, prefix=prefix, timeout=COUNTER_WAIT)
        if first is None and second is None and name not in self.values:
            self.silent.add(name)

    def step_counter(self, name, up):
        """Steps a counter one step within its limits; returns whether a key was pressed."""
        down_key, up_key, low, high = COUNTERS[self.test][name]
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

    def choose(self, key):
        """Presses a choice key and remembers how to take it back (the group's previous choice)."""
        group = next((g for g in CHOICE_GROUPS[self.test] if key in g), None)
        previous = self.choices.get(group)
        tessellation_before = self.tessellation_on
        if self.test != 1 and key in ("F7", "F8", "F9") + tuple(TESSELLATION_KEYS):
            self.tessellation_on = key in TESSELLATION_KEYS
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
        self.app.resize(*size)
        self.size = size
        self.undo.append(lambda: self.resize_back(previous))

    def resize_back(self, size):
        self.app.resize(*size)
        self.size = size

    def too_slow(self):
        """Whether the last two frame rates reported are both under MIN_FRAME_RATE: one slow interval
        alone is a first frame (a rebuild, a shader compiled on first use), not the settings."""
        return len(self.rates) == 2 and max(self.rates) < MIN_FRAME_RATE

    def keep_frames_short(self):
        """Takes the last keys back, the last first, while the program reports under MIN_FRAME_RATE.
        After each, waits for RATE_LINES_AFTER_UNDO new frame-rate lines and judges again."""
        self.sync()
        while self.too_slow() and self.undo:
            self.undo.pop()()
            self.taken_back += 1
            wanted = self.rate_lines + RATE_LINES_AFTER_UNDO
            while self.rate_lines < wanted:
                try:
                    self.app.wait_for_line(lambda l: l.startswith(FRAME_RATE), timeout=COUNTER_TIMEOUT)
                except DRIVE_ERRORS:
                    self.check_running()
                    raise
                self.sync()

    def random_key(self):
        kind = random.random()
        counters = [n for n in COUNTERS[self.test] if n not in self.silent]
        if kind < 0.35 and counters:
            name, up = random.choice(counters), random.random() < 0.5
            if self.step_counter(name, up):
                self.undo.append(lambda: self.step_counter(name, not up))
        elif kind < 0.65:
            self.choose(random.choice(CHOICES[self.test]))
        else:
            # Toggles that logged nothing at the setup (every one, when frames are slower than the key
            # timeout, as under a sanitizer) are left out; then a choice key other than the tessellation
            # keys is pressed instead.
            toggles = [k for k in TOGGLES[self.test] if k not in self.silent] or \
                [k for k in CHOICES[self.test] if k not in TESSELLATION_KEYS]
            key = random.choice(toggles)
            if key in TOGGLES[self.test]:
                self.press(key, wait=False)
                self.undo.append(lambda: self.press(key, wait=False))
            else:
                self.choose(key)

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
        self.at_start_settings()

    def at_start_settings(self):
        """Back at the start choices and size: nothing to take back, and the frame rates of the way
        there (tessellation at level 32 in the setup) no longer count."""
        self.choices = {next(g for g in CHOICE_GROUPS[self.test] if key in g): key for key in START_CHOICES[self.test]}
        self.size = START_SIZE
        self.undo = []
        self.sync()
        self.rates = []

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
        settled = time.monotonic() + SETTLE_SECONDS
        self.app.wait_for_next_frame(timeout=120)
        while time.monotonic() < settled:
            time.sleep(min(1.0, max(0.0, settled - time.monotonic())))
            self.app.drain()
        self.app.wait_for_next_frame(timeout=120)
        self.app.wait_for_next_frame(timeout=120)
        readings = [rss_kib(self.app.proc.pid)]
        limit = time.monotonic() + STEADY_LIMIT
        while time.monotonic() < limit:
            recent = readings[-STEADY_READINGS:]
            if len(recent) == STEADY_READINGS and max(recent) - min(recent) <= STEADY_TOLERANCE * max(recent):
                break
            time.sleep(STEADY_POLL)
            self.app.drain()
            readings.append(rss_kib(self.app.proc.pid))
        self.parts = rss_parts_kib(self.app.proc.pid)
        if self.counts_file:
            self.objects.append(live_gl_objects(self.app.proc.pid, self.counts_file))
        return readings[-1]

    def sample_text(self, rss):
        text = "RSS %d KiB (%s)" % (rss, parts_text(self.parts))
        if self.objects:
            text += "; GL objects: %s" % objects_text(self.objects[-1])
        return text

    def drive(self, minutes, samples):
        """Setup, random keys, the per-minute samples and the last one at the start settings. Returns the
        number of program lines the setup logged."""
        self.setup()
        self.sync()
        after_setup = len(self.app.lines)
        samples.append(self.sample())
        print("test %d: start settings, %s" % (self.test, self.sample_text(samples[0])), flush=True)
        end = time.monotonic() + minutes * 60
        next_sample = time.monotonic() + 60
        next_resize = time.monotonic() + RESIZE_INTERVAL
        if self.repeat_seed is not None:
            random.seed(self.repeat_seed)
        while time.monotonic() < end:
            self.check_running()
            self.random_key()
            self.keys += 1
            now = time.monotonic()
            if now >= next_resize:
                self.resize_to((random.randint(200, 1000), random.randint(150, 750)))
                next_resize = now + RESIZE_INTERVAL
            self.keep_frames_short()
            if now >= next_sample:
                self.reset()
                samples.append(self.sample())
                print("test %d: minute %d, start settings, %s" % (
                    self.test, len(samples) - 1, self.sample_text(samples[-1])), flush=True)
                next_sample = time.monotonic() + 60
                next_resize = time.monotonic() + RESIZE_INTERVAL
                if self.repeat_seed is not None:
                    random.seed(self.repeat_seed)
            time.sleep(KEY_INTERVAL)
        # The last sample, at the end of the run.
        self.reset()
        samples.append(self.sample())
        print("test %d: end, start settings, %s" % (self.test, self.sample_text(samples[-1])), flush=True)
        return after_setup

    def escape(self):
        """Presses Escape once a frame has been shown; returns (seconds to exit or None, exit status)."""
        self.app.wait_for_next_frame(timeout=300)
        pressed = time.monotonic()
        self.app.key("Escape")
        try:
            self.app.proc.wait(timeout=ESCAPE_WAIT)
        except subprocess.TimeoutExpired:
            print("test %d: the program had not ended %d s after Escape; last lines:" % (self.test, ESCAPE_WAIT))
            self.print_last_lines()
            self.app.kill()
            return None, self.app.proc.returncode
        seconds = time.monotonic() - pressed
        return seconds, self.app.wait(timeout=10)

    def print_last_lines(self):
        for line in [l for l in self.app.output() if not l.startswith(FRAME_RATE)][-10:]:
            print("  " + line, flush=True)

    def run(self, minutes):
        samples = []
        after_setup = 0
        crashed = False
        stalled = None
        escape_seconds = None
        status = None
        try:
            after_setup = self.drive(minutes, samples)
            escape_seconds, status = self.escape()
        except (ProgramEnded,) + DRIVE_ERRORS as error:
            if self.app.proc.poll() is not None:
                crashed = True
            else:
                # Still running but no longer answering within the soak's waits: a finding as well.
                stalled = stall_text(error)
        if crashed:
            status = self.app.wait(timeout=10)
            print("test %d: the program ended during the soak (exit status %s) after %d keys; last lines:" % (
                self.test, status_text(status), self.keys), flush=True)
            self.print_last_lines()
        elif stalled is not None:
            print("test %d: the program stopped answering after %d keys (%s); last lines:" % (
                self.test, self.keys, stalled), flush=True)
            self.print_last_lines()
            self.app.kill()
            status = self.app.proc.returncode
        if not samples:
            samples = [0]
        lines = self.app.output()
        gl_errors = [l for l in lines if "glGetError() returned" in l]
        slow = [l for l in lines if l.startswith("Slow frame:")]
        levels = [float(m.group(1)) for l in lines[after_setup:]
                  for m in [re.match(r"(?:tessellationLevel: |Slow frame: .* tessellation level )([0-9]+)", l)] if m]
        base = samples[1] if len(samples) > 1 else samples[0]
        growth = 100.0 * (max(samples[1:] or samples) - base) / base if base else 0.0
        print("test %d: %d keys; RSS at start settings (KiB): %s" % (self.test, self.keys, " ".join(map(str, samples))))
        verdict = " (CRASH)" if crashed or (status != 0 and stalled is None) else " (killed: not answering)" \
            if stalled is not None else ""
        print("test %d: RSS growth after the first minute: %.2f %%; GL error lines: %d; slow-frame lines: %d; "
              "keys taken back for frames of a second or more: %d; exit status: %s%s; Escape to exit: %s s" % (
                  self.test, growth, len(gl_errors), len(slow), self.taken_back, status_text(status), verdict,
                  "%.2f" % escape_seconds if escape_seconds is not None else "-"))
        if levels:
            print("test %d: highest tessellation level after setup: %d (soak's limit %d)" % (
                self.test, max(levels), MAX_TESSELLATION_LEVEL))
        objects_held = True
        if self.objects:
            after_first = self.objects[1:] or self.objects
            objects_held = None not in after_first and all(o == after_first[0] for o in after_first)
            print("test %d: live GL objects at the start settings after the first minute: %s" % (
                self.test, "the same at every sample (%s)" % objects_text(after_first[0]) if objects_held else
                "CHANGED: " + " / ".join(objects_text(o) for o in after_first)))
        for line in gl_errors[:5]:
            print("  " + line)
        if self.app.stderr_text.strip():
            print("test %d: standard error:\n%s" % (self.test, self.app.stderr_text[-2000:]))
        ok, criteria = goal_verdict(self.test, samples, self.objects, len(gl_errors), crashed, stalled, status,
                               escape_seconds)
        print("test %d: verdict: %s" % (self.test, "goal met" if ok else "GOAL MISSED"), flush=True)
        for line in criteria:
            print("test %d:   %s" % (self.test, line), flush=True)
        return ok


def main():
    if len(sys.argv) < 2:
        print("usage: soak.py MINUTES [TEST ...]", file=sys.stderr)
        return 2
    minutes = float(sys.argv[1])
    tests = [int(t) for t in sys.argv[2:]] or [1, 2, 3]
    seed = int(os.environ.get("TESSALOOM_SOAK_SEED", "12"))
    random.seed(seed)
    repeat = os.environ.get("TESSALOOM_SOAK_REPEAT", "") not in ("", "0")
    load_key_lists(os.environ.get("TESSALOOM_BIN", BINARY), tests)
    results = []
    for test in tests:
        soak = Soak(test, seed if repeat else None)
        try:
            results.append(soak.run(minutes))
        finally:
            soak.app.kill()
            if soak.counts_file:
                os.unlink(soak.counts_file)
            log = os.environ.get("TESSALOOM_SOAK_LOG")
            if log:
                # The program's lines, for a look at what it did between the samples.
                with open("%s.test%d.txt" % (log, test), "w") as out:
                    out.write("\n".join(soak.app.output()) + "\n")
    print("soak: %s" % ("all goals met" if all(results) else "GOAL MISSED"))
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
