"""The soak's verdict on fixed sample tables: a plateau and a one-time rise of programs built on first
use pass, a real leak fails, and the line of a failed criterion says which."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from soak_verdict import verdict  # noqa: E402


def counts(programs, shaders, lists=11, textures=5):
    return {"programs": programs, "shaders": shaders, "lists": lists, "textures": textures, "buffers": 0,
            "framebuffers": 2, "renderbuffers": 2}


# 11 samples: the start, minutes 1 to 9 and the end of a 10-minute soak (RSS in KiB).
PLATEAU = [210000, 230000, 236000, 238000, 239000, 240000, 240500, 240100, 241000, 240800, 241500]
LEAK = [210000, 230000, 240000, 250000, 260000, 270000, 280000, 290000, 300000, 310000, 320000]
STEADY = [counts(6, 48)] * 11
# Test 3: the geometry-stage program built on first use before sample 4, as a soak of the program showed.
FIRST_USE = [counts(6, 48)] * 4 + [counts(7, 55)] * 7
# Every variant kept: programs and their shaders rise at every sample.
KEPT_VARIANTS = [counts(6 + i, 48 + 7 * i) for i in range(11)]
CLEAN_RUN = dict(gl_errors=0, crashed=False, stalled=None, status=0, escape_seconds=0.4)


class SoakVerdict(unittest.TestCase):
    def test_table(self):
        cases = [
            # name, test, RSS samples, object counts, run, passes, text of the failed criterion
            ("plateau", 2, PLATEAU, STEADY, {}, True, None),
            ("rise to the first-use bound", 3, PLATEAU, FIRST_USE, {}, True, None),
            ("no counting library", 1, PLATEAU, [], {}, True, None),
            ("real leak, RSS", 3, LEAK, STEADY, {}, False, "RSS from sample 5 to the end: +18.52 %"),
            ("real leak, kept variants", 3, PLATEAU, KEPT_VARIANTS, {}, False,
             "GL objects: programs rose by 9"),
            ("first-use rise in a test that builds all at start", 2, PLATEAU, FIRST_USE, {}, False,
             "more than the 0 test 2 builds on first use"),
            ("a texture kept", 1, PLATEAU, STEADY[:6] + [counts(6, 48, textures=6)] * 5, {}, False,
             "GL objects: textures rose from 5 to 6 at sample 6"),
            ("a count falls", 3, PLATEAU, FIRST_USE[:6] + [counts(6, 48)] * 5, {}, False,
             "GL objects: programs fell from 7 to 6"),
            ("no answer", 1, PLATEAU, STEADY[:5] + [None] + STEADY[6:], {}, False, "GL objects: no answer"),
            ("GL error", 1, PLATEAU, STEADY, {"gl_errors": 2}, False, "run: 2 GL error lines"),
            ("slow Escape", 1, PLATEAU, STEADY, {"escape_seconds": 2.5}, False, "Escape to exit 2.50 s (limit 2 s)"),
            ("crash", 2, PLATEAU[:4], STEADY[:4], {"crashed": True, "status": -11, "escape_seconds": None}, False,
             "the program ended during the soak"),
        ]
        for name, test, samples, objects, run, passes, failed in cases:
            with self.subTest(name):
                figures = dict(CLEAN_RUN, **run)
                ok, lines = verdict(test, samples, objects, **figures)
                self.assertEqual(passes, ok, lines)
                self.assertEqual(3, len(lines))
                failures = [l for l in lines if l.startswith("FAILED: ")]
                if passes:
                    self.assertEqual([], failures)
                else:
                    self.assertTrue(any(failed in l for l in failures), lines)

    def test_rise_is_reported(self):
        ok, lines = verdict(3, PLATEAU, FIRST_USE, **CLEAN_RUN)
        self.assertTrue(ok)
        self.assertIn("GL objects: programs built on first use (at most 5 in test 3): programs 6 -> 7, "
                      "shaders 48 -> 55 at sample 4", lines[0])
        self.assertEqual("RSS from sample 5 to the end: +0.62 % (limit 2 %); growth after the first minute: "
                         "5.00 %", lines[1])


if __name__ == "__main__":
    unittest.main()
