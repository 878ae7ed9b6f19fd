#!/usr/bin/env python3
"""scripts/posix-includes flags exactly the lines of its sample that end in the marker "flagged"."""
import os
import re
import subprocess
import sys
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SAMPLE_FOLDER = os.path.join("tests", "scripts", "file-calls")
SAMPLE = os.path.join(SAMPLE_FOLDER, "Sample.cpp")


class PosixIncludesTest(unittest.TestCase):
    def test_flags_exactly_the_marked_lines(self):
        run = subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "posix-includes"), SAMPLE_FOLDER],
                             cwd=ROOT, capture_output=True, text=True)
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        flagged = sorted({int(m.group(1)) for m in re.finditer(re.escape(SAMPLE) + r":(\d+):", run.stdout)})
        with open(os.path.join(ROOT, SAMPLE), encoding="utf-8") as sample:
            marked = [n for n, line in enumerate(sample, 1) if line.rstrip().endswith("// flagged")]
        self.assertEqual(flagged, marked, run.stdout)


if __name__ == "__main__":
    unittest.main()
