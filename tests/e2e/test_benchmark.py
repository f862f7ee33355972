"""Benchmark mode end to end: the real binary runs scenario lists under Xvfb and
writes results files and screenshots; bad input is refused before a window
opens; tools/compare-results draws and compares real results files."""

import csv
import json
import math
import os
import shutil
import signal
import subprocess
import tempfile
import unittest

from tessaloom_e2e import BINARY, ROOT, Tessaloom, image_difference, run_to_end

COMPARE = os.path.join(ROOT, "tools", "compare-results")
PROGRESS_MARK = " \u2026 "


def git_commit():
    return subprocess.run(["git", "-c", "safe.directory=*", "-C", ROOT, "rev-parse", "--short=7", "HEAD"],
                          capture_output=True, text=True, check=True).stdout.strip()


def small_steps():
    """Test 2's solids at 3 steps instead of 38: the scene stays cheap on a software rasteriser."""
    return " ".join(["z"] * 35)


class BenchmarkRuns(unittest.TestCase):
    """One short run per test: two scenarios of 0.5 s whose keys change the picture."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="tessaloom-benchmark-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def run_benchmark(self, name, test, scenarios, extra=(), env=None):
        folder = os.path.join(self.folder, name)
        os.mkdir(folder)
        scenario_file = os.path.join(folder, "scenarios.txt")
        with open(scenario_file, "w") as f:
            f.write("# %s\n\n" % name)
            for scenario, keys in scenarios:
                f.write("%s: %s\n" % (scenario, keys))
        prefix = os.path.join(folder, "results")
        status, lines, _ = run_to_end("-test", str(test), *extra, "-benchmark", scenario_file, "-seconds", "0.5",
                                      "-warmup", "0.2", "-min-frames", "30", "-results", prefix, "-screenshot", folder,
                                      env=env, timeout=300)
        with open(prefix + ".json", encoding="utf-8") as f:
            results = json.load(f)
        with open(prefix + ".csv", newline="", encoding="utf-8") as f:
            rows = list(csv.DictReader(f))
        return status, lines, results, rows, folder

    def check_results(self, status, lines, results, rows, scenarios, statuses, test):
        self.assertEqual(0, status, "\n".join(lines[-20:]))
        self.assertEqual(2, results["schema"])
        self.assertTrue(results["complete"])
        self.assertEqual("7.0.0.0", results["toolVersion"])
        # Where the run came from.
        self.assertEqual(git_commit(), results["build"]["commit"])
        self.assertTrue(results["build"]["versionText"].startswith("tessaloom 7.0.0 (commit "))
        self.assertIn(results["build"]["type"], ("Release", "Debug", "RelWithDebInfo", "MinSizeRel"))
        self.assertTrue(results["build"]["compiler"])
        self.assertEqual({"width": 1920, "height": 1080}, results["screen"])
        self.assertEqual(3, len(results["loadAverage"]["start"]))
        self.assertEqual(3, len(results["loadAverage"]["end"]))
        self.assertEqual(1, results["repeat"])
        self.assertEqual(test, results["test"])
        self.assertEqual({"width": 1536, "height": 864}, results["window"])
        self.assertTrue(results["driver"]["renderer"].startswith("llvmpipe"))
        self.assertGreaterEqual(results["machine"]["logicalProcessors"], 1)
        self.assertIn("-benchmark", results["commandLine"])
        self.assertEqual([s[0] for s in scenarios], [s["name"] for s in results["scenarios"]])
        self.assertEqual([s[1].split() for s in scenarios], [s["keys"] for s in results["scenarios"]])
        self.assertEqual(statuses, [s["status"] for s in results["scenarios"]])
        self.assertEqual([s[0] for s in scenarios], [r["name"] for r in rows])
        self.assertEqual(statuses, [r["status"] for r in rows])
        for index, scenario in enumerate(results["scenarios"]):
            progress = [l for l in lines if l.startswith("[%d/%d] %s%s" % (index + 1, len(scenarios),
                                                                             scenario["name"], PROGRESS_MARK))]
            self.assertEqual(1, len(progress), scenario["name"])
            if scenario["status"] != "ok":
                self.assertEqual(0, scenario["frames"])
                self.assertEqual([], scenario["frameTimesMs"])
                continue
            # Every measured frame is in the file; at least 30 of them and 3 warm-up frames.
            self.assertEqual(scenario["frames"], len(scenario["frameTimesMs"]))
            self.assertEqual(scenario["frames"], len(scenario["cpuTimesMs"]))
            self.assertEqual(scenario["frames"], len(scenario["gpuTimesMs"]))
            self.assertGreaterEqual(scenario["frames"], 30)
            self.assertGreaterEqual(scenario["warmupFrames"], 3)
            self.assertGreaterEqual(sum(scenario["frameTimesMs"]), 500.0 - 0.01 * scenario["frames"])
            stats = scenario["statistics"]
            self.assertAlmostEqual(stats["meanFps"], 1000.0 * scenario["frames"] / sum(scenario["frameTimesMs"]),
                                   delta=stats["meanFps"] * 1e-3)
            self.assertLessEqual(stats["p50Ms"], stats["p90Ms"])
            self.assertLessEqual(stats["p99Ms"], stats["maxMs"])
            self.assertAlmostEqual(max(scenario["frameTimesMs"]), stats["maxMs"], places=3)
            self.assertGreater(stats["gpuP50Ms"], 0.0)
            self.assertEqual(0, scenario["glErrors"])
            self.assertGreater(scenario["peakResidentKb"], 0)
            self.assertTrue(os.path.isfile(scenario["screenshot"]), scenario["screenshot"])
            self.assertEqual(int(rows[index]["frames"]), scenario["frames"])
        self.assertIn("Results written to: ", "\n".join(lines))
        self.assertEqual("Now exiting the Glimmerbench Tests.", lines[-2])

    def test_vbo_tests(self):
        scenarios = [("elements", "F2"), ("wireframe-black", "w b")]
        status, lines, results, rows, folder = self.run_benchmark("vbo", 1, scenarios)
        self.check_results(status, lines, results, rows, scenarios, ["ok", "ok"], 1)
        self.assertEqual(12, results["scenarios"][0]["triangles"])
        self.assertGreater(image_difference(os.path.join(folder, "elements.png"),
                                            os.path.join(folder, "wireframe-black.png")), 0.3)
        # Measured without the HUD: each scenario's keys are its only log lines besides reports.
        self.assertIn("currentVBOTest: DRAW_ELEMENTS", lines)
        self.assertIn("Toggle BlackOrWhiteBackground: off", lines)

    def test_super_quadrics(self):
        scenarios = [("small", small_steps()), ("small-fixed-black", small_steps() + " 1 b")]
        status, lines, results, rows, folder = self.run_benchmark("superquadrics", 2, scenarios)
        self.check_results(status, lines, results, rows, scenarios, ["ok", "ok"], 2)
        first = results["scenarios"][0]
        # 12 solids of 3 x 3 steps, two triangles per step.
        self.assertEqual(12 * 3 * 3 * 2, first["triangles"])
        self.assertGreater(first["rebuildMs"], 0.0)
        self.assertGreater(image_difference(os.path.join(folder, "small.png"),
                                            os.path.join(folder, "small-fixed-black.png")), 0.3)

    def test_model_loader_with_a_scenario_the_driver_refuses(self):
        # Without OpenGL 4.2 there is no tessellation: F10 does nothing and the scenario is unsupported.
        scenarios = [("plain", ""), ("tess", "F10 m"), ("wireframe", "w")]
        status, lines, results, rows, folder = self.run_benchmark(
            "modelloader", 3, scenarios, extra=["-useModelLoaderDescriptor"],
            env={"MESA_GL_VERSION_OVERRIDE": "4.1COMPAT"})
        self.check_results(status, lines, results, rows, scenarios, ["ok", "unsupported", "ok"], 3)
        self.assertEqual("F10 did nothing on this driver", results["scenarios"][1]["reason"])
        self.assertIn("[2/3] tess%sunsupported (F10 did nothing on this driver)" % PROGRESS_MARK, lines)
        self.assertFalse(os.path.exists(os.path.join(folder, "tess.png")))
        self.assertGreater(results["scenarios"][0]["triangles"], 0)
        # The models are imported once per run; each scenario's fresh test starts from them.
        imports = [l for l in lines if l.startswith("loadModel(") and l.endswith("initialized ok.")]
        self.assertGreater(len(imports), 1)
        self.assertEqual(sorted(set(imports)), sorted(imports))
        self.assertEqual(results["scenarios"][0]["triangles"], results["scenarios"][2]["triangles"])
        self.assertGreater(image_difference(os.path.join(folder, "plain.png"),
                                            os.path.join(folder, "wireframe.png")), 0.005)


class BadInput(unittest.TestCase):
    """Each bad input: one line, status 2, no window and no file written."""

    def test_bad_input_table(self):
        folder = tempfile.mkdtemp(prefix="tessaloom-badinput-")
        try:
            empty = os.path.join(folder, "empty.txt")
            with open(empty, "w") as f:
                f.write("# nothing here\n\n")
            bad_key = os.path.join(folder, "badkey.txt")
            with open(bad_key, "w") as f:
                f.write("fine: F1\n# comment\nbroken: F2 Ctrl\n")
            good = os.path.join(folder, "good.txt")
            with open(good, "w") as f:
                f.write("a: F1\n")
            unreadable = os.path.join(folder, "missing.txt")
            results = os.path.join(folder, "results")
            cases = [
                (["-test", "1", "-benchmark", unreadable],
                 "Benchmark: '%s' is no scenario set of test 1 (methods, lighting, effects, all) and no readable "
                 "scenario file: No such file or directory" % unreadable),
                (["-test", "3", "-benchmark", empty], "Benchmark: scenario file '%s': no scenarios "
                 "(every line is empty or a comment)" % empty),
                (["-test", "3", "-benchmark", bad_key],
                 "Benchmark: scenario file '%s': line 3: unknown key 'Ctrl' (F1-F12, space or one printable "
                 "character)" % bad_key),
                (["-test", "2", "-benchmark", "lightning"],
                 "Benchmark: 'lightning' is no scenario set of test 2 (methods, lighting, effects, all, production) "
                 "and no readable scenario file: No such file or directory"),
                (["-test", "1", "-benchmark", "production"],
                 "Benchmark: test 1 has no scenario set 'production' (sets: methods, lighting, effects, all)"),
                (["-test", "1", "-benchmark", good, "-results", os.path.join(folder, "nowhere", "run")],
                 "Benchmark: -results: the folder '%s' does not exist" % os.path.join(folder, "nowhere")),
                (["-test", "1", "-benchmark", good, "-results", results, "-seconds", "0"],
                 "Error: -seconds 0: expected a number of seconds above 0"),
                (["-test", "1", "-benchmark", good, "-results", results, "-seconds", "-1"],
                 "Error: -seconds -1: expected a number of seconds above 0"),
                (["-test", "1", "-benchmark", good, "-results", results, "-seconds", "soon"],
                 "Error: -seconds soon: expected a number of seconds above 0"),
                (["-test", "1", "-benchmark", good, "-results", results, "-min-frames", "0"],
                 "Error: -min-frames 0: expected a whole number of frames above 0"),
                (["-test", "1", "-benchmark", good, "-results", results, "-passes", "yes"],
                 "Error: -passes takes no value (got 'yes')"),
            ]
            for args, expected in cases:
                # No display: the check must come before any window would open.
                result = subprocess.run([BINARY] + args, cwd=ROOT, capture_output=True, text=True, timeout=30,
                                        env=dict(os.environ, DISPLAY=":9999"))
                self.assertEqual(2, result.returncode, args)
                self.assertEqual(expected + "\n", result.stdout, args)
                self.assertEqual("", result.stderr, args)
                self.assertEqual(sorted(["empty.txt", "badkey.txt", "good.txt"]), sorted(os.listdir(folder)), args)
        finally:
            shutil.rmtree(folder, ignore_errors=True)


class BenchmarkStopped(unittest.TestCase):
    """A run stopped in its third scenario of four keeps the two finished ones: by SIGTERM or SIGINT
    after the current frame, by closing the window, or by a crash."""

    SCENARIOS = [("arrays", "F1"), ("range", "F3"), ("elements", "F2"), ("last", "F1")]

    def test_stopped_in_the_third_scenario(self):
        cases = [
            # how, exit status, the line that says so, status of the third scenario in the results
            ("SIGTERM", 143, "Benchmark stopped: SIGTERM received; 2 of 4 scenarios finished.", "interrupted"),
            ("SIGINT", 130, "Benchmark stopped: SIGINT received; 2 of 4 scenarios finished.", "interrupted"),
            ("close", 1, "Benchmark stopped: the window was closed; 2 of 4 scenarios finished.", "interrupted"),
            ("SIGSEGV", 1, "Benchmark failed: scenario 'elements' crashed", None),
        ]
        for how, expected, line, third in cases:
            with self.subTest(how):
                folder = tempfile.mkdtemp(prefix="tessaloom-stopped-")
                try:
                    self.stop_and_check(folder, how, expected, line, third)
                finally:
                    shutil.rmtree(folder, ignore_errors=True)

    def stop_and_check(self, folder, how, expected, line, third):
        scenario_file = os.path.join(folder, "scenarios.txt")
        with open(scenario_file, "w") as f:
            f.write("".join("%s: %s\n" % s for s in self.SCENARIOS))
        prefix = os.path.join(folder, "results")
        # A close message now and then needs sending again (see close_window): the closed run's
        # scenarios last long enough for that.
        seconds, estimate = ("8", "33 s") if how == "close" else ("3", "13 s")
        app = Tessaloom(["-test", "1", "-benchmark", scenario_file, "-seconds", seconds, "-warmup", "0.2",
                         "-results", prefix])
        try:
            app.wait_for_line("Benchmark: at least %s (4 \u00d7 (0.2 s warm-up + %s s measured))" % (estimate, seconds),
                              timeout=120)
            if how == "close":
                app.find_window()
            # The third scenario's key: the first two are finished and already on disk.
            app.wait_for_line("currentVBOTest: DRAW_ELEMENTS", timeout=120)
            with open(prefix + ".json", encoding="utf-8") as f:
                so_far = json.load(f)
            self.assertFalse(so_far["complete"])
            self.assertEqual(["ok", "ok"], [s["status"] for s in so_far["scenarios"]])
            if how == "close":
                app.close_window()
            else:
                app.proc.send_signal(getattr(signal, how))
            status = app.wait(120)
        finally:
            app.kill()
        lines = app.output()
        self.assertEqual(expected, status, "\n".join(lines[-10:]))
        self.assertIn(line, lines)
        with open(prefix + ".json", encoding="utf-8") as f:
            results = json.load(f)
        with open(prefix + ".csv", newline="", encoding="utf-8") as f:
            rows = list(csv.DictReader(f))
        statuses = ["ok", "ok"] + ([third] if third else [])
        self.assertEqual(2, results["schema"])
        self.assertFalse(results["complete"])
        self.assertEqual(statuses, [s["status"] for s in results["scenarios"]])
        self.assertEqual(statuses, [r["status"] for r in rows])
        for scenario in results["scenarios"][:2]:
            self.assertGreaterEqual(scenario["frames"], 30)
        if third:
            stopped = results["scenarios"][2]
            self.assertEqual("elements", stopped["name"])
            self.assertEqual({"SIGTERM": "SIGTERM received", "SIGINT": "SIGINT received",
                              "close": "the window was closed"}[how], stopped["reason"])
            self.assertEqual([0, []], [stopped["frames"], stopped["frameTimesMs"]])
            self.assertIn("Results written to: %s.json and %s.csv" % (prefix, prefix), lines)
            self.assertEqual("Now exiting the Glimmerbench Tests.", lines[-2])
        self.assertEqual(["results.csv", "results.json", "scenarios.txt"], sorted(os.listdir(folder)))


class CompareTool(unittest.TestCase):
    """Two real results files of test 1, llvmpipe against softpipe, and small results files of fixed figures."""

    def test_compare_two_drivers(self):
        folder = tempfile.mkdtemp(prefix="tessaloom-compare-")
        try:
            # The llvmpipe run times its passes: the tool adds their chart and table.
            for name, env, extra in (("llvmpipe", None, ["-passes"]),
                                     ("softpipe", {"GALLIUM_DRIVER": "softpipe"}, [])):
                status, lines, _ = run_to_end("-test", "1", "-size", "320x240", "-benchmark", "arrays: F1",
                                              "-seconds", "0.3", "-warmup", "0.1", "-repeat", "2", "-results",
                                              os.path.join(folder, name), *extra, env=env, timeout=300)
                self.assertEqual(0, status, "\n".join(lines[-10:]))
                self.assertEqual(["[1/2] arrays", "[2/2] arrays"],
                                 [l.split(PROGRESS_MARK)[0] for l in lines if PROGRESS_MARK in l])
                interval = [l for l in lines if " mean frame " in l]
                self.assertEqual(1, len(interval), lines[-8:])
                self.assertRegex(interval[0], r"^arrays +mean frame \d+\.\d{3} ms, 95 % interval "
                                            r"-?\d+\.\d{3} to \d+\.\d{3} ms over 2 runs$")
            with open(os.path.join(folder, "softpipe.json"), encoding="utf-8") as f:
                softpipe = json.load(f)
            self.assertEqual({"GALLIUM_DRIVER": "softpipe"},
                             {k: v for k, v in softpipe["environment"].items() if k == "GALLIUM_DRIVER"})
            self.assertEqual({"width": 320, "height": 240}, softpipe["window"])
            scenario = softpipe["scenarios"][0]
            self.assertEqual(2, len(scenario["runs"]))
            self.assertEqual(scenario["frames"], sum(r["frames"] for r in scenario["runs"]))
            self.assertEqual(scenario["frames"], len(scenario["frameTimesMs"]))
            low, high = scenario["meanFrameMsCi95"]
            self.assertLessEqual(low, 1000.0 / scenario["statistics"]["meanFps"])
            self.assertGreaterEqual(high, 1000.0 / scenario["statistics"]["meanFps"])

            report = os.path.join(folder, "report")
            result = subprocess.run(["/usr/bin/python3", COMPARE, os.path.join(folder, "llvmpipe.json"),
                                     os.path.join(folder, "softpipe.json"), "-o", report],
                                    capture_output=True, text=True, timeout=300)
            self.assertEqual(0, result.returncode, result.stderr)
            out = result.stdout.splitlines()
            self.assertEqual(1, len([l for l in out if l.startswith("Warning: ")]), out)
            self.assertTrue(out[0].startswith("Warning: the runs differ in driver: llvmpipe llvmpipe"), out[0])
            self.assertIn("softpipe softpipe", out[0])
            self.assertIn("(GALLIUM_DRIVER=softpipe)", out[0])
            self.assertEqual(["scenario", "llvmpipe", "softpipe"], out[1].split())
            self.assertRegex(out[2], r"^arrays +\d+\.\d FPS \[[-\d.e]+-[\d.e]+ ms\] +\d+\.\d FPS "
                                     r"\[[-\d.e]+-[\d.e]+ ms\] \d+\.\d\dx [\u2248\u25b2\u25bc]$")
            self.assertRegex(out[3], r"^Geometric mean of the FPS ratios, softpipe against llvmpipe: "
                                     r"\d+\.\d{3}x over 1 scenario$")
            passes = out[out.index("Pass times (ms):") + 1:]
            self.assertEqual(["run", "scenario", "pass", "GPU", "p50", "GPU", "p99", "CPU", "p50", "CPU", "p99"],
                             passes[0].split())
            self.assertEqual([("llvmpipe", "arrays", "scene"), ("llvmpipe", "arrays", "hud")],
                             [tuple(row.split()[:3]) for row in passes[1:3]])
            with open(report + ".png", "rb") as f:
                self.assertEqual(b"\x89PNG", f.read(4))
            with open(report + ".svg", encoding="utf-8") as f:
                self.assertIn("<svg", f.read())
            with open(report + ".html", encoding="utf-8") as f:
                page = f.read()
            self.assertIn("softpipe", page)
            self.assertIn("llvmpipe", page)
            self.assertIn("report.svg", page)
            self.assertIn("Geometric mean of the FPS ratios", page)

            # A file of schema 1 (without any field schema 2 added) is still read beside one of schema 2.
            with open(os.path.join(folder, "softpipe.json"), encoding="utf-8") as f:
                old = json.load(f)
            old["schema"] = 1
            for key in ("complete", "build", "screen", "environment", "loadAverage", "cpuGovernor", "repeat",
                        "minimumFrames", "passesTimed", "passGpuUnavailableReason"):
                old.pop(key, None)
            for scenario in old["scenarios"]:
                for key in ("runs", "meanFrameMsCi95", "frameSpreadMs", "warmupSpreadMs", "warmupFrameTimesMs",
                            "programsLinkedWhileMeasured", "shaderCompileInMeasurement", "passes"):
                    scenario.pop(key, None)
            with open(os.path.join(folder, "old.json"), "w", encoding="utf-8") as f:
                json.dump(old, f)
            both = subprocess.run(["/usr/bin/python3", COMPARE, os.path.join(folder, "old.json"),
                                   os.path.join(folder, "llvmpipe.json"), "-o", os.path.join(folder, "mixed")],
                                  capture_output=True, text=True, timeout=300)
            self.assertEqual(0, both.returncode, both.stderr)
            self.assertIn(["scenario", "old", "llvmpipe"], [l.split() for l in both.stdout.splitlines()])

            # Another schema number is refused with one line.
            with open(os.path.join(folder, "llvmpipe.json"), encoding="utf-8") as f:
                data = json.load(f)
            data["schema"] = 3
            future = os.path.join(folder, "future.json")
            with open(future, "w", encoding="utf-8") as f:
                json.dump(data, f)
            refused = subprocess.run(["/usr/bin/python3", COMPARE, future, "-o", os.path.join(folder, "other")],
                                     capture_output=True, text=True, timeout=120)
            self.assertEqual(2, refused.returncode)
            self.assertEqual("compare-results: %s: results schema 3 is not supported (this tool reads schemas "
                             "1 and 2)\n" % future, refused.stderr)
            self.assertFalse(os.path.exists(os.path.join(folder, "other.png")))
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_marks_geometric_mean_and_warnings_on_fixed_figures(self):
        """Small results files: ▲/▼ only where the intervals do not overlap; schema 1 files use p25-p75."""

        def run_file(folder, label, schema, scenarios, window=(800, 600), build_type="Release",
                     renderer="llvmpipe"):
            data = {"schema": schema, "window": {"width": window[0], "height": window[1]},
                    "driver": {"renderer": renderer, "version": "4.5"}, "scenarios": []}
            if schema == 2:
                data["build"] = {"type": build_type}
                data["environment"] = {}
            for name, fps, times, ci in scenarios:
                entry = {"name": name, "status": "ok", "statistics": {"meanFps": fps}, "frameTimesMs": times}
                if schema == 2:
                    entry["meanFrameMsCi95"] = ci
                data["scenarios"].append(entry)
            path = os.path.join(folder, label + ".json")
            with open(path, "w", encoding="utf-8") as f:
                json.dump(data, f)
            return path

        folder = tempfile.mkdtemp(prefix="tessaloom-compare-fixed-")
        try:
            base = run_file(folder, "a", 2, [("same", 100.0, [10.0] * 4, [9.8, 10.2]),
                                             ("faster", 100.0, [10.0] * 4, [9.8, 10.2]),
                                             ("slower", 100.0, [10.0] * 4, [9.8, 10.2]),
                                             ("wide", 100.0, [10.0] * 4, None)])
            other = run_file(folder, "b", 2, [("same", 99.0, [10.1] * 4, [9.9, 10.3]),
                                              ("faster", 200.0, [5.0] * 4, [4.9, 5.1]),
                                              ("slower", 50.0, [20.0] * 4, [19.0, 21.0]),
                                              # No interval on one side: the p25-p75 ranges (9-11 and 9.5-10.5) overlap.
                                              ("wide", 80.0, [9.0, 9.5, 10.5, 11.0], [9.0, 11.0])],
                             window=(640, 480), build_type="Debug")
            old = run_file(folder, "c", 1, [("same", 120.0, [8.0] * 4, None)])
            result = subprocess.run(["/usr/bin/python3", COMPARE, base, other, old, "-o",
                                     os.path.join(folder, "report")], capture_output=True, text=True, timeout=300)
            self.assertEqual(0, result.returncode, result.stderr)
            out = result.stdout.splitlines()
            self.assertEqual(["Warning: the runs differ in window size: a 800x600; b 640x480; c 800x600",
                              "Warning: the runs differ in build type: a Release; b Debug; c unknown"], out[:2])
            rows = {line.split()[0]: line for line in out[3:7]}
            self.assertTrue(rows["same"].split("  ")[-2].strip().endswith("0.99x \u2248"), rows["same"])
            self.assertIn("2.00x \u25b2", rows["faster"])
            self.assertIn("0.50x \u25bc", rows["slower"])
            self.assertIn("0.80x \u2248", rows["wide"])
            # The schema 1 file has no interval: its 8 ms frames against 10 ms, p25-p75 apart.
            self.assertTrue(rows["same"].endswith("120.0 FPS 1.20x \u25b2"), rows["same"])
            self.assertEqual("Geometric mean of the FPS ratios, b against a: %.3fx over 4 scenarios"
                             % math.exp((math.log(0.99) + math.log(2.0) + math.log(0.5) + math.log(0.8)) / 4), out[7])
            self.assertEqual("Geometric mean of the FPS ratios, c against a: 1.200x over 1 scenario", out[8])
        finally:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
