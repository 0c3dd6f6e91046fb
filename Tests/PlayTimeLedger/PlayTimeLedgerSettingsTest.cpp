// Section [PlayTimeLedger] of the engine INI: every key read, absent keys at their defaults, a bad
// value of a limit key applying its fallback with an Error, any other bad value keeping its default
// with a Warning; each message names the file, the key and the value.
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "Time/TimeZone.h"

namespace
{
// Every test gets its own fixture object, so Config starts empty each time. GoogleTest builds the
// members before SetUp and destroys them after TearDown, so File and Config exist outside the span
// between Init and Exit; a new member that needs the core running has to be made in SetUp instead.
class FPlayTimeLedgerSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { FCoreLifecycle::Init(); }
    void TearDown() override { FCoreLifecycle::Exit(); }

    // Each call reads only the text given, under the name the messages show.
    FPlayTimeLedgerSettings Read(const TCHAR* Ini)
    {
        // Most tests call Read several times under the one name. Unloading first keeps a key of an
        // earlier text from carrying over into the next, which would make an absent key look set
        // and hide its default.
        Config.UnloadFile(File);
        Config.LoadFromText(File, FString(Ini));
        // The settings come back by value, so a test can hold the result of one Read while it
        // makes another, as the first test does with Defaults and Set.
        return FPlayTimeLedgerSettings::ReadFromConfig(Config, File);
    }

    // What a log line looks like in the expectations below.
    static TArray<FString> Messages(const FScopedLogCapture& Capture)
    {
        // Keeps the lines in the order they were logged, so comparing the whole array checks the
        // number of messages as well as their text.
        TArray<FString> Texts;
        for (const FLogLine& Line : Capture.Lines())
        {
            // A line of some other verbosity is kept under "Other: " rather than skipped, so an
            // unexpected one makes the comparison fail instead of going unseen.
            const TCHAR* Level = Line.Verbosity == ELogVerbosity::Error     ? TEXT("Error: ")
                                 : Line.Verbosity == ELogVerbosity::Warning ? TEXT("Warning: ")
                                                                            : TEXT("Other: ");
            Texts.Add(FString(Level) + Line.Text);
        }
        return Texts;
    }

    // Serves both as the name the text is loaded under and as the file name the messages show. The
    // tables below spell "Saved/Engine.ini" out, so a change here has to be made in each expected
    // message too.
    const FString File = FString(TEXT("Saved/Engine.ini"));
    FConfigCacheIni Config;
};

// Keeps an unset limit apart from a limit of zero: the first prints "-", the second "0".
// DailyMinutes=0 must give "mon 0", while a section without the key gives "mon -".
FString Minutes(const TOptional<int32>& Value)
{
    // The condition asks whether the optional is set, not whether its number is nonzero, so a set
    // 0 still reaches Printf.
    return Value ? FString::Printf(TEXT("%d"), Value.GetValue()) : FString(TEXT("-"));
}

// Three states have to stay distinct here: no hours configured ("-"), and the set values that
// print as "any" and "none". The row with MondayAllowedHours=any relies on it, since it expects
// "any" and not "-".
FString Hours(const TOptional<FPlayTimeLedgerDayWindows>& Windows)
{
    return Windows ? Windows->ToString() : FString(TEXT("-"));
}

// The limits and the timings in one line, unset as "-".
FString Describe(const FPlayTimeLedgerSettings& Settings)
{
    // Monday and Tuesday are enough to show both an every-day key and a weekday's own key:
    // MondayMinutes=lots beside DailyMinutes=120 gives "mon 60 tue 120". %g drops trailing zeros,
    // so 5.0 prints as "5" and the tables can use short numbers. The strings behind the * pointers
    // are partly temporaries that live until the end of this full expression; a pointer stored in
    // a variable beforehand would dangle.
    return FString::Printf(TEXT("mon %s tue %s week %s month %s hours %s/%s gap %g flush %g wait %g back %d zone %s"),
                           *Minutes(Settings.GetConfiguredBudget(EDayOfWeek::Monday)),
                           *Minutes(Settings.GetConfiguredBudget(EDayOfWeek::Tuesday)),
                           *Minutes(Settings.WeeklyMinutes), *Minutes(Settings.MonthlyMinutes),
                           *Hours(Settings.AllowedHours.ForDay(EDayOfWeek::Monday)),
                           *Hours(Settings.AllowedHours.ForDay(EDayOfWeek::Tuesday)), Settings.MaxCountedGapSeconds,
                           Settings.FlushIntervalSeconds, Settings.ShutdownWaitSeconds, Settings.MaxClockBackDays,
                           Settings.TimeZone.IsEmpty() ? TEXT("-") : *Settings.TimeZone);
}

