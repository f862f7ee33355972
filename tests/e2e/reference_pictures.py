"""Reference pictures: key scenarios of the three tests, rendered by the real
binary and compared with committed pictures under tests/reference/.

Every scenario starts the program in a 640 x 480 window (an Xvfb screen of
800 x 600 of its own), sends its keys with xdotool, lets the program render a
fixed number of frames (-frames) and takes the last frame with -screenshot.

Pictures repeat exactly because nothing depends on timing:
  - the keys reach the program before its first frame: the process is stopped
    (SIGSTOP) as soon as it prints its option summary, which comes after its
    window exists and before the test is built; the keys are sent to the window
    while it is stopped and the program reads them all when it goes on. The
    run checks that every key's log line came before the first frame-rate line,
    and tries again otherwise;
  - the lights, the shader timer and the motion-blur history then depend only
    on the frame count, which -frames fixes; the camera never moves.
The frame-rate text (top right) differs from run to run: that corner is masked.

Usage:
  /usr/bin/python3 tests/e2e/reference_pictures.py --update [--verify] [name ...]
      renders the references again; with --verify each twice, writing only
      those that repeat (scripts/update-references.sh calls it so);
  /usr/bin/python3 tests/e2e/reference_pictures.py --check [name ...]
      renders and compares, as the e2e test does;
  /usr/bin/python3 tests/e2e/reference_pictures.py --list
Environment: TESSALOOM_BIN (the binary), TESSALOOM_ROOT (the repository root).
"""

import os
import signal
import subprocess
import sys
import tempfile
import threading
import time

import numpy

