"""Drives the real tessaloom binary under the current X display.

A test starts the program with `Tessaloom.start(...)`, waits for the lines it
prints (never for fixed times), sends real X key and mouse events with xdotool,
closes the window as a user does (a WM_DELETE_WINDOW message) and reads pixels
from screenshots taken with the program's own -screenshot option or ImageMagick.

Environment: TESSALOOM_BIN (the binary), TESSALOOM_ROOT (the repository root,
the program's working directory) and DISPLAY.
"""

import os
import queue
import re
import signal
import subprocess
import tempfile
import threading
import time

ROOT = os.environ.get("TESSALOOM_ROOT", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
BINARY = os.environ.get("TESSALOOM_BIN", os.path.join(ROOT, "build", "tessaloom"))

DEFAULT_TIMEOUT = 60.0


class Tessaloom:
    """One running tessaloom process with its standard output read line by line."""

    def __init__(self, args, cwd=ROOT, env=None, preexec_fn=None):
        # Windows that exist before the start are not ours (an earlier run's
        # window may still be closing).
        self._windows_before = set(_tessaloom_windows())
        full_env = dict(os.environ)
        if env:
            full_env.update(env)
        self.args = list(args)
        self.proc = subprocess.Popen(
            [BINARY] + self.args,
            cwd=cwd,
            env=full_env,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            text=True,
            bufsize=1,
            preexec_fn=preexec_fn,
        )
        self.lines = []  # every stdout line so far, without the line end
        self._queue = queue.Queue()
        self._cursor = 0  # lines before this index have been consumed by waits
        self.stderr_text = ""
        threading.Thread(target=self._read_stdout, daemon=True).start()
        threading.Thread(target=self._read_stderr, daemon=True).start()
        self.window = None

    @classmethod
    def start(cls, *args, env=None, wait_for_frames=True, timeout=DEFAULT_TIMEOUT):
        """Starts the program; by default waits for its first frame-rate line and its window."""
        app = cls(args, env=env)
        if wait_for_frames:
            app.wait_for_line(lambda l: l.startswith("Current framerate: "), timeout=timeout)
            app.find_window(timeout=timeout)
        return app

    # -- output -------------------------------------------------------------
    def _read_stdout(self):
        for line in self.proc.stdout:
            self._queue.put(line.rstrip("\n"))
        self._queue.put(None)

    def _read_stderr(self):
        self.stderr_text = self.proc.stderr.read()

    def _pump(self, timeout):
        try:
            item = self._queue.get(timeout=timeout)
        except queue.Empty:
            return False
        if item is None:
            self._queue.put(None)  # keep the end marker for later waits
            return None
        self.lines.append(item)
        return True

    def wait_for_line(self, match, timeout=DEFAULT_TIMEOUT):
        """Waits for the next unconsumed line that equals `match` (a string) or
        satisfies it (a function). Returns the line; raises AssertionError on
        timeout or when the program ends first."""
        predicate = match if callable(match) else (lambda l: l == match)
        deadline = time.monotonic() + timeout
        while True:
            while self._cursor < len(self.lines):
                line = self.lines[self._cursor]
                self._cursor += 1
                if predicate(line):
                    return line
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise AssertionError("timed out waiting for %r; last lines:\n%s" % (match, "\n".join(self.lines[-15:])))
            got = self._pump(min(remaining, 0.5))
            if got is None:
                raise AssertionError("program ended before %r; last lines:\n%s" % (match, "\n".join(self.lines[-15:])))

    def mark(self):
        """Position in the output: lines after it are what happened since."""
        self.drain()
        return len(self.lines)

    def lines_since(self, mark):
        self.drain()
        return self.lines[mark:]

    def drain(self):
        while self._pump(0) is True:
            pass

    def wait_for_next_frame(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the next frame-rate line (printed about once a second)."""
        self.drain()
        self._cursor = len(self.lines)
        return self.wait_for_line(lambda l: l.startswith("Current framerate: "), timeout)

    # -- window -------------------------------------------------------------
    def find_window(self, timeout=DEFAULT_TIMEOUT):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ids = [w for w in _tessaloom_windows() if w not in self._windows_before]
            if ids:
                self.window = ids[0]
                return self.window
            time.sleep(0.1)
        raise AssertionError("no window found for pid %d" % self.proc.pid)

    def _xdotool(self, *args):
        subprocess.run(["xdotool"] + list(args), check=True, timeout=30)

    def key(self, keysym, expect=None, timeout=DEFAULT_TIMEOUT):
        """Sends one key to the window. With `expect` (a line or predicate),
        waits for that line and returns it; with expect=None returns nothing."""
        self.drain()
        self._cursor = len(self.lines)
        self._xdotool("windowfocus", "--sync", self.window)
        self._xdotool("key", keysym)
        if expect is not None:
            return self.wait_for_line(expect, timeout)
        return None

    def key_and_collect(self, keysym, timeout=DEFAULT_TIMEOUT):
        """Sends one key and returns the lines it logged: everything printed
        up to the first frame-rate line after the key (frame lines excluded)."""
        start = self.mark()
        self.key(keysym)
        # Two frame-rate lines after the key guarantee the key was handled.
        self.wait_for_next_frame(timeout)
        self.wait_for_next_frame(timeout)
        return [l for l in self.lines_since(start) if not l.startswith("Current framerate: ")]

    def mouse_drag(self, button, start, end):
        """Presses a mouse button at `start` (window pixels), moves to `end`, releases."""
        self._xdotool("windowfocus", "--sync", self.window)
        self._xdotool("mousemove", "--window", self.window, str(start[0]), str(start[1]))
        self._xdotool("mousedown", str(button))
        self._xdotool("mousemove", "--window", self.window, str(end[0]), str(end[1]))
        self._xdotool("mouseup", str(button))

    def resize(self, width, height):
        self._xdotool("windowsize", "--sync", self.window, str(width), str(height))

    def close_window(self, timeout=DEFAULT_TIMEOUT):
        """Closes the window as a window manager does: a WM_DELETE_WINDOW message.

        Under Xvfb with Mesa's software rasteriser, a client message sent while
        a slow frame is being rendered is now and then never delivered to the
        program's event loop, so the message is sent again (as a user clicks
        close again) every few seconds until the program has ended."""
        window_id = int(self.window, 0) if isinstance(self.window, str) else self.window
        deadline = time.monotonic() + timeout
        while True:
            send_wm_delete(window_id)
            try:
                self.proc.wait(timeout=3)
                return
            except subprocess.TimeoutExpired:
                if time.monotonic() > deadline:
                    return

    def screenshot(self, path=None):
        """A picture of the window now, taken from the X server (ImageMagick)."""
        if path is None:
            fd, path = tempfile.mkstemp(suffix=".png")
            os.close(fd)
        subprocess.run(["import", "-window", str(self.window), path], check=True, timeout=60)
        return path

    # -- end ------------------------------------------------------------------
    def wait(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the program to end; returns its exit status."""
        try:
            self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise AssertionError("program did not end; last lines:\n%s" % "\n".join(self.lines[-15:]))
        # Collect the rest of the output.
        while self._pump(1.0) is True:
            pass
        self._close_pipes()
        return self.proc.returncode

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self._close_pipes()

    def _close_pipes(self):
        for pipe in (self.proc.stdout, self.proc.stderr):
            try:
                pipe.close()
            except Exception:
                pass

    def output(self):
        self.drain()
        return list(self.lines)


def _tessaloom_windows():
    """Visible windows whose title is the program's (FreeGLUT sets no _NET_WM_PID)."""
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Tessaloom Version"],
                            capture_output=True, text=True, timeout=30)
    return result.stdout.split()