// Reads an empty section first and then one that sets many keys, each to something other than its
// default, so a key that is ignored cannot pass by matching the default. A new key needs a line in
// both halves.
TEST_F(FPlayTimeLedgerSettingsTest, EveryKeyIsReadAndAbsentKeysKeepTheirDefaults)
{
    const FPlayTimeLedgerSettings Defaults = Read(TEXT("[PlayTimeLedger]\n"));
    EXPECT_FALSE(Defaults.bEnabled);
    EXPECT_EQ(Defaults.Database, FString(TEXT("Saved/PlayTimeLedger.db")));
    EXPECT_EQ(Defaults.IdleTimeoutSeconds, 300.0);
    EXPECT_EQ(Defaults.MaxCountedGapSeconds, 5.0);
    EXPECT_EQ(Defaults.FlushIntervalSeconds, 10.0);
    EXPECT_EQ(Defaults.ShutdownWaitSeconds, 3.0);
    EXPECT_EQ(Defaults.MaxClockBackDays, 2);
    EXPECT_TRUE(Defaults.OutboxPath.IsEmpty());
    EXPECT_TRUE(Defaults.TimeZone.IsEmpty());
    // Minutes after midnight: 240 is 04:00. The key itself is written as a time of day, as the
    // 5:30 further down shows.
    EXPECT_EQ(Defaults.DayStartsAtMinutes, 240);
    // Unset is a state of its own and differs from an offset of 0, which would fix the calendar to
    // UTC.
    EXPECT_FALSE(Defaults.UtcOffsetMinutes.IsSet());
    EXPECT_TRUE(Defaults.bLimitedByDefault);
    EXPECT_FALSE(Defaults.DailyMinutes.IsSet());
    EXPECT_FALSE(Defaults.bRequestExitWhenSpent);
    // With neither a zone name nor an offset configured, the calendar takes the machine's local
    // zone.
    EXPECT_TRUE(Defaults.MakeCalendar().GetZone().IsLocal());
    // A plan built with no arguments has no hours for any day checked here; Describe prints such a
    // day as "-".
    EXPECT_TRUE(Defaults.AllowedHours == FPlayTimeLedgerWindowPlan());
    EXPECT_EQ(Defaults.WindowWarningMinutes, 10);
    EXPECT_FALSE(Defaults.WeeklyMinutes.IsSet());
    EXPECT_FALSE(Defaults.MonthlyMinutes.IsSet());
    EXPECT_EQ(Defaults.WeekStartsOn, EDayOfWeek::Monday);
    EXPECT_EQ(Defaults.Store, EPlayTimeLedgerStore::Sqlite);
    EXPECT_TRUE(Defaults.ConnectionString.IsEmpty());

    // The values also probe the parsing: a one-digit hour, a negative offset, names in differing
    // case, hours that run past midnight, and a value that contains equals signs.
    // FridayAllowedHours stands before AllowedHours and SundayAllowedHours after it, so both
    // orders are covered.
    const FPlayTimeLedgerSettings Set = Read(TEXT("[PlayTimeLedger]\nbEnabled=True\nDatabase=:memory:\n"
                                                  "IdleTimeoutSeconds=0\nMaxCountedGapSeconds=2.5\n"
                                                  "FlushIntervalSeconds=20\nDayStartsAt=5:30\nUtcOffsetMinutes=-300\n"
                                                  "ShutdownWaitSeconds=1.5\nMaxClockBackDays=7\n"
                                                  "OutboxPath=Saved/Elsewhere.db\n"
                                                  "bLimitedByDefault=False\nDailyMinutes=120\nSundayMinutes=0\n"
                                                  "bRequestExitWhenSpent=True\nFridayAllowedHours=20:00-01:00\n"
                                                  "AllowedHours=07:00-12:00,14:00-21:00\nSundayAllowedHours=none\n"
                                                  "WindowWarningMinutes=0\nWeeklyMinutes=600\n"
                                                  "MonthlyMinutes=2400\nWeekStartsOn=sunday\nStore=Postgres\n"
                                                  "ConnectionString=host=db dbname=playtime user=game\n"));
    EXPECT_TRUE(Set.bEnabled);
    EXPECT_EQ(Set.Database, FString(TEXT(":memory:")));
    // Zero lies inside the accepted range of 0 to 86400 seconds and must be stored as given, not
    // replaced by the default of 300.
    EXPECT_EQ(Set.IdleTimeoutSeconds, 0.0);
    EXPECT_EQ(Set.MaxCountedGapSeconds, 2.5);
    EXPECT_EQ(Set.FlushIntervalSeconds, 20.0);
    EXPECT_EQ(Set.ShutdownWaitSeconds, 1.5);
    EXPECT_EQ(Set.MaxClockBackDays, 7);
    EXPECT_EQ(Set.OutboxPath, FString(TEXT("Saved/Elsewhere.db")));
    // The hour may have a single digit: 5:30 becomes 5 * 60 + 30 = 330 minutes after midnight.
    EXPECT_EQ(Set.DayStartsAtMinutes, 5 * 60 + 30);
    EXPECT_EQ(Set.UtcOffsetMinutes, TOptional<int32>(-300));
    EXPECT_FALSE(Set.bLimitedByDefault);
    EXPECT_TRUE(Set.bRequestExitWhenSpent);
    // No MondayMinutes is given, so Monday takes the 120 of DailyMinutes.
    EXPECT_EQ(Set.GetConfiguredBudget(EDayOfWeek::Monday), TOptional<int32>(120));
    // Sunday's own 0 wins over the 120 of DailyMinutes. Code that took 0 for "not set" would hand
    // Sunday two hours here.
    EXPECT_EQ(Set.GetConfiguredBudget(EDayOfWeek::Sunday), TOptional<int32>(0));
    // A weekday's hours win over AllowedHours wherever it stands in the file.
    EXPECT_EQ(Set.AllowedHours.ForDay(EDayOfWeek::Monday)->ToString(), FString(TEXT("07:00-12:00,14:00-21:00")));
    // A range whose end is earlier than its start crosses midnight. It stays one range under the
    // day it starts on, and prints as it was written.
    EXPECT_EQ(Set.AllowedHours.ForDay(EDayOfWeek::Friday)->ToString(), FString(TEXT("20:00-01:00")));
    // "none" is a set value that prints as "none". Were it stored as unset, the day would look as
    // if no hours had been configured at all.
    EXPECT_EQ(Set.AllowedHours.ForDay(EDayOfWeek::Sunday)->ToString(), FString(TEXT("none")));
    EXPECT_EQ(Set.WindowWarningMinutes, 0);
    EXPECT_EQ(Set.WeeklyMinutes, TOptional<int32>(600));
    EXPECT_EQ(Set.MonthlyMinutes, TOptional<int32>(2400));
    // Weekday names read without regard to case, but only in full: "sunday" works here, while
    // "Mon" is refused in the next test.
    EXPECT_EQ(Set.WeekStartsOn, EDayOfWeek::Sunday);
    EXPECT_EQ(Set.Store, EPlayTimeLedgerStore::Postgres);
    // Only the first equals sign parts the key from the value; the later ones and the blanks
    // belong to the connection string.
    EXPECT_EQ(Set.ConnectionString, FString(TEXT("host=db dbname=playtime user=game")));
}

