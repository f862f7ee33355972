"""Test 2 (Super Quadrics Tests) end to end: the real binary under X, driven by real key events,
its log lines compared exactly, and its pictures read from screenshots."""

import os
import re
import subprocess
import tempfile
import unittest

from tessaloom_e2e import Tessaloom, frame_rates, run_to_end

FRAME_RATE = "Current framerate: "
PRODUCER = re.compile(r"^Total SuperQuadricShapesProducer N-CP run time: [0-9.e+-]+ msecs\.$")
MEMORY_RULE = "=" * 70
WIDTH, HEIGHT = 1536, 864

# xdotool's names for the keys that are not letters or digits.
KEYSYMS = {"[": "bracketleft", "]": "bracketright", " ": "space", "Esc": "Escape"}


def keysym(key):
    return KEYSYMS.get(key, key)


def is_producer_block(lines, i):
    return i + 2 < len(lines) and lines[i] == "" and PRODUCER.match(lines[i + 1]) and lines[i + 2] == ""


def is_memory_block(lines, i):
    return i + 2 < len(lines) and lines[i] == "" and lines[i + 1] == MEMORY_RULE and lines[i + 2] == ""


def key_log(lines):
    """What the keys wrote: the lines without frame rates, producer timings and memory reports."""
    lines = [l for l in lines if not l.startswith(FRAME_RATE)]
    kept = []
    i = 0
    while i < len(lines):
        if is_producer_block(lines, i) or is_memory_block(lines, i):
            i += 3
            continue
        kept.append(lines[i])
        i += 1
    return kept


def producer_runs(lines):
    return sum(1 for l in lines if PRODUCER.match(l))


def play(app, session):
    """Sends the keys of a session, [(key, [lines it logs])], and returns what they all logged.
    A key that logs nothing is followed by one that does, which shows it was handled."""
    start = app.mark()
    for key, lines in session:
        app.key(keysym(key), expect=lines[0] if lines else None)
    # The last key's lines arrive together with its first one.
    app.wait_for_next_frame()
    return key_log(app.lines_since(start))


def expected_log(session):
    return [line for _, lines in session for line in lines]


def rgb_bytes(path):
    width, height = image_size(path)
    data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True,
                          timeout=60).stdout
    return width, height, data


def image_size(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True)
    width, height = (int(v) for v in size.stdout.split())
    return width, height


def changed_pixels(path_a, path_b):
    """Pixels whose colour differs by more than a tenth between two pictures."""
    result = subprocess.run(["compare", "-metric", "AE", "-fuzz", "10%", path_a, path_b, "null:"],
                            capture_output=True, text=True, timeout=60)
    return int(float(result.stderr.split()[0]))


def coverage_difference(path_a, path_b):
    """Pixels covered by a solid in one picture and background in the other, for pictures of white
    solids without highlights on black (keys 'c' and 'b'): no lit pixel is black then. The lights move
    between two pictures, the solids' outlines do not."""
    masks = []
    for path in (path_a, path_b):
        mask = path + ".mask.png"
        # Without the top rows, where the frame rate changes.
        subprocess.run(["convert", path, "-crop", "%dx%d+0+20" % (WIDTH, HEIGHT - 20), "+repage", "-fuzz", "1%",
                        "-fill", "white", "+opaque", "black", mask], check=True, timeout=60)
        masks.append(mask)
    try:
        return changed_pixels(*masks)
    finally:
        for mask in masks:
            os.unlink(mask)


def count_colour(path, colour, region=None):
    """Pixels of exactly this colour, in region (x0, y0, x1, y1; top-left origin) or everywhere."""
    width, height, data = rgb_bytes(path)
    x0, y0, x1, y1 = region or (0, 0, width, height)
    target = bytes(colour)
    count = 0
    for y in range(y0, y1):
        row = data[(y * width + x0) * 3:(y * width + x1) * 3]
        count += sum(1 for i in range(0, len(row), 3) if row[i:i + 3] == target)
    return count


