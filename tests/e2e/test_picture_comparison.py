"""The reference-picture test's comparison (reference_pictures.py) and the
program's (tessaloom-compare-pictures, the code -validate runs) give the same
verdict, the same count of differing pixels and the same difference picture on
one table of small pictures."""

import os
import subprocess
import tempfile
import unittest

import numpy

import reference_pictures as pictures

TOOL = os.environ.get("TESSALOOM_COMPARE_PICTURES",
                      os.path.join(os.path.dirname(pictures.BINARY), "tessaloom-compare-pictures"))

# As wide as the reference pictures (the mask sits at their right edge), 30 rows: 19200 pixels,
# 2160 of them masked, 17040 compared; 34 differing pixels are within 0.2 %, 35 are not.
SHAPE = (30, 640, 3)


def changed(rows, columns, channel, value):
    picture = numpy.full(SHAPE, 100, dtype=numpy.uint8)
    picture[rows, columns, channel] = value
    return picture


CASES = [
    # name, the fresh picture (the reference is 100 everywhere), differing pixels, matches
    ("identical", numpy.full(SHAPE, 100, dtype=numpy.uint8), 0, True),
    ("24 away in one channel", changed(slice(0, 30), slice(0, 10), 0, 124), 0, True),
    ("25 away in one channel", changed(slice(0, 2), slice(0, 10), 2, 75), 20, True),
    ("34 pixels", changed(slice(25, 26), slice(0, 34), 1, 200), 34, True),
    ("35 pixels", changed(slice(25, 26), slice(0, 35), 1, 200), 35, False),
    ("only the frame-rate corner", changed(slice(0, 20), slice(532, 640), 0, 0), 0, True),
    ("the rows below the corner", changed(slice(20, 21), slice(532, 640), 0, 0), 108, False),
]


class SameRuleInBoth(unittest.TestCase):
    def test_each_case_gives_the_same_figures(self):
        self.assertTrue(os.path.exists(TOOL), TOOL)
        reference = numpy.full(SHAPE, 100, dtype=numpy.uint8)
        reference[:, :320] = (30, 60, 90)  # a darker left half: the grey of the difference picture varies
        with tempfile.TemporaryDirectory() as folder:
            reference_path = os.path.join(folder, "reference.png")
            pictures.write_rgb(reference, reference_path)
            for name, fresh, differing, matches in CASES:
                with self.subTest(case=name):
                    # The cases are built on a flat 100: the same change applied to the reference.
                    delta = fresh.astype(numpy.int16) - 100
                    fresh = numpy.clip(reference.astype(numpy.int16) + delta, 0, 255).astype(numpy.uint8)
                    fresh_path = os.path.join(folder, "fresh.png")
                    diff_path = os.path.join(folder, "fresh.diff.png")
                    if os.path.exists(diff_path):
                        os.remove(diff_path)
                    pictures.write_rgb(fresh, fresh_path)

                    share, map_ = pictures.compare(pictures.read_rgb(reference_path), pictures.read_rgb(fresh_path))
                    self.assertEqual(differing, int(map_.sum()))
                    self.assertEqual(matches, share <= pictures.SHARE_THRESHOLD)

                    run = subprocess.run([TOOL, reference_path, fresh_path, diff_path], capture_output=True,
                                         text=True, timeout=60)
                    self.assertEqual(0 if matches else 1, run.returncode, run.stdout)
                    self.assertIn("%d of 17040 pixels differ" % differing, run.stdout)
                    if matches:
                        self.assertFalse(os.path.exists(diff_path))
                    else:
                        self.assertIn("%.3f %% of the pixels differ by more than 24 (allowed 0.200 %%)"
                                      % (100 * share), run.stdout)
                        expected = pictures.difference_picture(reference, fresh, map_)
                        numpy.testing.assert_array_equal(expected, pictures.read_rgb(diff_path))

    def test_pictures_of_other_sizes_fail_in_both(self):
        with tempfile.TemporaryDirectory() as folder:
            a = os.path.join(folder, "a.png")
            b = os.path.join(folder, "b.png")
            pictures.write_rgb(numpy.zeros(SHAPE, dtype=numpy.uint8), a)
            pictures.write_rgb(numpy.zeros((31, 640, 3), dtype=numpy.uint8), b)
            run = subprocess.run([TOOL, a, b], capture_output=True, text=True, timeout=60)
            self.assertEqual(1, run.returncode, run.stdout)
            self.assertEqual("mismatch: size 640x31, reference 640x30\n", run.stdout)
            broken = os.path.join(folder, "broken.png")
            with open(broken, "w") as f:
                f.write("no picture")
            run = subprocess.run([TOOL, a, broken], capture_output=True, text=True, timeout=60)
            self.assertEqual(2, run.returncode, run.stdout)
            self.assertEqual(1, len(run.stdout.splitlines()), run.stdout)


if __name__ == "__main__":
    unittest.main()