// Each row gives one bad line and expects exactly one Warning, with the settings as they would be
// without that line. The rows cover an empty value, a wrong word, and numbers just outside or far
// from their range.
TEST_F(FPlayTimeLedgerSettingsTest, BadValueOfAKeyThatLimitsNothingKeepsTheDefaultWithOneWarning)
{
    // UtcOffsetMinutes=1081 is one past the bound of 18 hours (18 * 60 = 1080). The 0x3C row tests
    // something else: as hexadecimal it would be 60, well within the range, so its refusal shows
    // that the notation itself is not accepted. "Database=" shows that a key present with nothing
    // after it counts as a bad value, not as an absent key.
    const struct
    {
        const TCHAR* Line;
        // The text without its level; the loop puts "Warning: " in front, so a message logged as
        // an Error fails the row.
        const TCHAR* Warning;
    } Cases[] = {
        {TEXT("bEnabled=maybe"),
         TEXT("Saved/Engine.ini [PlayTimeLedger] bEnabled=maybe: expected True or False; the default stays")},
        {TEXT("Database="),
         TEXT("Saved/Engine.ini [PlayTimeLedger] Database=: expected a file path or :memory:; the default stays")},
        {TEXT("IdleTimeoutSeconds=-1"), TEXT("Saved/Engine.ini [PlayTimeLedger] IdleTimeoutSeconds=-1: expected "
                                             "seconds from 0 to 86400; the default stays")},
        {TEXT("DayStartsAt=25:00"), TEXT("Saved/Engine.ini [PlayTimeLedger] DayStartsAt=25:00: expected a local time "
                                         "HH:MM from 00:00 to 23:59; the default stays")},
        {TEXT("UtcOffsetMinutes=1081"), TEXT("Saved/Engine.ini [PlayTimeLedger] UtcOffsetMinutes=1081: expected whole "
                                             "minutes from -1080 to 1080; the default stays")},
        {TEXT("UtcOffsetMinutes=0x3C"), TEXT("Saved/Engine.ini [PlayTimeLedger] UtcOffsetMinutes=0x3C: expected whole "
                                             "minutes from -1080 to 1080; the default stays")},
        {TEXT("WindowWarningMinutes=-1"), TEXT("Saved/Engine.ini [PlayTimeLedger] WindowWarningMinutes=-1: expected "
                                               "whole minutes from 0 to 1440; the default stays")},
        {TEXT("WeekStartsOn=Mon"), TEXT("Saved/Engine.ini [PlayTimeLedger] WeekStartsOn=Mon: expected a weekday, "
                                        "Monday to Sunday; the default stays")},
        {TEXT("Store=mysql"),
         TEXT("Saved/Engine.ini [PlayTimeLedger] Store=mysql: expected sqlite, postgres or server; the default stays")},
    };
    // Built without any config, from the struct's own initial values. The first test pins the
    // numbers an empty section gives; this one only needs something to compare against.
    const FPlayTimeLedgerSettings Defaults{};
    for (const auto& Case : Cases)
    {
        // Adds the INI line to any failure below, which would otherwise not tell which row of the
        // table it came from.
        SCOPED_TRACE(FString(Case.Line).ToUtf8().Get());
        // Must exist before Read, because the messages are logged while the keys are being read. A
        // new capture for each row keeps the lines of one row out of the next.
        FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
        const FPlayTimeLedgerSettings Settings = Read(*(FString(TEXT("[PlayTimeLedger]\n")) + Case.Line));
        EXPECT_EQ(Messages(Capture), TArray<FString>({FString(TEXT("Warning: ")) + Case.Warning}));
        // The fields of the other keys are compared as well, so a bad value that disturbed a
        // neighbouring setting would show. Describe then covers the limits, the timings and the
        // zone in one go.
        EXPECT_EQ(Settings.bEnabled, Defaults.bEnabled);
        EXPECT_EQ(Settings.Database, Defaults.Database);
        EXPECT_EQ(Settings.Store, Defaults.Store);
        EXPECT_EQ(Settings.IdleTimeoutSeconds, Defaults.IdleTimeoutSeconds);
        EXPECT_EQ(Settings.DayStartsAtMinutes, Defaults.DayStartsAtMinutes);
        EXPECT_FALSE(Settings.UtcOffsetMinutes.IsSet());
        EXPECT_EQ(Settings.WindowWarningMinutes, Defaults.WindowWarningMinutes);
        EXPECT_EQ(Settings.WeekStartsOn, Defaults.WeekStartsOn);
        EXPECT_EQ(Describe(Settings), Describe(Defaults));
    }
}

