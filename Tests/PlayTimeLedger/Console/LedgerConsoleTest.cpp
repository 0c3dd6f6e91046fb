// The ledger's console: STATUS, GRANT, BUDGET, LIMIT and HISTORY with their exact answers at Display,
// and one Warning that says what was expected for every bad line, which changes nothing.
#include "Modules/ModuleManager.h"
#include "Online/OnlineIdentity.h"
#include "Online/OnlineSubsystem.h"
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "PlayTimeLedgerCommands.h"

// Found by GoogleTest through the argument's namespace, the global one.
inline void PrintTo(const TArray<FString>& Texts, std::ostream* Stream)
{
    // Each text starts on a line of its own, which keeps the long answers readable when a
    // comparison fails.
    for (const FString& Text : Texts)
    {
        *Stream << '\n' << Text.ToUtf8().Get();
    }
}

namespace
{
// Fixture with a started ledger and two logged-in local users. Ann is user 0 and registered with
// the ledger; Bob is user 1 and only logged in until a test registers him, and the rows that
// expect a warning for user 1 rely on that. The tests send command lines through Run, let time
// pass with Play from the base class, and compare the logged answers or the user's record.
class FLedgerConsoleTest : public FPlayTimeLedgerTest
{
protected:
    void SetUp() override
    {
        FPlayTimeLedgerTest::SetUp();
        // Has to come before the first Identity() call, which dereferences the subsystem it finds
        // without a check.
        FModuleManager::Get().LoadModule(FName(TEXT("OnlineSubsystem")));
        Identity()->Login(0, FString(TEXT("Ann")));
        Identity()->Login(1, FString(TEXT("Bob")));
        // Set before StartLedger so that the ledger starts with it; it is the "budget 240" in the
        // status lines.
        Settings.DailyMinutes = 240;
        StartLedger();
        // Kept for the whole test, because the ledger finds its records by id and not by the local
        // user number that the commands take.
        Ann = Identity()->GetUniquePlayerId(0);
        Service().RegisterUser(*Ann);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the base class cleans up while the online subsystem is still
        // loaded.
        FPlayTimeLedgerTest::TearDown();
        FModuleManager::Get().UnloadModule(FName(TEXT("OnlineSubsystem")));
    }

    static IOnlineIdentityPtr Identity() { return IOnlineSubsystem::Get(FName(TEXT("Local")))->GetIdentityInterface(); }

    // The lines the command logged on LogPlayTimeLedger, as "Display: text" or "Warning: text".
    TArray<FString> Run(const TCHAR* Line)
    {
        // Must exist before the command runs, since it collects only what is logged during its
        // lifetime, and only in this category.
        FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
        // Passing GLog as the output device sends the answers to the log, where the capture sees
        // them. The test with FOutputDeviceMemory covers a different device.
        FPlayTimeLedgerCommands::Run(*Ledger, Line, *GLog);
        TArray<FString> Lines;
        for (const FLogLine& Logged : Capture.Lines())
        {
            // A level that is neither Display nor Warning becomes "Other: ", so an answer at a
            // wrong level fails the comparison instead of passing unnoticed.
            const TCHAR* Level = Logged.Verbosity == ELogVerbosity::Display   ? TEXT("Display: ")
                                 : Logged.Verbosity == ELogVerbosity::Warning ? TEXT("Warning: ")
                                                                              : TEXT("Other: ");
            Lines.Add(FString(Level) + Logged.Text);
        }
        return Lines;
    }

    // Returns the first line only, which is the complete status as long as Ann is the only
    // registered user.
    FString Status() { return Run(TEXT("STATUS"))[0]; }

