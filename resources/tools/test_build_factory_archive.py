#!/usr/bin/env python3
"""The archive generator refuses tables whose values contradict each other.

    test_build_factory_archive.py <factory-presets.txt>

Each case adds one line to a preset of the real table; the real table itself must pass."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import build_factory_archive  # noqa: E402

TABLE = None

# (preset, added line, text the refusal names; None: accepted)
CASES = [
    ("GENTLE GLUE", None, None),
    ("GENTLE GLUE", "low = BelowThreshold -10, AboveThreshold -30", "LowBandBelowThreshold"),
    ("GENTLE GLUE", "high = AboveThreshold -50", "HighBandBelowThreshold"),
    ("GENTLE GLUE", "mid = BelowThreshold -30, AboveThreshold -30", None),
    ("GENTLE GLUE", "global = LowBandFrequency 3000, HighBandFrequency 2000", "crossover"),
]


def run_with(preset, line):
    with open(TABLE, encoding="ascii") as f:
        text = f.read()
    if line is not None:
        # At the end of the preset's block, where it overrides the preset's own lines.
        start = text.index("[%s]\n" % preset)
        end = text.find("\n\n", start)
        end = len(text.rstrip("\n")) if end < 0 else end
        text = text[:end] + "\n" + line + text[end:]
    with tempfile.TemporaryDirectory() as folder:
        table = os.path.join(folder, "table.txt")
        with open(table, "w", encoding="ascii") as f:
            f.write(text)
        try:
            build_factory_archive.main(table, os.path.join(folder, "out.zip"))
        except SystemExit as refusal:
            return str(refusal.code)
    return None


class Refusals(unittest.TestCase):
    def test_cases(self):
        for preset, line, refusal in CASES:
            with self.subTest(line=line):
                message = run_with(preset, line)
                if refusal is None:
                    self.assertIsNone(message)
                else:
                    self.assertIsNotNone(message)
                    self.assertIn(refusal, message)


if __name__ == "__main__":
    TABLE = sys.argv.pop(1)
    unittest.main()
