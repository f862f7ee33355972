"""Test 3 (Model Loader Tests) end to end: the real binary on small models the tests write, real X key
events, the program's own log lines and real pixels from screenshots."""

import os
import shutil
import subprocess
import tempfile
import unittest

from tessaloom_e2e import ROOT, Tessaloom, frame_rates, image_difference, pixel

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
FRAME_RATE = "Current framerate: "


def write_ply(path, vertices, faces, colours=None):
    """An ASCII PLY file; colours (0-255 RGB per vertex) are optional."""
    with open(path, "w") as out:
        out.write("ply\nformat ascii 1.0\nelement vertex %d\n" % len(vertices))
        out.write("property float x\nproperty float y\nproperty float z\n")
        if colours:
            out.write("property uchar red\nproperty uchar green\nproperty uchar blue\n")
        out.write("element face %d\nproperty list uchar int vertex_indices\nend_header\n" % len(faces))
        for i, v in enumerate(vertices):
            line = "%g %g %g" % v
            if colours:
                line += " %d %d %d" % colours[i]
            out.write(line + "\n")
        for face in faces:
            out.write("%d %s\n" % (len(face), " ".join(str(i) for i in face)))


def box_faces():
    """A closed 2 x 2 x 2 box of quads, counter-clockwise seen from outside."""
    vertices = [(-1, -1, -1), (1, -1, -1), (1, 1, -1), (-1, 1, -1), (-1, -1, 1), (1, -1, 1), (1, 1, 1), (-1, 1, 1)]
    faces = [(4, 5, 6, 7), (1, 0, 3, 2), (0, 4, 7, 3), (5, 1, 2, 6), (3, 7, 6, 2), (0, 1, 5, 4)]
    return vertices, faces


