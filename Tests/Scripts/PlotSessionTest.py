"""Scripts/plot-session: a small log with one event of each kind renders, one panel per user, and bad
logs stop it with the file, the line and what was wrong.

    PlotSessionTest.py PLOT_SESSION
"""
import json
import os
import runpy
import subprocess
import sys
import tempfile
import types
import unittest

PLOT_SESSION = ""

TIERS = [{"from": 0, "every": 60, "rate": 1}, {"from": 180, "every": 30, "rate": 0.5},
         {"from": 300, "every": 15, "rate": 0}]
ANN = {"num": 0, "name": "Ann", "id": "Ann"}
CLEO = {"num": 2, "name": "Cleo \"C\"", "id": "Cleo \"C\""}


def event(time, kind, user=None, **fields):
    hours, rest = divmod(18 * 3600 + int(time), 3600)
    day = "2026-12-31" if hours < 24 else "2027-01-01"
    calendar = f"{day}T{hours % 24:02d}:{rest // 60:02d}:{rest % 60:02d}Z"
    return {"time": time, "calendar": calendar, "kind": kind, "user": user, **fields}


def sample(time, user, minutes, rate, budget=None, left=None, day=None):
    return event(time, "sample", user, minutes=minutes, rate=rate, limited=True, budget=budget, left=left, day=day)


# Every kind once at least: Ann crosses a threshold, is reminded and logs out; Cleo idles two
# minutes under a budget past midnight, on a ledger whose day changes a minute later.
SMALL_LOG = [
    event(0, "login", ANN),
    event(0, "register", ANN, tiers=TIERS),
    event(0, "console", line="users", handled=True),
    sample(0.017, ANN, 179, 1),
    sample(60, ANN, 180, 0.5),
    event(60.5, "warning", ANN, minutes=180, rate=0.5, reason="rate-change", texts=["a", "b", "c"]),
    event(90, "warning", ANN, minutes=180, rate=0.5, reason="reminder", texts=["a", "b", "c"]),
    event(100, "unregister", ANN),
    event(100, "logout", ANN),
    event(21500, "login", CLEO),
    event(21500, "register", CLEO, tiers=TIERS),
    sample(21540, CLEO, 10, 1, budget=60, left=50, day="2026-12-31"),
    sample(21600, CLEO, 10, 1, budget=60, left=50, day="2026-12-31"),
    sample(21660, CLEO, 10, 1, budget=60, left=50, day="2026-12-31"),
    sample(21720, CLEO, 0, 1, budget=60, left=60, day="2027-01-01"),
    event(21730, "exit-request"),
    event(21730, "console", line="bogus", handled=False),
]


def load_script():
    """The script's functions and classes, to look at what it draws."""
    return types.SimpleNamespace(**runpy.run_path(PLOT_SESSION, run_name="plot_session"))


class PlotSessionTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def write_log(self, text, name="session.jsonl"):
        path = os.path.join(self.folder.name, name)
        with open(path, "wb") as file:
            file.write(text.encode("utf-8") if isinstance(text, str) else text)
        return path

    def small_log(self):
        return self.write_log("".join(json.dumps(line) + "\n" for line in SMALL_LOG))

    def run_script(self, *arguments, python=sys.executable, options=()):
        return subprocess.run([python, *options, PLOT_SESSION, *arguments], capture_output=True, text=True,
                              timeout=120)

    def test_a_log_with_every_kind_renders_as_png_and_svg(self):
        log = self.small_log()
        for name, start in (("out.png", b"\x89PNG\r\n\x1a\n"), ("OUT.SVG", b"<?xml")):
            output = os.path.join(self.folder.name, name)
            completed = self.run_script(log, output, "--title", "Small \"session\"")
            self.assertEqual((completed.returncode, completed.stderr), (0, ""))
            with open(output, "rb") as file:
                self.assertTrue(file.read(16).startswith(start), name)
        with open(os.path.join(self.folder.name, "OUT.SVG"), encoding="utf-8") as file:
            self.assertIn("<svg", file.read())

    def test_each_user_gets_one_panel_that_shows_their_timeline(self):
        script = load_script()
        timeline = script.Timeline(script.read_events(self.small_log()))
        figure, panels = script.draw(timeline, "title")
        self.addCleanup(script.pyplot.close, figure)
        self.assertEqual([axes.get_title(loc="left") for axes in panels],
                         ["Ann (local user 0, limited)", "Cleo \"C\" (local user 2, limited)"])
        ann, cleo = timeline.users["Ann"], timeline.users["Cleo \"C\""]
        self.assertEqual(ann.thresholds, {180, 300})
        self.assertEqual(ann.logins, [[0, 100]])
        self.assertEqual([warning["reason"] for warning in ann.warnings], ["rate-change", "reminder"])
        # The warnings after the last sample still show on the rate line.
        self.assertEqual(script._rate_steps(ann.samples, ann.warnings)[1], [100.0, 50.0, 50.0, 50.0])
        self.assertEqual(script._logged_out_spans(cleo, timeline.end), [(0.0, 21500)])
        self.assertEqual(script._idle_spans(script._stretches(cleo.samples)), [(21540, 21660)])
        # Minutes counted at check passes can stand still for one sample while the user plays.
        playing = [sample(60 * n, CLEO, minutes, 1) for n, minutes in enumerate([59, 61, 61, 62, 63, 63])]
        self.assertEqual(script._idle_spans(script._stretches(playing)), [])
        self.assertEqual([(seconds, day.isoformat()) for seconds, day in timeline.day_boundaries],
                         [(21600, "2027-01-01")])
        self.assertEqual([(seconds, day.isoformat()) for seconds, day in script._ledger_day_changes(cleo.samples)],
                         [(21720, "2027-01-01")])
        self.assertEqual(timeline.exit_requests, [21730])

    def test_bad_logs_stop_with_the_file_the_line_and_what_was_wrong(self):
        good = json.dumps(SMALL_LOG[0]) + "\n"
        cases = [
            ("", "{log}: holds no events; is it the log of a ptl-host --events run?"),
            (good + "{\"time\": 1,\n", "{log}:2: not JSON (Expecting property name enclosed in double quotes: "
                                       "line 1 column 12 (char 11))"),
            (good + "\n" + good, "{log}:2: empty line"),
            ("[1, 2]\n", "{log}:1: is not a JSON object"),
            (good.replace("login", "dance"), "{log}:1: field 'kind' must be one of login, logout, register, "
                                             "unregister, warning, exit-request, console, sample, not \"dance\""),
            (good.replace("\"time\": 0", "\"time\": NaN"), "{log}:1: not JSON (NaN is not a JSON number)"),
            (good.replace("\"time\": 0", "\"time\": \"0\""), "{log}:1: field 'time' must be a number, not \"0\""),
            (good.replace("18:00:00Z", "18:00"), "{log}:1: field 'calendar' must be a UTC time like "
                                                 "2026-12-31T18:00:00Z, not \"2026-12-31T18:00\""),
            (good.replace(", \"user\": {\"num\": 0, \"name\": \"Ann\", \"id\": \"Ann\"}", ""),
             "{log}:1: a login event needs a user object, not null"),
            (good.replace("\"id\": \"Ann\"", "\"id\": 7"), "{log}:1: user field 'id' must be a string, not 7"),
            (json.dumps(sample(1, ANN, 5.5, 1)) + "\n", "{log}:1: field 'minutes' must be a whole number, not 5.5"),
            (json.dumps(sample(1, ANN, 5, 1, day="2026-13-01")) + "\n",
             "{log}:1: field 'day' must be a day like 2026-12-31 or null, not \"2026-13-01\""),
            (json.dumps(event(1, "warning", ANN, minutes=1, rate=1, reason="why", texts=[])) + "\n",
             "{log}:1: field 'reason' must be rate-change or reminder, not \"why\""),
            (json.dumps(event(1, "console", ANN, line="x", handled=True)) + "\n",
             "{log}:1: a console event has no user, so 'user' must be null"),
            (json.dumps(event(1, "console", line="x")) + "\n", "{log}:1: lacks the field 'handled'"),
            (json.dumps(event(9, "console", line="x", handled=True)) + "\n" + good,
             "{log}:2: time 0 comes before the previous line's 9 (two runs in one file?)"),
            (json.dumps(event(1, "exit-request")) + "\n",
             "{log}: none of its 1 events is about a user; nothing to plot"),
            (b"\xff\xfe\n", "{log}: is not UTF-8 text (invalid start byte at byte 0)"),
        ]
        script = load_script()
        output = os.path.join(self.folder.name, "out.png")
        for text, expected in cases:
            with self.subTest(expected=expected):
                log = self.write_log(text)
                with self.assertRaises(script.LogError) as raised:
                    script.main([log, output])
                self.assertEqual(str(raised.exception), expected.format(log=log))
                self.assertFalse(os.path.exists(output))
        # As the command tells it.
        log = self.write_log(cases[3][0])
        completed = self.run_script(log, output)
        self.assertEqual((completed.returncode, completed.stderr), (1, f"plot-session: {log}:1: is not a JSON object\n"))

    def test_a_missing_log_a_wrong_picture_type_and_a_missing_matplotlib_are_told_apart(self):
        missing = os.path.join(self.folder.name, "none.jsonl")
        completed = self.run_script(missing, os.path.join(self.folder.name, "out.png"))
        self.assertEqual((completed.returncode, completed.stderr),
                         (1, f"plot-session: {missing}: cannot be read (No such file or directory)\n"))
        completed = self.run_script(self.small_log(), "out.jpg")
        self.assertEqual(completed.returncode, 2)
        self.assertIn("the output must be a .png or .svg file, not 'out.jpg'", completed.stderr)
        # Without its site packages Debian's Python finds no matplotlib.
        completed = self.run_script(self.small_log(), "out.png", python="/usr/bin/python3", options=("-S",))
        self.assertEqual((completed.returncode, completed.stderr),
                         (1, "plot-session: matplotlib is missing; install Debian's python3-matplotlib "
                             "(Scripts/install-dependencies does)\n"))


if __name__ == "__main__":
    PLOT_SESSION = sys.argv[1]
    unittest.main(argv=sys.argv[:1])
