"""How an interactive run ends while the driver still has shader-cache writes queued.

The program ends from its close callback instead of returning into FreeGLUT's clean-up (which
closes the display and, on Mesa, first finishes every queued cache write). FreeGLUT's own exit
handler then destroys the window a second time: the run must still end once, cleanly, with its
lines and its screenshot. The driver's cache is a fresh folder with a 1 KB limit, so each write
the burst of keys causes has to evict first and the writes are still queued at Escape."""

import os
import shutil
import tempfile
import time
import unittest

from tessaloom_e2e import Tessaloom

# Keys of test 3 that each build lighting programs the start did not need.
VARIANT_KEYS = ["c", "g", "l", "d", "f", "t", "s", "e", "q", "1", "3", "4", "5", "6", "0", "F6", "k", "j"]
EXIT_LINE = "Now exiting the Glimmerbench Tests."
ESCAPE_LINE = "Escape pressed, now exiting Test: Model Loader Tests."


class EndWithCacheWritesQueued(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tessaloom-exit-")
        self.env = {"MESA_SHADER_CACHE_DIR": os.path.join(self.folder, "cache"),
                    "MESA_SHADER_CACHE_MAX_SIZE": "1K"}

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def test_escape_and_window_close_end_the_run_once(self):
        for ending in ("escape", "close"):
            shot = os.path.join(self.folder, ending + ".png")
            app = Tessaloom.start("-test", "3", "-useModelLoaderDescriptor", "-screenshot", shot, env=self.env,
                                  timeout=300)
            try:
                for key in VARIANT_KEYS:
                    app.key(key)
                    time.sleep(0.2)
                app.wait_for_next_frame(timeout=300)
                if ending == "escape":
                    app.key("Escape")
                else:
                    app.close_window(timeout=300)
                self.assertEqual(0, app.wait(timeout=300), ending)
                lines = app.output()
                # One close: one screenshot line, one exit line, at the end.
                self.assertEqual(1, lines.count("Screenshot saved to: " + shot), ending)
                self.assertEqual(1, lines.count(EXIT_LINE), ending)
                self.assertEqual(["", EXIT_LINE, ""], lines[-3:], ending)
                self.assertEqual(1 if ending == "escape" else 0, lines.count(ESCAPE_LINE), ending)
                self.assertGreater(os.path.getsize(shot), 0, ending)
                self.assertFalse([l for l in lines if "glGetError() returned" in l], ending)
                self.assertEqual("", app.stderr_text.strip(), ending)
            finally:
                app.kill()


if __name__ == "__main__":
    unittest.main()