class ModelFolder:
    """A working folder with Models/ (the tests' small models) and Textures/ (the project's image)."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="tessaloom-e2e-modelloader-")
        os.makedirs(os.path.join(self.path, "Models"))
        os.makedirs(os.path.join(self.path, "Textures"))
        image = os.path.join(ROOT, "Textures", "texture.png")
        if os.path.exists(image):
            shutil.copy(image, os.path.join(self.path, "Textures", "texture.png"))
        # A square of two triangles facing the camera, and a closed box of quads.
        write_ply(self.model("square.ply"), [(-1, -1, 0), (1, -1, 0), (1, 1, 0), (-1, 1, 0)], [(0, 1, 2), (0, 2, 3)])
        vertices, faces = box_faces()
        write_ply(self.model("box.ply"), vertices, faces,
                  colours=[(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0),
                           (0, 255, 255), (255, 0, 255), (255, 128, 0), (128, 0, 255)])

    def model(self, name):
        return os.path.join(self.path, "Models", name)

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


def start_in(folder, *args):
    """Starts the program in folder and waits for its first frame and its window."""
    app = Tessaloom(list(args), cwd=folder)
    app.wait_for_line(lambda l: l.startswith(FRAME_RATE))
    app.find_window()
    return app


def image_size(path):
    out = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True)
    return tuple(int(v) for v in out.stdout.split())


def region(path, x, y, width, height):
    """The pixels of a rectangle of a PNG ((x, y) its top-left corner) as rows of (r, g, b)."""
    data = subprocess.run(["convert", path, "-crop", "%dx%d+%d+%d" % (width, height, x, y), "+repage",
                           "-depth", "8", "rgb:-"], capture_output=True, check=True, timeout=60).stdout
    return [[tuple(data[3 * (r * width + c):3 * (r * width + c) + 3]) for c in range(width)] for r in range(height)]


def dark_pixels(path, x, y, width, height):
    return sum(1 for row in region(path, x, y, width, height) for p in row if p[0] < 100)


def centre_region_has_model(path, background=WHITE):
    """True when most pixels around the window centre differ from the background."""
    width, height = image_size(path)
    rows = region(path, width // 2 - 40, height // 2 - 40, 80, 80)
    return sum(1 for row in rows for p in row if p != background) > 3200


class ModelLoaderRunEndToEnd(unittest.TestCase):
    """Runs that end by themselves (-frames): start-up report, empty scene, descriptor, default model."""

    def setUp(self):
        self.folder = ModelFolder()

    def tearDown(self):
        self.folder.remove()

    def run_program(self, *args, timeout=120):
        app = Tessaloom(list(args), cwd=self.folder.path)
        status = app.wait(timeout)
        return status, app.output()

    def test_start_up_report_of_a_small_model(self):
        shot = os.path.join(self.folder.path, "box.png")
        status, lines = self.run_program("-model", "box.ply", "-frames", "4", "-screenshot", shot)
        self.assertEqual(0, status)
        self.assertIn("currentTest:\t\t\t3", lines)
        start = lines.index("loadModel('Models/box.ply') initialized ok.")
        self.assertEqual(["", "Model has primitives of type GL_POLYGON with 24 vertices.",
                          "The vertex stride is 4 (6 polygons).", "",
                          "Model has associated normals with 24 normals.",
                          "The normal stride is 3 (6 normals per primitive).", "",
                          "Model has associated colors with 24 colors.",
                          "The color stride is 4 (6 colors per primitive).", ""], lines[start + 1:start + 11])
        self.assertTrue(os.path.exists(self.folder.model("box.ply_log.txt")))
        # The resize prints the targets' factors; the targets themselves are built by the first pass
        # that renders into them, and with environment mapping and the high-quality outline off no
        # pass does: no framebuffer report.
        resized = lines.index("Environment Mapping FBO Render-to-texture ratioFactor: 1")
        self.assertEqual(["Depth Stencil FBO Render-to-texture ratioFactor:\t  1",
                          "Depth Stencil FBO Render-to-texture multiplicationFactor: 2"], lines[resized + 1:resized + 3])
        self.assertFalse([l for l in lines if l.startswith("Framebuffer ") or "FBO STATUS" in l
                          or l.startswith("Color Attachment")], lines[resized:])
        # Four frames: the first starts the frame-rate interval, so at most three frames a second.
        self.assertTrue(all(rate <= 3.0 for rate in frame_rates(lines)), frame_rates(lines))
        # The memory block of the second frame after the display list was compiled.
        self.assertIn("=" * 70, lines[resized:])
        self.assertFalse([l for l in lines if "glGetError() returned" in l])
        self.assertEqual(["", "Now exiting the Glimmerbench Tests.", ""], lines[-3:])
        self.assertTrue(centre_region_has_model(shot))

    def test_every_import_failed_shows_an_empty_scene(self):
        shot = os.path.join(self.folder.path, "empty.png")
        status, lines = self.run_program("-model", "missing.ply", "-frames", "4", "-screenshot", shot)
        # A scripted run tells the failed model by its status (3), after the normal end and picture.
        self.assertEqual(3, status)
        self.assertEqual(["", "Now exiting the Glimmerbench Tests.", ""], lines[-3:])
        self.assertIn("Error occurred with loadModel().", lines)
        self.assertIn("Now aborting loading model 'Models/missing.ply'.", lines)
        self.assertFalse([l for l in lines if "glGetError() returned" in l])
        self.assertFalse(centre_region_has_model(shot))
        # Only the HUD text remains: "Total Number of Rendered Faces: 0" at the top centre.
        self.assertEqual(WHITE, pixel(shot, 768, 600))

    def test_descriptor_loads_every_listed_model(self):
        with open(self.folder.model("ModelLoaderDescriptor.tsr"), "w") as out:
            out.write("# two models and one that does not exist\r\nsquare.ply\r\n\r\nnot-there.obj\r\nbox.ply")
        shot = os.path.join(self.folder.path, "descriptor.png")
        status, lines = self.run_program("-useModelLoaderDescriptor", "-frames", "4", "-screenshot", shot)
        self.assertEqual(3, status)
        announced = [l for l in lines if l.startswith("Now loading file: ")]
        self.assertEqual(["Now loading file: Models/square.ply", "Now loading file: Models/not-there.obj",
                          "Now loading file: Models/box.ply"], announced)
        self.assertIn("Now aborting loading model 'Models/not-there.obj'.", lines)
        self.assertIn("loadModel('Models/box.ply') initialized ok.", lines)
        self.assertTrue(centre_region_has_model(shot))

    def test_ply_headers_that_never_end_are_refused_and_the_rest_is_drawn(self):
        # Files whose PLY header never reaches end_header: Assimp's reader would never return from them.
        hangs = ["end_header_inside_a_property_line.ply", "header_without_end_header.ply"]
        for name in hangs:
            shutil.copy(os.path.join(ROOT, "tests", "modelloader", "data", name), self.folder.model(name))
        with open(self.folder.model("ModelLoaderDescriptor.tsr"), "w") as out:
            out.write("\n".join(hangs + ["box.ply"]) + "\n")
        shot = os.path.join(self.folder.path, "refused.png")
        status, lines = self.run_program("-useModelLoaderDescriptor", "-frames", "4", "-screenshot", shot, timeout=120)
        self.assertEqual(3, status)
        for name in hangs:
            at = lines.index("Now aborting loading model 'Models/%s'." % name)
            self.assertEqual("Error occurred with loadModel().", lines[at - 1])
        self.assertIn("loadModel('Models/box.ply') initialized ok.", lines)
        self.assertTrue(centre_region_has_model(shot))

    def test_default_model_is_drawn(self):
        if not os.path.exists(os.path.join(ROOT, "Models", "dragon.ply")):
            self.skipTest("the default model is made by the build")
        shot = os.path.join(self.folder.path, "dragon.png")
        app = Tessaloom(["-frames", "3", "-screenshot", shot])
        status = app.wait(300)
        lines = app.output()
        self.assertEqual(0, status)
        self.assertIn("loadModel('Models/dragon.ply') initialized ok.", lines)
        self.assertTrue(any(l.startswith("Model has primitives of type GL_TRIANGLES with ") for l in lines))
        self.assertFalse([l for l in lines if "glGetError() returned" in l])
        width, height = image_size(shot)
        rows = region(shot, width // 4, 0, width // 2, height)
        coloured = sum(1 for row in rows[::4] for p in row[::4] if p != WHITE and max(p) - min(p) > 60)
        self.assertGreater(coloured, 1500, "the model covers a good part of the window")


class ImportLogPlacement(unittest.TestCase):
    """The import log stays inside the models folder, and a link named like it is not followed."""

    def setUp(self):
        self.folder = ModelFolder()
        self.outside = tempfile.mkdtemp(prefix="tessaloom-e2e-outside-")

    def tearDown(self):
        self.folder.remove()
        shutil.rmtree(self.outside, ignore_errors=True)

    def run_program(self, *args):
        app = Tessaloom(list(args) + ["-frames", "2"], cwd=self.folder.path)
        return app.wait(120), app.output()

    def test_a_model_outside_the_models_folder_logs_inside_it(self):
        vertices, faces = box_faces()
        write_ply(os.path.join(self.outside, "x.ply"), vertices, faces)
        cases = [
            # -model as given (relative to Models/), and the log it gives inside Models/
            (os.path.relpath(os.path.join(self.outside, "x.ply"), self.folder.model("")), "x.ply_log.txt"),
            ("../../../../../../../../dev/zero", "zero_log.txt"),
            ("box.ply", "box.ply_log.txt"),
        ]
        for model, log in cases:
            with self.subTest(model):
                status, lines = self.run_program("-model", model)
                self.assertIn(status, (0, 3), lines[-5:])
                self.assertEqual(["x.ply"], os.listdir(self.outside))
                self.assertFalse(os.path.exists("/dev/zero_log.txt"))
                self.assertTrue(os.path.getsize(self.folder.model(log)) > 0, log)
        self.assertFalse(os.path.exists(os.path.join(self.folder.path, "x.ply_log.txt")))

    def test_a_link_named_like_the_log_is_not_followed(self):
        target = os.path.join(self.outside, "kept.txt")
        with open(target, "w") as f:
            f.write("not a log")
        log = self.folder.model("box.ply_log.txt")
        os.symlink(target, log)
        status, lines = self.run_program("-model", "box.ply")
        self.assertEqual(0, status)
        self.assertIn("Import log not written to 'Models/box.ply_log.txt': it is a symbolic link", lines)
        self.assertIn("loadModel('Models/box.ply') initialized ok.", lines)
        with open(target) as f:
            self.assertEqual("not a log", f.read())
        self.assertTrue(os.path.islink(log))


class ModelLoaderKeysEndToEnd(unittest.TestCase):
    """One program on the small box, driven key by key."""

    def setUp(self):
        self.folder = ModelFolder()
        self.app = start_in(self.folder.path, "-model", "box.ply")

    def tearDown(self):
        self.app.kill()
        self.folder.remove()

    def press(self, key, line):
        self.assertEqual(line, self.app.key(key, expect=line))

    def test_title_and_every_logged_key(self):
        name = subprocess.run(["xdotool", "getwindowname", self.app.window], capture_output=True, text=True).stdout
        self.assertEqual("Tessaloom Version 7.0.0.0: Model Loader Tests\n", name)
        cases = [
            ("v", "Toggle VSynch: off"), ("V", "Toggle VSynch: on"),
            ("a", "Toggle AutoRotate: on"), ("a", "Toggle AutoRotate: off"),
            ("r", "Camera reset."),
            ("b", "Toggle BlackOrWhiteBackground: off"), ("b", "Toggle BlackOrWhiteBackground: on"),
            ("w", "Toggle Wireframe: on"), ("w", "Toggle Wireframe: off"),
            ("c", "Toggle Colored Objects: off"), ("c", "Toggle Colored Objects: on"),
            ("g", "Toggle Gouraud Shading: off"), ("g", "Toggle Gouraud Shading: on"),
            ("q", "Toggle Back Face Culling: on"), ("Q", "Toggle Back Face Culling: off"),
            ("u", "Toggle UI Information: off"), ("u", "Toggle UI Information: on"),
            ("1", "currentLightingModel: FIXED_PIPELINE"), ("3", "currentLightingModel: BLINN_PHONG"),
            ("4", "currentLightingModel: GAUSSIAN"), ("6", "currentLightingModel: GOOCH"),
            ("9", "currentLODModel: PN_TRIANGLES"), ("0", "currentLODModel: PHONG_TESSELLATION"),
            ("l", "Toggle Lights: Positional Lights"), ("l", "Toggle Lights: Directional Lights"),
            ("d", "Toggle Oren Nayar Diffure Model:on"), ("d", "Toggle Oren Nayar Diffure Model:off"),
            ("f", "Toggle Fog:on"), ("f", "Toggle Fog:off"),
            ("s", "Toggle Spherical Mapping:on"), ("s", "Toggle Spherical Mapping:off"),
            # GOOCH ('6') came with an outline.
            ("j", "Toggle Outline:off"), ("k", "Toggle High Quality Outline:on"),
            ("k", "Toggle High Quality Outline:off"),
            ("bracketleft", "motionBlurSize: 0.55"),
            ("F1", "currentVBOTest: USE_NO_CACHING_METHOD_1"), ("F2", "currentVBOTest: USE_NO_CACHING_METHOD_2"),
            ("F3", "currentVBOTest: USE_VERTEX_ARRAYS"), ("F4", "currentVBOTest: USE_DISPLAY_LISTS"),
            ("F5", "currentVBOTest: USE_VBOS"),
            ("F6", "useMotionBlurForScene: ACCUM BUFFER"), ("F6", "useMotionBlurForScene: NO_USE"),
            ("F8", "currentGeometryShader: PASS_THRU with LOD turned off."),
            ("F9", "currentGeometryShader: CREATE_NORMAL_GEOMETRY with LOD turned off."),
            ("F7", "currentGeometryShader: NO_USE with LOD turned off."),
            ("F11", "currentGeometryShader: PASS_THRU with LOD turned on."),
            ("F12", "currentGeometryShader: CREATE_NORMAL_GEOMETRY with LOD turned on."),
            ("F10", "currentGeometryShader: NO_USE with LOD turned on."),
        ]
        for key, line in cases:
            self.press(key, line)
        # Keys without a line of their own log nothing.
        self.assertEqual([], self.app.key_and_collect("x"))
        self.assertFalse([l for l in self.app.output() if "glGetError() returned" in l])

        self.app.key("Escape", expect="Now exiting the Glimmerbench Tests.")
        self.assertEqual(0, self.app.wait())
        out = "\n".join(self.app.output())
        self.assertTrue(out.endswith("\n\nEscape pressed, now exiting Test: Model Loader Tests.\n\n\n"
                                     "Now exiting the Glimmerbench Tests.\n"), out[-200:])

    def test_key_edge_cases(self):
        # Tessellation alpha from 1.0: '7' gives 0.95, '8' gives 1.
        self.press("F10", "currentGeometryShader: NO_USE with LOD turned on.")
        self.press("7", "tessellationAlpha: 0.95")
        self.press("8", "tessellationAlpha: 1")
        self.press("8", "tessellationAlpha: 1")
        # Motion blur from 0.6, seven times and once more.
        for value in ("0.65", "0.7", "0.75", "0.8", "0.85", "0.9", "0.95", "0.95"):
            self.press("bracketright", "motionBlurSize: " + value)
        # Tessellation level from 32 up to 64, and once more at 64.
        for level in range(33, 65):
            self.press("m", "tessellationLevel: %d" % level)
        self.press("m", "tessellationLevel: 64")
        self.press("n", "tessellationLevel: 63")
        # The adaptive modes from mode 1.
        for name in ("ADAPTIVE_TESSELLATION_LIGHT_METRIC", "ADAPTIVE_TESSELLATION_CONTOUR_METRIC",
                     "ADAPTIVE_TESSELLATION_ALL_METRICS", "NO_ADAPTIVE_TESSELLATION",
                     "ADAPTIVE_TESSELLATION_TRIANGLE_POSITION_METRIC"):
            self.press("space", "currentAdaptiveTesselationMode: " + name)
        # Back to untessellated drawing: wide outline lines over a model tessellated at level 63 take
        # many seconds a frame on a software rasteriser.
        self.press("F7", "currentGeometryShader: NO_USE with LOD turned off.")
        # '5' switches the outline on, '2' off again: 'j' afterwards switches it on.
        self.press("5", "currentLightingModel: TOON")
        self.press("2", "currentLightingModel: PHONG")
        self.press("j", "Toggle Outline:on")
        self.press("j", "Toggle Outline:off")
        # 'e', then 't' leaves plain texturing, a second 't' switches it off.
        self.press("e", "Toggle Environment Mapping:on")
        self.press("t", "Toggle Texturing:on")
        self.press("t", "Toggle Texturing:off")
        self.press("e", "Toggle Environment Mapping:on")
        self.press("s", "Toggle Spherical Mapping:on")
        self.press("e", "Toggle Environment Mapping:on")
        self.press("e", "Toggle Environment Mapping:off")
        self.assertFalse([l for l in self.app.output() if "glGetError() returned" in l])

    def test_resize_recreates_the_targets(self):
        self.app.resize(1280, 720)
        self.app.wait_for_line("New screenWidth: 1280")
        self.app.wait_for_line("New screenHeight: 720")
        self.app.wait_for_line("Environment Mapping FBO Render-to-texture ratioFactor: 1")
        self.app.wait_for_line("Depth Stencil FBO Render-to-texture multiplicationFactor: 2")
        self.app.wait_for_next_frame()
        # Each target is built, at the new size, by the first frame whose pass renders into it.
        self.press("e", "Toggle Environment Mapping:on")
        self.app.wait_for_line("Color Attachment 0: GL_TEXTURE, 1280x720, GL_RGBA8")
        self.app.wait_for_line("Depth Attachment:   GL_RENDERBUFFER, 1280x720, GL_DEPTH_COMPONENT32")
        self.press("k", "Toggle High Quality Outline:on")
        self.app.wait_for_line("Color Attachment 0: GL_TEXTURE, 2560x1440, GL_RGBA8")
        self.app.wait_for_line("Stencil Attachment: GL_RENDERBUFFER, 2560x1440, GL_DEPTH_STENCIL")
        self.app.wait_for_next_frame()
        # Built once: later frames report nothing more.
        start = self.app.mark()
        self.app.wait_for_next_frame()
        self.app.wait_for_next_frame()
        self.assertFalse([l for l in self.app.lines_since(start) if "Attachment" in l])
        # A resize while both are in use builds them again at the new size, in the next frame.
        self.app.resize(1024, 600)
        self.app.wait_for_line("Color Attachment 0: GL_TEXTURE, 1024x600, GL_RGBA8")
        self.app.wait_for_line("Color Attachment 0: GL_TEXTURE, 2048x1200, GL_RGBA8")
        self.app.wait_for_next_frame()
        self.assertFalse([l for l in self.app.output() if "glGetError() returned" in l])


class ModelLoaderPicturesEndToEnd(unittest.TestCase):
    """What the window shows, from screenshots of the square facing the camera."""

    def setUp(self):
        self.folder = ModelFolder()
        self.app = start_in(self.folder.path, "-model", "square.ply")
        self.shots = 0

    def tearDown(self):
        self.app.kill()
        self.folder.remove()

    def settle_and_shoot(self):
        """Waits until a frame after the last key is on screen, then takes a screenshot."""
        self.app.wait_for_next_frame()
        self.shots += 1
        return self.app.screenshot(os.path.join(self.folder.path, "shot%d.png" % self.shots))

    def test_hud_lines_and_their_switch(self):
        shot = self.settle_and_shoot()
        width, height = image_size(shot)
        # The first left line, "Press F1-F2-F3-F4-F5 for Testing Scenarios", in black at the top left.
        self.assertGreater(dark_pixels(shot, 1, 2, 380, 13), 100)
        # The bottom-right block ("VSynch: on", "AutoRotate: off") starts at x = W - 144.
        self.assertGreater(dark_pixels(shot, width - 144, height - 38, 143, 36), 50)
        self.assertEqual(0, dark_pixels(shot, width - 300, height - 38, 154, 36))
        self.app.key("u", expect="Toggle UI Information: off")
        self.assertEqual(0, dark_pixels(self.settle_and_shoot(), 1, 2, 380, 13))

    def test_environment_mapping_changes_the_picture(self):
        self.app.key("u", expect="Toggle UI Information: off")
        for model, name in (("1", "FIXED_PIPELINE"), ("2", "PHONG")):
            self.app.key(model, expect="currentLightingModel: " + name)
            plain = self.settle_and_shoot()
            self.app.key("e", expect="Toggle Environment Mapping:on")
            mapped = self.settle_and_shoot()
            self.assertGreater(image_difference(plain, mapped), 0.005, name)
            self.assertEqual(WHITE, pixel(mapped, 20, 20))
            self.app.key("e", expect="Toggle Environment Mapping:off")

    def test_outline_colour_follows_the_background(self):
        self.app.key("u", expect="Toggle UI Information: off")
        self.app.key("1", expect="currentLightingModel: FIXED_PIPELINE")
        shot = self.settle_and_shoot()
        width, height = image_size(shot)
        row = region(shot, 0, height // 2, width, 1)[0]
        edge = next(x for x, p in enumerate(row) if p != WHITE)
        self.app.key("5", expect="currentLightingModel: TOON")
        shot = self.settle_and_shoot()
        self.assertEqual(BLACK, pixel(shot, edge - 2, height // 2))
        self.assertEqual(WHITE, pixel(shot, edge - 20, height // 2))
        self.app.key("b", expect="Toggle BlackOrWhiteBackground: off")
        shot = self.settle_and_shoot()
        self.assertEqual(WHITE, pixel(shot, edge - 2, height // 2))
        self.assertEqual(BLACK, pixel(shot, edge - 20, height // 2))
        # The high-quality outline, drawn at double size, in the same colour.
        self.app.key("k", expect="Toggle High Quality Outline:on")
        shot = self.settle_and_shoot()
        self.assertEqual(WHITE, pixel(shot, edge - 2, height // 2))

    def test_wireframe_switches_back_face_culling_off(self):
        self.app.key("u", expect="Toggle UI Information: off")
        self.app.key("1", expect="currentLightingModel: FIXED_PIPELINE")
        # Turn the square round with the left mouse button: 180 pixels are 180 degrees.
        width, height = 1536, 864
        self.app.mouse_drag(1, (600, 400), (780, 400))
        front_gone = self.settle_and_shoot()
        self.assertNotEqual(WHITE, pixel(front_gone, width // 2 + 30, height // 2 - 60), "back face drawn")
        self.app.key("q", expect="Toggle Back Face Culling: on")
        culled = self.settle_and_shoot()
        self.assertEqual(WHITE, pixel(culled, width // 2 + 30, height // 2 - 60), "back face culled")
        self.app.key("w", expect="Toggle Wireframe: on")
        wire = self.settle_and_shoot()
        edges = [x for x, p in enumerate(region(wire, 0, height // 2 - 60, width, 1)[0]) if p != WHITE]
        self.assertTrue(edges, "the wire edges of the back face are drawn")
        self.assertEqual(WHITE, pixel(wire, width // 2 + 30, height // 2 - 60), "no fill in wireframe")


if __name__ == "__main__":
    unittest.main()
