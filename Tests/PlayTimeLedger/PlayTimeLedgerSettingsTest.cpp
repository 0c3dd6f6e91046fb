// Section [PlayTimeLedger] of the engine INI: every key read, absent keys at their defaults, a bad
// value keeping its default with one Warning that names the key and what was expected.
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"

namespace
{
class FPlayTimeLedgerSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { FCoreLifecycle::Init(); }
    void TearDown() override { FCoreLifecycle::Exit(); }

    static FPlayTimeLedgerSettings Read(const TCHAR* Ini)
    {
        GConfig->LoadFromText(GEngineIni, FString(Ini));
        return FPlayTimeLedgerSettings::ReadFromConfig(*GConfig, GEngineIni);
    }
};

TEST_F(FPlayTimeLedgerSettingsTest, EveryKeyIsReadAndAbsentKeysKeepTheirDefaults)
{
    const FPlayTimeLedgerSettings Defaults = Read(TEXT("[PlayTimeLedger]\n"));
    EXPECT_FALSE(Defaults.bEnabled);
    EXPECT_EQ(Defaults.Database, FString(TEXT("Saved/PlayTimeLedger.db")));
    EXPECT_EQ(Defaults.IdleTimeoutSeconds, 300.0);
    EXPECT_EQ(Defaults.MaxCountedGapSeconds, 5.0);
    EXPECT_EQ(Defaults.FlushIntervalSeconds, 30.0);
    EXPECT_EQ(Defaults.DayStartsAtMinutes, 240);
    EXPECT_FALSE(Defaults.UtcOffsetMinutes.IsSet());
    EXPECT_TRUE(Defaults.bLimitedByDefault);
    EXPECT_FALSE(Defaults.DailyMinutes.IsSet());
    EXPECT_FALSE(Defaults.bRequestExitWhenSpent);
    EXPECT_TRUE(Defaults.MakeCalendar().GetZone().IsLocal());
    EXPECT_TRUE(Defaults.AllowedHours == FPlayTimeLedgerWindowPlan());
    EXPECT_EQ(Defaults.WindowWarningMinutes, 10);
    EXPECT_FALSE(Defaults.WeeklyMinutes.IsSet());
    EXPECT_FALSE(Defaults.MonthlyMinutes.IsSet());
    EXPECT_EQ(Defaults.WeekStartsOn, EDayOfWeek::Monday);
    EXPECT_EQ(Defaults.Store, EPlayTimeLedgerStore::Sqlite);
    EXPECT_TRUE(Defaults.ConnectionString.IsEmpty());

    const FPlayTimeLedgerSettings Set = Read(TEXT("[PlayTimeLedger]\nbEnabled=True\nDatabase=:memory:\n"
                                                  "IdleTimeoutSeconds=0\nMaxCountedGapSeconds=2.5\n"
                                                  "FlushIntervalSeconds=10\nDayStartsAt=5:30\nUtcOffsetMinutes=-300\n"
                                                  "bLimitedByDefault=False\nDailyMinutes=120\nSundayMinutes=0\n"
                                                  "bRequestExitWhenSpent=True\nFridayAllowedHours=20:00-01:00\n"
                                                  "AllowedHours=07:00-12:00,14:00-21:00\nSundayAllowedHours=none\n"
                                                  "WindowWarningMinutes=0\nWeeklyMinutes=600\n"
                                                  "MonthlyMinutes=2400\nWeekStartsOn=sunday\nStore=Postgres\n"
                                                  "ConnectionString=host=db dbname=playtime user=game\n"));
    EXPECT_TRUE(Set.bEnabled);
    EXPECT_EQ(Set.Database, FString(TEXT(":memory:")));
    EXPECT_EQ(Set.IdleTimeoutSeconds, 0.0);
    EXPECT_EQ(Set.MaxCountedGapSeconds, 2.5);
    EXPECT_EQ(Set.FlushIntervalSeconds, 10.0);
    EXPECT_EQ(Set.DayStartsAtMinutes, 5 * 60 + 30);
    EXPECT_EQ(Set.UtcOffsetMinutes, TOptional<int32>(-300));
    EXPECT_FALSE(Set.bLimitedByDefault);
    EXPECT_TRUE(Set.bRequestExitWhenSpent);
    EXPECT_EQ(Set.GetConfiguredBudget(EDayOfWeek::Monday), TOptional<int32>(120));
    EXPECT_EQ(Set.GetConfiguredBudget(EDayOfWeek::Sunday), TOptional<int32>(0));
    // A weekday's hours win over AllowedHours wherever it stands in the file.
    EXPECT_EQ(Set.AllowedHours.ForDay(EDayOfWeek::Monday)->ToString(), FString(TEXT("07:00-12:00,14:00-21:00")));
    EXPECT_EQ(Set.AllowedHours.ForDay(EDayOfWeek::Friday)->ToString(), FString(TEXT("20:00-01:00")));
    EXPECT_EQ(Set.AllowedHours.ForDay(EDayOfWeek::Sunday)->ToString(), FString(TEXT("none")));
    EXPECT_EQ(Set.WindowWarningMinutes, 0);
    EXPECT_EQ(Set.WeeklyMinutes, TOptional<int32>(600));
    EXPECT_EQ(Set.MonthlyMinutes, TOptional<int32>(2400));
    EXPECT_EQ(Set.WeekStartsOn, EDayOfWeek::Sunday);
    EXPECT_EQ(Set.Store, EPlayTimeLedgerStore::Postgres);
    EXPECT_EQ(Set.ConnectionString, FString(TEXT("host=db dbname=playtime user=game")));
}

