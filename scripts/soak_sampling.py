"""The soak's samples: the program's resident set size (RSS) at the start settings, read once it has
settled, where the resident set is, and the live GL objects the counting library reports."""

import time

from tessaloom_e2e import live_gl_objects

# The program keeps the shader variants of settings left less than 10 s ago (a user flipping a key
# back and forth finds them again). The way back to the start settings passes through others, so the
# sample waits until those have aged out and only what the start settings hold is measured.
SETTLE_SECONDS = 12.0
# Variants age out after 10 s *and* 4 frames, and the freed memory goes back at the next check a second
# later: on a loaded machine, where a frame takes seconds, that is well after SETTLE_SECONDS. So after it
# the sample reads the RSS every STEADY_POLL seconds until STEADY_READINGS readings in a row stay within
# STEADY_TOLERANCE of each other (at most STEADY_LIMIT seconds), and takes the last.
STEADY_POLL = 2.0
STEADY_READINGS = 3
STEADY_TOLERANCE = 0.005
STEADY_LIMIT = 60.0
# How long a sample waits for each frame it needs.
FRAME_WAIT = 120


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def heap_kib(smaps):
    """The resident KiB of the [heap] mapping in the lines of /proc/PID/smaps."""
    heap = 0
    in_heap = False
    for line in smaps:
        fields = line.split()
        if len(fields) >= 5 and "-" in fields[0] and ":" not in fields[0]:
            in_heap = len(fields) >= 6 and fields[5] == "[heap]"
        elif in_heap and line.startswith("Rss:"):
            heap += int(fields[1])
    return heap


def rss_parts_kib(pid):
    """Where the resident set is: the main heap, other anonymous memory (mapped heap blocks, other
    threads' heaps, the driver's own mappings), files, shared memory. Empty when unreadable."""
    parts = {}
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                for name in ("RssAnon", "RssFile", "RssShmem"):
                    if line.startswith(name + ":"):
                        parts[name] = int(line.split()[1])
        with open("/proc/%d/smaps" % pid) as smaps:
            heap = heap_kib(smaps)
    except OSError:
        return {}
    if len(parts) < 3:
        return {}
    return {"heap": heap, "other anonymous": parts["RssAnon"] - heap, "files": parts["RssFile"],
            "shared": parts["RssShmem"]}


def is_steady(readings):
    """Whether the last STEADY_READINGS readings lie within STEADY_TOLERANCE of the largest."""
    recent = readings[-STEADY_READINGS:]
    return len(recent) == STEADY_READINGS and max(recent) - min(recent) <= STEADY_TOLERANCE * max(recent)


def settle(app):
    """Waits for a frame, then SETTLE_SECONDS (reading the program's lines), then two more frames."""
    settled = time.monotonic() + SETTLE_SECONDS
    app.wait_for_next_frame(timeout=FRAME_WAIT)
    while time.monotonic() < settled:
        time.sleep(min(1.0, max(0.0, settled - time.monotonic())))
        app.drain()
    app.wait_for_next_frame(timeout=FRAME_WAIT)
    app.wait_for_next_frame(timeout=FRAME_WAIT)


def steady_rss(app):
    """The RSS once steady (see STEADY_POLL), or the last reading after STEADY_LIMIT seconds."""
    readings = [rss_kib(app.proc.pid)]
    limit = time.monotonic() + STEADY_LIMIT
    while time.monotonic() < limit and not is_steady(readings):
        time.sleep(STEADY_POLL)
        app.drain()
        readings.append(rss_kib(app.proc.pid))
    return readings[-1]


class Sample:
    """One reading at the start settings: RSS, its parts and the live GL objects (None when the program
    did not answer, absent without the counting library)."""

    def __init__(self, rss, parts, objects=None, counted=False):
        self.rss = rss
        self.parts = parts
        self.objects = objects
        self.counted = counted

    def text(self):
        text = "RSS %d KiB (%s)" % (self.rss, parts_text(self.parts))
        if self.counted:
            text += "; GL objects: %s" % objects_text(self.objects)
        return text


def take_sample(app, counts_file=None):
    """Settles, then reads the RSS until steady, its parts and, with a counts file, the live GL objects."""
    settle(app)
    rss = steady_rss(app)
    parts = rss_parts_kib(app.proc.pid)
    if counts_file:
        return Sample(rss, parts, live_gl_objects(app.proc.pid, counts_file), counted=True)
    return Sample(rss, parts)


def objects_text(objects):
    return ", ".join("%s %d" % item for item in objects.items()) if objects else "no answer"


def parts_text(parts):
    return ", ".join("%s %d" % (name, kib) for name, kib in parts.items()) if parts else "parts unreadable"
