"""The program as an installed tool: `cmake --install` into a temporary prefix and
runs from an empty folder, the Debian package, -size and --version."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest

from tessaloom_e2e import BINARY, ROOT

BUILD = os.path.dirname(BINARY)


def run_in(folder, program, *args, env=None, timeout=300):
    """Runs program with args in folder to its end; returns (status, stdout lines)."""
    full_env = dict(os.environ)
    full_env.update(env or {})
    result = subprocess.run([program] + list(args), cwd=folder, env=full_env, stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, timeout=timeout)
    return result.returncode, result.stdout.splitlines()


def image_size(path):
    out = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True)
    return tuple(int(v) for v in out.stdout.split())


def git(*args):
    return subprocess.run(["git", "-c", "safe.directory=*", "-C", ROOT] + list(args), capture_output=True,
                          text=True, check=True).stdout


class InstalledIntoAPrefix(unittest.TestCase):
    """cmake --install into a temporary prefix; everything run from an empty temporary folder."""

    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="tessaloom-prefix-")
        result = subprocess.run(["cmake", "--install", BUILD, "--prefix", cls.prefix], capture_output=True,
                                text=True, timeout=300)
        assert result.returncode == 0, result.stdout + result.stderr
        cls.program = os.path.join(cls.prefix, "bin", "tessaloom")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tessaloom-elsewhere-")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def test_installed_files(self):
        for path in ("bin/tessaloom", "bin/tessaloom-compare", "share/tessaloom/Models/dragon.ply",
                     "share/tessaloom/Models/ModelLoaderDescriptor.tsr", "share/tessaloom/Textures/texture.png",
                     "share/doc/tessaloom/README.md", "share/man/man1/tessaloom.1"):
            self.assertTrue(os.path.isfile(os.path.join(self.prefix, path)), path)
        self.assertTrue(os.access(os.path.join(self.prefix, "bin", "tessaloom-compare"), os.X_OK))

    def test_runs_from_another_folder_on_its_installed_data(self):
        data = os.path.join(os.path.realpath(self.prefix), "share", "tessaloom") + "/"
        for test, picture in (("3", "x.png"), ("1", "y.png")):
            status, lines = run_in(self.folder, self.program, "-test", test, "-frames", "5", "-screenshot", picture)
            self.assertEqual(0, status, "\n".join(lines[-10:]))
            self.assertEqual(1, lines.count("Data folder: %s (installed with the program)" % data), test)
            self.assertIn("Screenshot saved to: " + picture, lines)
            self.assertEqual((1536, 864), image_size(os.path.join(self.folder, picture)))
            if test == "3":
                self.assertIn("loadModel('%sModels/dragon.ply') initialized ok." % data, lines)
                self.assertEqual([], [l for l in lines if "aborting" in l.lower() or "Error" in l])

    def test_data_directory_from_the_environment_comes_before_the_installed_data(self):
        status, lines = run_in(self.folder, self.program, "-test", "3", "-frames", "2",
                               env={"TESSALOOM_DATA_DIR": ROOT})
        self.assertEqual(0, status, "\n".join(lines[-10:]))
        self.assertIn("Data folder: %s/ (from TESSALOOM_DATA_DIR)" % ROOT, lines)
        self.assertIn("loadModel('%s/Models/dragon.ply') initialized ok." % ROOT, lines)

    def test_working_directory_comes_first_and_prints_nothing_new(self):
        status, lines = run_in(ROOT, self.program, "-test", "1", "-frames", "2")
        self.assertEqual(0, status)
        self.assertEqual(["", "Starting now with options:", "fullscreen:\t\t\tno", "currentTest:\t\t\t1", "", "",
                          "OpenGL Driver Info"], lines[:7])
        self.assertEqual([], [l for l in lines if l.startswith("Data folder: ")])

    def test_compare_tool_on_two_results_files(self):
        for name in ("a", "b"):
            status, lines = run_in(self.folder, self.program, "-test", "1", "-size", "320x240", "-benchmark",
                                   "arrays: F1", "-seconds", "0.2", "-warmup", "0", "-results", name)
            self.assertEqual(0, status, "\n".join(lines[-10:]))
        compare = os.path.join(self.prefix, "bin", "tessaloom-compare")
        result = subprocess.run([compare, "a.json", "b.json", "-o", "report"], cwd=self.folder,
                                capture_output=True, text=True, timeout=300)
        self.assertEqual(0, result.returncode, result.stderr)
        self.assertEqual(["scenario", "a", "b"], result.stdout.splitlines()[0].split())
        self.assertTrue(os.path.isfile(os.path.join(self.folder, "report.html")))


class DebianPackage(unittest.TestCase):
    """cpack -G DEB; installed with dpkg -i (as root only), run from /tmp, removed."""

    def test_package_installs_runs_and_is_removed(self):
        output = tempfile.mkdtemp(prefix="tessaloom-deb-")
        try:
            result = subprocess.run(["cpack", "-G", "DEB", "-B", output], cwd=BUILD, capture_output=True, text=True,
                                    timeout=600)
            self.assertEqual(0, result.returncode, result.stdout + result.stderr)
            debs = [f for f in os.listdir(output) if f.endswith(".deb")]
            self.assertEqual(1, len(debs), os.listdir(output))
            deb = os.path.join(output, debs[0])
            depends = subprocess.run(["dpkg-deb", "-f", deb, "Depends"], capture_output=True, text=True,
                                     check=True).stdout
            # Worked out from the libraries the program links, plus the compare tool's.
            for package in ("libglut3.12", "libglew2.2", "libassimp5", "libdevil1c2", "python3-matplotlib"):
                self.assertIn(package, depends)
            contents = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True, check=True).stdout
            for path in ("./usr/bin/tessaloom", "./usr/bin/tessaloom-compare",
                         "./usr/share/tessaloom/Models/dragon.ply", "./usr/share/man/man1/tessaloom.1"):
                self.assertIn(path, contents)

            if os.geteuid() != 0:
                self.skipTest("dpkg -i needs root; the package was built and checked, not installed")
            already = subprocess.run(["dpkg-query", "-W", "tessaloom"], capture_output=True, text=True)
            if already.returncode == 0:
                self.skipTest("a tessaloom package is installed already; it is left alone")
            installed = subprocess.run(["dpkg", "-i", deb], capture_output=True, text=True, timeout=300)
            try:
                self.assertEqual(0, installed.returncode, installed.stdout + installed.stderr)
                with tempfile.TemporaryDirectory(dir="/tmp") as folder:
                    status, lines = run_in(folder, "/usr/bin/tessaloom", "-test", "1", "-frames", "3",
                                           "-screenshot", "deb.png")
                    self.assertEqual(0, status, "\n".join(lines[-10:]))
                    self.assertIn("Data folder: /usr/share/tessaloom/ (installed with the program)", lines)
                    self.assertTrue(os.path.isfile(os.path.join(folder, "deb.png")))
                version = subprocess.run(["/usr/bin/tessaloom", "--version"], capture_output=True, text=True)
                self.assertTrue(version.stdout.startswith("tessaloom 7.0.0 ("), version.stdout)
            finally:
                removed = subprocess.run(["dpkg", "-r", "tessaloom"], capture_output=True, text=True, timeout=300)
                self.assertEqual(0, removed.returncode, removed.stdout + removed.stderr)
            self.assertFalse(os.path.exists("/usr/bin/tessaloom"))
        finally:
            shutil.rmtree(output, ignore_errors=True)


class SizeAndVersion(unittest.TestCase):

    def test_size_gives_a_window_of_that_size(self):
        with tempfile.TemporaryDirectory() as folder:
            shot = os.path.join(folder, "small.png")
            status, lines = run_in(ROOT, BINARY, "-test", "1", "-size", "640x480", "-frames", "3", "-screenshot", shot)
            self.assertEqual(0, status, "\n".join(lines[-10:]))
            self.assertEqual((640, 480), image_size(shot))

            # The results record window and screen.
            prefix = os.path.join(folder, "run")
            status, lines = run_in(ROOT, BINARY, "-test", "1", "-size", "400x300", "-benchmark", "a: F2",
                                   "-seconds", "0.2", "-warmup", "0", "-results", prefix)
            self.assertEqual(0, status, "\n".join(lines[-10:]))
            with open(prefix + ".json", encoding="utf-8") as f:
                results = json.load(f)
            self.assertEqual({"width": 400, "height": 300}, results["window"])
            self.assertEqual({"width": 1920, "height": 1080}, results["screen"])

    def test_bad_sizes_are_refused(self):
        cases = [
            (["-size", "640", "-benchmark", "all"], 2, "Error: -size 640: expected WxH, the window's width and "
                                                       "height in pixels\n"),
            (["-size", "4000x300", "-benchmark", "all"], 2, "Error: -size 4000x300: larger than the screen "
                                                           "(1920x1080)\n"),
        ]
        for args, status, stdout in cases:
            result = subprocess.run([BINARY] + args, cwd=ROOT, capture_output=True, text=True, timeout=60)
            self.assertEqual(status, result.returncode, args)
            self.assertEqual(stdout, result.stdout, args)
        for args in (["-size", "0x0"], ["-size", "1921x1080"]):
            result = subprocess.run([BINARY] + args, cwd=ROOT, capture_output=True, text=True, timeout=60)
            self.assertEqual(255, result.returncode, args)
            self.assertTrue(result.stderr.startswith("\nUsage: "), result.stderr)

    def test_version_names_the_commit_it_was_built_from(self):
        result = subprocess.run([BINARY, "--version"], capture_output=True, text=True, timeout=60)
        self.assertEqual(0, result.returncode)
        commit = git("rev-parse", "--short=7", "HEAD").strip()
        modified = git("status", "--porcelain", "--untracked-files=no").strip() != ""
        self.assertEqual("tessaloom 7.0.0 (commit %s%s)\n" % (commit, ", modified" if modified else ""),
                         result.stdout)
        self.assertEqual("", result.stderr)


if __name__ == "__main__":
    unittest.main()