// A bad limit used to leave no limit at all (DailyMinutes=abc: no budget), a gap under a second counted
// nothing, and 0x20 read as 32 where the console refuses it.
TEST_F(FPlayTimeLedgerSettingsTest, BadLimitAppliesItsFallbackWithAnErrorAndRangesHoldToTheirBounds)
{
    // The fallbacks and bounds follow from a day's figures. A bad budget gives 60 minutes, a bad
    // week 7 * 60 = 420 and a bad month 31 * 60 = 1860; the largest values are 1440, 7 * 1440 =
    // 10080 and 31 * 1440 = 44640. Several keys have a row on the bound and one just past it, such
    // as 10080 and 10081, so an off-by-one in a range check fails one of the two.
    const struct
    {
        // One or more INI lines parted by \n, placed straight after the section header. The row
        // with quotes and blanks around 1440 reads as plain 1440. In the row where AllowedHours is
        // bad, Monday has its own valid "any" and keeps it, Tuesday takes 07:00-21:00, and only
        // one message appears: days that inherit the fallback do not log it again.
        const TCHAR* Lines;
        // Holds the full line, unaffected parts included. With only TuesdayAllowedHours bad,
        // Monday must stay "-": the fallback hours go to the day whose key was bad and do not
        // spread to the rest of the week.
        const TCHAR* Expected; // Describe's answer
        const TCHAR* Message;  // the one line logged, with its level; empty: none
    } Cases[] = {
        {TEXT(""), TEXT("mon - tue - week - month - hours -/- gap 5 flush 10 wait 3 back 2 zone -"), TEXT("")},
        // Budgets: 60 for any bad value, a bad weekday beside a good DailyMinutes included.
        {TEXT("DailyMinutes=abc"), TEXT("mon 60 tue 60 week - month - hours -/- gap 5 flush 10 wait 3 back 2 zone -"),
         TEXT("Error: Saved/Engine.ini [PlayTimeLedger] DailyMinutes=abc: expected whole minutes from 0 to 1440; 60 "
              "applies")},
        {TEXT("DailyMinutes=-5"), TEXT("mon 60 tue 60 week - month - hours -/- gap 5 flush 10 wait 3 back 2 zone -"),
         TEXT("Error: Saved/Engine.ini [PlayTimeLedger] DailyMinutes=-5: expected whole minutes from 0 to 1440; 60 "
              "applies")},
        {TEXT("DailyMinutes=60.5"), TEXT("mon 60 tue 60 week - month - hours -/- gap 5 flush 10 wait 3 back 2 zone -"),
         TEXT("Error: Saved/Engine.ini [PlayTimeLedger] DailyMinutes=60.5: expected whole minutes from 0 to 1440; 60 "
              "applies")},
        {TEXT("DailyMinutes=0x20"), TEXT("mon 60 tue 60 week - month - hours -/- gap 5 flush 10 wait 3 back 2 zone -"),
         TEXT("Error: Saved/Engine.ini [PlayTimeLedger] DailyMinutes=0x20: expected whole minutes from 0 to 1440; 60 "
              "applies")},
        {TEXT("DailyMinutes=-1"), TEXT("mon 60 tue 60 week - month - hours -/- gap 5 flush 10 wait 3 back 2 zone -"),
         TEXT("Error: Saved/Engine.ini [PlayTimeLedger] DailyMinutes=-1: expected whole minutes from 0 to 1440; 60 "
              "applies")},
        {TEXT("DailyMinutes=0"), TEXT("mon 0 tue 0 week - month - hours -/- gap 5 flush 10 wait 3 back 2 zone -"),
         TEXT("")},
        {TEXT("DailyMinutes=\" 1440 \""),
         TEXT("mon 1440 tue 1440 week - month - hours -/- gap 5 flush 10 wait 3 back 2 zone -"), TEXT("")},
        {TEXT("DailyMinutes=1441"), TEXT("mon 60 tue 60 week - month - hours -/- gap 5 flush 10 wait 3 back 2 zone -"),
         TEXT("Error: Saved/Engine.ini [PlayTimeLedger] DailyMinutes=1441: expected whole minutes from 0 to 1440; 60 "
              "applies")},
        {TEXT("DailyMinutes=120\nMondayMinutes=lots"),
         TEXT("mon 60 tue 120 week - month - hours -/- gap 5 flush 10 wait 3 back 2 zone -"),
         TEXT("Error: Saved/Engine.ini [PlayTimeLedger] MondayMinutes=lots: expected whole minutes from 0 to 1440; 60 "
              "applies")},
        // Caps: a bad one is 60 minutes a day over the week's or the month's days.
        {TEXT("WeeklyMinutes=abc"), TEXT("mon - tue - week 420 month - hours -/- gap 5 flush 10 wait 3 back 2 zone -"),
         TEXT("Error: Saved/Engine.ini [PlayTimeLedger] WeeklyMinutes=abc: expected whole minutes from 0 to 10080; 420 "
              "applies")},
        {TEXT("WeeklyMinutes=10080"),
         TEXT("mon - tue - week 10080 month - hours -/- gap 5 flush 10 wait 3 back 2 zone -"), TEXT("")},
        {TEXT("WeeklyMinutes=10081"),
         TEXT("mon - tue - week 420 month - hours -/- gap 5 flush 10 wait 3 back 2 zone -"),
         TEXT("Error: Saved/Engine.ini [PlayTimeLedger] WeeklyMinutes=10081: expected whole minutes from 0 to 10080; "
              "420 applies")},
        {TEXT("MonthlyMinutes=-1"), TEXT("mon - tue - week - month 1860 hours -/- gap 5 flush 10 wait 3 back 2 zone -"),
         TEXT("Error: Saved/Engine.ini [PlayTimeLedger] MonthlyMinutes=-1: expected whole minutes from 0 to 44640; "
              "1860 applies")},
        {TEXT("MonthlyMinutes=44641"),
         TEXT("mon - tue - week - month 1860 hours -/- gap 5 flush 10 wait 3 back 2 zone -"),
         TEXT("Error: Saved/Engine.ini [PlayTimeLedger] MonthlyMinutes=44641: expected whole minutes from 0 to 44640; "
              "1860 applies")},
        // Hours: a bad weekday takes the every-day hours, and those are 07:00-21:00 when absent or bad.
        {TEXT("AllowedHours=07:00-25:00"),
         TEXT("mon - tue - week - month - hours 07:00-21:00/07:00-21:00 gap 5 flush 10 wait 3 back 2 zone -"),
         TEXT("Error: Saved/Engine.ini [PlayTimeLedger] AllowedHours=07:00-25:00: expected HH:MM-HH:MM ranges "
              "separated by commas, any or none ('25:00' is past 24:00); 07:00-21:00 applies")},
        {TEXT("AllowedHours=08:00-12:00\nTuesdayAllowedHours=7-21"),
         TEXT("mon - tue - week - month - hours 08:00-12:00/08:00-12:00 gap 5 flush 10 wait 3 back 2 zone -"),
         TEXT("Error: Saved/Engine.ini [PlayTimeLedger] TuesdayAllowedHours=7-21: expected HH:MM-HH:MM ranges "
              "separated by commas, any or none ('7' is not a time of day HH:MM); 08:00-12:00 applies")},
        {TEXT("TuesdayAllowedHours=7-21"),
         TEXT("mon - tue - week - month - hours -/07:00-21:00 gap 5 flush 10 wait 3 back 2 zone -"),
         TEXT("Error: Saved/Engine.ini [PlayTimeLedger] TuesdayAllowedHours=7-21: expected HH:MM-HH:MM ranges "
              "separated by commas, any or none ('7' is not a time of day HH:MM); 07:00-21:00 applies")},
        {TEXT("AllowedHours=late\nMondayAllowedHours=any"),
         TEXT("mon - tue - week - month - hours any/07:00-21:00 gap 5 flush 10 wait 3 back 2 zone -"),
         TEXT("Error: Saved/Engine.ini [PlayTimeLedger] AllowedHours=late: expected HH:MM-HH:MM ranges separated by "
              "commas, any or none ('late' is not a range); 07:00-21:00 applies")},
        // Counting and writing: refused, with the default kept.
        {TEXT("MaxCountedGapSeconds=0"),
         TEXT("mon - tue - week - month - hours -/- gap 5 flush 10 wait 3 back 2 zone -"),
         TEXT("Error: Saved/Engine.ini [PlayTimeLedger] MaxCountedGapSeconds=0: expected seconds from 1 to 86400; 5 "
              "applies")},
        {TEXT("MaxCountedGapSeconds=1e-9"),
         TEXT("mon - tue - week - month - hours -/- gap 5 flush 10 wait 3 back 2 zone -"),
         TEXT("Error: Saved/Engine.ini [PlayTimeLedger] MaxCountedGapSeconds=1e-9: expected seconds from 1 to 86400; "
              "5 applies")},
        {TEXT("MaxCountedGapSeconds=1"),
         TEXT("mon - tue - week - month - hours -/- gap 1 flush 10 wait 3 back 2 zone -"), TEXT("")},
        {TEXT("FlushIntervalSeconds=0.99"),
         TEXT("mon - tue - week - month - hours -/- gap 5 flush 10 wait 3 back 2 zone -"),
         TEXT("Error: Saved/Engine.ini [PlayTimeLedger] FlushIntervalSeconds=0.99: expected seconds from 1 to 300; 10 "
              "applies")},
        {TEXT("FlushIntervalSeconds=1"),
         TEXT("mon - tue - week - month - hours -/- gap 5 flush 1 wait 3 back 2 zone -"), TEXT("")},
        {TEXT("FlushIntervalSeconds=300"),
         TEXT("mon - tue - week - month - hours -/- gap 5 flush 300 wait 3 back 2 zone -"), TEXT("")},
        {TEXT("FlushIntervalSeconds=301"),
         TEXT("mon - tue - week - month - hours -/- gap 5 flush 10 wait 3 back 2 zone -"),
         TEXT("Error: Saved/Engine.ini [PlayTimeLedger] FlushIntervalSeconds=301: expected seconds from 1 to 300; 10 "
              "applies")},
        {TEXT("FlushIntervalSeconds=0x10"),
         TEXT("mon - tue - week - month - hours -/- gap 5 flush 10 wait 3 back 2 zone -"),
         TEXT("Error: Saved/Engine.ini [PlayTimeLedger] FlushIntervalSeconds=0x10: expected seconds from 1 to 300; 10 "
              "applies")},
        // The new keys limit nothing: a Warning, and the default stays.
        {TEXT("ShutdownWaitSeconds=-1"),
         TEXT("mon - tue - week - month - hours -/- gap 5 flush 10 wait 3 back 2 zone -"),
         TEXT("Warning: Saved/Engine.ini [PlayTimeLedger] ShutdownWaitSeconds=-1: expected seconds from 0 to 60; the "
              "default stays")},
        {TEXT("ShutdownWaitSeconds=0"),
         TEXT("mon - tue - week - month - hours -/- gap 5 flush 10 wait 0 back 2 zone -"), TEXT("")},
        {TEXT("ShutdownWaitSeconds=60"),
         TEXT("mon - tue - week - month - hours -/- gap 5 flush 10 wait 60 back 2 zone -"), TEXT("")},
        {TEXT("ShutdownWaitSeconds=61"),
         TEXT("mon - tue - week - month - hours -/- gap 5 flush 10 wait 3 back 2 zone -"),
         TEXT("Warning: Saved/Engine.ini [PlayTimeLedger] ShutdownWaitSeconds=61: expected seconds from 0 to 60; the "
              "default stays")},
        {TEXT("MaxClockBackDays=-1"), TEXT("mon - tue - week - month - hours -/- gap 5 flush 10 wait 3 back 2 zone -"),
         TEXT("Warning: Saved/Engine.ini [PlayTimeLedger] MaxClockBackDays=-1: expected whole days from 0 to 366; the "
              "default stays")},
        {TEXT("MaxClockBackDays=0"), TEXT("mon - tue - week - month - hours -/- gap 5 flush 10 wait 3 back 0 zone -"),
         TEXT("")},
        {TEXT("MaxClockBackDays=366"),
         TEXT("mon - tue - week - month - hours -/- gap 5 flush 10 wait 3 back 366 zone -"), TEXT("")},
        {TEXT("MaxClockBackDays=367"), TEXT("mon - tue - week - month - hours -/- gap 5 flush 10 wait 3 back 2 zone -"),
         TEXT("Warning: Saved/Engine.ini [PlayTimeLedger] MaxClockBackDays=367: expected whole days from 0 to 366; "
              "the default stays")},
        {TEXT("MaxClockBackDays=1.5"), TEXT("mon - tue - week - month - hours -/- gap 5 flush 10 wait 3 back 2 zone -"),
         TEXT("Warning: Saved/Engine.ini [PlayTimeLedger] MaxClockBackDays=1.5: expected whole days from 0 to 366; "
              "the default stays")},
        {TEXT("TimeZone="), TEXT("mon - tue - week - month - hours -/- gap 5 flush 10 wait 3 back 2 zone -"),
         TEXT("Warning: Saved/Engine.ini [PlayTimeLedger] TimeZone=: expected a time zone's IANA name such as "
              "Europe/Berlin; the default stays")},
        {TEXT("TimeZone=Not/AZone"), TEXT("mon - tue - week - month - hours -/- gap 5 flush 10 wait 3 back 2 zone -"),
         TEXT("Warning: Saved/Engine.ini [PlayTimeLedger] TimeZone=Not/AZone: expected a time zone's IANA name such "
              "as Europe/Berlin; the default stays")},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(FString(Case.Lines).ToUtf8().Get());
        FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
        // The row needs no newline of its own at the end; the last line of the text is read
        // without one.
        const FPlayTimeLedgerSettings Settings = Read(*(FString(TEXT("[PlayTimeLedger]\n")) + Case.Lines));
        EXPECT_EQ(Describe(Settings), FString(Case.Expected));
        // An empty Message means that nothing may be logged, so the expected value is an array
        // with no elements, not an array holding one empty string. The rows with valid values
        // thereby also prove that a good value raises no complaint.
        EXPECT_EQ(Messages(Capture), Case.Message[0] ? TArray<FString>({FString(Case.Message)}) : TArray<FString>());
    }
}