class SuperQuadricsSession(unittest.TestCase):
    """One running test 2 per test method, started with its defaults."""

    def setUp(self):
        self.app = Tessaloom.start("-test", "2")
        self.shots = []

    def tearDown(self):
        self.app.kill()
        for path in self.shots:
            if os.path.exists(path):
                os.unlink(path)

    def shot(self):
        """A screenshot of a frame drawn after everything sent so far: the frame that prints the next
        frame rate may not be on screen yet, the one after it is."""
        self.app.wait_for_next_frame()
        self.app.wait_for_next_frame()
        path = self.app.screenshot()
        self.shots.append(path)
        return path

    def rebuilds_after(self, key, line):
        """How many solids the key had produced: wait for its line and then for a whole frame."""
        start = self.app.mark()
        self.app.key(keysym(key), expect=line)
        self.app.wait_for_next_frame()
        return producer_runs(self.app.lines_since(start))


class StartAndEnd(unittest.TestCase):
    def test_start_up_report_and_first_frames(self):
        status, lines, _ = run_to_end("-test", "2", "-frames", "3")
        self.assertEqual(0, status)
        self.assertEqual(["", "Starting now with options:", "fullscreen:\t\t\tno", "currentTest:\t\t\t2"], lines[:4])
        start = lines.index("prepareTexture('Textures/texture.png') initialized ok.")
        self.assertEqual(["", "New screenWidth: 1536", "New screenHeight: 864", "",
                          "Depth Stencil FBO Render-to-texture ratioFactor:\t  1",
                          "Depth Stencil FBO Render-to-texture multiplicationFactor: 2",
                          "Framebuffer initialization is complete.",
                          "checkFrameBufferStatus() reported all ok.", "", "===== FBO STATUS ====="],
                         lines[start + 1:start + 11])
        self.assertIn("Color Attachment 0: GL_TEXTURE, 3072x1728, GL_RGBA8", lines)
        self.assertIn("Depth Attachment:   GL_RENDERBUFFER, 3072x1728, GL_DEPTH_STENCIL", lines)
        self.assertIn("Stencil Attachment: GL_RENDERBUFFER, 3072x1728, GL_DEPTH_STENCIL", lines)
        # The first frame produces the twelve solids. It starts the frame-rate interval, so
        # three frames report no rate or at most two frames over a second or more.
        self.assertEqual(12, producer_runs(lines))
        self.assertTrue(all(rate <= 2.0 for rate in frame_rates(lines)), frame_rates(lines))
        last_production = max(i for i, l in enumerate(lines) if PRODUCER.match(l))
        self.assertFalse([l for l in lines[:last_production] if l.startswith(FRAME_RATE)])
        # The memory report comes with the third frame.
        self.assertEqual(1, lines.count(MEMORY_RULE) - lines[:start].count(MEMORY_RULE))
        self.assertEqual(["", "Now exiting the Glimmerbench Tests.", ""], lines[-3:])
        self.assertFalse(any("glGetError" in l for l in lines))

        _, two_frames, _ = run_to_end("-test", "2", "-frames", "2")
        report_start = two_frames.index("prepareTexture('Textures/texture.png') initialized ok.")
        self.assertEqual(0, two_frames[report_start:].count(MEMORY_RULE))

    def test_missing_image_is_reported_and_the_test_goes_on(self):
        status, lines, _ = run_to_end("-test", "2", "-texture", "missing.png", "-frames", "2")
        # A scripted run tells the failed texture by its status (4), after the normal end.
        self.assertEqual(4, status)
        self.assertEqual(["", "Now exiting the Glimmerbench Tests.", ""], lines[-3:])
        at = lines.index("Error occurred with ilLoadImage('Textures/missing.png') in prepareTexture().")
        self.assertEqual("Now aborting loading texture 'Textures/missing.png'.", lines[at + 1])
        self.assertEqual(12, producer_runs(lines))

    def test_window_title_and_escape(self):
        app = Tessaloom.start("-test", "2")
        try:
            name = subprocess.run(["xdotool", "getwindowname", app.window], capture_output=True, text=True).stdout
            self.assertEqual("Tessaloom Version 7.0.0.0: Super Quadrics Tests\n", name)
            app.key("Escape", expect="Now exiting the Glimmerbench Tests.")
            self.assertEqual(0, app.wait())
            self.assertEqual(["", "Escape pressed, now exiting Test: Super Quadrics Tests.", "", "",
                              "Now exiting the Glimmerbench Tests.", ""], key_log(app.output())[-6:])
        finally:
            app.kill()



