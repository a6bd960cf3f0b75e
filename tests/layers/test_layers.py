# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""The layer checks fail on what they are there to stop (the build runs them on the program's tree)."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CHECK = os.path.join(ROOT, "scripts", "check_layers.py")


def run_check(src):
    return subprocess.run([sys.executable, CHECK, src], capture_output=True, text=True)


class LayerCheckTest(unittest.TestCase):
    def test_fixture_reports_each_violation(self):
        result = run_check(os.path.join(HERE, "fixture", "src"))
        self.assertEqual(result.returncode, 1)
        lines = sorted(result.stdout.splitlines())
        self.assertEqual(lines, sorted([
            "layer check: library/Core.cpp: a core includes the Qt header <QString>",
            "layer check: library/Low.h: includes ui/Kit.h of the layer 'ui' above its own ('library')",
            "layer check: windows/a/A.h: includes windows/b/B.h of another window (windows/b)",
        ]))

    def test_core_linking_qt_fails_the_configuration(self):
        with tempfile.TemporaryDirectory() as build:
            result = subprocess.run(
                ["cmake", "-G", "Ninja", "-S", os.path.join(HERE, "qtcore"), "-B", build,
                 "-DMIXTREL_LAYERS_CMAKE=" + os.path.join(ROOT, "cmake", "Layers.cmake")],
                capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("core is a core without Qt, but it links Qt6::Widgets", result.stderr)


if __name__ == "__main__":
    unittest.main()
