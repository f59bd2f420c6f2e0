#!/usr/bin/env python3
"""Builds the factory preset archive from the preset table.

    build_factory_archive.py <factory-presets.txt> <out.zip>

Entries, in this order: "Presets/", "Presets/.DS_Store", "Presets/Factory/", then one
deflated "Presets/Factory/<NAME>.qpzset" per preset in name order. Fixed time stamps,
attributes and compression level make the archive the same bytes on every run. The table
is checked (names, categories, parameter ids and ranges, crossovers and each band's thresholds
in order) and a bad table fails the build."""
import re
import struct
import sys
import zipfile

# id: (minimum, maximum) in plain units; the 58 host parameters.
RANGES = {
    "DryWet": (0, 100), "InputGain": (-36, 36), "OutputGain": (-36, 36), "DryGain": (-36, 36),
    "AttackFactor": (-100, 100), "ReleaseFactor": (-100, 100), "Knee": (0.01, 12),
    "BelowCompressorAttackExpander": (0, 1), "LookAhead": (0, 2), "LimiterOnOff": (0, 1),
    "LowBandFrequency": (20, 20000), "HighBandFrequency": (20, 20000),
    "SidechainMode": (0, 2), "SidechainGain": (-24, 36), "SidechainListen": (0, 1),
    "SidechainHighPassState": (0, 1), "SidechainLowPassState": (0, 1),
    "SidechainHighPassFrequency": (20, 20000), "SidechainHighPassResonance": (-24, 24),
    "SidechainLowPassFrequency": (20, 20000), "SidechainLowPassResonance": (-24, 24),
    "BandSelector": (0, 2),
}
BAND_RANGES = {
    "CompressorState": (0, 1), "AboveThreshold": (-54, 0), "AboveRatio": (0.5, 32),
    "BelowThreshold": (-60, -6), "BelowRatio": (0.5, 16), "Attack": (0.1, 50),
    "Release": (1, 1000), "Input": (-24, 24), "Output": (-24, 24), "Mute": (0, 1),
    "Solo": (0, 1), "SidechainState": (0, 1),
}
BANDS = {"low": "LowBand", "mid": "MidBand", "high": "HighBand"}
for prefix in BANDS.values():
    for key, bounds in BAND_RANGES.items():
        RANGES[prefix + key] = bounds
WHOLE = {k for k, (lo, hi) in RANGES.items() if (lo, hi) in ((0, 1), (0, 2))}
OLDER_MISSING = ("BelowCompressorAttackExpander", "DryGain", "LimiterOnOff")
CATEGORIES = ("mix", "light", "hard", "distortion", "sidechain", "creative", "utils")
NAME_PATTERN = re.compile(r"^[A-Z0-9 -]{1,33}$")
FIXED_TIME = (1980, 1, 1, 0, 0, 0)


def fail(message):
    sys.exit("factory presets: " + message)


