"""The soak's verdict: whether a soak of one test met the accepted goal, and which criterion failed.

Criteria, judged on the samples taken at the start settings after the warm-up minute (sample 0 is the
start, sample 1 the end of the first minute):
  - GL objects: the live counts are the same at every sample, except that programs built on first use
    may appear once, up to the number the test builds that way (FIRST_USE_PROGRAMS); their shaders come
    with them. Counts never fall, and every other kind of object stays equal.
  - Resident size plateaus: the growth from the middle sample to the last is under PLATEAU_LIMIT percent
    (a 10-minute soak: minute 5 against minute 10). The total growth after the first minute is reported.
  - No GL error line, no crash or stall, exit status 0, and the program ends within ESCAPE_LIMIT seconds
    of Escape.
Pure functions on the figures, so the criteria are tested on fixed tables (tests/scripts/)."""

PLATEAU_LIMIT = 2.0  # percent
ESCAPE_LIMIT = 2.0  # seconds
# Programs a test builds on first use and then keeps: test 3 leaves its geometry-stage and
# tessellation-LOD programs to the first pass that draws with one.
FIRST_USE_PROGRAMS = {1: 0, 2: 0, 3: 5}
# Kinds that rise with a program built on first use.
FIRST_USE_KINDS = ("programs", "shaders")


def growth_percent(base, value):
    return 100.0 * (value - base) / base if base else 0.0


def middle_index(count):
    """The sample in the middle of a soak of count samples (0 the start, count - 1 the end): minute 5 of a
    10-minute soak's 11 samples; never the start."""
    return max(1, (count - 1) // 2)


def rss_criterion(samples):
    """(ok, text): the resident size from the middle sample to the last, and the total after minute 1."""
    if len(samples) < 3:
        return False, "RSS: too few samples (%d) for a plateau" % len(samples)
    middle = middle_index(len(samples))
    plateau = growth_percent(samples[middle], samples[-1])
    total = growth_percent(samples[1], max(samples[1:]))
    text = "RSS from sample %d to the end: %+.2f %% (limit %.0f %%); growth after the first minute: %.2f %%" % (
        middle, plateau, PLATEAU_LIMIT, total)
    return plateau < PLATEAU_LIMIT, text


def _counts_text(counts):
    return ", ".join("%s %d" % item for item in counts.items())


def objects_criterion(objects, test):
    """(ok, text): the live GL object counts after the warm-up minute. objects is one dict per sample
    (None where the program did not answer); an empty list means the counts were not taken."""
    if not objects:
        return True, "GL objects: not counted"
    after = objects[1:] or objects
    if None in after:
        return False, "GL objects: no answer at sample %d" % (after.index(None) + 1)
    allowed = FIRST_USE_PROGRAMS.get(test, 0)
    base = after[0]
    rises = []
    for index in range(1, len(after)):
        before, now = after[index - 1], after[index]
        if set(before) != set(now):
            return False, "GL objects: the kinds counted changed at sample %d" % (index + 1)
        for kind in now:
            if now[kind] < before[kind]:
                return False, "GL objects: %s fell from %d to %d at sample %d" % (
                    kind, before[kind], now[kind], index + 1)
            if now[kind] > before[kind] and kind not in FIRST_USE_KINDS:
                return False, "GL objects: %s rose from %d to %d at sample %d" % (
                    kind, before[kind], now[kind], index + 1)
        if now["programs"] == before["programs"] and now != before:
            return False, "GL objects: shaders rose from %d to %d at sample %d without a program" % (
                before["shaders"], now["shaders"], index + 1)
        if now != before:
            rises.append("programs %d -> %d, shaders %d -> %d at sample %d" % (
                before["programs"], now["programs"], before["shaders"], now["shaders"], index + 1))
    rise = after[-1]["programs"] - base["programs"]
    if rise > allowed:
        return False, "GL objects: programs rose by %d (%s), more than the %d test %d builds on first use" % (
            rise, "; ".join(rises), allowed, test)
    if rises:
        return True, "GL objects: programs built on first use (at most %d in test %d): %s; then %s" % (
            allowed, test, "; ".join(rises), _counts_text(after[-1]))
    return True, "GL objects: the same at every sample (%s)" % _counts_text(base)


def run_criterion(gl_errors, crashed, stalled, status, escape_seconds):
    """(ok, text): GL errors, crash or stall, exit status and the time from Escape to the exit."""
    problems = []
    if gl_errors:
        problems.append("%d GL error line%s" % (gl_errors, "" if gl_errors == 1 else "s"))
    if crashed:
        problems.append("the program ended during the soak")
    if stalled:
        problems.append("the program stopped answering")
    if status != 0 and not crashed and not stalled:
        problems.append("exit status %s" % status)
    if not crashed and not stalled:
        if escape_seconds is None:
            problems.append("no exit after Escape")
        elif escape_seconds >= ESCAPE_LIMIT:
            problems.append("Escape to exit %.2f s (limit %.0f s)" % (escape_seconds, ESCAPE_LIMIT))
    if problems:
        return False, "run: " + "; ".join(problems)
    return True, "run: no GL error, no crash, exit 0, Escape to exit %.2f s" % escape_seconds


def verdict(test, samples, objects, gl_errors, crashed, stalled, status, escape_seconds):
    """(ok, lines): each criterion's line, a failed one marked FAILED."""
    criteria = [objects_criterion(objects, test), rss_criterion(samples),
                run_criterion(gl_errors, crashed, stalled, status, escape_seconds)]
    lines = [("" if ok else "FAILED: ") + text for ok, text in criteria]
    return all(ok for ok, _ in criteria), lines
