# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""attempts.py: which goal lines it reads and when it passes, retries or fails."""
import unittest

import attempts


class GoalLines(unittest.TestCase):
    def test_lines(self):
        rows = [
            ("goal: load / baseline: 1.566 (goal <= 1.5): MISSED", ("load / baseline", False)),
            ("goal: find per keystroke, us: 0.2966 (goal < 2): met\n", ("find per keystroke, us", True)),
            ("goal: 8 decks, pitch 0: (program + server) / (mpg123 + server): 2.15 (goal <= 1.5): MISSED",
             ("8 decks, pitch 0: (program + server) / (mpg123 + server)", False)),
            ("goal: the decks' timers stepped: met", ("the decks' timers stepped", True)),
            ("goal: gaps: inf (goal <= 0): MISSED", ("gaps", False)),
            ("  load   64.187 ms   baseline 40.991 ms   ratio 1.57   (goal <= 1.50)", None),
            ("goal: something without a state", None),
            ("MISSED: load / baseline", None),
        ]
        for line, expected in rows:
            with self.subTest(line):
                self.assertEqual(attempts.parse_goal(line), expected)


class Retries(unittest.TestCase):
    def outcome(self, runs, tries=3):
        """(exit code, attempts made) with the given (code, goals) per run."""
        made = []

        def runner(command):
            made.append(command)
            return runs[len(made) - 1]
        return attempts.run(["bench"], tries, runner=runner, say=lambda *a, **k: None), len(made)

    def test_outcomes(self):
        a_missed = (1, {"a": False, "b": True})
        b_missed = (1, {"a": True, "b": False})
        rows = [
            ("met at once", [(0, {"a": True})], (0, 1)),
            ("each goal met in some attempt", [a_missed, b_missed], (0, 2)),
            ("the same goal missed every time", [a_missed, a_missed, a_missed], (1, 3)),
            ("met in the last attempt", [a_missed, a_missed, (0, {"a": True, "b": True})], (0, 3)),
            ("a crash is not retried", [(134, {}), (0, {})], (134, 1)),
            ("a signal is not retried", [(-11, {}), (0, {})], (-11, 1)),
            ("exit 1 without goal lines is retried, then fails", [(1, {}), (1, {}), (1, {})], (1, 3)),
            ("exit 1 without goal lines, then success", [(1, {}), (0, {})], (0, 2)),
        ]
        for name, runs, expected in rows:
            with self.subTest(name):
                self.assertEqual(self.outcome(runs), expected)

    def test_one_attempt_fails_on_a_miss(self):
        self.assertEqual(self.outcome([(1, {"a": False})], tries=1), (1, 1))


if __name__ == "__main__":
    unittest.main()