    FUniqueNetIdPtr Ann;
};

TArray<FString> Lines(std::initializer_list<const TCHAR*> Texts)
{
    TArray<FString> Result;
    for (const TCHAR* Text : Texts)
    {
        Result.Add(FString(Text));
    }
    return Result;
}

TEST_F(FLedgerConsoleTest, StatusShowsOneLinePerUserWithNoneIdleAndPaused)
{
    // Play takes seconds, so this is 185 minutes for Ann. With the bonus of 15 granted next, the
    // answer's "left" is 240 + 15 - 185 = 70.
    Play(185 * 60, &*Ann, 2.0);
    EXPECT_EQ(Run(TEXT("GRANT 0 15")),
              Lines({TEXT("Display: User [Local:Ann] day 2026-12-31 played 185 min budget 240 bonus 15 left 70 "
                          "(today) limited true active window any rule default")}));

    // Bob's record starts here, so the 185 minutes already played are not his.
    Service().RegisterUser(*Identity()->GetUniquePlayerId(1));
    // While paused, Ann's count must stay at 185 through the next 400 seconds, whereas Bob's rises
    // to 5.
    Ledger->SetPaused(*Ann, true);
    Run(TEXT("LIMIT 1 false"));
    Play(400, nullptr, 2.0);
    // The lower-case word shows that commands ignore letter case. Bob's "left none" comes from his
    // limit being off, although he has a budget of 240.
    EXPECT_EQ(Run(TEXT("status")),
              Lines({TEXT("Display: User [Local:Ann] day 2026-12-31 played 185 min budget 240 bonus 15 left 70 "
                          "(today) limited true paused window any rule default"),
                     TEXT("Display: User [Local:Bob] day 2026-12-31 played 5 min budget 240 bonus 0 left none "
                          "limited false idle window any rule default")}));

    // none takes the user back to the configured budget.
    Run(TEXT("BUDGET 0 30"));
    // Gives each user a budget of their own, so the "none" sent for user 0 can be seen to reset
    // Ann alone: she is back at 240 with 70 left, and Bob keeps 90.
    Run(TEXT("BUDGET 1 90"));
    EXPECT_EQ(Run(TEXT("BUDGET 0 none"))[0],
              FString(TEXT("Display: User [Local:Ann] day 2026-12-31 played 185 min budget 240 bonus 15 left 70 "
                           "(today) limited true paused window any rule default")));
    // Minutes counted while the limit was off still count once it is on again: 90 - 5 = 85.
    EXPECT_EQ(Run(TEXT("LIMIT 1 TRUE"))[0],
              FString(TEXT("Display: User [Local:Bob] day 2026-12-31 played 5 min budget 90 bonus 0 left 85 "
                           "(today) limited true idle window any rule default")));
}

TEST_F(FLedgerConsoleTest, HistoryListsKeptDaysNewestFirst)
{
    // Fills 2026-12-31 with 95 minutes, so that the history has an older day and the week a sum
    // that spans the turn of the year.
    Play(95 * 60, &*Ann, 2.0);
    // The day's first pass ends the jump's capped gap on the day before; then 10 min and a bit.
    Clocks.Advance(24 * 3600.0);
    // The 30 extra seconds show that the answer counts full minutes: 10 min 30 s is listed as 10.
    // The week's total is 95 + 10 = 105, while the month, begun on this day, has just the 10. The
    // bonus of -5 is listed with its day but taken from neither sum.
    Play(10 * 60 + 30, &*Ann, 2.0);
    Run(TEXT("GRANT 0 -5"));
    // 2027-01-01 is a Friday: its week began on 2026-12-28, its month that day.
    EXPECT_EQ(Run(TEXT("HISTORY 0")), Lines({TEXT("Display: 2027-01-01 played 10 min bonus -5"),
                                             TEXT("Display: 2026-12-31 played 95 min bonus 0"),
                                             TEXT("Display: week from 2026-12-28 played 105 min"),
                                             TEXT("Display: month from 2027-01-01 played 10 min")}));
    // DAYS shortens only the list of days. The week still says 105 minutes, including the 95 of
    // the day no longer listed.
    EXPECT_EQ(Run(TEXT("HISTORY 0 1")), Lines({TEXT("Display: 2027-01-01 played 10 min bonus -5"),
                                               TEXT("Display: week from 2026-12-28 played 105 min"),
                                               TEXT("Display: month from 2027-01-01 played 10 min")}));
    // A registered user without any play gets an ordinary answer with zero sums, not a Warning.
    Service().RegisterUser(*Identity()->GetUniquePlayerId(1));
    EXPECT_EQ(Run(TEXT("HISTORY 1")),
              Lines({TEXT("Display: No days kept for [Bob]"), TEXT("Display: week from 2026-12-28 played 0 min"),
                     TEXT("Display: month from 2027-01-01 played 0 min")}));
}

TEST_F(FLedgerConsoleTest, BadLinesGetOneWarningSayingWhatWasExpectedAndChangeNothing)
{
    // Gives the status a minute that isn't zero, so a bad line that reset the count would show in
    // the comparison.
    Play(60, &*Ann, 2.0);
    const FString Before = Status();
    // Many rows sit just past a limit: 1441 is one more than the minutes of a day (24 * 60), 10081
    // one more than those of a week (7 * 1440), and 367 one more than the longest history.
    // "GRANTED" must not pass for GRANT because it begins with it. User 8 is out of range, user 3
    // is in range but nobody is logged in there, and user 1 is logged in but not registered, which
    // gets a message of its own.
    const struct
    {
        const TCHAR* Line;
        const TCHAR* Warning; // empty: only one Warning is checked
    } Cases[] = {
        {TEXT(""),
         TEXT("PlayTimeLedger: expected one of STATUS, GRANT, BUDGET, LIMIT, HISTORY, WINDOWS, WEEKLY, MONTHLY, ZONE, "
              "PAIR, REQUEST, UNLOCK, LANGUAGE, DATE, RULES, got the end of the line")},
        {TEXT("FROB 0"), TEXT("PlayTimeLedger: expected one of STATUS, GRANT, BUDGET, LIMIT, HISTORY, WINDOWS, WEEKLY, "
                              "MONTHLY, ZONE, PAIR, REQUEST, UNLOCK, LANGUAGE, DATE, RULES, got \"FROB\"")},
        {TEXT("GRANTED 0 5"), TEXT("")},
        {TEXT("STATUS now"), TEXT("PlayTimeLedger STATUS: expected nothing more, got \"now\"")},
        {TEXT("GRANT"), TEXT("PlayTimeLedger GRANT N MINUTES: expected N, the number of a logged-in local user from 0 "
                             "to 7, got the end of the line")},
        {TEXT("GRANT x 5"), TEXT("")},
        {TEXT("GRANT 8 5"), TEXT("")},
        {TEXT("GRANT -1 5"), TEXT("")},
        {TEXT("GRANT 3 5"), TEXT("PlayTimeLedger GRANT N MINUTES: expected N, the number of a logged-in local user "
                                 "from 0 to 7, got \"3\"")},
        {TEXT("GRANT 0"), TEXT("")},
        {TEXT("GRANT 0 1441"), TEXT("PlayTimeLedger GRANT N MINUTES: expected MINUTES, a whole number from -1440 to "
                                    "1440, got \"1441\"")},
        {TEXT("GRANT 0 -1441"), TEXT("")},
        {TEXT("GRANT 0 5x"), TEXT("")},
        {TEXT("GRANT 0 99999999999"), TEXT("")},
        // The INI's rule: decimal only.
        {TEXT("GRANT 0 0x10"), TEXT("PlayTimeLedger GRANT N MINUTES: expected MINUTES, a whole number from -1440 to "
                                    "1440, got \"0x10\"")},
        {TEXT("GRANT 0 5 5"), TEXT("PlayTimeLedger GRANT N MINUTES: expected nothing more, got \"5\"")},
        {TEXT("GRANT 1 5"), TEXT("PlayTimeLedger GRANT N MINUTES: expected a user registered with the ledger, got "
                                 "[Bob]")},
        {TEXT("BUDGET 0 -1"), TEXT("")},
        {TEXT("BUDGET 0 1441"), TEXT("PlayTimeLedger BUDGET N MINUTES|none: expected MINUTES or none, a whole number "
                                     "from 0 to 1440, got \"1441\"")},
        {TEXT("BUDGET 0 nothing"), TEXT("")},
        {TEXT("BUDGET 0"), TEXT("")},
        {TEXT("LIMIT 0 maybe"), TEXT("PlayTimeLedger LIMIT N true|false: expected true or false, got \"maybe\"")},
        {TEXT("LIMIT 0"), TEXT("")},
        {TEXT("HISTORY 0 0"), TEXT("PlayTimeLedger HISTORY N [DAYS]: expected DAYS, a whole number from 1 to 366, got "
                                   "\"0\"")},
        {TEXT("HISTORY 0 367"), TEXT("")},
        {TEXT("HISTORY 0 7 7"), TEXT("")},
        {TEXT("GRANT 0 \"\""), TEXT("")},
        {TEXT("WINDOWS 0 07:00-12:00,14:00"),
         TEXT("PlayTimeLedger WINDOWS N HOURS|any|none [DAY]: expected HOURS, HH:MM-HH:MM ranges separated by "
              "commas, any or none ('14:00' is not a range), got \"07:00-12:00,14:00\"")},
        {TEXT("WINDOWS 0 07:00-25:00"),
         TEXT("PlayTimeLedger WINDOWS N HOURS|any|none [DAY]: expected HOURS, HH:MM-HH:MM ranges separated by "
              "commas, any or none ('25:00' is past 24:00), got \"07:00-25:00\"")},
        {TEXT("WINDOWS 0 none Funday"),
         TEXT("PlayTimeLedger WINDOWS N HOURS|any|none [DAY]: expected DAY, a weekday from Monday to Sunday, got "
              "\"Funday\"")},
        {TEXT("WINDOWS 0"), TEXT("")},
        {TEXT("WINDOWS 0 24:00-07:00"), TEXT("")},
        {TEXT("WINDOWS 0 7-21"), TEXT("")},
        {TEXT("WINDOWS 0 none Friday later"), TEXT("")},
        {TEXT("WINDOWS 1 none"), TEXT("")},
        {TEXT("WEEKLY 0 10081"), TEXT("PlayTimeLedger WEEKLY N MINUTES|none: expected MINUTES or none, a whole number "
                                      "from 0 to 10080, got \"10081\"")},
        {TEXT("MONTHLY 0 -1"), TEXT("")},
        {TEXT("ZONE 0 Not/AZone"), TEXT("PlayTimeLedger ZONE N NAME|none: expected NAME or none, a time zone of the tz "
                                        "database such as Europe/Berlin, got \"Not/AZone\"")},
        {TEXT("ZONE 0"), TEXT("")},
        {TEXT("ZONE 0 ../../etc/passwd"), TEXT("")},
        {TEXT("ZONE 0 Europe/Berlin now"), TEXT("")},
    };
    for (const auto& Case : Cases)
    {
        // Names the command line in any failure below, which would otherwise not tell which row it
        // came from.
        SCOPED_TRACE(FString(Case.Line).ToUtf8().Get());
        const TArray<FString> Logged = Run(Case.Line);
        // Has to be an ASSERT because the next lines read Logged[0]; a failure ends the test and
        // skips the remaining rows.
        ASSERT_EQ(Logged.Num(), 1);
        EXPECT_TRUE(Logged[0].StartsWith(FString(TEXT("Warning: ")))) << Logged[0].ToUtf8().Get();
        // An empty expectation is recognised by its first character, the terminator. Such rows
        // check the level, the single line and the unchanged state, but not the wording.
        if (Case.Warning[0] != TEXT('\0'))
        {
            EXPECT_EQ(Logged[0], FString(TEXT("Warning: ")) + Case.Warning);
        }
        // Checked after every row rather than once at the end, so the row that changed something
        // is the one reported.
        EXPECT_EQ(Status(), Before);
    }
}

// A bonus summed past what any grant may give once would wrap or outgrow the day.
TEST_F(FLedgerConsoleTest, AGrantThatWouldTakeTodaysBonusPastADayIsRefusedAndChangesNothing)
{
    // The steps build on each other, so their order matters. From 1000, a grant of 441 would make
    // 1441 and is refused, which leaves 1000; 440 then reaches exactly 1440, which is allowed. The
    // lower bound is tried the same way: -1440 is accepted and one minute less is not. Inserting a
    // step changes the expected bonus of those after it.
    const struct
    {
        const TCHAR* Line;
        int32 Bonus; // after the line
        bool bRefused;
    } Steps[] = {
        {TEXT("GRANT 0 1000"), 1000, false},
        {TEXT("GRANT 0 441"), 1000, true},
        {TEXT("GRANT 0 440"), 1440, false},
        {TEXT("GRANT 0 1"), 1440, true},
        {TEXT("GRANT 0 -1440"), 0, false},
        {TEXT("GRANT 0 -1440"), -1440, false},
        {TEXT("GRANT 0 -1"), -1440, true},
        // A typed '+' reads, on the user's number and on the minutes.
        {TEXT("GRANT +0 +1440"), 0, false},
        {TEXT("GRANT 0 -1440"), -1440, false},
    };
    for (const auto& Step : Steps)
    {
        SCOPED_TRACE(FString(Step.Line).ToUtf8().Get());
        const TArray<FString> Logged = Run(Step.Line);
        ASSERT_EQ(Logged.Num(), 1);
        EXPECT_EQ(Logged[0].StartsWith(FString(TEXT("Warning: "))), Step.bRefused) << Logged[0].ToUtf8().Get();
        // Reads the bonus from the record instead of the answer, so a refused grant that was
        // applied all the same would be noticed.
        EXPECT_EQ(Ledger->FindUser(*Ann)->GetBonusMinutesToday(), Step.Bonus);
    }
    EXPECT_EQ(Run(TEXT("GRANT 0 1441 ")).Num(), 1);
    // The argument -1 is valid by itself. What is refused is the sum, -1440 - 1 = -1441, so the
    // message names the resulting bonus and not the argument's range as it does for 1441.
    EXPECT_EQ(Run(TEXT("GRANT 0 -1"))[0],
              FString(TEXT("Warning: PlayTimeLedger GRANT N MINUTES: today's bonus of [Ann] would be -1441 minutes, "
                           "beyond -1440..1440; nothing changed")));
}

TEST_F(FLedgerConsoleTest, TableListsEveryWordWithItsSyntax)
{
    const IConsoleSubCommands& Table = FPlayTimeLedgerCommands::GetTable();
    EXPECT_EQ(FString(Table.GetCommandWord()), FString(TEXT("PlayTimeLedger")));
    TArray<FString> Syntaxes;
    for (int32 Index = 0; Index < Table.Num(); ++Index)
    {
        const FConsoleSubCommandText& Text = Table.GetEntryText(Index);
        EXPECT_NE(Text.Summary[0], TEXT('\0'));
        // Reads the first character of Arguments to see whether there are any. An entry without
        // arguments, such as STATUS, must therefore hold an empty string and not null.
        Syntaxes.Add(*Text.Arguments ? FString(Text.Word) + TEXT(" ") + Text.Arguments : FString(Text.Word));
    }
    // Order counts in this comparison. It is the same order in which the Warning for an unknown
    // word lists the commands, so a new command has to be added in both expectations.
    EXPECT_EQ(Syntaxes,
              Lines({TEXT("STATUS"), TEXT("GRANT N MINUTES"), TEXT("BUDGET N MINUTES|none"), TEXT("LIMIT N true|false"),
                     TEXT("HISTORY N [DAYS]"), TEXT("WINDOWS N HOURS|any|none [DAY]"), TEXT("WEEKLY N MINUTES|none"),
                     TEXT("MONTHLY N MINUTES|none"), TEXT("ZONE N NAME|none"), TEXT("PAIR CODE"),
                     TEXT("REQUEST N MINUTES [NOTE]"), TEXT("UNLOCK PIN"), TEXT("LANGUAGE N LANGUAGE|none"),
                     TEXT("DATE N YYYY-MM-DD BUDGET MINUTES|HOURS RANGES|NONE|CLEAR"), TEXT("RULES YEAR [N]")}));
}

// 18:00 UTC on the 31st is 08:00 on the 1st at UTC+14 and 10:00 on the 31st at UTC-8.
TEST_F(FLedgerConsoleTest, ZoneSetsTheUsersOwnZoneWhichTheirDaysFollowAndNoneGoesBack)
{
    // ZONE answers with the status line, so the new day can be read from the answer itself,
    // without waiting for another pass.
    EXPECT_TRUE(Run(TEXT("ZONE 0 Pacific/Kiritimati"))[0].Contains(TEXT("day 2027-01-01 played 0 min")));
    EXPECT_EQ(Ledger->FindUser(*Ann)->GetSettings().TimeZone, FString(TEXT("Pacific/Kiritimati")));
    // Nothing counted on that day yet: the record goes with the zone's earlier day.
    EXPECT_TRUE(Run(TEXT("ZONE 0 America/Los_Angeles"))[0].Contains(TEXT("day 2026-12-31 played 0 min")));
    // Two minutes now count on the 31st, which makes it a day the record may no longer simply take
    // along to another date.
    Play(120, &*Ann, 2.0);
    // Once it counted, a zone whose day is earlier waits for its next day instead of going back.
    EXPECT_TRUE(Run(TEXT("ZONE 0 Pacific/Kiritimati"))[0].Contains(TEXT("day 2027-01-01 played 0 min")));
    // Nothing counted on the 1st yet: back to the INI's zone and its day, whose minutes stay.
    EXPECT_TRUE(Run(TEXT("ZONE 0 none"))[0].Contains(TEXT("day 2026-12-31")));
    TArray<FPlayTimeLedgerDay> Days;
    ASSERT_TRUE(Ledger->ReadHistory(*Ann, 1, Days)); // the day's answer is in once this one is
    // Adds 20 seconds to the 120 played before the zone changes. The 140 seconds give 2 full
    // minutes; had the day started again at zero, the next check would read 0.
    Play(20, &*Ann, 2.0);
    EXPECT_EQ(Ledger->FindUser(*Ann)->GetPlayTimeMinutes(), 2);
    // "none" leaves the user's own setting empty rather than storing the name of the configured
    // zone.
    EXPECT_TRUE(Ledger->FindUser(*Ann)->GetSettings().TimeZone.IsEmpty());
    // Kept: a new record of the user comes with it.
    Run(TEXT("ZONE 0 Pacific/Kiritimati"));
    // Registering again creates a new record, so the check after it looks the user up anew and
    // proves that the zone came from what was kept.
    Service().UnregisterUser(*Ann);
    Service().RegisterUser(*Ann);
    EXPECT_EQ(Ledger->FindUser(*Ann)->GetSettings().TimeZone, FString(TEXT("Pacific/Kiritimati")));
}
TEST_F(FLedgerConsoleTest, WindowsWeeklyAndMonthlySetTheUsersOwnAndAnswerWithTheStatus)
{
    // 2026-12-31 18:00 UTC is 19:00 in the tests' zone, a Thursday.
    EXPECT_EQ(Run(TEXT("WINDOWS 0 07:00-12:00,14:00-20:00")),
              Lines({TEXT("Display: User [Local:Ann] day 2026-12-31 played 0 min budget 240 bonus 0 left 240 (today) "
                          "limited true active window open until 20:00 rule default")}));
    // Only Thursday gets this rule, hence "rule weekday". The hours set before still hold for the
    // other days, so the next opening is Friday's 07:00.
    EXPECT_EQ(Run(TEXT("WINDOWS 0 none thursday"))[0],
              FString(TEXT("Display: User [Local:Ann] day 2026-12-31 played 0 min budget 240 bonus 0 left 240 "
                           "(today) limited true active window closed until 07:00 rule weekday")));
    // Outside the window the rate is zero even though 240 minutes of the day's budget are left.
    EXPECT_EQ(Ledger->FindUser(*Ann)->GetRewardRate(), 0.0f);
    // "left" shows the smallest remainder and names the limit it comes from. With 240 left today
    // and 100 this week the week decides; the monthly 50 set next is lower still and takes over.
    EXPECT_EQ(Run(TEXT("WEEKLY 0 100"))[0],
              FString(TEXT("Display: User [Local:Ann] day 2026-12-31 played 0 min budget 240 bonus 0 left 100 "
                           "(week) limited true active window closed until 07:00 rule weekday")));
    EXPECT_EQ(Run(TEXT("MONTHLY 0 50"))[0],
              FString(TEXT("Display: User [Local:Ann] day 2026-12-31 played 0 min budget 240 bonus 0 left 50 "
                           "(month) limited true active window closed until 07:00 rule weekday")));
    // Both limits are dropped first, so that the last answer is back at the 240 of the day and
    // shows the effect of the windows alone.
    Run(TEXT("WEEKLY 0 none"));
    Run(TEXT("MONTHLY 0 none"));
    // "any" without a day also removes the rule for Thursday, as "rule default" in the answer
    // shows.
    EXPECT_EQ(Run(TEXT("WINDOWS 0 any"))[0],
              FString(TEXT("Display: User [Local:Ann] day 2026-12-31 played 0 min budget 240 bonus 0 left 240 "
                           "(today) limited true active window any rule default")));
}

TEST_F(FLedgerConsoleTest, DateSetsTheUsersOwnOneOffDayFieldByFieldAndClearDropsIt)
{
    // The part shared by the expected answers: the tests below change the budget, the hours and
    // the rule, but never the day or the minutes played.
    const TCHAR* const Start = TEXT("Display: User [Local:Ann] day 2026-12-31 played 0 min ");
    // The pointer into the temporary FString is valid until the end of the full expression, and
    // Lines copies the text before that.
    EXPECT_EQ(Run(TEXT("DATE 0 2026-12-31 BUDGET 30")),
              Lines({*(FString(Start) +
                       TEXT("budget 30 bonus 0 left 30 (today) limited true active window any rule date"))}));
    // Setting the hours leaves the budget of 30 in place, which is what "field by field" means
    // here. The clock stands at 19:00 local time, in the gap between the two ranges, so the window
    // is closed until 20:00.
    EXPECT_EQ(Run(TEXT("DATE 0 2026-12-31 HOURS 07:00-18:00,20:00-23:00"))[0],
              FString(Start) +
                  TEXT("budget 30 bonus 0 left 30 (today) limited true active window closed until 20:00 rule date"));
    // "none" overrides both fields at once: the budget falls to 0 and the hours set before are
    // gone, so the window stays closed until midnight.
    EXPECT_EQ(Run(TEXT("date 0 2026-12-31 none"))[0],
              FString(Start) +
                  TEXT("budget 0 bonus 0 left 0 (today) limited true active window closed until 00:00 rule date"));
    // An entry for the next day is stored but must leave today's answer as it was.
    EXPECT_EQ(Run(TEXT("DATE 0 2027-01-01 BUDGET 5"))[0],
              FString(Start) +
                  TEXT("budget 0 bonus 0 left 0 (today) limited true active window closed until 00:00 rule date"));
    // Both dates are kept side by side, the earlier one first. The 31st is stored as no play, with
    // nothing left of its former budget and hours.
    EXPECT_EQ(Ledger->FindUser(*Ann)->GetSettings().Dates.ToString(),
              FString(TEXT("2026-12-31=No play; 2027-01-01=Budget 5")));
    // Removes the entry of this date alone and returns the day to the configured 240 minutes; the
    // last check of the test finds the other date still there.
    EXPECT_EQ(Run(TEXT("DATE 0 2026-12-31 CLEAR"))[0],
              FString(Start) + TEXT("budget 240 bonus 0 left 240 (today) limited true active window any rule default"));
    // The expected texts are fragments, looked for with Contains, so only the part that tells the
    // cases apart is fixed. February 30 has the right form but is not a day of the calendar, and
    // is refused as a date.
    const struct
    {
        const TCHAR* Line;
        const TCHAR* Warning;
    } Bad[] = {
        {TEXT("DATE 0 2027-02-30 BUDGET 5"), TEXT("expected the date, a date YYYY-MM-DD, got \"2027-02-30\"")},
        {TEXT("DATE 0 2027-01-02 BUDGET 1441"), TEXT("expected MINUTES")},
        {TEXT("DATE 0 2027-01-02 HOURS 25:00-26:00"), TEXT("expected RANGES")},
        {TEXT("DATE 0 2027-01-02 SOMETIMES"), TEXT("expected BUDGET, HOURS, NONE or CLEAR, got \"SOMETIMES\"")},
        {TEXT("DATE 0 2027-01-02 NONE tonight"), TEXT("expected nothing more")},
        {TEXT("DATE 0"), TEXT("expected the date")},
    };
    for (const auto& Case : Bad)
    {
        SCOPED_TRACE(FString(Case.Line).ToUtf8().Get());
        const TArray<FString> Logged = Run(Case.Line);
        ASSERT_EQ(Logged.Num(), 1);
        EXPECT_TRUE(Logged[0].StartsWith(TEXT("Warning: "))) << Logged[0].ToUtf8().Get();
        EXPECT_TRUE(Logged[0].Contains(Case.Warning)) << Logged[0].ToUtf8().Get();
    }
    // The bad lines aim at 2027-01-02 or name no valid date. An unchanged list therefore means
    // that none of them left even a partly filled entry.
    EXPECT_EQ(Ledger->FindUser(*Ann)->GetSettings().Dates.ToString(), FString(TEXT("2027-01-01=Budget 5")));
}
} // namespace

