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

    const FPlayTimeLedgerSettings Set = Read(TEXT("[PlayTimeLedger]\nbEnabled=True\nDatabase=:memory:\n"
                                                  "IdleTimeoutSeconds=0\nMaxCountedGapSeconds=2.5\n"
                                                  "FlushIntervalSeconds=10\nDayStartsAt=5:30\nUtcOffsetMinutes=-300\n"
                                                  "bLimitedByDefault=False\nDailyMinutes=120\nSundayMinutes=0\n"
                                                  "bRequestExitWhenSpent=True\n"));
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
        EXPECT_EQ(Settings.IdleTimeoutSeconds, Defaults.IdleTimeoutSeconds);
        EXPECT_EQ(Settings.FlushIntervalSeconds, Defaults.FlushIntervalSeconds);
        EXPECT_EQ(Settings.DayStartsAtMinutes, Defaults.DayStartsAtMinutes);
        EXPECT_FALSE(Settings.UtcOffsetMinutes.IsSet());
        EXPECT_FALSE(Settings.DailyMinutes.IsSet());
        EXPECT_FALSE(Settings.GetConfiguredBudget(EDayOfWeek::Monday).IsSet());
    }
}
} // namespace
