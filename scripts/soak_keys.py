"""The soak's keys of each test, read from the program's own key list (`tessaloom -list json`).

A row whose log line shares its label (the text up to ':') with other rows is a choice among them (the one
that keeps the start state is the start choice), a row whose label is one of COUNTER_LIMITS steps a counter
(the lower value after one press is the down key), and any other row with a label is a toggle."""

import json
import re
import subprocess
from collections import namedtuple

MAX_TESSELLATION_LEVEL = 8
MAX_LAYERS = 5
# Counters: name -> (log label, lowest allowed, highest allowed); values are read from the log.
COUNTER_LIMITS = {"steps": ("Slices:", 3, 50), "layers": ("Geometry repetition:", 1, MAX_LAYERS),
                  "blur": ("motionBlurSize:", 0.05, 0.95), "level": ("tessellationLevel:", 1, MAX_TESSELLATION_LEVEL),
                  "alpha": ("tessellationAlpha:", 0.0, 1.0)}
# The log line of each counter up to its value.
COUNTER_LINES = {name: label + " " for name, (label, _, _) in COUNTER_LIMITS.items()}
# A number at the end of a log line.
NUMBER = re.compile(r"(-?[0-9]+(?:\.[0-9]+)?)\s*$")
# xdotool's names for the keys whose listed names are characters it does not take.
XDOTOOL_NAMES = {"[": "bracketleft", "]": "bracketright"}

# The keys of one test. counters: name -> (down key, up key, lowest allowed, highest allowed);
# choice_groups: the choice keys that select among each other (taking one back presses the group's
# previous choice); tessellation_keys: the geometry-shader choices with tessellation on (their log line
# says the LOD is on).
TestKeys = namedtuple("TestKeys", "toggles choices start_choices counters choice_groups tessellation_keys")


def rows_by_label(keys):
    """The listed rows with a label in their log line (Escape left out), grouped by that label in
    listing order, keys named as xdotool takes them."""
    rows = [dict(row, key=XDOTOOL_NAMES.get(row["key"], row["key"])) for row in keys
            if row["key"] != "Escape" and ":" in row["log"]]
    by_label = {}
    for row in rows:
        by_label.setdefault(row["log"].split(":")[0] + ":", []).append(row)
    return by_label


def test_keys(keys):
    """The TestKeys of one test's listed key rows."""
    counter_names = {label: name for name, (label, _, _) in COUNTER_LIMITS.items()}
    result = TestKeys([], [], [], {}, [], set())
    for label, same in rows_by_label(keys).items():
        if label in counter_names and len(same) == 2:
            name = counter_names[label]
            down, up = sorted(same, key=lambda row: float(NUMBER.search(row["log"]).group(1)))
            result.counters[name] = (down["key"], up["key"]) + COUNTER_LIMITS[name][1:]
        elif len(same) > 1:
            group = tuple(row["key"] for row in same)
            result.choices.extend(group)
            result.start_choices.extend(row["key"] for row in same if row["keepsStartState"])
            result.choice_groups.append(group)
            result.tessellation_keys.update(row["key"] for row in same if "LOD turned on" in row["log"])
        else:
            result.toggles.append(same[0]["key"])
    return result


def keys_of_tests(listing, tests):
    """Test number -> TestKeys for `tests`, from the parsed key list."""
    return {entry["number"]: test_keys(entry["keys"]) for entry in listing["tests"] if entry["number"] in tests}


def load_key_lists(binary, tests):
    """Test number -> TestKeys for `tests`, from the key list the program prints."""
    listing = json.loads(subprocess.run([binary, "-list", "json"], check=True, capture_output=True,
                                        text=True).stdout)
    return keys_of_tests(listing, tests)
