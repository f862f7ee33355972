"""The -screenshot option on every way a run ends: the frame is read back before
its swap, and "Screenshot saved" is printed only when a frame was captured."""

import os
import shutil
import tempfile
import unittest

from tessaloom_e2e import Tessaloom, pixel


class ScreenshotOnExit(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tessaloom-shot-")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def check_cube_picture(self, shot, lines):
        self.assertEqual(1, lines.count("Screenshot saved to: " + shot))
        self.assertEqual(["", "Now exiting the Glimmerbench Tests.", ""], lines[-3:])
        # Black background (after 'b') at the side, the cube's colours in the middle.
        self.assertEqual((0, 0, 0), pixel(shot, 300, 432))
        centre = pixel(shot, 768, 432)
        self.assertNotEqual((0, 0, 0), centre)
        self.assertGreater(max(centre) - min(centre), 60)

    def test_escape_and_window_close(self):
        for ending in ("escape", "close"):
            shot = os.path.join(self.folder, ending + ".png")
            app = Tessaloom.start("-test", "1", "-screenshot", shot)
            try:
                app.key_and_collect("b")
                if ending == "escape":
                    app.key("Escape")
                else:
                    app.close_window()
                self.assertEqual(0, app.wait(), ending)
                self.check_cube_picture(shot, app.output())
            finally:
                app.kill()


if __name__ == "__main__":
    unittest.main()