// The host merges its INI files under the logical name "Engine": the message names the file to fix.
// The family server's keys and the parent PIN: a bad address is no server (an Error), a hash that
// does not read still locks (an Error that does not repeat it), so a typo never opens the console.
TEST_F(FPlayTimeLedgerSettingsTest, ServerKeysAndTheParentPinHashReadStrictly)
{
    // Holds equals signs, commas and dollar signs on purpose: the value has to arrive whole,
    // without being split or expanded on the way through the INI reader.
    const FString Hash(TEXT("$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHQ$aGFzaGhhc2hoYXNoaGFzaA"));
    const FPlayTimeLedgerSettings Set = Read(*(FString(TEXT("[PlayTimeLedger]\nStore=Server\n"
                                                             "ServerUrl= https://family.example:8470/ \n"
                                                             "DeviceTokenPath=Saved/Tablet.token\nParentPinHash=")) +
                                               Hash + TEXT("\n")));
    EXPECT_EQ(Set.Store, EPlayTimeLedgerStore::Server);
    EXPECT_EQ(Set.ServerUrl, FString(TEXT("https://family.example:8470")));
    EXPECT_EQ(Set.DeviceTokenPath, FString(TEXT("Saved/Tablet.token")));
    EXPECT_EQ(Set.ParentPinHash, Hash);
    // The Server store does not derive the outbox from Database, which is still
    // Saved/PlayTimeLedger.db here. With Sqlite the same settings would give
    // Saved/PlayTimeLedger.outbox.db.
    EXPECT_EQ(Set.ResolveOutboxPath(), FString(TEXT("Saved/PlayTimeLedgerOutbox.db")));
    // Set has its own token path, so the default is checked on settings built without a config.
    EXPECT_EQ(FPlayTimeLedgerSettings().DeviceTokenPath, FString(TEXT("Saved/PlayTimeLedgerDevice.token")));

    const struct
    {
        const TCHAR* Line;
        // Starts after the section name; the loop adds the level, the file and the section, which
        // are the same in each row. The ParentPinHash message shows "..." where the others show
        // the value, so what was typed there does not end up in the log.
        const TCHAR* Error;
    } Cases[] = {
        {TEXT("ServerUrl=family.example:8470"),
         TEXT("ServerUrl=family.example:8470: expected an http:// or https:// address without blanks; the family "
              "server is not used")},
        {TEXT("ServerUrl=http://family example"),
         TEXT("ServerUrl=http://family example: expected an http:// or https:// address without blanks; the family "
              "server is not used")},
        {TEXT("ParentPinHash=2468"),
         TEXT("ParentPinHash=...: expected an argon2id hash as ptl-server hash-pin makes; the changing console "
              "commands stay locked and no PIN opens them")},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(FString(Case.Line).ToUtf8().Get());
        FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
        const FPlayTimeLedgerSettings Bad = Read(*(FString(TEXT("[PlayTimeLedger]\n")) + Case.Line));
        EXPECT_EQ(Messages(Capture),
                  TArray<FString>({FString(TEXT("Error: Saved/Engine.ini [PlayTimeLedger] ")) + Case.Error}));
        // Holds for each row: the two bad addresses are dropped, and the row with the bad hash
        // sets no address.
        EXPECT_TRUE(Bad.ServerUrl.IsEmpty());
    }
    // The unreadable text is kept in the settings as it was typed. Emptying it would leave nothing
    // to tell a mistyped hash from a key that was never set, and the lock depends on that
    // difference.
    EXPECT_EQ(Read(TEXT("[PlayTimeLedger]\nParentPinHash=2468\n")).ParentPinHash, FString(TEXT("2468")));
}