ROOT = os.environ.get("TESSALOOM_ROOT", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
BINARY = os.environ.get("TESSALOOM_BIN", os.path.join(ROOT, "build", "tessaloom"))
REFERENCE_DIR = os.path.join(ROOT, "tests", "reference")
# Compares two pictures with the tolerance below (built beside the binary).
COMPARE_PICTURES = os.environ.get("TESSALOOM_COMPARE_PICTURES",
                                  os.path.join(os.path.dirname(BINARY), "tessaloom-compare-pictures"))

SCREEN = (800, 600)  # the window is 80 % of it: 640 x 480
WINDOW = (640, 480)

# Comparison tolerance: a pixel differs when one of its channels differs by
# more than PIXEL_THRESHOLD (of 255); a picture fails when more than
# SHARE_THRESHOLD of its unmasked pixels differ. check() applies it through
# tessaloom-compare-pictures; update --verify through compare() below, which
# test_picture_comparison.py keeps in step with the program's.
PIXEL_THRESHOLD = 24
SHARE_THRESHOLD = 0.002

# The frame-rate text: 9-pixel characters ending one cell left of the right
# edge, on the top line. Masked with room for "9999.0 FPS".
FRAME_RATE_MASK = (WINDOW[0] - 9 * 12, 0, WINDOW[0], 20)  # x0, y0 (from the top), x1, y1

# Every key is handled before the first frame, so any count repeats; a few
# frames let the lights move and motion blur gather a trail.
FRAMES = 10
# Wide outline lines are slow on a software rasteriser: fewer frames there.
OUTLINE_FRAMES = 4
START_TIMEOUT = 120.0


class Scenario:
    """One picture: a test, its extra arguments, the keys with the line each
    logs (None for keys that log nothing) and the number of frames."""

    def __init__(self, name, test, keys, args=(), frames=FRAMES, description=""):
        self.name = name
        self.test = test
        self.keys = list(keys)
        self.args = list(args)
        self.frames = frames
        self.description = description

    def command(self, screenshot):
        return [BINARY, "-test", str(self.test)] + self.args + [
            "-frames", str(self.frames), "-screenshot", screenshot]


def fewer_slices(slices):
    # The slices key lowers the steps of every solid from 38, one a press.
    return [("z", "Slices: %d Segments: %d" % (n, n)) for n in range(37, slices - 1, -1)]


# Test 2 without the HUD and with 20 steps per solid instead of 38: lighter on
# a software rasteriser. Tessellated scenes go down to 12 steps and level 4.
HIDE_HUD_2 = [("u", "Toggle UI Information Display: off")] + fewer_slices(20)
HIDE_HUD_3 = [("u", "Toggle UI Information: off")]
FEWER_SLICES = fewer_slices(12)[-8:]
LOWER_LEVEL = [("n", "tessellationLevel: %d" % n) for n in range(31, 3, -1)]
DESCRIPTOR = ["-useModelLoaderDescriptor"]


def _scenarios():
    s = []
    # Test 1: the cube.
    s.append(Scenario("test1_start", 1, [], description="test 1 as it starts (HUD shown)"))
    s.append(Scenario("test1_draw_elements", 1, [("u", "Toggle UI Information: off"),
                                                 ("F2", "currentVBOTest: DRAW_ELEMENTS")]))
    s.append(Scenario("test1_range_elements_first_12", 1, [("u", "Toggle UI Information: off"),
                                                           ("F3", "currentVBOTest: DRAW_RANGE_ELEMENTS")]))
    s.append(Scenario("test1_wireframe_black", 1, [("u", "Toggle UI Information: off"),
                                                   ("w", "Toggle Wireframe: on"),
                                                   ("b", "Toggle BlackOrWhiteBackground: off")]))

    # Test 2: the super quadrics.
    s.append(Scenario("test2_start", 2, [], description="test 2 as it starts (HUD shown)"))
    s.append(Scenario("test2_phong", 2, HIDE_HUD_2, description="test 2 without its HUD: Phong, VBOs"))
    for key, line, name in [("1", "currentLightingModel: FIXED_PIPELINE", "fixed_pipeline"),
                            ("3", "currentLightingModel: BLINN_PHONG", "blinn_phong"),
                            ("4", "currentLightingModel: GAUSSIAN", "gaussian"),
                            ("5", "currentLightingModel: TOON", "toon"),
                            ("6", "currentLightingModel: GOOCH", "gooch")]:
        # Toon and Gooch switch the outline on.
        frames = OUTLINE_FRAMES if key in "56" else FRAMES
        s.append(Scenario("test2_" + name, 2, HIDE_HUD_2 + [(key, line)], frames=frames))
    for key, line, name in [("F1", "currentVBOTest: USE_NO_CACHING_METHOD_1", "immediate"),
                            ("F3", "currentVBOTest: USE_VERTEX_ARRAYS", "vertex_arrays"),
                            ("F4", "currentVBOTest: USE_DISPLAY_LISTS", "display_lists")]:
        s.append(Scenario("test2_" + name, 2, HIDE_HUD_2 + [(key, line)]))
    s.append(Scenario("test2_fog", 2, HIDE_HUD_2 + [("f", "Toggle Fog:on")]))
    s.append(Scenario("test2_texture", 2, HIDE_HUD_2 + [("t", "Toggle Texturing:on")]))
    s.append(Scenario("test2_sphere_mapping", 2, HIDE_HUD_2 + [("s", "Toggle Spherical Mapping:on")]))
    s.append(Scenario("test2_outline", 2, HIDE_HUD_2 + [("j", "Toggle Outline:on")], frames=OUTLINE_FRAMES))
    s.append(Scenario("test2_high_quality_outline", 2, HIDE_HUD_2 + [("k", "Toggle High Quality Outline:on")],
                      frames=OUTLINE_FRAMES))
    # Turning one degree a frame about both axes, so the blur shows a trail.
    s.append(Scenario("test2_motion_blur", 2, HIDE_HUD_2 + [("a", "Toggle AutoRotate: on"),
                                                            ("F6", "useMotionBlurForScene: ACCUM BUFFER")]))
    s.append(Scenario("test2_shrink_triangles", 2, HIDE_HUD_2 + [
        ("F8", "currentGeometryShader: PASS_THRU with LOD turned off.")]))
    s.append(Scenario("test2_normal_needles", 2, HIDE_HUD_2 + [
        ("F9", "currentGeometryShader: CREATE_NORMAL_GEOMETRY with LOD turned off.")]))
    tess = HIDE_HUD_2 + FEWER_SLICES + [("F10", "currentGeometryShader: NO_USE with LOD turned on.")] + LOWER_LEVEL
    s.append(Scenario("test2_tessellation_pn_triangles", 2, tess))
    s.append(Scenario("test2_tessellation_phong", 2, tess + [("0", "currentLODModel: PHONG_TESSELLATION")]))
    s.append(Scenario("test2_tessellation_shrink_triangles", 2, tess + [
        ("F11", "currentGeometryShader: PASS_THRU with LOD turned on.")]))
    s.append(Scenario("test2_tessellation_normal_needles", 2, tess + [
        ("F12", "currentGeometryShader: CREATE_NORMAL_GEOMETRY with LOD turned on.")]))

    # Test 3: the three small models of the descriptor file.
    s.append(Scenario("test3_start", 3, [], DESCRIPTOR, description="test 3 as it starts (HUD shown)"))
    s.append(Scenario("test3_phong", 3, HIDE_HUD_3, DESCRIPTOR, description="test 3 without its HUD: Phong"))
    s.append(Scenario("test3_fixed_pipeline", 3, HIDE_HUD_3 + [("1", "currentLightingModel: FIXED_PIPELINE")],
                      DESCRIPTOR))
    s.append(Scenario("test3_texture", 3, HIDE_HUD_3 + [("t", "Toggle Texturing:on")], DESCRIPTOR))
    s.append(Scenario("test3_sphere_mapping", 3, HIDE_HUD_3 + [("s", "Toggle Spherical Mapping:on")],
                      DESCRIPTOR))
    s.append(Scenario("test3_environment_mapping", 3, HIDE_HUD_3 + [("e", "Toggle Environment Mapping:on")],
                      DESCRIPTOR))
    s.append(Scenario("test3_high_quality_outline", 3, HIDE_HUD_3 + [
        ("j", "Toggle Outline:on"), ("k", "Toggle High Quality Outline:on")], DESCRIPTOR, frames=OUTLINE_FRAMES))
    s.append(Scenario("test3_motion_blur", 3, HIDE_HUD_3 + [("a", "Toggle AutoRotate: on"),
                                                            ("F6", "useMotionBlurForScene: ACCUM BUFFER")],
                      DESCRIPTOR))
    s.append(Scenario("test3_shrink_triangles", 3, HIDE_HUD_3 + [
        ("F8", "currentGeometryShader: PASS_THRU with LOD turned off.")], DESCRIPTOR))
    s.append(Scenario("test3_normal_needles", 3, HIDE_HUD_3 + [
        ("F9", "currentGeometryShader: CREATE_NORMAL_GEOMETRY with LOD turned off.")], DESCRIPTOR))
    s.append(Scenario("test3_tessellation_phong", 3, HIDE_HUD_3 + [
        ("F10", "currentGeometryShader: NO_USE with LOD turned on."),
        ("0", "currentLODModel: PHONG_TESSELLATION")] + LOWER_LEVEL, DESCRIPTOR))
    s.append(Scenario("test3_tessellation_normal_needles", 3, HIDE_HUD_3 + [
        ("F12", "currentGeometryShader: CREATE_NORMAL_GEOMETRY with LOD turned on.")] + LOWER_LEVEL,
        DESCRIPTOR))
    return s


SCENARIOS = _scenarios()


# -- X display ----------------------------------------------------------------

class VirtualScreen:
    """An Xvfb of SCREEN size on a free display number, for as long as the object lives."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % SCREEN, "+extension", "GLX",
             "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            self.stop()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


# -- running one scenario -------------------------------------------------------

class ScenarioFailure(Exception):
    pass


def _xdotool(env, *args):
    subprocess.run(["xdotool"] + list(args), env=env, check=True, timeout=30,
                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def _find_window(env, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Tessaloom Version"],
                               env=env, capture_output=True, text=True, timeout=30).stdout.split()
        if found:
            return found[0]
        time.sleep(0.05)
    return None


def _render_once(scenario, screenshot, display):
    """Runs the scenario once; returns the program's stdout lines. Raises
    ScenarioFailure when a key was handled after the first frame (try again)."""
    env = dict(os.environ, DISPLAY=display)
    proc = subprocess.Popen(scenario.command(screenshot), cwd=ROOT, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
    lines = []
    stopped = threading.Event()

    def read():
        for line in proc.stdout:
            line = line.rstrip("\n")
            if not stopped.is_set() and line == "Starting now with options:" and scenario.keys:
                # The window exists; the test is not built yet.
                os.kill(proc.pid, signal.SIGSTOP)
                stopped.set()
            lines.append(line)

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    try:
        if scenario.keys:
            if not stopped.wait(START_TIMEOUT):
                raise ScenarioFailure("%s: no option summary from the program" % scenario.name)
            window = _find_window(env)
            if window is None:
                raise ScenarioFailure("%s: no window" % scenario.name)
            _xdotool(env, "windowfocus", "--sync", window)
            _xdotool(env, "key", "--delay", "0", *[k for k, _ in scenario.keys])
            os.kill(proc.pid, signal.SIGCONT)
        proc.wait(timeout=START_TIMEOUT)
        reader.join(timeout=10)
    finally:
        if proc.poll() is None:
            os.kill(proc.pid, signal.SIGCONT)
            proc.kill()
            proc.wait()

    if proc.returncode != 0:
        raise ScenarioFailure("%s: exit status %d; last lines:\n%s" % (scenario.name, proc.returncode,
                                                                         "\n".join(lines[-10:])))
    if "Screenshot saved to: " + screenshot not in lines:
        raise ScenarioFailure("%s: no screenshot; last lines:\n%s" % (scenario.name, "\n".join(lines[-10:])))
    errors = [l for l in lines if "glGetError() returned" in l]
    if errors:
        raise ScenarioFailure("%s: %s" % (scenario.name, errors[0]))
    # Every key's line, in order. The keys are queued while the program is stopped, before its main
    # loop starts, and FreeGLUT handles every queued event before it draws; a key whose line comes
    # after the first frame-rate report (a second of frames) certainly missed the first frame.
    first_frame = next((i for i, l in enumerate(lines) if l.startswith("Current framerate: ")), len(lines))
    position = 0
    for key, expected in scenario.keys:
        if expected is None:
            continue
        try:
            position = lines.index(expected, position) + 1
        except ValueError:
            raise ScenarioFailure("%s: key %s never logged %r" % (scenario.name, key, expected))
        if position > first_frame:
            raise TimingRetry("%s: key %s came after the first frame" % (scenario.name, key))
    return lines


class TimingRetry(ScenarioFailure):
    pass


def render(scenario, screenshot, display, attempts=3):
    """Renders the scenario into screenshot (PNG) on the given display."""
    for attempt in range(attempts):
        try:
            return _render_once(scenario, screenshot, display)
        except TimingRetry as retry:
            if attempt + 1 == attempts:
                raise
            print("%s; trying again" % retry, file=sys.stderr, flush=True)


# -- pictures -------------------------------------------------------------------

def read_rgb(path):
    """A PNG as a height x width x 3 array of uint8 (ImageMagick decodes it)."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True,
                          timeout=60).stdout.split()
    width, height = int(size[0]), int(size[1])
    data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True,
                          timeout=60).stdout
    return numpy.frombuffer(data, dtype=numpy.uint8).reshape(height, width, 3)