namespace
{
TEST_F(FLedgerConsoleTest, AnswersGoToTheDeviceTheExecWasGivenAndNotToTheLog)
{
    FOutputDeviceMemory Panel;
    // Opened before both commands and expected to stay empty: an answer that went to the log as
    // well as to the panel would be caught here.
    FScopedLogCapture Log(FName(TEXT("LogPlayTimeLedger")));
    FPlayTimeLedgerCommands::Run(*Ledger, TEXT("STATUS"), Panel);
    // User 7 is within the range but nobody is logged in there, so the line gives a Warning, which
    // has to reach the same device as the Display answer.
    FPlayTimeLedgerCommands::Run(*Ledger, TEXT("GRANT 7 5"), Panel);
    const TArray<FLogLine> Lines = Panel.GetLines();
    ASSERT_EQ(Lines.Num(), 2);
    EXPECT_TRUE(Lines[0].Text.StartsWith(TEXT("User [Local:Ann] day 2026-12-31")));
    EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Display);
    EXPECT_EQ(Lines[1].Verbosity, ELogVerbosity::Warning);
    EXPECT_TRUE(Log.Texts().IsEmpty()) << "an in-game panel gets the answers without filtering the log";
}

TEST_F(FLedgerConsoleTest, LanguageSetsTheUsersOwnKeptAndNoneGoesBack)
{
    EXPECT_EQ(Run(TEXT("LANGUAGE 0 de")), Lines({TEXT("Display: User [Local:Ann] texts in de")}));
    // The pointer is good only while this registration lasts; after the user is unregistered
    // below, it is looked up again before use.
    FPlayTimeLedgerUser* Record = Ledger->FindUser(*Ann);
    ASSERT_NE(Record, nullptr);
    // Lets a few seconds pass before the record's text is read. They are less than a minute, so
    // the German sentence says 0.
    Play(4, &*Ann, 2.0);
    EXPECT_EQ(Record->WarningText1, FString(TEXT("Du hast heute 0 Minuten gespielt.")));
    EXPECT_EQ(Record->GetSettings().Language, FString(TEXT("de")));
    EXPECT_EQ(Run(TEXT("LANGUAGE 0 klingon")),
              Lines({TEXT("Warning: PlayTimeLedger LANGUAGE N LANGUAGE|none: no texts in the language klingon; "
                          "nothing changed")}));
    EXPECT_EQ(Run(TEXT("LANGUAGE 0")), Lines({TEXT("Warning: PlayTimeLedger LANGUAGE N LANGUAGE|none: expected "
                                                   "LANGUAGE or none, got the end of the line")}));
    // Neither the unknown language nor the line without one may disturb the choice made before.
    EXPECT_EQ(Record->GetLanguage(), FString(TEXT("de")));

    // Kept: a later session reads it back.
    Service().UnregisterUser(*Ann);
    // Stopping the ledger and starting it again goes further than a new registration: the language
    // can't come from the old ledger's memory and must have been stored.
    StopLedger();
    StartLedger();
    Service().RegisterUser(*Ann);
    Record = Ledger->FindUser(*Ann);
    ASSERT_NE(Record, nullptr);
    EXPECT_EQ(Record->GetLanguage(), FString(TEXT("de")));
    // The answer names the language that now applies, English, and not the word "none" that was
    // typed.
    EXPECT_EQ(Run(TEXT("LANGUAGE 0 none")), Lines({TEXT("Display: User [Local:Ann] texts in en")}));
}
} // namespace