// Loads a real file under the logical name "Engine", unlike the other tests, where the name and
// the file shown are the same string. Only this way can the test tell whether a message gives the
// path the value came from or merely the name it was asked for.
TEST_F(FPlayTimeLedgerSettingsTest, MessageNamesTheLoadedFileThatSetTheBadValue)
{
    const FTempFolder Folder;
    const std::string Path = Folder.File("Engine.ini");
    FILE* Stream = std::fopen(Path.c_str(), "wb");
    // Stops the test here if the file could not be created, since fputs and fclose must not be
    // given a null stream.
    ASSERT_NE(Stream, nullptr);
    std::fputs("[PlayTimeLedger]\nWeeklyMinutes=lots\n", Stream);
    // Closing writes out what stdio still holds in its buffer. It has to come before LoadFile,
    // which could otherwise find the file empty.
    std::fclose(Stream);
    const FString Engine(TEXT("Engine"));
    // An assertion rather than an expectation: if the file was not found, the checks below would
    // run on an empty config and fail for a misleading reason.
    ASSERT_TRUE(Config.LoadFile(Engine, Folder.FileText("Engine.ini")).bFileFound);
    FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
    // Calls ReadFromConfig directly, because Read would load its own text under the fixture's
    // name. The bad weekly cap falls back to 7 * 60 = 420.
    EXPECT_EQ(FPlayTimeLedgerSettings::ReadFromConfig(Config, Engine).WeeklyMinutes, TOptional<int32>(420));
    // The message must start with the path in the temporary folder, not with "Engine".
    EXPECT_EQ(Messages(Capture), TArray<FString>({FString(TEXT("Error: ")) + Folder.FileText("Engine.ini") +
                                                  TEXT(" [PlayTimeLedger] WeeklyMinutes=lots: expected whole minutes "
                                                       "from 0 to 10080; 420 applies")}));
}

