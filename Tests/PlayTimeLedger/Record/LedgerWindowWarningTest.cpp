// The warning before a play window closes is a reminder at the warning moment: it brings a later
// reminder forward and never pushes back one that is due earlier (the service's own, a tier's).
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "Time/PlatformTime.h"

namespace
{
class FLedgerWindowWarningTest : public FPlayTimeLedgerTest
{
protected:
    FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
};

TEST_F(FLedgerWindowWarningTest, AReminderDueBeforeTheWindowsWarningStaysAndALaterOneIsBroughtForward)
{
    // 19:00 local; the window closes at 20:00, its warning is due at 19:50, 3000 s from now.
    Settings.AllowedHours.Set(FPlayTimeLedgerDayWindows::Parse(TEXT("07:00-20:00")).Windows.GetValue(), {});
    Settings.WindowWarningMinutes = 10;
    Settings.IdleTimeoutSeconds = 0.0;
    const struct
    {
        double ReminderFromWarning; // the reminder already set, in seconds from the warning moment
        double Expected;            // the reminder after a pass, the same
    } Cases[] = {
        {-2400.0, -2400.0}, {-1.0, -1.0}, {0.0, 0.0}, {1.0, 0.0}, {600.0, 0.0},
    };
    StartLedger();
    FPlayTimeLedgerUser& Record = Register(Ann);
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.ReminderFromWarning);
        Clocks.SetWall(TEXT("2026-12-31T18:00:00Z"));
        const double WarnAt = FPlatformTime::Seconds() + 3000.0;
        Record.NextNotificationTime = WarnAt + Case.ReminderFromWarning;
        Clocks.Advance(2.0);
        Clocks.SetWall(TEXT("2026-12-31T18:00:02Z"));
        Record.Tick();
        ASSERT_TRUE(Record.NextNotificationTime.IsSet());
        EXPECT_NEAR(Record.NextNotificationTime.GetValue() - WarnAt, Case.Expected, 1e-6);
    }

    // Through the service's passes: the earlier reminder warns when it is due, the window's after it.
    Clocks.SetWall(TEXT("2026-12-31T18:00:00Z"));
    const double WarnAt = FPlatformTime::Seconds() + 3000.0;
    Record.NextNotificationTime = FPlatformTime::Seconds() + 300.0;
    TArray<double> WarnedAt;
    Service().GetWarnUserPlayTimeDelegate().AddLambda([&WarnedAt](const FUniqueNetId&, int32, const FString&,
                                                                  const FString&, const FString&,
                                                                  float) { WarnedAt.Add(FPlatformTime::Seconds()); });
    const double Start = FPlatformTime::Seconds();
    Play(3000.0 + 4.0, &*Ann, 2.0);
    ASSERT_GE(WarnedAt.Num(), 2);
    EXPECT_NEAR(WarnedAt[0] - Start, 300.0, 2.5);
    EXPECT_NEAR(WarnedAt.Last() - WarnAt, 0.0, 2.5);
}
} // namespace