def single(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def number_text(value):
    """Six significant digits of the single-precision value, as the preset writer spells it."""
    return "%.6g" % single(value)


def parse_pairs(text, where):
    pairs = {}
    for item in text.split(","):
        parts = item.split()
        if len(parts) != 2:
            fail("%s: cannot read '%s'" % (where, item.strip()))
        try:
            pairs[parts[0]] = float(parts[1])
        except ValueError:
            fail("%s: '%s' is not a number" % (where, parts[1]))
    return pairs


def read_table(path):
    presets, current = [], None
    with open(path, encoding="ascii") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            if line.startswith("[") and line.endswith("]"):
                current = {"name": line[1:-1], "categories": [], "older": False, "values": {}}
                presets.append(current)
                continue
            if current is None or "=" not in line:
                fail("line %d: unexpected '%s'" % (number, line))
            key, value = (part.strip() for part in line.split("=", 1))
            where = "%s (line %d)" % (current["name"], number)
            if key == "categories":
                current["categories"] = value.split()
            elif key == "older":
                current["older"] = value == "yes"
            elif key == "global":
                current["values"].update(parse_pairs(value, where))
            elif key in BANDS or key == "bands":
                for band in (BANDS.values() if key == "bands" else [BANDS[key]]):
                    for k, v in parse_pairs(value, where).items():
                        current["values"][band + k] = v
            else:
                fail("%s: unknown line key '%s'" % (where, key))
    return presets


def expand(presets):
    if not presets or presets[0]["name"] != "BASE":
        fail("the table must start with [BASE]")
    base = presets[0]["values"]
    if set(base) != set(RANGES):
        fail("BASE must set every parameter once; missing %s" % sorted(set(RANGES) - set(base)))
    result = []
    for preset in presets[1:]:
        values = dict(base)
        for key, value in preset["values"].items():
            if key not in RANGES:
                fail("%s: unknown parameter %s" % (preset["name"], key))
            values[key] = value
        if preset["older"]:
            for key in OLDER_MISSING:
                del values[key]
        result.append({**preset, "values": values})
    return result


def check(presets):
    names = [p["name"] for p in presets]
    if len(presets) != 58 or len(set(names)) != 58:
        fail("need 58 presets with distinct names, have %d" % len(set(names)))
    if sum(1 for p in presets if p["older"]) != 6:
        fail("need exactly six older presets")
    if sum(1 for n in names if n.endswith(" ")) != 1:
        fail("exactly one name ends in a blank")
    wanted_bass = {"BASS BOOST", "MORE BASS WITH LESS BASS", "MORE BASS WITH LESS TOP", "BASS GET IT SOLID"}
    if {n for n in names if "BASS" in n} != wanted_bass:
        fail("the names containing BASS must be exactly %s" % sorted(wanted_bass))
    counts = {c: 0 for c in CATEGORIES}
    for p in presets:
        if not NAME_PATTERN.match(p["name"]):
            fail("bad name '%s'" % p["name"])
        if not 1 <= len(p["categories"]) <= 3 or len(set(p["categories"])) != len(p["categories"]):
            fail("%s: one to three distinct categories" % p["name"])
        for c in p["categories"]:
            if c not in counts:
                fail("%s: unknown category %s" % (p["name"], c))
            counts[c] += 1
        for key, value in p["values"].items():
            lo, hi = RANGES[key]
            if not single(lo) <= single(value) <= single(hi) or (key in WHOLE and value != int(value)):
                fail("%s: %s = %s outside %s..%s" % (p["name"], key, value, lo, hi))
        if p["values"].get("LowBandFrequency", 0) >= p["values"].get("HighBandFrequency", 1):
            fail("%s: low crossover must stay below high crossover" % p["name"])
        for prefix in BANDS.values():
            below, above = p["values"][prefix + "BelowThreshold"], p["values"][prefix + "AboveThreshold"]
            if single(below) > single(above):
                fail("%s: %sBelowThreshold %s above %sAboveThreshold %s" % (p["name"], prefix, below, prefix, above))
    wanted = {"mix": 30, "light": 18, "hard": 17, "distortion": 17, "sidechain": 12, "creative": 7, "utils": 3}
    if counts != wanted:
        fail("category counts %s, want %s" % (counts, wanted))


def preset_text(preset):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "", '<plist version="1.0">', "  <dict>",
             "    <key>Categories</key>", "    <array>"]
    lines += ["      <string>%s</string>" % c for c in preset["categories"]]
    lines.append("    </array>")
    for key in sorted(preset["values"]):
        lines.append("    <key>%s</key>" % key)
        lines.append("    <real>%s</real>" % number_text(preset["values"][key]))
    lines += ["  </dict>", "</plist>", ""]
    return "\n".join(lines).encode("ascii")


def entry(name, directory=False):
    info = zipfile.ZipInfo(name, FIXED_TIME)
    info.create_system = 3
    info.external_attr = ((0o40755 << 16) | 0x10) if directory else (0o100644 << 16)
    info.compress_type = zipfile.ZIP_STORED if directory else zipfile.ZIP_DEFLATED
    return info


def main(table_path, out_path):
    presets = expand(read_table(table_path))
    check(presets)
    with zipfile.ZipFile(out_path, "w") as archive:
        archive.writestr(entry("Presets/", True), b"")
        archive.writestr(entry("Presets/.DS_Store"), b"", compresslevel=9)
        archive.writestr(entry("Presets/Factory/", True), b"")
        for preset in sorted(presets, key=lambda p: p["name"]):
            archive.writestr(entry("Presets/Factory/%s.qpzset" % preset["name"]), preset_text(preset),
                             compresslevel=9)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