def send_wm_delete(window_id):
    """Sends WM_DELETE_WINDOW to a window, as a window manager does on close."""
    from Xlib import X, display, protocol

    d = display.Display()
    try:
        window = d.create_resource_object("window", window_id)
        wm_protocols = d.intern_atom("WM_PROTOCOLS")
        wm_delete = d.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(
            window=window, client_type=wm_protocols, data=(32, [wm_delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        d.flush()
    finally:
        d.close()


def live_gl_objects(pid, counts_file, timeout=10.0):
    """The live GL object counts of a program run with the counting library (tools/glcount): sends it
    SIGUSR1 and reads the line the library appends to counts_file, as {"programs": n, ...}. None when no
    line came within timeout seconds."""
    with open(counts_file) as f:
        before = len(f.read().splitlines())
    os.kill(pid, signal.SIGUSR1)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        with open(counts_file) as f:
            lines = f.read().splitlines()
        if len(lines) > before:
            words = lines[-1].split()
            return dict(zip(words[0::2], map(int, words[1::2])))
        time.sleep(0.05)
    return None


def frame_rates(lines):
    """The figures of the "Current framerate: N.N FPS" lines, in order. A frame-rate
    line in any other form raises AssertionError."""
    rates = []
    for line in lines:
        if line.startswith("Current framerate: "):
            match = re.fullmatch(r"Current framerate: ([0-9]+\.[0-9]) FPS", line)
            if match is None:
                raise AssertionError("malformed frame-rate line: %r" % line)
            rates.append(float(match.group(1)))
    return rates


def run_to_end(*args, env=None, timeout=DEFAULT_TIMEOUT, preexec_fn=None):
    """Runs the program to its end (e.g. with -frames); returns (status, stdout lines, stderr).
    preexec_fn runs in the child before the program starts (e.g. to set a resource limit)."""
    app = Tessaloom(args, env=env, preexec_fn=preexec_fn)
    status = app.wait(timeout)
    return status, app.output(), app.stderr_text


def read_png(path):
    """Loads a PNG as (width, height, rows of (r, g, b) tuples) via ImageMagick."""
    result = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True, timeout=60)
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True)
    width, height = (int(v) for v in size.stdout.split())
    data = result.stdout
    rows = []
    for y in range(height):
        base = y * width * 3
        rows.append([tuple(data[base + 3 * x: base + 3 * x + 3]) for x in range(width)])
    return width, height, rows


def pixel(path, x, y):
    """The (r, g, b) of one pixel of a PNG, (0, 0) being the top-left corner."""
    out = subprocess.run(["convert", path, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "rgb:-"],
                         capture_output=True, check=True, timeout=60).stdout
    return tuple(out[:3])


def image_difference(path_a, path_b):
    """Mean absolute difference of two images of one size, 0 (same) to 1."""
    result = subprocess.run(["compare", "-metric", "MAE", path_a, path_b, "null:"],
                            capture_output=True, text=True, timeout=60)
    # compare prints "absolute (normalised)" on stderr and exits 1 when images differ.
    text = result.stderr.strip()
    return float(text.split("(")[1].rstrip(")")) if "(" in text else float(text)
