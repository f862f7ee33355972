"""The soak's report on one test: the RSS samples and their growth, GL error and slow-frame lines, the
keys taken back, how the program ended, the live GL objects, and the verdict on the accepted goal."""

import re
import signal

from soak_keys import MAX_TESSELLATION_LEVEL
from soak_log import highest_level
from soak_sampling import objects_text
from soak_verdict import verdict as goal_verdict


class Outcome:
    """What one test's soak gave: RSS samples (KiB) and GL object counts at the start settings, keys
    pressed and taken back, the program lines after the setup, and how the program ended."""

    def __init__(self, test):
        self.test = test
        self.samples = []
        self.objects = []  # live GL object counts at each sample, when the counting library is loaded
        self.keys = 0
        self.taken_back = 0
        self.after_setup = 0  # program lines the setup logged
        self.crashed = False
        self.stalled = None  # what timed out, when the program stopped answering
        self.status = None
        self.escape_seconds = None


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


def rss_growth(samples):
    """Growth in percent of the highest sample after the first minute over the first minute's sample."""
    base = samples[1] if len(samples) > 1 else samples[0]
    return 100.0 * (max(samples[1:] or samples) - base) / base if base else 0.0


def ending_text(outcome):
    """" (CRASH)", " (killed: not answering)" or nothing, after the exit status."""
    if outcome.crashed or (outcome.status != 0 and outcome.stalled is None):
        return " (CRASH)"
    return " (killed: not answering)" if outcome.stalled is not None else ""


def objects_held(objects):
    """Whether every count after the first minute answered and equals the first of them."""
    after_first = objects[1:] or objects
    return None not in after_first and all(o == after_first[0] for o in after_first)


def print_objects(test, objects):
    after_first = objects[1:] or objects
    print("test %d: live GL objects at the start settings after the first minute: %s" % (
        test, "the same at every sample (%s)" % objects_text(after_first[0]) if objects_held(objects) else
        "CHANGED: " + " / ".join(objects_text(o) for o in after_first)))


def print_report(outcome, lines, stderr_text):
    """Prints the summary and the verdict of one test; returns whether the goal was met."""
    test = outcome.test
    samples = outcome.samples or [0]
    gl_errors = [line for line in lines if "glGetError() returned" in line]
    slow = [line for line in lines if line.startswith("Slow frame:")]
    level = highest_level(lines[outcome.after_setup:])
    print("test %d: %d keys; RSS at start settings (KiB): %s" % (test, outcome.keys, " ".join(map(str, samples))))
    print("test %d: RSS growth after the first minute: %.2f %%; GL error lines: %d; slow-frame lines: %d; "
          "keys taken back for frames of a second or more: %d; exit status: %s%s; Escape to exit: %s s" % (
              test, rss_growth(samples), len(gl_errors), len(slow), outcome.taken_back, status_text(outcome.status),
              ending_text(outcome), "%.2f" % outcome.escape_seconds if outcome.escape_seconds is not None else "-"))
    if level is not None:
        print("test %d: highest tessellation level after setup: %d (soak's limit %d)" % (
            test, level, MAX_TESSELLATION_LEVEL))
    if outcome.objects:
        print_objects(test, outcome.objects)
    for line in gl_errors[:5]:
        print("  " + line)
    if stderr_text.strip():
        print("test %d: standard error:\n%s" % (test, stderr_text[-2000:]))
    ok, criteria = goal_verdict(test, samples, outcome.objects, len(gl_errors), outcome.crashed, outcome.stalled,
                                outcome.status, outcome.escape_seconds)
    print("test %d: verdict: %s" % (test, "goal met" if ok else "GOAL MISSED"), flush=True)
    for line in criteria:
        print("test %d:   %s" % (test, line), flush=True)
    return ok
