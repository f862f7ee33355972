"""The live GL object counts the soak reads (tools/glcount, loaded with LD_PRELOAD), on the real program.

Test 3 keeps only the geometry of the method it draws with: display lists at the start, vertex buffer
objects after F5, and back. Each switch must show up in the counts (objects made and deleted both
counted), and going back and forth must come back to the same counts every time: the library counts
what the program really holds, and the program gives back what it no longer draws with."""

import os
import tempfile
import unittest

from tessaloom_e2e import BINARY, Tessaloom, live_gl_objects

BUILD = os.path.dirname(os.path.abspath(BINARY))
LIBRARY = os.path.join(BUILD, "tools", "glcount", "libtessaloom_glcount.so")


def sanitizer_build():
    """The library is not built in sanitizer builds (it would have to load after the sanitizer's runtime)."""
    try:
        with open(os.path.join(BUILD, "CMakeCache.txt")) as cache:
            return any(line.startswith("TL_SANITIZE:") and line.strip().split("=", 1)[1] != "" for line in cache)
    except OSError:
        return False


@unittest.skipIf(sanitizer_build(), "sanitizer build: the GL object counting library is not built there")
class LiveGLObjectCounts(unittest.TestCase):
    def setUp(self):
        handle, self.counts_file = tempfile.mkstemp(prefix="tessaloom-glcount-", suffix=".txt")
        os.close(handle)
        self.assertTrue(os.path.isfile(LIBRARY), "the counting library was not built: %s" % LIBRARY)
        self.app = Tessaloom.start("-test", "3", env={"LD_PRELOAD": LIBRARY, "TESSALOOM_GLCOUNT_FILE": self.counts_file},
                                   timeout=300)

    def tearDown(self):
        self.app.kill()
        os.unlink(self.counts_file)

    def counts(self):
        counts = live_gl_objects(self.app.proc.pid, self.counts_file)
        if counts is None:
            self.fail("no counts line within 10 s of SIGUSR1")
        return counts

    def switch(self, key):
        self.app.key(key)
        self.app.wait_for_next_frame(timeout=300)
        self.app.wait_for_next_frame(timeout=300)
        return self.counts()

    def test_switching_methods_makes_and_gives_back_the_geometry_objects(self):
        start = self.counts()
        self.assertEqual(sorted(start), sorted(["programs", "shaders", "lists", "textures", "buffers",
                                                "framebuffers", "renderbuffers"]))
        self.assertGreater(start["programs"], 0, start)
        self.assertGreater(start["lists"], 0, start)
        self.assertEqual(start["buffers"], 0, start)

        for _ in range(2):
            vbos = self.switch("F5")
            self.assertGreater(vbos["buffers"], 0, vbos)
            self.assertLess(vbos["lists"], start["lists"], vbos)
            self.assertEqual(vbos["programs"], start["programs"], vbos)
            self.assertEqual(self.switch("F4"), start)

        self.app.key("Escape")
        self.assertEqual(self.app.proc.wait(timeout=60), 0)


if __name__ == "__main__":
    unittest.main()
