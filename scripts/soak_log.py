"""What the soak reads back from the program's lines: the frame rates it reports and the values of the
counters its keys step."""

import re

from soak_keys import COUNTER_LINES, NUMBER

FRAME_RATE = "Current framerate: "
# Frames must stay under a second: below this rate the soak takes its last keys back.
MIN_FRAME_RATE = 1.0
RATE = re.compile(r"^Current framerate: ([0-9]+(?:\.[0-9]+)?) FPS")
# What a key logs (the geometry rebuilds and memory reports in between are not).
KEY_LINE = re.compile(r"^(Toggle |current|use[A-Z]|tessellation|motionBlurSize|Slices|Geometry repetition|"
                      r"Camera reset)")
# A tessellation level the program worked at: a key's line or a slow-frame line.
LEVEL_LINE = re.compile(r"(?:tessellationLevel: |Slow frame: .* tessellation level )([0-9]+)")


class LogFollower:
    """Reads the program's lines once each, in order: the last two frame rates, how many frame-rate lines
    came, and the last value logged for each counter of `counters` (a key whose line came after its wait,
    on a slow frame, still moved the counter)."""

    def __init__(self, counters):
        self.counters = counters
        self.values = {}
        self.rates = []  # the frame rates reported since the last forget_rates(), last at the end (two at most)
        self.rate_lines = 0  # frame-rate lines read so far
        self.scanned = 0  # lines already read

    def read(self, lines):
        for line in lines[self.scanned:]:
            if line.startswith(FRAME_RATE):
                rate = RATE.search(line)
                if rate:
                    self.rates = self.rates[-1:] + [float(rate.group(1))]
                    self.rate_lines += 1
            for name, prefix in COUNTER_LINES.items():
                if line.startswith(prefix) and name in self.counters:
                    number = NUMBER.search(line)
                    if number:
                        self.values[name] = float(number.group(1))
        self.scanned = len(lines)

    def forget_rates(self):
        self.rates = []

    def too_slow(self):
        """Whether the last two frame rates reported are both under MIN_FRAME_RATE: one slow interval
        alone is a first frame (a rebuild, a shader compiled on first use), not the settings."""
        return len(self.rates) == 2 and max(self.rates) < MIN_FRAME_RATE


def highest_level(lines):
    """The highest tessellation level in `lines`, or None when none names one."""
    levels = [float(m.group(1)) for line in lines for m in [LEVEL_LINE.match(line)] if m]
    return max(levels) if levels else None