class KeysEndToEnd(SuperQuadricsSession):
    def test_every_key_logs_its_lines(self):
        session = [
            ("1", ["currentLightingModel: FIXED_PIPELINE"]),  # fast frames for the rest
            ("v", ["Toggle VSynch: off"]),
            ("V", ["Toggle VSynch: on"]),
            ("a", ["Toggle AutoRotate: on"]),
            ("a", ["Toggle AutoRotate: off"]),
            ("r", ["Camera reset."]),
            ("b", ["Toggle BlackOrWhiteBackground: off"]),
            ("B", ["Toggle BlackOrWhiteBackground: on"]),
            ("w", ["Toggle Wireframe: on"]),
            ("w", ["Toggle Wireframe: off"]),
            ("z", ["Slices: 37 Segments: 37", ""]),
            ("x", ["Slices: 38 Segments: 38", ""]),
            ("p", ["Geometry repetition: 2", ""]),
            ("o", ["Geometry repetition: 1", ""]),
            ("o", ["Geometry repetition: 1", ""]),
            ("c", ["Toggle Colored Objects: off"]),
            ("C", ["Toggle Colored Objects: on"]),
            ("e", ["Toggle Geometry Explosion: on"]),
            ("e", ["Toggle Geometry Explosion: off"]),
            ("g", ["Toggle Gouraud Shading: off"]),
            ("g", ["Toggle Gouraud Shading: on"]),
            ("u", ["Toggle UI Information Display: off"]),
            ("u", ["Toggle UI Information Display: on"]),
            ("2", ["currentLightingModel: PHONG"]),
            ("3", ["currentLightingModel: BLINN_PHONG"]),
            ("4", ["currentLightingModel: GAUSSIAN"]),
            ("5", ["currentLightingModel: TOON"]),
            ("6", ["currentLightingModel: GOOCH"]),
            ("1", ["currentLightingModel: FIXED_PIPELINE"]),
            # Tessellation keys need LOD on.
            ("7", []), ("8", []), ("n", []), ("m", []), (" ", []),
            ("9", ["currentLODModel: PN_TRIANGLES"]),
            ("0", ["currentLODModel: PHONG_TESSELLATION"]),
            ("l", ["Toggle Lights: Positional Lights"]),
            ("L", ["Toggle Lights: Directional Lights"]),
            ("d", ["Toggle Oren Nayar Diffure Model:on"]),
            ("d", ["Toggle Oren Nayar Diffure Model:off"]),
            ("f", ["Toggle Fog:on"]),
            ("f", ["Toggle Fog:off"]),
            ("t", ["Toggle Texturing:on"]),
            ("t", ["Toggle Texturing:off"]),
            ("s", ["Toggle Spherical Mapping:on"]),
            ("s", ["Toggle Spherical Mapping:off"]),
            ("s", ["Toggle Spherical Mapping:on"]),
            ("t", ["Toggle Texturing:on"]),  # from sphere mapping: plain texturing
            ("t", ["Toggle Texturing:off"]),
            ("j", ["Toggle Outline:on"]),
            ("k", ["Toggle High Quality Outline:on"]),
            ("k", ["Toggle High Quality Outline:off"]),
            ("[", ["motionBlurSize: 0.55"]),
            ("]", ["motionBlurSize: 0.6"]),
            ("q", []),
            ("F2", ["currentVBOTest: USE_NO_CACHING_METHOD_2"]),
            ("F3", ["currentVBOTest: USE_VERTEX_ARRAYS"]),
            ("F4", ["currentVBOTest: USE_DISPLAY_LISTS"]),
            ("F1", ["currentVBOTest: USE_NO_CACHING_METHOD_1"]),
            ("F5", ["currentVBOTest: USE_VBOS"]),
            ("F6", ["useMotionBlurForScene: ACCUM BUFFER"]),
            ("F6", ["useMotionBlurForScene: NO_USE"]),
            ("F8", ["currentGeometryShader: PASS_THRU with LOD turned off."]),
            ("F9", ["currentGeometryShader: CREATE_NORMAL_GEOMETRY with LOD turned off."]),
            ("F7", ["currentGeometryShader: NO_USE with LOD turned off."]),
            ("F11", ["currentGeometryShader: PASS_THRU with LOD turned on."]),
            ("F12", ["currentGeometryShader: CREATE_NORMAL_GEOMETRY with LOD turned on."]),
            ("F10", ["currentGeometryShader: NO_USE with LOD turned on."]),
            ("8", ["tessellationAlpha: 1"]),
            ("7", ["tessellationAlpha: 0.95"]),
            ("8", ["tessellationAlpha: 1"]),
            ("n", ["tessellationLevel: 31"]),
            ("m", ["tessellationLevel: 32"]),
            (" ", ["useAdaptiveTessellation: false"]),
            (" ", ["useAdaptiveTessellation: true"]),
            ("F7", ["currentGeometryShader: NO_USE with LOD turned off."]),
        ]
        self.assertEqual(expected_log(session), play(self.app, session))

        self.app.key("Escape", expect="Now exiting the Glimmerbench Tests.")
        self.assertEqual(0, self.app.wait())

    def test_key_edge_cases(self):
        # The size keys stop at their bounds but rebuild anyway.
        self.app.key("1", expect="currentLightingModel: FIXED_PIPELINE")
        self.app.key("u", expect="Toggle UI Information Display: off")
        up = [("x", ["Slices: %d Segments: %d" % (n, n), ""]) for n in range(39, 51)]
        up.append(("x", ["Slices: 50 Segments: 50", ""]))
        self.assertEqual(expected_log(up), play(self.app, up))
        self.assertEqual(12, self.rebuilds_after("x", "Slices: 50 Segments: 50"))
        self.assertEqual(12, self.rebuilds_after("o", "Geometry repetition: 1"))
        self.assertEqual(24, self.rebuilds_after("p", "Geometry repetition: 2"))
        self.assertEqual(12, self.rebuilds_after("o", "Geometry repetition: 1"))

        # F1 rebuilds when it leaves the display list, not when it leaves the buffers.
        self.assertEqual(0, self.rebuilds_after("F1", "currentVBOTest: USE_NO_CACHING_METHOD_1"))
        self.assertEqual(0, self.rebuilds_after("F5", "currentVBOTest: USE_VBOS"))
        self.assertEqual(12, self.rebuilds_after("F4", "currentVBOTest: USE_DISPLAY_LISTS"))
        self.assertEqual(12, self.rebuilds_after("2", "currentLightingModel: PHONG"))
        self.assertEqual(12, self.rebuilds_after("F1", "currentVBOTest: USE_NO_CACHING_METHOD_1"))
        self.assertEqual(0, self.rebuilds_after("1", "currentLightingModel: FIXED_PIPELINE"))

        # Motion blur size between its bounds; tessellation level at 64 (LOD on, fixed pipeline: fast frames).
        blur = [("]", ["motionBlurSize: " + v]) for v in ("0.65", "0.7", "0.75", "0.8", "0.85", "0.9", "0.95",
                                                          "0.95")]
        blur += [("[", ["motionBlurSize: 0.9"]), ("[", ["motionBlurSize: 0.85"])]
        self.assertEqual(expected_log(blur), play(self.app, blur))
        self.app.key("F10", expect="currentGeometryShader: NO_USE with LOD turned on.")
        levels = [("m", ["tessellationLevel: %d" % n]) for n in range(33, 65)] + [("m", ["tessellationLevel: 64"])]
        self.assertEqual(expected_log(levels), play(self.app, levels))
        alpha = [("8", ["tessellationAlpha: 1"])] + [("7", ["tessellationAlpha: " + v]) for v in
                                                    ("0.95", "0.9", "0.85")]
        self.assertEqual(expected_log(alpha), play(self.app, alpha))

    def test_resize_recreates_the_double_size_target(self):
        start = self.app.mark()
        self.app.resize(800, 600)
        self.app.wait_for_line("Stencil Attachment: GL_RENDERBUFFER, 1600x1200, GL_DEPTH_STENCIL")
        lines = self.app.lines_since(start)
        at = lines.index("New screenWidth: 800")
        self.assertEqual(["New screenWidth: 800", "New screenHeight: 600", "",
                          "Depth Stencil FBO Render-to-texture ratioFactor:\t  1",
                          "Depth Stencil FBO Render-to-texture multiplicationFactor: 2",
                          "Framebuffer initialization is complete.",
                          "checkFrameBufferStatus() reported all ok.", "", "===== FBO STATUS ====="],
                         lines[at:at + 9])
        self.assertIn("Color Attachment 0: GL_TEXTURE, 1600x1200, GL_RGBA8", lines)
        self.assertIn("Depth Attachment:   GL_RENDERBUFFER, 1600x1200, GL_DEPTH_STENCIL", lines)
        # The high-quality outline draws through the new target without errors.
        self.app.key("1", expect="currentLightingModel: FIXED_PIPELINE")
        self.app.key("k", expect="Toggle High Quality Outline:on")
        self.app.wait_for_next_frame()
        self.app.wait_for_next_frame()
        self.assertFalse(any("glGetError" in l for l in self.app.output()))


