"""Scripts/plot-rules: the year picture of an example profile, drawn from ptl-host's rules, has one
panel per month and marks its one-off days and holidays; a user's own one-off day, kept in the
profile's store, is marked on that user's picture; a profile that ptl-host cannot read stops it.

    PlotRulesTest.py PLOT_RULES PTL_HOST PROFILES_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

PLOT_RULES = PTL_HOST = PROFILES = ""
SVG = "{http://www.w3.org/2000/svg}"
# ExampleHolidays2027.ics: New Year, seven days of Spring Festival, Qingming, five of Labour Day,
# Dragon Boat, Mid-Autumn and seven of National Day.
HOLIDAYS_2027 = 1 + 7 + 1 + 5 + 1 + 1 + 7


def ids_of(svg_path, prefix):
    tree = ElementTree.parse(svg_path)
    return sorted(element.get("id") for element in tree.iter() if (element.get("id") or "").startswith(prefix))


def texts_of(svg_path):
    return [element.text or "" for element in ElementTree.parse(svg_path).iter(f"{SVG}text")]


class PlotRulesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="PlotRulesTest-")
        self.addCleanup(shutil.rmtree, self.folder)

    def plot(self, ini, *options):
        output = os.path.join(self.folder, "rules.svg")
        done = subprocess.run([sys.executable, PLOT_RULES, ini, output, "--host", PTL_HOST, *options],
                              capture_output=True, text=True, cwd=self.folder, timeout=120)
        return done, output

    def test_a_profiles_year_has_twelve_months_its_dates_and_holidays(self):
        done, output = self.plot(os.path.join(PROFILES, "SchoolDaysForMinors.ini"), "--year", "2027")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(ids_of(output, "month-"), [f"month-2027-{month:02d}" for month in range(1, 13)])
        self.assertEqual(len(ids_of(output, "day-")), 365)
        self.assertEqual(ids_of(output, "date-"), ["date-2027-06-12"])
        holidays = ids_of(output, "holiday-")
        self.assertEqual(len(holidays), HOLIDAYS_2027)
        self.assertIn("holiday-2027-10-07", holidays)
        self.assertNotIn("holiday-2027-10-08", holidays)
        texts = texts_of(output)
        self.assertIn("June 2027", texts)
        self.assertTrue(any(text.startswith("weekly cap none, monthly cap none") for text in texts), texts)
        # Nothing was written beside the run: the INI's rules alone need no store.
        self.assertEqual(os.listdir(self.folder), ["rules.svg"])

    def test_a_users_own_one_off_day_is_marked_on_their_picture(self):
        def family_ini(name, users):
            path = os.path.join(self.folder, name)
            with open(path, "w", encoding="utf-8") as file:
                file.write(f"[PlayTimeLimit]\nbEnabled=True\n[DemoGame]\nRecords=Ledger\n{users}[PlayTimeLedger]\n"
                           f"bEnabled=True\nDatabase={self.folder}/family.db\nDailyMinutes=60\nWeeklyMinutes=300\n"
                           "[PlayTimeLedger.Dates]\n2028-02-29=Budget 90\n")
            return path

        ini = family_ini("Family.ini", "")
        setup = subprocess.run([PTL_HOST, "--ini", ini, "--exec", "login 3 Ann",
                                "--exec", "PlayTimeLedger DATE 3 2028-03-03 NONE"],
                               capture_output=True, text=True, timeout=60)
        self.assertEqual(setup.returncode, 0, setup.stdout + setup.stderr)
        done, output = self.plot(ini, "--year", "2028", "--user", "Ann")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(len(ids_of(output, "day-")), 366)
        self.assertEqual(ids_of(output, "date-"), ["date-2028-02-29", "date-2028-03-03"])
        self.assertTrue(any(text.startswith("weekly cap 300 min") for text in texts_of(output)))
        # Also when the INI logs the user in itself.
        done, output = self.plot(family_ini("FamilyWithAnn.ini", "+User=Bob,limited,0\n+User=Ann,limited,0\n"),
                                 "--year", "2028", "--user", "Ann")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(ids_of(output, "date-"), ["date-2028-02-29", "date-2028-03-03"])
        # Without the user, only the INI's date.
        done, output = self.plot(ini, "--year", "2028")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(ids_of(output, "date-"), ["date-2028-02-29"])

    def test_an_ini_the_host_cannot_read_stops_it_with_the_hosts_words(self):
        done, _ = self.plot(os.path.join(self.folder, "missing.ini"), "--year", "2027")
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("plot-rules:", done.stderr)
        self.assertIn("missing.ini", done.stderr)


if __name__ == "__main__":
    PLOT_RULES, PTL_HOST, PROFILES = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1])
