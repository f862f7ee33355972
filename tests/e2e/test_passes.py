"""Named passes end to end: -passes adds the pass-time lines (log and HUD) to an
interactive run and per-pass statistics to benchmark results; without it nothing
changes; -min-frames ends a scenario after its seconds and at least N frames."""

import collections
import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from tessaloom_e2e import Tessaloom, read_png, run_to_end

PASS_LINE = re.compile(r"Pass times \(GPU/CPU ms\): (.*)")
PASS_ENTRY = re.compile(r"([a-z-]+) (\d+\.\d{3}|-)/(\d+\.\d{3})")


def small_steps():
    """Test 2's solids at 3 steps instead of 38: the scene stays cheap on a software rasteriser."""
    return " ".join(["z"] * 35)


def text_pixels(path, box):
    """Pixels inside box (x0, x1 from the right edge, y0, y1 from the top) that differ from the box's
    most common colour, its background."""
    width, height, rows = read_png(path)
    x0, y0, x1, y1 = box
    pixels = [rows[y][x] for y in range(y0, y1) for x in range(width - x0, width - x1)]
    background = collections.Counter(pixels).most_common(1)[0][0]
    return sum(1 for p in pixels if p != background)


class InteractivePasses(unittest.TestCase):
    def test_pass_lines_only_with_the_option(self):
        # Test 1: the frame rate in the top-right corner, the pass lines below it.
        below_frame_rate = (200, 18, 2, 48)  # from 200 to 2 pixels left of the right edge, 18 to 48 from the top
        for args, with_passes in ((["-test", "1", "-passes"], True), (["-test", "1"], False)):
            with self.subTest(args=args):
                app = Tessaloom.start(*args)
                try:
                    if with_passes:
                        line = app.wait_for_line(lambda l: l.startswith("Pass times "))
                        entries = PASS_ENTRY.findall(PASS_LINE.fullmatch(line).group(1))
                        self.assertEqual(["scene", "hud"], [e[0] for e in entries], line)
                        self.assertTrue(all(e[1] != "-" for e in entries), line)
                    # The HUD lines are drawn from the interval after the first line on.
                    app.wait_for_next_frame()
                    app.wait_for_next_frame()
                    shot = app.screenshot()
                    pixels = text_pixels(shot, below_frame_rate)
                    os.remove(shot)
                    if with_passes:
                        self.assertGreater(pixels, 50)
                    else:
                        self.assertEqual(0, pixels)
                        self.assertFalse(any(l.startswith("Pass times") for l in app.output()))
                finally:
                    app.close_window()
                    app.wait()


