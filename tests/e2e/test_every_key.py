"""Every key of the README once per test, then a resize and Escape: the real binary under X,
driven by real key events. The program must handle them all without a GL error, a sanitizer
report or a crash, and leave with status 0 and its exit line.

Runs are kept short: the window is made small first, and in test 2 the steps per solid are
lowered before the keys that make frames heavy (tessellation, outlines, motion blur). Test 3
loads the small models of the descriptor (-useModelLoaderDescriptor)."""

import re
import unittest

from tessaloom_e2e import Tessaloom

FRAME_RATE = "Current framerate: "
SMALL = (320, 240)
RESIZED = (400, 300)

# The keys of the README's tables, in xdotool's names, for each test (Escape comes last,
# separately). ("key", n) presses a key n times in a row to lower a setting before heavy keys.
COMMON = ["v", "a", "r", "b", "w", "u"]
SHADED = ["F1", "F2", "F3", "F4", "F5", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "n", "space",
          "l", "d", "f", "t", "s", "bracketleft", "bracketright", "c", "g", "F7", "F8", "F9",
          # Tessellation on, then its level from 32 down to 8 before the outlines and motion blur.
          "F10", ("n", 24), "F11", "F12", "m", "j", "k", "F6"]
TEST_KEYS = {
    1: ["F1", "F2", "F3"] + COMMON,
    # Steps per solid from 38 down to 4 first; the layer and explosion keys rebuild at that size.
    2: [("z", 34), "x", "z", "o", "p", "e"] + SHADED + COMMON,
    3: ["e", "q"] + SHADED + COMMON,
}
ARGS = {1: ["-test", "1"], 2: ["-test", "2"], 3: ["-test", "3", "-useModelLoaderDescriptor"]}
EXIT_LINES = {1: "Escape pressed, now exiting Test: VBO Tests.",
              2: "Escape pressed, now exiting Test: Super Quadrics Tests.",
              3: "Escape pressed, now exiting Test: Model Loader Tests."}
SANITIZER_REPORT = re.compile(r"(ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|"
                              r"WARNING: ThreadSanitizer)")


class EveryKeyTest(unittest.TestCase):
    def run_every_key(self, test):
        app = Tessaloom.start(*ARGS[test], timeout=300)
        try:
            app.resize(*SMALL)
            app.wait_for_line("New screenWidth: %d" % SMALL[0], timeout=120)
            # The keys go out back to back: the program handles every key that is
            # waiting before it draws the next frame, in order, so the settings are
            # lowered before any heavy frame is drawn. The last key ('u') logs a line,
            # which shows that all the keys before it were handled.
            for item in TEST_KEYS[test]:
                key, count = (item, 1) if isinstance(item, str) else item
                for _ in range(count):
                    app.key(key)
            app.wait_for_line(lambda l: l.startswith("Toggle UI Information"), timeout=600)
            app.wait_for_next_frame(timeout=300)
            app.resize(*RESIZED)
            app.wait_for_line("New screenWidth: %d" % RESIZED[0], timeout=300)
            app.wait_for_next_frame(timeout=300)
            app.key("Escape", expect=EXIT_LINES[test], timeout=300)
            status = app.wait(timeout=120)
        finally:
            app.kill()
        lines = app.output()
        errors = [l for l in lines if "glGetError() returned" in l]
        self.assertEqual([], errors)
        self.assertIsNone(SANITIZER_REPORT.search(app.stderr_text), app.stderr_text[-4000:])
        self.assertEqual(0, status, app.stderr_text[-4000:])

    def test_vbo_tests(self):
        self.run_every_key(1)

    def test_super_quadrics_tests(self):
        self.run_every_key(2)

    def test_model_loader_tests(self):
        self.run_every_key(3)


if __name__ == "__main__":
    unittest.main()