class HUDEndToEnd(SuperQuadricsSession):
    # The HUD lines that sit where no solid can be (left of the grid, above it, right of it), as the
    # program places them in a 1536 x 864 window: (x, y from the bottom, text).
    HUD_LINES = [
        (619, 849, "Number of Rendered Triangles: 34656"),
        (619, 834, "Number of Rendered Vertices:  103968"),
        (619, 819, "Tessellation Level:           38"),
        (619, 804, "Geometry Repetition:          1"),
        (619, 789, "Current Video Memory Usage:   No information available for this GL vendor"),
        (619, 774, "Memory difference from last Test Scenario: 0"),
        (1392, 25, "VSynch: on"),
        (1392, 10, "AutoRotate: off"),
        (1, 849, "Press F1-F2-F3-F4-F5 for Testing Scenarios"),
        (1, 834, "CurrentVBOTest: USE VBOS"),
        (1, 814, "Press 1-2-3-4-5-6 for Testing Lighting Models"),
        (1, 799, "CurrentLightingModel: FIXED PIPELINE"),
        (1, 779, "Press 'l' key for Directional Lights"),
        (1, 764, "Press 'd' key to toggle the Oren Nayar Diffure Model on"),
        (1, 744, "Press F6 for Scene Motion Blur"),
        (1, 729, "Motion Blur: NO USE"),
        (1, 714, "Motion Blur Size: -"),
        (1, 694, "Press F7-to-F12 for Testing GS & Tess LOD Performance"),
        (1, 679, "CurrentGeometryShader: NO USE"),
        (1, 659, "Press '9' & '0' for Tess LOD Model"),
        (1, 644, "CurrentLODModel: NO USE"),
        (1, 629, "TessellationLevel: -"),
        (1, 614, "TessellationAlpha: -"),
        (1, 594, "Press 't' key to toggle Texturing on"),
        (1, 579, "Press 's' key to toggle Spherical Mapping on"),
        (1, 564, "Press 'j' key to toggle Outline on"),
        (1, 549, "Press 'k' key to toggle High Quality Outline on"),
        (1, 534, "Press '7' key to lower  Tessellation Alpha "),
        (1, 519, "Press '8' key to refine Tessellation Alpha "),
        (1, 504, "Press '[' key to lower  Motion Blur Size "),
        (1, 489, "Press ']' key to refine Motion Blur Size "),
        (1, 474, "Press 'n' key to lower  Tessellation Level "),
        (1, 459, "Press 'm' key to refine Tessellation Level "),
        (1, 444, "Press 'space' key for AutoLOD off"),
        (1, 205, "Press 'f' key to toggle Fog on"),
        (1, 190, "Press 'g' key to toggle Gouraud Shading off (Fixed Pipeline only)"),
        (1, 175, "Press 'c' key to toggle Colored Objects off"),
        (1, 160, "Press 'e' key to toggle Geometry Explosion on"),
        (1, 145, "Press 'o' key to lower  Geometry Repetition levels"),
        (1, 130, "Press 'p' key to refine Geometry Repetition levels"),
        (1, 115, "Press 'z' key to lower  Super Quadrics tessellation levels"),
        (1, 100, "Press 'x' key to refine Super Quadrics tessellation levels"),
        (1, 85, "Press 'b' key to toggle Black background"),
        (1, 70, "Press 'w' key to toggle Wireframe on"),
        (1, 55, "Press 'a' key to toggle AutoRotate on"),
        (1, 40, "Press 'r' key to reset  the camera"),
        (1, 25, "Press 'v' key to toggle VSynch off"),
        (1, 10, "Press 'u' key to toggle UI Information off"),
    ]

    @staticmethod
    def in_free_area(x, y):
        """Window pixels (top-left origin) where no solid is ever drawn, without the frame-rate text."""
        if y < 20 and x > 1400:
            return False
        return x < 330 or y < 110 or x > 1260

    @staticmethod
    def text_box(x, y, text):
        """Where a 9 x 15 bitmap line drawn at (x, y) from the bottom can put pixels, top-left origin."""
        return (x, HEIGHT - 1 - (y + 12), x + 9 * len(text), HEIGHT - 1 - (y - 4))

    def test_hud_lines_stand_where_they_belong(self):
        self.app.key("1", expect="currentLightingModel: FIXED_PIPELINE")
        with_hud = self.shot()
        self.app.key("u", expect="Toggle UI Information Display: off")
        without_hud = self.shot()

        width, height, a = rgb_bytes(with_hud)
        _, _, b = rgb_bytes(without_hud)
        self.assertEqual((WIDTH, HEIGHT), (width, height))
        boxes = [self.text_box(*line) for line in self.HUD_LINES]
        inked = [0] * len(boxes)
        stray = []
        for y in range(height):
            for x in range(width):
                i = (y * width + x) * 3
                if a[i:i + 3] == b[i:i + 3] or not self.in_free_area(x, y):
                    continue
                hits = [n for n, (x0, y0, x1, y1) in enumerate(boxes) if x0 <= x < x1 and y0 <= y <= y1]
                for n in hits:
                    inked[n] += 1
                if not hits:
                    stray.append((x, y))
        self.assertEqual([], stray[:20], "HUD pixels outside every line's place")
        for n, (x, y, text) in enumerate(self.HUD_LINES):
            x0, y0, x1, y1 = self.text_box(x, y, text)
            if any(self.in_free_area(px, py) for px in range(x0, x1, 9) for py in (y0, y1)):
                self.assertGreater(inked[n], 20, text)

    def test_a_key_redraws_its_hud_line(self):
        self.app.key("1", expect="currentLightingModel: FIXED_PIPELINE")
        before = self.shot()
        self.app.key("v", expect="Toggle VSynch: off")
        after = self.shot()
        width, height, a = rgb_bytes(before)
        _, _, b = rgb_bytes(after)
        changed = set()
        for y in range(height):
            for x in range(width):
                i = (y * width + x) * 3
                if self.in_free_area(x, y) and a[i:i + 3] != b[i:i + 3]:
                    changed.add((x, y))
        # "Press 'v' key to toggle VSynch off" becomes "... on", and "VSynch: on" becomes "off".
        hint = self.text_box(1 + 9 * 31, 25, "off")
        state = self.text_box(1392 + 9 * 8, 25, "off")
        self.assertTrue(changed)
        for x, y in changed:
            self.assertTrue(any(x0 <= x < x1 and y0 <= y <= y1 for x0, y0, x1, y1 in (hint, state)), (x, y))


