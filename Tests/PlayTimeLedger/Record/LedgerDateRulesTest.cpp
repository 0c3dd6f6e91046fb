// Rules by date through the whole ledger on a real SQLite file: a user's one-off day holds for that
// date only (the same weekday a week later follows the week again), is kept across a restart and
// dropped after HistoryDays; the INI's one-off days and a holiday calendar read from files, a broken
// calendar giving one Warning that names its line.
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "PlayTimeLedgerCommands.h"

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr FCalendarDay Thu{2026, 12, 31};
constexpr FCalendarDay NextThu{2027, 1, 7};

class FLedgerDateRulesTest : public FPlayTimeLedgerTest
{
protected:
    void SetUp() override
    {
        FPlayTimeLedgerTest::SetUp();
        Settings.IdleTimeoutSeconds = 0.0;
    }
    // Settings from an INI text, as the module reads them, with the test's database.
    void ReadIni(const FString& IniPath, const char* Text)
    {
        std::ofstream(IniPath.ToUtf8().Get()) << Text;
        FConfigCacheIni Config;
        ASSERT_TRUE(Config.LoadFile(FString(TEXT("Engine")), IniPath).bFileFound);
        Settings = FPlayTimeLedgerSettings::ReadFromConfig(Config, FString(TEXT("Engine")));
        Settings.Database = Folder.FileText("ledger.db");
    }
    void WriteFile(const char* Name, const char* Text) { std::ofstream(Folder.File(Name)) << Text; }
    // Local time at UTC+01:00, the tests' zone.
    void JumpTo(const FCalendarDay& Day, int32 Hour, int32 Minute)
    {
        const double Utc = static_cast<double>(Day.ToDaysSinceEpoch()) * 86400.0 + (Hour - 1) * 3600 + Minute * 60;
        const double Seconds = Utc - FWallClock::UtcSeconds();
        Play(Seconds, &*Ann, Seconds);
    }
    FString Status()
    {
        FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
        FPlayTimeLedgerCommands::Run(*Ledger, TEXT("STATUS"), *GLog);
        const TArray<FString> Texts = Capture.Texts();
        return Texts.IsEmpty() ? FString() : Texts[0];
    }
    void ExpectStatusHas(const TCHAR* Part)
    {
        const FString Line = Status();
        EXPECT_TRUE(Line.Contains(Part)) << Line.ToUtf8().Get() << "\n  lacks: " << FString(Part).ToUtf8().Get();
    }
    FPlayTimeLedgerUser& Restart()
    {
        StopLedger();
        StartLedger();
        return Register(Ann);
    }

    FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
};

FPlayTimeLedgerDayRule RuleOf(const TCHAR* Text)
{
    FPlayTimeLedgerDayRule Rule;
    FString Error;
    EXPECT_TRUE(FPlayTimeLedgerDates::ParseRule(FString(Text), Rule, Error)) << Error.ToUtf8().Get();
    return Rule;
}
} // namespace

TEST_F(FLedgerDateRulesTest, AOneOffDayHoldsForItsDateOnlyIsKeptAndGoesAfterHistoryDays)
{
    Settings.DailyMinutes = 60;
    Settings.AllowedHours.Set(FPlayTimeLedgerDayWindows::Parse(TEXT("07:00-21:00")).Windows.GetValue(), {});
    Settings.HistoryDays = 7;
    StartLedger();
    FPlayTimeLedgerUser* Record = &Register(Ann);
    ASSERT_TRUE(Ledger->SetDate(*Ann, Thu, RuleOf(TEXT("Budget 120, Hours 07:00-00:30"))));
    ExpectStatusHas(TEXT("budget 120 bonus 0 left 120 (today) limited true active window open until 00:30 rule date"));
    JumpTo(Thu, 21, 30);
    EXPECT_EQ(Record->GetRewardRate(), 1.0f);

    Record = &Restart();
    EXPECT_EQ(Record->GetSettings().Dates.ToString(), FString(TEXT("2026-12-31=Budget 120, Hours 07:00-00:30")));
    ExpectStatusHas(TEXT("budget 120"));
    JumpTo(Thu.Next(), 0, 31);
    EXPECT_EQ(Record->GetRewardRate(), 0.0f);

    // A week later the same weekday follows the week's rules again; the date is HistoryDays old, kept.
    JumpTo(NextThu, 21, 30);
    EXPECT_EQ(Record->GetRewardRate(), 0.0f);
    ExpectStatusHas(TEXT("day 2027-01-07 played 0 min budget 60 bonus 0 left 60 (today) limited true active "
                         "window closed until 07:00 rule default"));
    EXPECT_FALSE(Record->GetSettings().Dates.IsEmpty());
    // A day later it is older than HistoryDays: gone from the settings and from the store.
    JumpTo(NextThu.Next(), 12, 0);
    EXPECT_TRUE(Record->GetSettings().Dates.IsEmpty());
    Record = &Restart();
    EXPECT_TRUE(Record->GetSettings().Dates.IsEmpty());
}