def write_rgb(array, path):
    height, width = array.shape[:2]
    subprocess.run(["convert", "-size", "%dx%d" % (width, height), "-depth", "8", "rgb:-", path],
                   input=numpy.ascontiguousarray(array, dtype=numpy.uint8).tobytes(), check=True, timeout=60)


def mask_of(shape):
    """True where pixels are compared."""
    mask = numpy.ones(shape[:2], dtype=bool)
    x0, y0, x1, y1 = FRAME_RATE_MASK
    mask[y0:y1, x0:x1] = False
    return mask


def compare(reference, fresh):
    """(share of differing unmasked pixels, differing-pixel map) of two arrays of one size."""
    delta = numpy.abs(reference.astype(numpy.int16) - fresh.astype(numpy.int16)).max(axis=2)
    mask = mask_of(reference.shape)
    differing = (delta > PIXEL_THRESHOLD) & mask
    return differing.sum() / float(mask.sum()), differing


def difference_picture(reference, fresh, differing):
    """The reference dimmed to grey, differing pixels in red, the mask in blue."""
    grey = reference.mean(axis=2, keepdims=True).astype(numpy.uint8) // 2 + 96
    picture = numpy.repeat(grey, 3, axis=2)
    picture[differing] = (255, 0, 0)
    picture[~mask_of(reference.shape)] = (0, 0, 160)
    return picture


