"""The -screenshot option on every way a run ends: the frame is read back before
its swap, and "Screenshot saved" is printed only when a frame was captured."""

import os
import resource
import shutil
import signal
import subprocess
import tempfile
import unittest

from tessaloom_e2e import Tessaloom, pixel, run_to_end

OLD_PICTURE = b"the picture saved before"
# The cube's picture (about 12 KB) is larger than this: a file system that is full after 4 KiB.
FULL_AFTER = 4096


def full_file_system():
    """In the child: writes past FULL_AFTER bytes fail (EFBIG) instead of ending the process."""
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (FULL_AFTER, FULL_AFTER))


def read_only_folder():
    """A read-only file system mounted for the test (root only); None where it can't be mounted."""
    if os.geteuid() != 0:
        return None
    folder = tempfile.mkdtemp(prefix="tessaloom-shot-ro-")
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "ro,size=64k", "tmpfs", folder],
                      capture_output=True).returncode != 0:
        os.rmdir(folder)
        return None
    return folder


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


class ScreenshotFailures(unittest.TestCase):
    """A picture that can't be written: one line, the old file kept, no temporary file left, and in a
    scripted run (-frames) a status of its own; a folder that can't take it is refused before the window
    opens."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tessaloom-shot-")
        self.shot = os.path.join(self.folder, "shot.png")
        with open(self.shot, "wb") as f:
            f.write(OLD_PICTURE)

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def test_scripted_runs(self):
        missing = os.path.join(self.folder, "missing", "shot.png")
        cases = [
            # name, target, preexec, status, the line, whether a window opened
            ("full file system", self.shot, full_file_system, 5,
             "Screenshot could not be saved to '%s': File too large" % self.shot, True),
            ("missing folder", missing, None, 2,
             "Screenshot could not be saved to '%s': the folder '%s' does not exist"
             % (missing, os.path.dirname(missing)), False),
        ]
        for name, target, preexec, expected, line, window in cases:
            with self.subTest(name):
                status, lines, _ = run_to_end("-test", "1", "-frames", "3", "-screenshot", target,
                                              env={"MESA_SHADER_CACHE_DISABLE": "true"}, preexec_fn=preexec)
                self.assertEqual(expected, status, "\n".join(lines[-5:]))
                self.assertEqual(1, lines.count(line), lines[-5:])
                self.assertFalse([l for l in lines if l.startswith("Screenshot saved")])
                self.assertEqual(window, "Now exiting the Glimmerbench Tests." in lines)
                with open(self.shot, "rb") as f:
                    self.assertEqual(OLD_PICTURE, f.read())
                self.assertEqual(["shot.png"], os.listdir(self.folder))

    def test_read_only_folder_is_refused_before_the_window_opens(self):
        folder = read_only_folder()
        if folder is None:
            self.skipTest("a read-only file system needs root and mount")
        try:
            target = os.path.join(folder, "shot.png")
            status, lines, _ = run_to_end("-test", "1", "-frames", "3", "-screenshot", target)
            self.assertEqual(2, status)
            self.assertEqual(["Screenshot could not be saved to '%s': the folder '%s' is not writable"
                              % (target, folder)], lines)
        finally:
            subprocess.run(["umount", folder], check=True)
            os.rmdir(folder)

    def test_replaces_a_good_file_whole(self):
        status, lines, _ = run_to_end("-test", "1", "-frames", "3", "-screenshot", self.shot)
        self.assertEqual(0, status)
        self.assertEqual(1, lines.count("Screenshot saved to: " + self.shot))
        with open(self.shot, "rb") as f:
            self.assertEqual(b"\x89PNG", f.read(4))
        self.assertNotEqual((0, 0, 0), pixel(self.shot, 768, 432))
        self.assertEqual(["shot.png"], os.listdir(self.folder))

    def test_interactive_run_reports_and_ends_with_0(self):
        app = Tessaloom(["-test", "1", "-screenshot", self.shot], env={"MESA_SHADER_CACHE_DISABLE": "true"},
                        preexec_fn=full_file_system)
        try:
            app.wait_for_line(lambda l: l.startswith("Current framerate: "))
            app.find_window()
            app.key("Escape")
            self.assertEqual(0, app.wait())
            self.assertIn("Screenshot could not be saved to '%s': File too large" % self.shot, app.output())
            with open(self.shot, "rb") as f:
                self.assertEqual(OLD_PICTURE, f.read())
            self.assertEqual(["shot.png"], os.listdir(self.folder))
        finally:
            app.kill()


if __name__ == "__main__":
    unittest.main()