// Covers MakeCalendar on settings filled in by code. ReadFromConfig already refuses an unknown
// zone name and leaves the field empty, so the fallback inside MakeCalendar is only reached by
// setting the field directly, as here.
TEST_F(FPlayTimeLedgerSettingsTest, CalendarFallsBackFromAZoneNameThatDoesNotReadToTheOffsetThenTheLocalZone)
{
    FPlayTimeLedgerSettings Settings;
    Settings.TimeZone = FString(TEXT("Not/AZone"));
    EXPECT_TRUE(Settings.MakeCalendar().GetZone().IsLocal());
    // The unreadable zone name stays in place, so this shows the second step of the fallback: the
    // offset is used once it is set, and the local zone only when there is none.
    Settings.UtcOffsetMinutes = 90;
    const FTimeZone Zone = Settings.MakeCalendar().GetZone();
    EXPECT_FALSE(Zone.IsLocal());
    // The setting counts minutes and the zone seconds, so 90 becomes 90 * 60 = 5400.
    EXPECT_EQ(Zone.GetUtcOffsetSeconds(0.0), 90 * 60);
}

// A given OutboxPath wins for either store tried. Without one, Postgres uses a fixed file under
// Saved whatever Database says. Sqlite keeps the outbox in memory when the database is there, and
// otherwise puts it beside the database file, with the extension replaced by .outbox.db.
TEST_F(FPlayTimeLedgerSettingsTest, OutboxIsTheKeysPathElseBesideTheDatabase)
{
    // The last rows settle what counts as an extension: only the part from the last dot of the
    // file name. ledger.v2.db gives ledger.v2.outbox.db; the dot in the folder Saved.d is left
    // alone; and the leading dot of .ledger starts the name, so the suffix is added to the whole
    // of it. Cutting at the last dot of the full path would turn Saved.d/Ledger into
    // Saved.outbox.db.
    const struct
    {
        // Empty stands for a key that is not set.
        const TCHAR* OutboxPath;
        EPlayTimeLedgerStore Store;
        const TCHAR* Database;
        const TCHAR* Expected;
    } Cases[] = {
        {TEXT("Custom/Out.db"), EPlayTimeLedgerStore::Sqlite, TEXT("Saved/PlayTimeLedger.db"), TEXT("Custom/Out.db")},
        {TEXT("Custom/Out.db"), EPlayTimeLedgerStore::Postgres, TEXT(":memory:"), TEXT("Custom/Out.db")},
        {TEXT(""), EPlayTimeLedgerStore::Postgres, TEXT("Saved/PlayTimeLedger.db"),
         TEXT("Saved/PlayTimeLedgerOutbox.db")},
        {TEXT(""), EPlayTimeLedgerStore::Postgres, TEXT(":memory:"), TEXT("Saved/PlayTimeLedgerOutbox.db")},
        {TEXT(""), EPlayTimeLedgerStore::Sqlite, TEXT(":memory:"), TEXT(":memory:")},
        {TEXT(""), EPlayTimeLedgerStore::Sqlite, TEXT("Saved/PlayTimeLedger.db"),
         TEXT("Saved/PlayTimeLedger.outbox.db")},
        {TEXT(""), EPlayTimeLedgerStore::Sqlite, TEXT("/var/game/ledger.sqlite3"), TEXT("/var/game/ledger.outbox.db")},
        {TEXT(""), EPlayTimeLedgerStore::Sqlite, TEXT("ledger.v2.db"), TEXT("ledger.v2.outbox.db")},
        {TEXT(""), EPlayTimeLedgerStore::Sqlite, TEXT("Saved/Ledger"), TEXT("Saved/Ledger.outbox.db")},
        {TEXT(""), EPlayTimeLedgerStore::Sqlite, TEXT("Saved.d/Ledger"), TEXT("Saved.d/Ledger.outbox.db")},
        {TEXT(""), EPlayTimeLedgerStore::Sqlite, TEXT("Saved/.ledger"), TEXT("Saved/.ledger.outbox.db")},
    };
    for (const auto& Case : Cases)
    {
        FPlayTimeLedgerSettings Settings;
        Settings.OutboxPath = FString(Case.OutboxPath);
        Settings.Store = Case.Store;
        Settings.Database = FString(Case.Database);
        // Prints the database path on failure to identify the row, since this loop sets no trace.
        EXPECT_EQ(Settings.ResolveOutboxPath(), FString(Case.Expected)) << FString(Case.Database).ToUtf8().Get();
    }
}