def check(scenario, display, work_dir):
    """Renders the scenario and compares it with its reference. Returns None when
    it matches, else a message naming the fresh and the difference pictures,
    which are then kept beside the reference."""
    reference_path = os.path.join(REFERENCE_DIR, scenario.name + ".png")
    fresh_tmp = os.path.join(work_dir, scenario.name + ".png")
    render(scenario, fresh_tmp, display)
    if not os.path.exists(reference_path):
        return "%s: no reference picture %s (run scripts/update-references.sh)" % (scenario.name, reference_path)
    # The program's own comparison (the rule -validate applies); it writes the difference picture.
    diff_path = os.path.join(REFERENCE_DIR, scenario.name + ".diff.png")
    compared = subprocess.run([COMPARE_PICTURES, reference_path, fresh_tmp, diff_path], capture_output=True,
                              text=True, timeout=120)
    if compared.returncode == 0:
        return None
    if compared.returncode != 1 or not compared.stdout.startswith("mismatch: "):
        return "%s: %s ended with status %d: %s" % (scenario.name, COMPARE_PICTURES, compared.returncode,
                                                    (compared.stdout + compared.stderr).strip())
    message = compared.stdout.strip()[len("mismatch: "):]
    fresh_path = os.path.join(REFERENCE_DIR, scenario.name + ".fresh.png")
    subprocess.run(["cp", fresh_tmp, fresh_path], check=True)
    names = "fresh picture: %s" % fresh_path
    if os.path.exists(diff_path) and not message.startswith("size "):
        names += ", difference picture: %s" % diff_path
    return "%s: %s; %s" % (scenario.name, message, names)


