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

Compare in the same minute with: glmark2 -b shading:shading=phong:model=bunny -s 800x600
"""
import argparse
import os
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


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--model", default="bunny.obj")
    parser.add_argument("--program", default="build/tessaloom", help="the binary to run (another build to compare)")
    parser.add_argument("--rounds", type=int, default=2)
    parser.add_argument("--seconds", type=float, default=8.0)
    args = parser.parse_args()

    proc = subprocess.Popen([args.program, "-test", "3", "-model", args.model, "-screenshot", SHOT],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    next_line(proc, FRAME_RATE)
    window = subprocess.run(["xdotool", "search", "--name", "Model Loader Tests"],
                            capture_output=True, text=True).stdout.split()[0]
    for name in ("F5", "2", "u", "b"):
        key(window, name)
    results = {"phong": [], "fixed": []}
    for _ in range(args.rounds):
        key(window, "2")
        results["phong"].append(measure(proc, args.seconds))
        key(window, "1")
        results["fixed"].append(measure(proc, args.seconds))
    key(window, "2")
    next_line(proc, FRAME_RATE)
    next_line(proc, FRAME_RATE)
    key(window, "Escape")
    proc.wait(timeout=60)
    for name, runs in results.items():
        print("%-6s" % name, "  ".join("%.1f FPS %.1f CPU ms/frame" % run for run in runs))
    print("covered pixels", covered_pixels(SHOT))


if __name__ == "__main__":
    main()
