"""The event log of ptl-host (--events), read as any consumer would: every line through Python's json
module, which must accept it as strict JSON.

    DemoEventLogTest.py PTL_HOST SOURCE_DIR
"""
import collections
import json
import os
import subprocess
import sys
import tempfile
import unittest

HOST = ""
SOURCE_DIR = ""


def reject_constant(name):
    raise ValueError(f"{name} is not JSON")


def run_host(script_path, events_path, extra=(), ini=None):
    completed = subprocess.run(
        [HOST, "--ini", ini or os.path.join(SOURCE_DIR, "Config", "DefaultEngine.ini"), "--script", script_path,
         "--events", events_path, *extra],
        stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    if completed.returncode != 0:
        raise AssertionError(f"ptl-host exited {completed.returncode}: {completed.stderr.decode(errors='replace')}")


def read_events(path):
    events = []
    with open(path, encoding="utf-8") as file:
        for number, line in enumerate(file, 1):
            if not line.endswith("\n"):
                raise AssertionError(f"line {number} is not ended: {line!r}")
            try:
                event = json.loads(line, parse_constant=reject_constant)
            except ValueError as error:
                raise AssertionError(f"line {number} is not JSON ({error}): {line!r}") from None
            if not isinstance(event, dict):
                raise AssertionError(f"line {number} is no object: {line!r}")
            events.append(event)
    return events


class DemoEventLogTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "demo.jsonl")
            run_host(os.path.join(SOURCE_DIR, "Config", "Demo.script"), path)
            cls.events = read_events(path)

    def test_every_kind_comes_as_often_as_the_demo_makes_it(self):
        counts = collections.Counter(event["kind"] for event in self.events)
        # Ann, Bob from the configuration and Cleo from the script; Bob leaves at shut-down.
        # Samples: Ann for minutes 0..160 of the session, Bob for 0..360, Cleo for 281..295.
        self.assertEqual(dict(counts), {"login": 3, "register": 3, "unregister": 3, "logout": 3, "warning": 10,
                                        "exit-request": 1, "console": 41, "sample": 161 + 361 + 15})

    def test_the_warnings_come_at_their_minutes_with_their_rates_and_reasons(self):
        warnings = [(event["user"]["name"], event["minutes"], event["rate"], event["reason"])
                    for event in self.events if event["kind"] == "warning"]
        self.assertEqual(warnings, [
            ("Ann", 180, 0.5, "rate-change"),
            ("Ann", 210, 0.5, "reminder"),
            ("Ann", 240, 0.5, "reminder"),
            ("Ann", 240, 0.5, "reminder"),  # NOTIFYNOW
            ("Ann", 270, 0.5, "reminder"),
            ("Ann", 300, 0.0, "rate-change"),
            ("Ann", 315, 0.0, "reminder"),
            ("Ann", 330, 0.0, "reminder"),
            ("Cleo", 290, 0.5, "rate-change"),  # logged in past the first threshold
            ("Cleo", 300, 0.0, "rate-change"),
        ])

    def test_every_event_has_the_common_fields_in_time_order(self):
        previous_time = 0.0
        for event in self.events:
            self.assertEqual(list(event)[:4], ["time", "calendar", "kind", "user"])
            self.assertGreaterEqual(event["time"], previous_time)
            previous_time = event["time"]
            user = event["user"]
            if event["kind"] in ("console", "exit-request"):
                self.assertIsNone(user)
            else:
                self.assertEqual(sorted(user), ["id", "name", "num"])
        self.assertEqual(self.events[0]["calendar"], "2026-12-31T18:00:00Z")
        self.assertEqual(self.events[-1]["time"], 21600)
        self.assertEqual(self.events[-1]["calendar"], "2027-01-01T00:00:00Z")

    def test_samples_follow_each_user_minute_by_minute(self):
        ann = [event for event in self.events if event["kind"] == "sample" and event["user"]["name"] == "Ann"]
        self.assertEqual([event["minutes"] for event in ann], list(range(170, 331)))
        self.assertEqual({event["rate"] for event in ann if event["minutes"] < 180}, {1})
        self.assertEqual({event["rate"] for event in ann if 180 <= event["minutes"] < 300}, {0.5})
        self.assertEqual({event["rate"] for event in ann if event["minutes"] >= 300}, {0})
        for event in ann:
            self.assertIs(event["limited"], True)
            self.assertIsNone(event["budget"])
            self.assertIsNone(event["left"])
            self.assertIsNone(event["day"])

    def test_names_and_lines_come_back_exactly_whatever_they_hold_with_whether_they_were_handled(self):
        name = 'Q"u\\o\x01t\x7fe\u00e4\U0001F600'
        echoed = 'echo a\tb "c" \x1b[1m'
        with tempfile.TemporaryDirectory() as folder:
            script = os.path.join(folder, "hostile.script")
            with open(script, "w", encoding="utf-8") as file:
                file.write(f"login 3 {name} 10\n{echoed}\nwait 61\nwait soon\nbogus \x02\nlogout 3\n")
            path = os.path.join(folder, "hostile.jsonl")
            run_host(script, path)
            events = read_events(path)
        names = {event["user"]["name"] for event in events if event["user"] and event["user"]["num"] == 3}
        self.assertEqual(names, {name})
        lines = [(event["line"], event["handled"]) for event in events if event["kind"] == "console"]
        self.assertEqual(lines, [(f"login 3 {name} 10", True), (echoed, True), ("wait 61", True),
                                 ("wait soon", False), ("bogus \x02", False), ("logout 3", True)])

    def test_a_record_registered_anew_is_warned_of_its_rate_as_a_change(self):
        with tempfile.TemporaryDirectory() as folder:
            script = os.path.join(folder, "reregister.script")
            with open(script, "w", encoding="utf-8") as file:
                file.write("wait 605\nunregister 0\nregister 0\nwait 2\nPlayTimeLimit NOTIFYNOW\nwait 2\n")
            path = os.path.join(folder, "reregister.jsonl")
            run_host(script, path)
            events = read_events(path)
        warnings = [(event["minutes"], event["rate"], event["reason"]) for event in events if event["kind"] == "warning"]
        # The new record starts from full rewards again, so its first pass sees a change.
        self.assertEqual(warnings, [(180, 0.5, "rate-change"), (180, 0.5, "rate-change"), (180, 0.5, "reminder")])

    def test_the_ledgers_warnings_carry_their_notices_facts_and_the_game_records_none(self):
        self.assertFalse([event for event in self.events if event["kind"] == "warning" and "notice" in event])
        with tempfile.TemporaryDirectory() as folder:
            script = os.path.join(folder, "ledger.script")
            with open(script, "w", encoding="utf-8") as file:
                file.write("PlayTimeLedger BUDGET 0 12\nwait 800\n")
            path = os.path.join(folder, "ledger.jsonl")
            run_host(script, path, ("--database", os.path.join(folder, "ledger.db")),
                     os.path.join(SOURCE_DIR, "Config", "Ledger.ini"))
            events = read_events(path)
        notices = [event["notice"] for event in events if event["kind"] == "warning"]
        self.assertEqual([(n["reason"], n["left"], n["binding"], n["allowed"]) for n in notices], [
            ("BudgetLow", 10, "today", True), ("BudgetLow", 5, "today", True), ("BudgetLow", 1, "today", True),
            ("BudgetSpent", 0, "today", False)])
        for notice in notices:
            self.assertEqual(notice["opens"], "2027-01-01T04:00")
            self.assertIsNone(notice["closes"])
        self.assertEqual([n["played"] for n in notices], [2, 7, 11, 12])

    def test_events_on_standard_output_leave_the_transcript_to_standard_error(self):
        completed = subprocess.run(
            [HOST, "--ini", os.path.join(SOURCE_DIR, "Config", "DefaultEngine.ini"), "--exec", "wait 1", "--exec", "users",
             "--events", "-"], stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        self.assertEqual(completed.returncode, 0)
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "stdout.jsonl")
            with open(path, "wb") as file:
                file.write(completed.stdout)
            kinds = [event["kind"] for event in read_events(path)]
        self.assertEqual(kinds, ["login", "register", "login", "register", "sample", "sample", "console",
                                 "console", "unregister", "logout", "unregister", "logout"])
        self.assertIn(b"Ann   limited        170", completed.stderr)
        self.assertTrue(completed.stderr.endswith(b"ptl-host: shut down\n"))


if __name__ == "__main__":
    HOST, SOURCE_DIR = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