class PicturesEndToEnd(SuperQuadricsSession):
    def test_methods_agree_and_lighting_models_differ(self):
        self.app.key("u", expect="Toggle UI Information Display: off")
        self.app.key("c", expect="Toggle Colored Objects: off")
        self.app.key("b", expect="Toggle BlackOrWhiteBackground: off")
        pictures = {}
        for key, line in (("F1", "currentVBOTest: USE_NO_CACHING_METHOD_1"),
                          ("F2", "currentVBOTest: USE_NO_CACHING_METHOD_2"),
                          ("F3", "currentVBOTest: USE_VERTEX_ARRAYS"),
                          ("F4", "currentVBOTest: USE_DISPLAY_LISTS"),
                          ("F5", "currentVBOTest: USE_VBOS")):
            self.app.key(key, expect=line)
            pictures[key] = self.shot()
        # Every method draws the same solids in the same places.
        self.assertGreater(count_colour(pictures["F5"], (0, 0, 0)), WIDTH * HEIGHT // 2)
        for key in ("F1", "F2", "F3", "F4"):
            self.assertLess(coverage_difference(pictures[key], pictures["F5"]), 10, key)
        self.app.key("c", expect="Toggle Colored Objects: on")
        self.app.key("b", expect="Toggle BlackOrWhiteBackground: on")

        # Coarse solids: the fixed pipeline lights the corners only, the shaders every pixel.
        play(self.app, [("z", ["Slices: %d Segments: %d" % (n, n), ""]) for n in range(37, 7, -1)])
        models = {}
        for key, name in (("1", "FIXED_PIPELINE"), ("2", "PHONG"), ("3", "BLINN_PHONG"), ("4", "GAUSSIAN"),
                          ("5", "TOON"), ("6", "GOOCH")):
            self.app.key(key, expect="currentLightingModel: " + name)
            models[key] = self.shot()
        # The lights move between two pictures (some 20000 pixels change); the models change more. Phong, Blinn-Phong and Gaussian differ only in their highlights, which the GL
        # tests compare with the lights held still.
        pairs = [("1", other) for other in "23456"] + [(toon_or_gooch, other) for toon_or_gooch in "56"
                                                       for other in "1234" if other != toon_or_gooch]
        pairs.append(("5", "6"))
        for first, second in pairs:
            self.assertGreater(changed_pixels(models[first], models[second]), 30000, (first, second))

    def test_tessellation_outline_and_texture_change_the_picture(self):
        self.app.key("u", expect="Toggle UI Information Display: off")
        # Fewer quads keep the tessellated frames quick on a software rasteriser.
        self.app.key("1", expect="currentLightingModel: FIXED_PIPELINE")
        session = [("z", ["Slices: %d Segments: %d" % (n, n), ""]) for n in range(37, 7, -1)]
        play(self.app, session)
        self.app.key("2", expect="currentLightingModel: PHONG")
        self.app.key("c", expect="Toggle Colored Objects: off")
        self.app.key("b", expect="Toggle BlackOrWhiteBackground: off")
        plain = self.shot()
        again = self.shot()
        self.assertLess(coverage_difference(plain, again), 10)

        # Tessellation rounds the solids' outlines.
        self.app.key("F10", expect="currentGeometryShader: NO_USE with LOD turned on.")
        tessellated = self.shot()
        self.app.key("F7", expect="currentGeometryShader: NO_USE with LOD turned off.")
        self.assertGreater(coverage_difference(plain, tessellated), 2000)
        self.app.key("c", expect="Toggle Colored Objects: on")
        self.app.key("b", expect="Toggle BlackOrWhiteBackground: on")
        plain = self.shot()

        # The image covers the solids; sphere mapping moves it with the normals.
        self.app.key("t", expect="Toggle Texturing:on")
        textured = self.shot()
        self.app.key("s", expect="Toggle Spherical Mapping:on")
        sphere_mapped = self.shot()
        self.app.key("s", expect="Toggle Spherical Mapping:off")
        self.assertGreater(changed_pixels(plain, textured), 60000)
        self.assertGreater(changed_pixels(textured, sphere_mapped), 60000)

        # The outline adds black edges round the solids on white, white ones on black.
        self.app.key("1", expect="currentLightingModel: FIXED_PIPELINE")
        grid = (330, 110, 1260, 840)
        no_outline = self.shot()
        self.app.key("j", expect="Toggle Outline:on")
        outlined = self.shot()
        self.app.key("k", expect="Toggle High Quality Outline:on")
        high_quality = self.shot()
        self.app.key("b", expect="Toggle BlackOrWhiteBackground: off")
        outlined_on_black = self.shot()
        black_before = count_colour(no_outline, (0, 0, 0), grid)
        self.assertGreater(count_colour(outlined, (0, 0, 0), grid), black_before + 5000)
        self.assertGreater(count_colour(high_quality, (0, 0, 0), grid), black_before + 5000)
        self.assertGreater(count_colour(outlined_on_black, (255, 255, 255), grid), 5000)


if __name__ == "__main__":
    unittest.main()
