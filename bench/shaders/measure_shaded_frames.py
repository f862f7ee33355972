#!/usr/bin/python3
"""Frame rates of test 3 with a shader lighting model against the fixed pipeline, in the program.

Runs build/tessaloom -test 3 -model MODEL (default bunny.obj, copied from glmark2-data into Models/),
presses F5 (VBOs), '2' (Phong), 'u' (HUD hidden) and 'b' (black background), then alternately
'2' and '1' (fixed pipeline) for SECONDS each, ROUNDS times. Prints frames per second (frames of
the "Current framerate" lines over the wall time between them) and CPU milliseconds per frame of
all the process's threads (llvmpipe's rasteriser threads included). The last frame is saved as
/tmp/shaded_frames.png; its covered pixels (not black) are printed too.

Run from the repository root on an X display whose screen is 1000x750, so that the window
(80 % of the screen) is 800x600:

    Xvfb :77 -screen 0 1000x750x24 +extension GLX & DISPLAY=:77 \\
        /usr/bin/python3 bench/shaders/measure_shaded_frames.py [--rounds 2] [--seconds 8] [--model bunny.obj] \\
        [--program build/tessaloom]

With --glmark2, glmark2's Phong scene on the bunny (glmark2 -b shading:shading=phong:model=bunny
-s 800x600) runs for SECONDS after each round while the program waits in the background on its
fixed-pipeline frames, and the script prints, round by round, glmark2's FPS, its CPU milliseconds
per frame (its own --results cpu figure), the pixels its window covers (read with ImageMagick's
import during the run) and the two goals: shaded pixels per second of the program's Phong frames
over glmark2's, and the program's Phong CPU time per frame over its fixed-pipeline one.
"""
import argparse
import os
import re
import select
import subprocess
import sys
import time

FRAME_RATE = "Current framerate: "
SHOT = "/tmp/shaded_frames.png"


def next_line(proc, prefix, timeout=120.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        ready, _, _ = select.select([proc.stdout], [], [], 0.5)
        if not ready:
            continue
        line = proc.stdout.readline()
        if not line:
            return None
        text = line.decode(errors="replace").rstrip("\n")
        if text.startswith(prefix):
            return text
    return None


def key(window, name):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=False)
    subprocess.run(["xdotool", "key", "--window", window, name], check=False)


def choose_lighting(proc, window, name):
    """Presses `name` until the program logs the lighting model it chose (a key sent while another
    window, such as glmark2's, had the focus can be lost)."""
    for _ in range(5):
        key(window, name)
        if next_line(proc, "currentLightingModel: ", timeout=15.0) is not None:
            return
    sys.exit("the program did not take the key " + name)


def cpu_seconds(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def measure(proc, seconds):
    """Frames per second and CPU ms per frame over about `seconds` of frame-rate lines."""
    if next_line(proc, FRAME_RATE) is None:
        sys.exit("no frame-rate line")
    start, cpu_start, frames = time.monotonic(), cpu_seconds(proc.pid), 0.0
    while time.monotonic() - start < seconds:
        line = next_line(proc, FRAME_RATE)
        if line is None:
            sys.exit("no frame-rate line")
        frames += float(line[len(FRAME_RATE):].split()[0])
    return frames / (time.monotonic() - start), 1000.0 * (cpu_seconds(proc.pid) - cpu_start) / max(frames, 1.0)


def covered_pixels(path):
    """Pixels whose brightest channel is above 8 of 255 (ImageMagick)."""
    out = subprocess.run(["convert", path, "-separate", "-evaluate-sequence", "max", "-threshold", "3.2%",
                          "-format", "%[fx:round(mean*w*h)]", "info:"], capture_output=True, text=True)
    return out.stdout.strip()


def run_glmark2(seconds):
    """glmark2's Phong bunny for `seconds`: (FPS, CPU ms per frame, covered pixels)."""
    proc = subprocess.Popen(["glmark2", "-b", "shading:shading=phong:model=bunny:duration=%g" % seconds,
                             "-s", "800x600", "--results", "fps:cpu"],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    pixels = None
    time.sleep(min(3.0, seconds / 2))
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "glmark2"], capture_output=True, text=True).stdout.split()
    if found:
        shot = "/tmp/glmark2_frame.png"
        subprocess.run(["import", "-window", found[0], shot], capture_output=True)
        pixels = covered_pixels(shot)
    out = proc.communicate(timeout=seconds + 120)[0]
    match = re.search(r"FPS: (\d+).*User: ([\d.]+) ms, System: ([\d.]+) ms", out)
    if not match:
        sys.exit("no glmark2 result:\n" + out)
    print(match.group(0))
    return float(match.group(1)), float(match.group(2)) + float(match.group(3)), pixels


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--model", default="bunny.obj")
    parser.add_argument("--program", default="build/tessaloom", help="the binary to run (another build to compare)")
    parser.add_argument("--rounds", type=int, default=2)
    parser.add_argument("--seconds", type=float, default=8.0)
    parser.add_argument("--glmark2", action="store_true", help="run glmark2's Phong bunny after each round")
    args = parser.parse_args()

    proc = subprocess.Popen([args.program, "-test", "3", "-model", args.model, "-screenshot", SHOT],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    next_line(proc, FRAME_RATE)
    window = subprocess.run(["xdotool", "search", "--name", "Model Loader Tests"],
                            capture_output=True, text=True).stdout.split()[0]
    for name in ("F5", "2", "u", "b"):
        key(window, name)
    results = {"phong": [], "fixed": []}
    glmark2 = []
    for _ in range(args.rounds):
        choose_lighting(proc, window, "2")
        results["phong"].append(measure(proc, args.seconds))
        choose_lighting(proc, window, "1")
        results["fixed"].append(measure(proc, args.seconds))
        if args.glmark2:
            glmark2.append(run_glmark2(args.seconds))
    key(window, "2")
    next_line(proc, FRAME_RATE)
    next_line(proc, FRAME_RATE)
    key(window, "Escape")
    proc.wait(timeout=60)
    for name, runs in results.items():
        print("%-6s" % name, "  ".join("%.1f FPS %.1f CPU ms/frame" % run for run in runs))
    pixels = covered_pixels(SHOT)
    print("covered pixels", pixels)
    for index, (fps, cpu, theirs) in enumerate(glmark2):
        (phong_fps, phong_cpu), (_, fixed_cpu) = results["phong"][index], results["fixed"][index]
        line = "round %d: glmark2 %.0f FPS %.1f CPU ms/frame, %s px" % (index + 1, fps, cpu, theirs)
        if theirs and pixels and fps > 0 and int(theirs) > 0:
            line += "; shaded px/s %.2fx glmark2" % (phong_fps * int(pixels) / (fps * int(theirs)))
        print(line + "; Phong/fixed CPU %.2f" % (phong_cpu / fixed_cpu))


if __name__ == "__main__":
    main()