// Checks defaults, then valid values, then refusals, for the keys on holidays, single dates,
// sessions, breaks, grace and titles. The refusals come in the same two kinds as above: an Error
// with a fallback, or a Warning with the default kept.
TEST_F(FPlayTimeLedgerSettingsTest, RulesByDateBreaksAndGraceAreReadWithTheirDefaultsAndRefusals)
{
    const FPlayTimeLedgerSettings Defaults = Read(TEXT("[PlayTimeLedger]\n"));
    EXPECT_EQ(Defaults.HistoryDays, 90);
    EXPECT_TRUE(Defaults.Dates.IsEmpty());
    EXPECT_TRUE(Defaults.HolidayCalendar.IsEmpty());
    EXPECT_FALSE(Defaults.HolidayMinutes.IsSet());
    EXPECT_FALSE(Defaults.HolidayAllowedHours.IsSet());
    // The default is 0, yet a bad value gives 60, as the first row of the table below expects.
    // Falling back to the default would let a typo switch the session limit off.
    EXPECT_EQ(Defaults.SessionMaxMinutes, 0);
    EXPECT_EQ(Defaults.BreakMinutes, 15);
    EXPECT_EQ(Defaults.GraceMinutes, 0);
    EXPECT_EQ(Defaults.GraceRate, 1.0);
    // Depends on the name of the test program: renaming that executable means changing this
    // string.
    EXPECT_EQ(Defaults.TitleId, FString(TEXT("PlayTimeLedgerTests"))) << "the executable's name";
    EXPECT_FALSE(Defaults.TitleDailyMinutes.IsSet());

    // Dates stand in a section of their own, where each key is a date and each value the rule for
    // it, so the reader has to take whatever keys it finds there instead of looking up fixed
    // names.
    const FPlayTimeLedgerSettings Set =
        Read(TEXT("[PlayTimeLedger]\nHistoryDays=30\nHolidayMinutes=180\nHolidayAllowedHours=09:00-20:00\n"
                  "SessionMaxMinutes=45\nBreakMinutes=10\nGraceMinutes=5\nGraceRate=0.25\n"
                  "TitleId=Racing\nTitleDailyMinutes=40\n"
                  "[PlayTimeLedger.Dates]\n2027-01-06=Budget 120, Hours 07:00-23:00\n2027-01-07=none\n"));
    EXPECT_EQ(Set.HistoryDays, 30);
    EXPECT_EQ(Set.HolidayMinutes, TOptional<int32>(180));
    EXPECT_EQ(Set.HolidayAllowedHours->ToString(), FString(TEXT("09:00-20:00")));
    EXPECT_EQ(Set.SessionMaxMinutes, 45);
    EXPECT_EQ(Set.BreakMinutes, 10);
    EXPECT_EQ(Set.GraceMinutes, 5);
    // 0.25 has an exact binary form, so comparing for equality is sound here. A rate such as 0.1
    // would depend on how the text is rounded.
    EXPECT_EQ(Set.GraceRate, 0.25);
    EXPECT_EQ(Set.TitleId, FString(TEXT("Racing")));
    EXPECT_EQ(Set.TitleDailyMinutes, TOptional<int32>(40));
    // ToString gives the rules in a uniform form, parted by semicolons: the "none" of the INI
    // comes back as "No play".
    EXPECT_EQ(Set.Dates.ToString(), FString(TEXT("2027-01-06=Budget 120, Hours 07:00-23:00; 2027-01-07=No play")));

    // A value that would weaken a limit is an Error with its fallback; one that only loosens is a Warning.
    const struct
    {
        const TCHAR* Line;
        const TCHAR* Message;
        // SessionMaxMinutes as expected after the read: 60 where that key itself is bad, and its
        // default of 0 in the other rows.
        int32 SessionMax;
        // The fallback of BreakMinutes equals its default, 15, so this number is the same in each
        // row. What sets the bad BreakMinutes apart is its message, an Error saying that 15
        // applies.
        int32 Break;
    } Cases[] = {
        {TEXT("SessionMaxMinutes=lots"),
         TEXT("Error: Saved/Engine.ini [PlayTimeLedger] SessionMaxMinutes=lots: "
              "expected whole minutes from 0 to 1440; 60 applies"),
         60, 15},
        {TEXT("BreakMinutes=0"),
         TEXT("Error: Saved/Engine.ini [PlayTimeLedger] BreakMinutes=0: expected whole "
              "minutes from 1 to 1440; 15 applies"),
         0, 15},
        {TEXT("HolidayMinutes=2000"),
         TEXT("Error: Saved/Engine.ini [PlayTimeLedger] HolidayMinutes=2000: expected "
              "whole minutes from 0 to 1440; 60 applies"),
         0, 15},
        {TEXT("TitleDailyMinutes=-1"), TEXT("Error: Saved/Engine.ini [PlayTimeLedger] TitleDailyMinutes=-1: "
                                            "expected whole minutes from 0 to 1440; 60 applies"), 0, 15},
        {TEXT("GraceMinutes=61"),
         TEXT("Warning: Saved/Engine.ini [PlayTimeLedger] GraceMinutes=61: expected whole "
              "minutes from 0 to 60; the default stays"),
         0, 15},
        {TEXT("GraceRate=1.5"),
         TEXT("Warning: Saved/Engine.ini [PlayTimeLedger] GraceRate=1.5: expected a rate "
              "from 0 to 1; the default stays"),
         0, 15},
        {TEXT("HistoryDays=0"),
         TEXT("Warning: Saved/Engine.ini [PlayTimeLedger] HistoryDays=0: expected whole days "
              "from 1 to 3660; the default stays"),
         0, 15},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(FString(Case.Line).ToUtf8().Get());
        FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
        const FPlayTimeLedgerSettings Settings = Read(*(FString(TEXT("[PlayTimeLedger]\n")) + Case.Line));
        EXPECT_EQ(Messages(Capture), TArray<FString>({FString(Case.Message)}));
        EXPECT_EQ(Settings.SessionMaxMinutes, Case.SessionMax);
        EXPECT_EQ(Settings.BreakMinutes, Case.Break);
        // Plain constants suffice for these three keys: a bad value of theirs keeps the default,
        // and the remaining rows do not touch them.
        EXPECT_EQ(Settings.GraceMinutes, 0);
        EXPECT_EQ(Settings.GraceRate, 1.0);
        EXPECT_EQ(Settings.HistoryDays, 90);
    }
}
} // namespace
