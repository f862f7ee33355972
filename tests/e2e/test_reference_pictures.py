"""Every reference scenario rendered afresh and compared with its committed
picture under tests/reference/ (see reference_pictures.py for how pictures are
made to repeat, and scripts/update-references.sh to render them again)."""

import os
import unittest

import reference_pictures as pictures


class ReferencePicturesEndToEnd(unittest.TestCase):
    def test_every_scenario_matches_its_reference(self):
        screen = pictures.VirtualScreen()
        failures = []
        try:
            import tempfile
            with tempfile.TemporaryDirectory() as work_dir:
                for scenario in pictures.SCENARIOS:
                    with self.subTest(scenario=scenario.name):
                        problem = pictures.check(scenario, screen.display, work_dir)
                        if problem is not None:
                            failures.append(problem)
                        self.assertIsNone(problem, problem)
        finally:
            screen.stop()

    def test_the_mask_covers_only_the_frame_rate_corner(self):
        # The tolerance compares everything but the top-right frame-rate text.
        mask = pictures.mask_of((480, 640, 3))
        self.assertFalse(mask[5, 635])
        self.assertTrue(mask[5, 300])
        self.assertTrue(mask[30, 635])
        self.assertGreater(mask.mean(), 0.99)

    def test_a_changed_picture_fails_and_names_the_fresh_and_difference_pictures(self):
        # A reference that differs from what the program draws: a copy of a real
        # reference with a block painted over, in a scratch reference folder.
        import numpy
        import shutil
        import tempfile
        scenario = pictures.select(["test1_draw_elements"])[0]
        original = os.path.join(pictures.REFERENCE_DIR, scenario.name + ".png")
        self.assertTrue(os.path.exists(original), original)
        saved = pictures.REFERENCE_DIR
        with tempfile.TemporaryDirectory() as scratch, tempfile.TemporaryDirectory() as work_dir:
            pictures.REFERENCE_DIR = scratch
            screen = pictures.VirtualScreen()
            try:
                picture = pictures.read_rgb(original).copy()
                # Within tolerance: small changes pass.
                picture[200:202, 300:310] = 0
                pictures.write_rgb(picture, os.path.join(scratch, scenario.name + ".png"))
                self.assertIsNone(pictures.check(scenario, screen.display, work_dir))
                # Beyond it: a 60 x 60 block.
                picture[100:160, 100:160] = (0, 255, 0)
                pictures.write_rgb(picture, os.path.join(scratch, scenario.name + ".png"))
                problem = pictures.check(scenario, screen.display, work_dir)
            finally:
                screen.stop()
                pictures.REFERENCE_DIR = saved
            self.assertIsNotNone(problem)
            fresh = os.path.join(scratch, scenario.name + ".fresh.png")
            diff = os.path.join(scratch, scenario.name + ".diff.png")
            self.assertIn(fresh, problem)
            self.assertIn(diff, problem)
            self.assertIn("of the pixels differ by more than", problem)
            difference = pictures.read_rgb(diff)
            # The painted blocks, and only they, are red in the difference picture.
            red = numpy.all(difference == (255, 0, 0), axis=2)
            self.assertTrue(3600 <= int(red.sum()) <= 3620, int(red.sum()))
            self.assertEqual((255, 0, 0), tuple(difference[130, 130]))
            self.assertNotEqual((255, 0, 0), tuple(difference[300, 300]))
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