TEST_F(FPlayTimeLedgerSettingsTest, BadValueKeepsTheDefaultWithOneWarningNamingTheKey)
{
    const struct
    {
        const TCHAR* Line;
        const TCHAR* Warning;
    } Cases[] = {
        {TEXT("bEnabled=maybe"), TEXT("[PlayTimeLedger] bEnabled: expected True or False; the default stays")},
        {TEXT("Database="), TEXT("[PlayTimeLedger] Database: expected a file path or :memory:; the default stays")},
        {TEXT("IdleTimeoutSeconds=-1"),
         TEXT("[PlayTimeLedger] IdleTimeoutSeconds: expected seconds from 0 to 86400; the default stays")},
        {TEXT("FlushIntervalSeconds=0"),
         TEXT("[PlayTimeLedger] FlushIntervalSeconds: expected seconds from 0.1 to 86400; the default stays")},
        {TEXT("DayStartsAt=25:00"),
         TEXT("[PlayTimeLedger] DayStartsAt: expected a local time HH:MM from 00:00 to 23:59; the default stays")},
        {TEXT("UtcOffsetMinutes=1081"),
         TEXT("[PlayTimeLedger] UtcOffsetMinutes: expected whole minutes from -1080 to 1080; the default stays")},
        {TEXT("DailyMinutes=1441"),
         TEXT("[PlayTimeLedger] DailyMinutes: expected whole minutes from 0 to 1440; the default stays")},
        {TEXT("MondayMinutes=lots"),
         TEXT("[PlayTimeLedger] MondayMinutes: expected whole minutes from 0 to 1440; the default stays")},
        {TEXT("AllowedHours=07:00-25:00"),
         TEXT("[PlayTimeLedger] AllowedHours: expected HH:MM-HH:MM ranges separated by commas, any or none ('25:00' "
              "is past 24:00); the default stays")},
        {TEXT("TuesdayAllowedHours=7-21"),
         TEXT("[PlayTimeLedger] TuesdayAllowedHours: expected HH:MM-HH:MM ranges separated by commas, any or none "
              "('7' is not a time of day HH:MM); the default stays")},
        {TEXT("WindowWarningMinutes=-1"),
         TEXT("[PlayTimeLedger] WindowWarningMinutes: expected whole minutes from 0 to 1440; the default stays")},
        {TEXT("WeeklyMinutes=10081"),
         TEXT("[PlayTimeLedger] WeeklyMinutes: expected whole minutes from 0 to 10080; the default stays")},
        {TEXT("MonthlyMinutes=44641"),
         TEXT("[PlayTimeLedger] MonthlyMinutes: expected whole minutes from 0 to 44640; the default stays")},
        {TEXT("WeekStartsOn=Mon"),
         TEXT("[PlayTimeLedger] WeekStartsOn: expected a weekday, Monday to Sunday; the default stays")},
        {TEXT("Store=mysql"), TEXT("[PlayTimeLedger] Store: expected sqlite or postgres; the default stays")},
    };
    const FPlayTimeLedgerSettings Defaults{};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(FString(Case.Line).ToUtf8().Get());
        GConfig->UnloadFile(GEngineIni);
        FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
        const FPlayTimeLedgerSettings Settings = Read(*(FString(TEXT("[PlayTimeLedger]\n")) + Case.Line));
        ASSERT_EQ(Capture.Texts().Num(), 1);
        EXPECT_EQ(Capture.Texts()[0], FString(Case.Warning));
        EXPECT_EQ(Settings.Database, Defaults.Database);
        EXPECT_EQ(Settings.Store, Defaults.Store);
        EXPECT_EQ(Settings.IdleTimeoutSeconds, Defaults.IdleTimeoutSeconds);
        EXPECT_EQ(Settings.FlushIntervalSeconds, Defaults.FlushIntervalSeconds);
        EXPECT_EQ(Settings.DayStartsAtMinutes, Defaults.DayStartsAtMinutes);
        EXPECT_FALSE(Settings.UtcOffsetMinutes.IsSet());
        EXPECT_FALSE(Settings.DailyMinutes.IsSet());
        EXPECT_FALSE(Settings.GetConfiguredBudget(EDayOfWeek::Monday).IsSet());
        EXPECT_TRUE(Settings.AllowedHours == FPlayTimeLedgerWindowPlan());
        EXPECT_EQ(Settings.WindowWarningMinutes, Defaults.WindowWarningMinutes);
        EXPECT_FALSE(Settings.WeeklyMinutes.IsSet());
        EXPECT_FALSE(Settings.MonthlyMinutes.IsSet());
        EXPECT_EQ(Settings.WeekStartsOn, Defaults.WeekStartsOn);
    }
}
} // namespace
