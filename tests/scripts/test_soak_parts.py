"""The soak's pure parts on fixed inputs: the keys it reads from a key list, the frame rates and counter
values it reads from the program's lines, the steady RSS rule, the heap in smaps lines, and the figures
of its report."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from soak_keys import test_keys  # noqa: E402
from soak_log import LogFollower, highest_level  # noqa: E402
from soak_report import Outcome, ending_text, objects_held, rss_growth, status_text  # noqa: E402
from soak_sampling import heap_kib, is_steady  # noqa: E402


def row(key, log, keeps=False):
    return {"key": key, "log": log, "keepsStartState": keeps}


# A key list shaped like the program's: toggles, a choice group with its start choice and two
# tessellation choices, a counter listed up key first, a row without a label and Escape.
KEYS = [
    row("v", "Toggle VSynch: on"),
    row("Escape", "Leaving: x"),
    row("r", "Camera reset."),
    row("F7", "currentGeometryShader: NO_USE with LOD turned off.", keeps=True),
    row("F10", "currentGeometryShader: NO_USE with LOD turned on."),
    row("F11", "currentGeometryShader: PASS_THRU with LOD turned on."),
    row("m", "tessellationLevel: 33"),
    row("n", "tessellationLevel: 31"),
    row("[", "motionBlurSize: 0.45"),
    row("]", "motionBlurSize: 0.55"),
    row("w", "Toggle Wireframe: on"),
]


class SoakKeys(unittest.TestCase):
    def test_rows_sorted_into_toggles_choices_and_counters(self):
        keys = test_keys(KEYS)
        self.assertEqual(["v", "w"], keys.toggles)
        self.assertEqual(["F7", "F10", "F11"], keys.choices)
        self.assertEqual(["F7"], keys.start_choices)
        self.assertEqual([("F7", "F10", "F11")], keys.choice_groups)
        self.assertEqual({"F10", "F11"}, keys.tessellation_keys)
        self.assertEqual({"level": ("n", "m", 1, 8), "blur": ("bracketleft", "bracketright", 0.05, 0.95)},
                         keys.counters)


class SoakLog(unittest.TestCase):
    def test_rates_and_counter_values_read_once(self):
        log = LogFollower({"level": None})
        lines = ["Current framerate: 0.5 FPS", "tessellationLevel: 12", "motionBlurSize: 0.3"]
        log.read(lines)
        self.assertEqual([0.5], log.rates)
        self.assertFalse(log.too_slow())  # one slow interval alone is a first frame
        self.assertEqual({"level": 12.0}, log.values)  # blur is not a counter of this test
        lines += ["Current framerate: 0.8 FPS"]
        log.read(lines)
        log.read(lines)
        self.assertEqual([0.5, 0.8], log.rates)
        self.assertEqual(2, log.rate_lines)
        self.assertTrue(log.too_slow())
        lines += ["Current framerate: 1.5 FPS", "tessellationLevel: 8"]
        log.read(lines)
        self.assertEqual([0.8, 1.5], log.rates)
        self.assertFalse(log.too_slow())
        self.assertEqual({"level": 8.0}, log.values)
        log.forget_rates()
        self.assertEqual([], log.rates)

    def test_highest_level_from_key_and_slow_frame_lines(self):
        self.assertEqual(9, highest_level(["tessellationLevel: 7", "Slow frame: 12.0 s with tessellation level 9, outline off, motion blur on",
                                           "TessellationLevel: 40"]))
        self.assertIsNone(highest_level(["Toggle Fog: on"]))


class SoakSampling(unittest.TestCase):
    def test_steady_readings(self):
        self.assertFalse(is_steady([1000, 1000]))
        self.assertTrue(is_steady([900, 1000, 1000, 1004]))
        self.assertFalse(is_steady([1000, 1000, 1006]))

    def test_heap_of_smaps_lines(self):
        smaps = [
            "55d0-55e0 rw-p 00000000 00:00 0 [heap]",
            "Size: 132 kB",
            "Rss: 120 kB",
            "7f00-7f10 rw-p 00000000 00:00 0",
            "Rss: 999 kB",
            "7f20-7f30 rw-p 00000000 00:00 0 [heap]",
            "Rss: 8 kB",
        ]
        self.assertEqual(128, heap_kib(smaps))


class SoakReport(unittest.TestCase):
    def test_growth_after_the_first_minute(self):
        self.assertAlmostEqual(10.0, rss_growth([500, 1000, 1100, 1050]))
        self.assertAlmostEqual(0.0, rss_growth([1000]))
        self.assertAlmostEqual(0.0, rss_growth([0]))

    def test_ending(self):
        outcome = Outcome(2)
        outcome.status = 0
        self.assertEqual("", ending_text(outcome))
        outcome.status = -11
        self.assertEqual(" (CRASH)", ending_text(outcome))
        self.assertEqual("-11 (signal SIGSEGV)", status_text(-11))
        outcome.stalled = "timed out waiting for a line"
        self.assertEqual(" (killed: not answering)", ending_text(outcome))
        outcome.crashed = True
        self.assertEqual(" (CRASH)", ending_text(outcome))

    def test_objects_held_after_the_first_minute(self):
        self.assertTrue(objects_held([{"programs": 6}, {"programs": 7}, {"programs": 7}]))
        self.assertFalse(objects_held([{"programs": 6}, {"programs": 7}, {"programs": 8}]))
        self.assertFalse(objects_held([{"programs": 6}, {"programs": 7}, None]))


if __name__ == "__main__":
    unittest.main()
