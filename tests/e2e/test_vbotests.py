"""Test 1 (VBO Tests) end to end: the real binary, real X key events, real pixels."""

import os
import subprocess
import tempfile
import time
import unittest

from tessaloom_e2e import BINARY, DEFAULT_TIMEOUT, ROOT, Tessaloom, frame_rates, image_difference, pixel, run_to_end

USAGE = (
    "\nUsage: %s\n"
    "[-h][-f][-test #][-texture #][-model #][-useModelLoaderDescriptor]\n"
    + "-" * 66 + "\n"
    "   -h                             this text\n"
    "   -f                             full screen mode\n"
    "   -disableMultiSample            disable MultiSample (FSAA) mode (for Intel)\n"
    "   -test #                        start with test  #\n"
    "   -texture #                     use texture file #\n"
    "   -model #                       use model file   #\n"
    "   -useModelLoaderDescriptor      use model loader descriptor file\n"
)


class CommandLineEndToEnd(unittest.TestCase):
    def test_usage_goes_to_stderr_with_status_255_and_no_window(self):
        for args in (["-h"], ["-test", "2", "-h"], ["-test"], ["-f", "-texture"], ["-model"], ["-texture", "-h"]):
            result = subprocess.run([BINARY] + args, cwd=ROOT, capture_output=True, text=True, timeout=30,
                                    env=dict(os.environ, DISPLAY=":9999"))
            self.assertEqual(255, result.returncode, args)
            self.assertEqual(USAGE % BINARY, result.stderr, args)
            self.assertEqual("", result.stdout, args)

    def test_help_lists_the_scripting_options(self):
        result = subprocess.run([BINARY, "--help"], cwd=ROOT, capture_output=True, text=True, timeout=30)
        self.assertEqual(0, result.returncode)
        self.assertTrue(result.stdout.startswith(USAGE % BINARY))
        self.assertIn("-frames #", result.stdout)
        self.assertIn("-screenshot #", result.stdout)

    def test_frames_and_screenshot(self):
        with tempfile.TemporaryDirectory() as folder:
            shot = os.path.join(folder, "cube.png")
            status, lines, _ = run_to_end("-test", "1", "-frames", "5", "-screenshot", shot)
            self.assertEqual(0, status)
            # Option summary, then the driver report.
            self.assertEqual(["", "Starting now with options:", "fullscreen:\t\t\tno", "currentTest:\t\t\t1", "",
                              "", "OpenGL Driver Info"], lines[:7])
            # A rate is frames over a second or more, never an invented figure: the first
            # frame starts the interval, so five frames give at most four frames a second.
            self.assertTrue(all(rate <= 4.0 for rate in frame_rates(lines)), frame_rates(lines))
            self.assertIn("Screenshot saved to: " + shot, lines)
            self.assertNotIn("\nEscape pressed", "\n".join(lines))
            self.assertEqual(["", "Now exiting the Glimmerbench Tests.", ""], lines[-3:])
            # White background at the corner, the cube's colours in the middle.
            self.assertEqual((255, 255, 255), pixel(shot, 300, 432))
            centre = pixel(shot, 768, 432)
            self.assertNotEqual((255, 255, 255), centre)
            self.assertGreater(max(centre) - min(centre), 60)

    def test_screenshot_into_a_missing_folder_is_refused_before_the_window_opens(self):
        target = "/nonexistent-folder/shot.png"
        status, lines, _ = run_to_end("-test", "1", "-frames", "2", "-screenshot", target)
        self.assertEqual(2, status)
        self.assertEqual(["Screenshot could not be saved to '%s': the folder '/nonexistent-folder' does not exist"
                          % target], lines)

    def test_other_test_numbers_start_test_1(self):
        for value in ("9", "0", "abc"):
            status, lines, _ = run_to_end("-test", value, "-frames", "1")
            self.assertEqual(0, status)
            self.assertIn("currentTest:\t\t\t1", lines)


def _heap_huge_page_advice(pid):
    """Whether any [heap] mapping of the process carries the huge-page advice ('hg' in its VmFlags)."""
    advised = False
    in_heap = False
    with open("/proc/%d/smaps" % pid) as smaps:
        for line in smaps:
            if line[0] in "0123456789abcdef" and "-" in line.split()[0]:
                in_heap = line.rstrip().endswith("[heap]")
            elif in_heap and line.startswith("VmFlags:"):
                advised = advised or "hg" in line.split()[1:]
    return advised


def _runs_sanitized(pid):
    """A sanitizer's allocator replaces the heap, so glibc's heap settings do not apply to it."""
    with open("/proc/%d/maps" % pid) as maps:
        text = maps.read()
    return "libasan" in text or "libtsan" in text


def _heap_advice_until_first_frame(app):
    """Whether the heap carried the huge-page advice at any reading from the start of the process to
    its first frame-rate line. The advice holds from the first allocations after the program has
    executed itself again until its first return of freed memory, about a second after the window
    settles, which gives the heap back in small pages: a single reading after the first frame would
    race with that return on a busy machine."""
    seen = False
    deadline = time.monotonic() + DEFAULT_TIMEOUT
    while time.monotonic() < deadline and app.proc.poll() is None:
        try:
            seen = seen or _heap_huge_page_advice(app.proc.pid)
        except OSError:
            pass
        app.drain()
        if any(l.startswith("Current framerate: ") for l in app.lines):
            return seen
        time.sleep(0.005)
    raise AssertionError("no frame-rate line from the program")