TEST_F(FLedgerDateRulesTest, TheInisDatesAndAHolidayCalendarBesideItDecideTheirDays)
{
    WriteFile("Holidays.ics",
              "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
              "BEGIN:VEVENT\r\nUID:1\r\nDTSTART;VALUE=DATE:20270101\r\nSUMMARY:New Year\r\nEND:VEVENT\r\n"
              "BEGIN:VEVENT\r\nUID:2\r\nDTSTART;VALUE=DATE:20270104\r\nDTEND;VALUE=DATE:20270106\r\n"
              "SUMMARY:Winter break\r\nEND:VEVENT\r\n"
              "BEGIN:VEVENT\r\nUID:3\r\nDTSTART:20270108T150000Z\r\nSUMMARY:Timed\r\nEND:VEVENT\r\n"
              "END:VCALENDAR\r\n");
    // The INI sits in the test's folder, the working directory elsewhere: the calendar is found beside it.
    ReadIni(Folder.FileText("Engine.ini"), "[PlayTimeLedger]\nUtcOffsetMinutes=60\nDailyMinutes=60\n"
                                           "HolidayCalendar=Holidays.ics\nHolidayMinutes=180\n"
                                           "HolidayAllowedHours=09:00-20:00\n"
                                           "[PlayTimeLedger.Dates]\n2027-01-05=Budget 30\n2027-01-06=No play\n");
    EXPECT_EQ(Settings.Holidays.Num(), 3);
    Settings.IdleTimeoutSeconds = 0.0;
    StartLedger();
    Register(Ann);
    const struct
    {
        FCalendarDay Day;
        const TCHAR* Status;
    } Days[] = {
        {{2027, 1, 1},
         TEXT("budget 180 bonus 0 left 180 (today) limited true active window open until 20:00 rule holiday")},
        {{2027, 1, 4},
         TEXT("budget 180 bonus 0 left 180 (today) limited true active window open until 20:00 rule holiday")},
        {{2027, 1, 5}, TEXT("budget 30 bonus 0 left 30 (today) limited true active window open until 20:00 rule date")},
        {{2027, 1, 6}, TEXT("budget 0 bonus 0 left 0 (today) limited true active window closed until 00:00 rule date")},
        {{2027, 1, 8}, TEXT("budget 60 bonus 0 left 60 (today) limited true active window any rule default")},
    };
    for (const auto& Case : Days)
    {
        SCOPED_TRACE(Case.Day.ToString().ToUtf8().Get());
        JumpTo(Case.Day, 12, 0);
        ExpectStatusHas(Case.Status);
    }
}

TEST_F(FLedgerDateRulesTest, ABrokenCalendarIsOneWarningNamingItsLineAndTheRulesGoOnWithoutIt)
{
    const struct
    {
        const char* Name;
        const char* Text;
        const TCHAR* Warning;
    } Cases[] = {
        {"a bad date",
         "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:1\nDTSTART;VALUE=DATE:2027XX06\nEND:VEVENT\n"
         "END:VCALENDAR\n",
         TEXT("line 5: ")},
        {"a line of no property",
         "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:1\nDTSTART;VALUE=DATE:20270106\n"
         "END:VEVENT\nthis is no calendar line\nEND:VCALENDAR\n",
         TEXT("line 7: ")},
        {"no calendar at all", "Holidays: 2027-01-06\n", TEXT("line 1: not an iCalendar file")},
        // Opening a pipe would wait for a writer that never comes.
        {"a pipe of that name", nullptr, TEXT("could not read")},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        unlink(Folder.File("Holidays.ics").c_str());
        if (Case.Text)
        {
            WriteFile("Holidays.ics", Case.Text);
        }
        else
        {
            ASSERT_EQ(mkfifo(Folder.File("Holidays.ics").c_str(), 0600), 0);
        }
        FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
        ReadIni(Folder.FileText("Engine.ini"), "[PlayTimeLedger]\nHolidayCalendar=Holidays.ics\nHolidayMinutes=180\n");
        const TArray<FString> Texts = Capture.Texts();
        ASSERT_EQ(Texts.Num(), 1);
        EXPECT_TRUE(Texts[0].Contains(Case.Warning)) << Texts[0].ToUtf8().Get();
        EXPECT_TRUE(Texts[0].Contains(TEXT("Holidays.ics"))) << Texts[0].ToUtf8().Get();
        EXPECT_TRUE(Texts[0].EndsWith(TEXT("the rules apply without holidays"))) << Texts[0].ToUtf8().Get();
        EXPECT_TRUE(Settings.Holidays.IsEmpty());
        EXPECT_EQ(Settings.HolidayMinutes, TOptional<int32>(180));
    }
    // A bad line of [PlayTimeLedger.Dates] is left out with one Warning; the good ones stay.
    FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
    ReadIni(Folder.FileText("Engine.ini"),
            "[PlayTimeLedger.Dates]\n2027-01-05=Budget 30\n2027-01-06=Sleep in\nTomorrow=No play\n");
    EXPECT_EQ(Settings.Dates.ToString(), FString(TEXT("2027-01-05=Budget 30")));
    ASSERT_EQ(Capture.Texts().Num(), 2);
    EXPECT_TRUE(Capture.Texts()[0].Contains(TEXT("[PlayTimeLedger.Dates] 2027-01-06=Sleep in: expected")))
        << Capture.Texts()[0].ToUtf8().Get();
    EXPECT_TRUE(Capture.Texts()[1].Contains(TEXT("Tomorrow=No play"))) << Capture.Texts()[1].ToUtf8().Get();
}
