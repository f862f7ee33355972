"""Benchmark mode end to end: the real binary runs scenario lists under Xvfb and
writes results files and screenshots; bad input is refused before a window
opens; tools/compare-results draws and compares real results files."""

import csv
import json
import os
import shutil
import subprocess
import tempfile
import unittest

from tessaloom_e2e import BINARY, ROOT, image_difference, run_to_end

COMPARE = os.path.join(ROOT, "tools", "compare-results")
PROGRESS_MARK = " \u2026 "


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
        self.assertEqual("7.0.0.0", results["toolVersion"])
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
                 "Benchmark: scenario file '%s': line 3: unknown key 'Ctrl' (F1-F12, space, Escape or one printable "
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


class CompareTool(unittest.TestCase):
    """Two real results files of test 1: llvmpipe against softpipe."""

    def test_compare_two_drivers(self):
        folder = tempfile.mkdtemp(prefix="tessaloom-compare-")
        try:
            scenarios = os.path.join(folder, "scenarios.txt")
            with open(scenarios, "w") as f:
                f.write("arrays: F1\nrange: F3\n")
            # The llvmpipe run times its passes: the tool adds their chart and table.
            for name, env, extra in (("llvmpipe", None, ["-passes"]),
                                     ("softpipe", {"GALLIUM_DRIVER": "softpipe"}, [])):
                status, lines, _ = run_to_end("-test", "1", "-benchmark", scenarios, "-seconds", "0.5", "-warmup",
                                              "0.1", "-results", os.path.join(folder, name), *extra, env=env,
                                              timeout=300)
                self.assertEqual(0, status, "\n".join(lines[-10:]))
            report = os.path.join(folder, "report")
            result = subprocess.run(["/usr/bin/python3", COMPARE, os.path.join(folder, "llvmpipe.json"),
                                     os.path.join(folder, "softpipe.json"), "-o", report],
                                    capture_output=True, text=True, timeout=300)
            self.assertEqual(0, result.returncode, result.stderr)
            table = result.stdout.splitlines()
            self.assertEqual(["scenario", "llvmpipe", "softpipe"], table[0].split())
            for row, name in zip(table[1:3], ("arrays", "range")):
                self.assertTrue(row.startswith(name + " "), row)
                self.assertRegex(row, r"\d+\.\d FPS +\d+\.\d FPS \d+\.\d\dx [\u2248\u25b2\u25bc]$")
            passes = table[table.index("Pass times (ms):") + 1:]
            self.assertEqual(["run", "scenario", "pass", "GPU", "p50", "GPU", "p99", "CPU", "p50", "CPU", "p99"],
                             passes[0].split())
            self.assertEqual([("llvmpipe", "arrays", "scene"), ("llvmpipe", "arrays", "hud"),
                              ("llvmpipe", "range", "scene"), ("llvmpipe", "range", "hud")],
                             [tuple(row.split()[:3]) for row in passes[1:5]])
            with open(report + ".png", "rb") as f:
                self.assertEqual(b"\x89PNG", f.read(4))
            with open(report + ".svg", encoding="utf-8") as f:
                self.assertIn("<svg", f.read())
            with open(report + ".html", encoding="utf-8") as f:
                page = f.read()
            self.assertIn("softpipe", page)
            self.assertIn("llvmpipe", page)
            self.assertIn("report.svg", page)

            # A file of schema 1 (before the pass and frame fields) is still read beside one of schema 2.
            with open(os.path.join(folder, "softpipe.json"), encoding="utf-8") as f:
                old = json.load(f)
            old["schema"] = 1
            for key in ("minimumFrames", "passesTimed", "passGpuUnavailableReason"):
                del old[key]
            for scenario in old["scenarios"]:
                for key in ("frameSpreadMs", "warmupSpreadMs", "warmupFrameTimesMs", "programsLinkedWhileMeasured",
                            "shaderCompileInMeasurement", "passes"):
                    del scenario[key]
            with open(os.path.join(folder, "old.json"), "w", encoding="utf-8") as f:
                json.dump(old, f)
            both = subprocess.run(["/usr/bin/python3", COMPARE, os.path.join(folder, "old.json"),
                                   os.path.join(folder, "llvmpipe.json"), "-o", os.path.join(folder, "mixed")],
                                  capture_output=True, text=True, timeout=300)
            self.assertEqual(0, both.returncode, both.stderr)
            self.assertEqual(["scenario", "old", "llvmpipe"], both.stdout.splitlines()[0].split())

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
            self.assertEqual("compare-results: %s: results schema 3 is not supported "
                             "(this tool reads schemas 1 and 2)\n" % future, refused.stderr)
            self.assertFalse(os.path.exists(os.path.join(folder, "other.png")))
        finally:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
