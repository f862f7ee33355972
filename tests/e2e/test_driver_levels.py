"""The real binary on lower driver levels (Mesa's version override): start-up
and the first frames raise no GL error."""

import unittest

from tessaloom_e2e import run_to_end

# A GL 2.1 driver. Mesa keeps its texture-buffer extensions at any reported
# version; the second case takes them away, as on a GL 2.x driver without them.
LEVELS = [
    ("2.1", {"MESA_GL_VERSION_OVERRIDE": "2.1", "MESA_GLSL_VERSION_OVERRIDE": "120"}),
    ("2.1 without texture buffers", {
        "MESA_GL_VERSION_OVERRIDE": "2.1", "MESA_GLSL_VERSION_OVERRIDE": "120",
        "MESA_EXTENSION_OVERRIDE": "-GL_ARB_texture_buffer_object -GL_EXT_texture_buffer_object"}),
]


class DriverLevelsEndToEnd(unittest.TestCase):
    def test_start_up_logs_no_gl_error(self):
        for name, env in LEVELS:
            for test in ("1", "2", "3"):
                with self.subTest(level=name, test=test):
                    args = ["-test", test, "-frames", "3"]
                    if test == "3":
                        args.append("-useModelLoaderDescriptor")
                    status, lines, _ = run_to_end(*args, env=env, timeout=120)
                    self.assertEqual(0, status)
                    self.assertIn("version:  2.1 Mesa", "\n".join(lines))
                    self.assertEqual([], [l for l in lines if "glGetError() returned" in l])
                    if "texture buffers" in name:
                        self.assertIn("Max Texture Buffer Size:\t\t\t0", lines)


if __name__ == "__main__":
    unittest.main()