class FrameTimeGraph(unittest.TestCase):
    # The strip: 300 x 100 pixels, 10 from the right and bottom edges; its background is (0.1, 0.1, 0.1).
    BACKGROUND = (26, 26, 26)

    def strip_pixels(self, path):
        """The strip's background pixels and those of its 16.7 ms line (yellow) in the picture."""
        width, height, rows = read_png(path)
        strip = [rows[y][x] for y in range(height - 110, height - 10) for x in range(width - 310, width - 10)]
        background = sum(1 for p in strip if p == self.BACKGROUND)
        yellow = sum(1 for p in strip if p[0] > 200 and p[1] > 180 and p[2] < 90)
        return background, yellow

    def test_the_strip_is_in_the_window_only_with_the_option_and_never_in_screenshots(self):
        folder = tempfile.mkdtemp(prefix="tessaloom-graph-")
        try:
            for args, shown in ((["-test", "1", "-graph"], True), (["-test", "1"], False)):
                with self.subTest(args=args):
                    saved = os.path.join(folder, "saved-%s.png" % shown)
                    app = Tessaloom.start(*args, "-screenshot", saved)
                    try:
                        app.wait_for_next_frame()
                        app.wait_for_next_frame()
                        window = app.screenshot()
                        background, yellow = self.strip_pixels(window)
                        os.remove(window)
                    finally:
                        app.close_window()
                        app.wait()
                    if shown:
                        # Most of the strip is its background; the 16.7 ms line crosses it.
                        self.assertGreater(background, 300 * 100 // 3)
                        self.assertGreaterEqual(yellow, 300)
                    else:
                        self.assertEqual((0, 0), (background, yellow))
                    # The picture the program saves is taken before the strip is drawn.
                    self.assertEqual((0, 0), self.strip_pixels(saved))
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_a_value_is_refused(self):
        status, lines, _ = run_to_end("-test", "1", "-graph", "on")
        self.assertEqual(2, status)
        self.assertEqual(["Error: -graph takes no value (got 'on')"], [l for l in lines if l.strip()])


class BenchmarkPasses(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tessaloom-passes-")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def run_benchmark(self, test, scenarios, *extra):
        scenario_file = os.path.join(self.folder, "scenarios.txt")
        with open(scenario_file, "w") as f:
            for name, keys in scenarios:
                f.write("%s: %s\n" % (name, keys))
        prefix = os.path.join(self.folder, "results")
        status, lines, _ = run_to_end("-test", str(test), "-benchmark", scenario_file, "-seconds", "0.3",
                                      "-warmup", "0.1", "-results", prefix, *extra, timeout=600)
        self.assertEqual(0, status, "\n".join(lines[-20:]))
        with open(prefix + ".json", encoding="utf-8") as f:
            return json.load(f), lines

    def test_each_effect_adds_its_pass(self):
        base = small_steps()
        scenarios = [("plain", base), ("outline", base + " j"), ("hq-outline", base + " k"),
                     ("motion-blur", base + " F6")]
        results, lines = self.run_benchmark(2, scenarios, "-passes")
        self.assertEqual(2, results["schema"])
        self.assertTrue(results["passesTimed"])
        self.assertIsNone(results["passGpuUnavailableReason"])
        expected = {
            "plain": ["scene", "hud"],
            "outline": ["scene", "outline", "hud"],
            "hq-outline": ["high-quality-outline", "scene", "outline", "hud"],
            "motion-blur": ["scene", "hud", "motion-blur"],
        }
        by_name = {s["name"]: s for s in results["scenarios"]}
        for name, passes in expected.items():
            scenario = by_name[name]
            self.assertEqual(passes, [p["name"] for p in scenario["passes"]], name)
            for p in scenario["passes"]:
                self.assertEqual(scenario["frames"], p["frames"], (name, p))
                self.assertGreater(p["gpuP50Ms"], 0.0, (name, p))
                self.assertLessEqual(p["gpuP50Ms"], p["gpuP99Ms"], (name, p))
                self.assertLessEqual(p["cpuP50Ms"], p["cpuP99Ms"], (name, p))
        # The high-quality outline's extra passes make the passes' GPU sum larger than the plain
        # scene's. (Its own render target separates its work on any driver; a tiled software
        # rasteriser leaves the plain outline's drawing to the frame's end, so that one is not compared.)
        self.assertGreater(by_name["hq-outline"]["passGpuSumP50Ms"], by_name["plain"]["passGpuSumP50Ms"])
        # The summary names the top passes.
        self.assertIn("Top passes per scenario (ms):", lines)

    def test_tessellation_sweep_counters_grow_with_the_level(self):
        # F10 tessellates at level 32; 'n' lowers it by one.
        levels = (1, 2, 4)
        scenarios = [("tess-%d" % level, small_steps() + " F10 " + " ".join(["n"] * (32 - level)))
                     for level in levels]
        results, _ = self.run_benchmark(2, scenarios, "-min-frames", "2")
        self.assertEqual("GL_ARB_pipeline_statistics_query", results["pipelineStatisticsSource"])
        counters = [s["pipelineStatistics"]["perFrameMedian"] for s in results["scenarios"]]
        evaluations = [c["tessEvaluationInvocations"] for c in counters]
        patches = [c["tessControlPatches"] for c in counters]
        # The same patches each time; the evaluation invocations grow with the level.
        self.assertEqual(len(set(patches)), 1, patches)
        self.assertGreater(patches[0], 0)
        self.assertLess(evaluations[0], evaluations[1])
        self.assertLess(evaluations[1], evaluations[2])
        for scenario in results["scenarios"]:
            totals = scenario["pipelineStatistics"]["total"]
            self.assertGreaterEqual(totals["tessEvaluationInvocations"],
                                    scenario["frames"] * min(evaluations))

    def test_min_frames_and_no_passes_without_the_option(self):
        # A hundredth of a second holds a few frames of test 1: the minimum decides.
        results, lines = self.run_benchmark(1, [("arrays", "F1")], "-min-frames", "40", "-seconds", "0.01")
        scenario = results["scenarios"][0]
        self.assertGreaterEqual(scenario["frames"], 40)
        self.assertEqual(40, results["minimumFrames"])
        self.assertFalse(results["passesTimed"])
        self.assertIsNone(scenario["passes"])
        self.assertFalse(scenario["shaderCompileInMeasurement"])
        self.assertEqual(scenario["warmupFrames"], len(scenario["warmupFrameTimesMs"]))
        self.assertAlmostEqual(max(scenario["frameTimesMs"]) - min(scenario["frameTimesMs"]),
                               scenario["frameSpreadMs"], places=3)
        self.assertNotIn("Top passes per scenario (ms):", lines)


class DebugContext(unittest.TestCase):
    """-debug-context: a debug context where the driver offers GL 3.0, its messages counted per scenario."""

    def run_benchmark(self, folder, *extra, env=None):
        prefix = os.path.join(folder, "results")
        status, lines, _ = run_to_end("-test", "1", "-benchmark", "cube: F2", "-seconds", "0.2", "-warmup", "0.1",
                                      "-results", prefix, *extra, env=env, timeout=300)
        self.assertEqual(0, status, "\n".join(lines[-20:]))
        with open(prefix + ".json", encoding="utf-8") as f:
            return json.load(f), lines

    def test_messages_counted_only_with_the_option_and_on_an_older_driver_too(self):
        folder = tempfile.mkdtemp(prefix="tessaloom-debug-")
        try:
            cases = (([], None, None),
                     (["-debug-context"], None, True),
                     (["-debug-context"], dict(os.environ, MESA_GL_VERSION_OVERRIDE="2.1"), False))
            for extra, env, granted in cases:
                with self.subTest(extra=extra, env=env is not None):
                    results, lines = self.run_benchmark(folder, *extra, env=env)
                    scenario = results["scenarios"][0]
                    self.assertEqual("ok", scenario["status"])
                    message_lines = [l for l in lines if l.startswith("Driver messages: ")]
                    if granted is None:
                        self.assertNotIn("debugContext", results)
                        self.assertNotIn("driverMessages", scenario)
                        self.assertEqual([], message_lines)
                        continue
                    self.assertEqual(granted, results["debugContext"]["granted"])
                    self.assertEqual(granted, not results["driver"]["version"].startswith("2.1 "))
                    self.assertIsNone(results["debugContext"]["driverMessagesUnavailableReason"])
                    counted = scenario["driverMessages"]
                    self.assertEqual(counted["total"], sum(c["count"] for c in counted["counts"]))
                    self.assertEqual(min(5, counted["total"]), len(counted["firstTexts"]))
                    self.assertEqual(1, len(message_lines), lines)
                    self.assertTrue(message_lines[0].startswith("Driver messages: cube %d" % counted["total"]))
        finally:
            shutil.rmtree(folder, ignore_errors=True)


class BenchmarkValidation(unittest.TestCase):
    """-validate DIR: each scenario's last frame against the pictures an earlier run wrote with -screenshot."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tessaloom-validate-")
        self.references = os.path.join(self.folder, "references")
        os.mkdir(self.references)
        self.scenario_file = os.path.join(self.folder, "scenarios.txt")
        with open(self.scenario_file, "w") as f:
            f.write("cube: F2\nwire: w\n")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def run_benchmark(self, *extra):
        prefix = os.path.join(self.folder, "results")
        status, lines, _ = run_to_end("-test", "1", "-benchmark", self.scenario_file, "-seconds", "0.2",
                                      "-warmup", "0.1", "-passes", "-results", prefix, *extra, timeout=300)
        with open(prefix + ".json", encoding="utf-8") as f:
            return status, lines, {s["name"]: s for s in json.load(f)["scenarios"]}

    def test_references_just_written_match_and_a_changed_one_does_not(self):
        status, lines, _ = self.run_benchmark("-screenshot", self.references)
        self.assertEqual(0, status, "\n".join(lines[-20:]))
        self.assertFalse(any(l.startswith("Validation") for l in lines))

        status, lines, scenarios = self.run_benchmark("-validate", self.references)
        self.assertEqual(0, status, "\n".join(lines[-20:]))
        for name in ("cube", "wire"):
            validation = scenarios[name]["validation"]
            self.assertEqual("ok", validation["status"], validation)
            self.assertEqual(0, validation["differingPixels"], validation)
            self.assertIsNone(validation["diffPicture"])
            self.assertIn("Validation: %s ok (0 of %d pixels differ, 0.000 %%)" % (name, validation["comparedPixels"]),
                          lines)
        self.assertIn("Validation: 2 ok, 0 mismatch, 0 missing", lines)

        # A green block over the cube's reference, and no reference for the wireframe.
        cube = os.path.join(self.references, "cube.png")
        subprocess.run(["convert", cube, "-fill", "#00ff00", "-draw", "rectangle 100,100,199,159", cube], check=True)
        os.remove(os.path.join(self.references, "wire.png"))
        status, lines, scenarios = self.run_benchmark("-validate", self.references)
        self.assertEqual(1, status, "\n".join(lines[-20:]))
        cube_result = scenarios["cube"]["validation"]
        self.assertEqual("mismatch", cube_result["status"])
        self.assertEqual(100 * 60, cube_result["differingPixels"])
        self.assertAlmostEqual(6000 / cube_result["comparedPixels"], cube_result["differingFraction"])
        diff = os.path.join(self.references, "cube.diff.png")
        self.assertEqual(diff, cube_result["diffPicture"])
        self.assertEqual("missing", scenarios["wire"]["validation"]["status"])
        self.assertIn("Validation: wire missing: no reference picture %s" % os.path.join(self.references, "wire.png"),
                      lines)
        self.assertTrue(any(l.startswith("Validation: cube mismatch: ") and l.endswith("difference picture: " + diff)
                            for l in lines), lines)
        self.assertIn("Validation: 0 ok, 1 mismatch, 1 missing", lines)
        # The block, and only it, is red in the difference picture; the frame-rate corner is blue.
        width, height, rows = read_png(diff)
        red = [(x, y) for y in range(height) for x in range(width) if rows[y][x] == (255, 0, 0)]
        self.assertEqual(6000, len(red))
        self.assertEqual((100, 100), min(red))
        self.assertEqual((199, 159), max(red))
        self.assertEqual((0, 0, 160), rows[0][width - 1])

    def test_bad_input_is_one_line_and_nothing_is_written(self):
        prefix = os.path.join(self.folder, "bad")
        for args, line in (
                (["-validate", self.references], "Error: -validate needs -benchmark"),
                (["-benchmark", self.scenario_file, "-results", prefix, "-validate", self.references + "/none"],
                 "Benchmark: -validate: '%s/none' is no folder (it holds the reference pictures)" % self.references)):
            with self.subTest(args=args):
                status, lines, _ = run_to_end("-test", "1", *args)
                self.assertEqual(2, status, lines)
                self.assertEqual([line], [l for l in lines if l.strip()])
                self.assertFalse(os.path.exists(prefix + ".json"))
        self.assertEqual([], os.listdir(self.references))


if __name__ == "__main__":
    unittest.main()