class HeapPagesEndToEnd(unittest.TestCase):
    def test_the_heap_asks_for_huge_pages_unless_the_user_set_it(self):
        cases = (
            ("", True),
            ("glibc.malloc.arena_max=4", True),
            ("glibc.malloc.hugetlb=0", False),
        )
        for given, advised in cases:
            app = Tessaloom.start("-test", "1", env={"GLIBC_TUNABLES": given}, wait_for_frames=False)
            try:
                seen_advice = _heap_advice_until_first_frame(app)
                app.find_window()
                # Executed again in the same process: this pid runs with the setting added. (glibc
                # splits the variable at its colons in place when it reads it, so look for the entry.)
                with open("/proc/%d/environ" % app.proc.pid, "rb") as environ:
                    variables = environ.read()
                self.assertEqual(advised, b"glibc.malloc.hugetlb=1" in variables, given)
                if given:
                    self.assertIn(given.encode(), variables)
                if not _runs_sanitized(app.proc.pid):
                    self.assertEqual(advised, seen_advice, given)
                # Once, from the program that runs: the option summary is not printed twice.
                self.assertEqual(1, app.output().count("Starting now with options:"), given)
            finally:
                app.key("Escape")
                app.wait()


class VBOTestsEndToEnd(unittest.TestCase):
    def setUp(self):
        self.app = Tessaloom.start("-test", "1")

    def tearDown(self):
        self.app.kill()

    def test_window_title_and_size(self):
        name = subprocess.run(["xdotool", "getwindowname", self.app.window], capture_output=True, text=True).stdout
        self.assertEqual("Tessaloom Version 7.0.0.0: VBO Tests\n", name)
        geometry = subprocess.run(["xdotool", "getwindowgeometry", self.app.window], capture_output=True,
                                  text=True).stdout
        self.assertIn("Geometry: 1536x864", geometry)
        self.assertIn("New screenWidth: 1536", self.app.output())
        self.assertIn("New screenHeight: 864", self.app.output())

    def test_every_key_logs_its_line(self):
        cases = [
            ("v", ["Toggle VSynch: off"]),
            ("V", ["Toggle VSynch: on"]),
            ("a", ["Toggle AutoRotate: true"]),
            ("a", ["Toggle AutoRotate: false"]),
            ("r", ["Camera reset."]),
            ("b", ["Toggle BlackOrWhiteBackground: off"]),
            ("b", ["Toggle BlackOrWhiteBackground: on"]),
            ("w", ["Toggle Wireframe: on"]),
            ("W", ["Toggle Wireframe: off"]),
            ("u", ["Toggle UI Information: off"]),
            ("u", ["Toggle UI Information: on"]),
            ("F2", ["currentVBOTest: DRAW_ELEMENTS"]),
            ("F3", ["currentVBOTest: DRAW_RANGE_ELEMENTS"]),
            ("F1", ["currentVBOTest: DRAW_ARRAYS"]),
            ("F4", []),
            ("x", []),
        ]
        for key, expected in cases:
            self.assertEqual(expected, self.app.key_and_collect(key), key)

        self.app.key("Escape", expect="Now exiting the Glimmerbench Tests.")
        self.assertEqual(0, self.app.wait())
        out = "\n".join(self.app.output())
        self.assertTrue(out.endswith("\n\nEscape pressed, now exiting Test: VBO Tests.\n\n\n"
                                     "Now exiting the Glimmerbench Tests.\n"), out[-200:])

    def test_closing_the_window_tears_down_like_escape(self):
        self.app.close_window()
        self.assertEqual(0, self.app.wait())
        lines = self.app.output()
        self.assertEqual(["", "Now exiting the Glimmerbench Tests.", ""], lines[-3:])
        self.assertNotIn("Escape pressed, now exiting Test: VBO Tests.", lines)

    def test_draw_calls_give_the_expected_pictures(self):
        self.app.key_and_collect("u")  # no HUD: only the cube and the frame rate differ
        arrays = self.app.screenshot()
        self.app.key_and_collect("F2")
        elements = self.app.screenshot()
        self.app.key_and_collect("F3")
        range_elements = self.app.screenshot()
        try:
            # The same cube from quads and from triangles.
            self.assertLess(image_difference(arrays, elements), 0.01)
            # Only the top and bottom faces, seen edge-on from the front: the front face is gone.
            self.assertGreater(image_difference(arrays, range_elements), 0.05)
            self.assertEqual((255, 255, 255), pixel(range_elements, 768, 432))
            self.assertNotEqual((255, 255, 255), pixel(arrays, 768, 432))
        finally:
            for path in (arrays, elements, range_elements):
                os.unlink(path)

    def test_background_and_wireframe_change_the_picture(self):
        white = self.app.screenshot()
        self.app.key_and_collect("b")
        black = self.app.screenshot()
        self.app.key_and_collect("w")
        wire = self.app.screenshot()
        try:
            self.assertEqual((255, 255, 255), pixel(white, 300, 432))
            self.assertEqual((0, 0, 0), pixel(black, 300, 432))
            # Wireframe: the centre of the front face is empty background.
            self.assertEqual((0, 0, 0), pixel(wire, 768, 432))
            self.assertNotEqual((0, 0, 0), pixel(black, 768, 432))
        finally:
            for path in (white, black, wire):
                os.unlink(path)


if __name__ == "__main__":
    unittest.main()