def select(names):
    if not names:
        return SCENARIOS
    by_name = {s.name: s for s in SCENARIOS}
    unknown = [n for n in names if n not in by_name]
    if unknown:
        raise SystemExit("unknown scenario(s): %s" % ", ".join(unknown))
    return [by_name[n] for n in names]


def main(argv):
    flags = [a for a in argv if a.startswith("--")]
    names = [a for a in argv if not a.startswith("--")]
    modes = [f for f in flags if f in ("--update", "--check", "--list")]
    if len(modes) != 1 or any(f not in ("--update", "--check", "--list", "--verify") for f in flags):
        print(__doc__)
        return 2
    mode = modes[0]
    verify = "--verify" in flags
    scenarios = select(names)
    if mode == "--list":
        for s in scenarios:
            print(s.name)
        return 0
    if not os.path.exists(BINARY):
        print("no binary at %s: build first" % BINARY)
        return 1
    screen = VirtualScreen()
    failures = []
    try:
        with tempfile.TemporaryDirectory() as work_dir:
            for s in scenarios:
                started = time.monotonic()
                if mode == "--update":
                    problem = update(s, screen.display, work_dir, verify)
                    state = "written" if problem is None else "NOT REPEATABLE, left as it was"
                else:
                    problem = check(s, screen.display, work_dir)
                    state = "ok" if problem is None else "DIFFERS"
                print("%-45s %s (%.1f s)" % (s.name, state, time.monotonic() - started), flush=True)
                if problem is not None:
                    failures.append(problem)
    finally:
        screen.stop()
    for f in failures:
        print(f)
    return 1 if failures else 0


def update(scenario, display, work_dir, verify):
    """Renders the scenario into its reference picture. With verify, renders it
    twice and writes nothing when the two differ beyond the tolerance."""
    os.makedirs(REFERENCE_DIR, exist_ok=True)
    shot = os.path.join(work_dir, scenario.name + ".png")
    render(scenario, shot, display)
    if verify:
        again = os.path.join(work_dir, scenario.name + ".again.png")
        render(scenario, again, display)
        first, second = read_rgb(shot), read_rgb(again)
        share, _ = compare(first, second) if first.shape == second.shape else (1.0, None)
        if share > SHARE_THRESHOLD:
            return "%s: two renderings differ in %.3f %% of the pixels" % (scenario.name, 100 * share)
    subprocess.run(["cp", shot, os.path.join(REFERENCE_DIR, scenario.name + ".png")], check=True)
    for stale in (".fresh.png", ".diff.png"):
        path = os.path.join(REFERENCE_DIR, scenario.name + stale)
        if os.path.exists(path):
            os.remove(path)
    return None


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
