// Play windows and weekly and monthly caps through the whole ledger on a real SQLite file: one table
// of cases, each run under two fixed zone offsets (the same local hours fall on other UTC moments),
// and a case over a summer-time change of the machine's zone.
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "PlayTimeLedgerCommands.h"
#include "Store/LedgerStore.h"
#include "Support/ScopedTimeZone.h"

#include <cctype>
#include <cmath>
#include <iterator>
#include <string>
#include <tuple>

namespace
{
// Four days in a row across a year change, all in the week that starts on Monday 2026-12-28, so a
// weekly cap or a weekday rule is tested over the turn of the year.
constexpr FCalendarDay Thu{2026, 12, 31};
constexpr FCalendarDay Fri{2027, 1, 1};
constexpr FCalendarDay Sat{2027, 1, 2};
constexpr FCalendarDay Sun{2027, 1, 3};

// What the warning handler in StartAt keeps of each warning, so a case can check the texts and the
// rate by order of arrival.
struct FWarning
{
    FString Text2;
    FString Text3;
    float Rate = 0.0f;
};

// A text that fails to parse is reported here and the case goes on with no allowed hours. The
// check is EXPECT because ASSERT can't be used in a function that returns a value.
FPlayTimeLedgerDayWindows Hours(const TCHAR* Text)
{
    const FPlayTimeLedgerDayWindowsParse Parsed = FPlayTimeLedgerDayWindows::Parse(Text);
    EXPECT_TRUE(Parsed.Windows.IsSet()) << Parsed.Error.ToUtf8().Get();
    return Parsed.Windows.Get(FPlayTimeLedgerDayWindows::None());
}

// Parameter: the case's index in ScheduleCases and the zone's offset in minutes.
class FLedgerScheduleTest : public FPlayTimeLedgerTest, public ::testing::WithParamInterface<std::tuple<int32, int32>>
{
public:
    using FPlayTimeLedgerTest::Settings;

    void SetUp() override
    {
        FPlayTimeLedgerTest::SetUp();
        // Kept beside the setting because UtcOf needs the same offset to turn a case's local hours
        // into UTC.
        OffsetMinutes = std::get<1>(GetParam());
        Settings.UtcOffsetMinutes = OffsetMinutes;
        Settings.IdleTimeoutSeconds = 0.0;
    }
    // Local moments under the zone the case runs in; set before the ledger starts.
    double UtcOf(const FCalendarDay& Day, int32 Hour, int32 Minute, int32 Second) const
    {
        // Local time is UTC plus the offset, so the offset is taken away: Thursday 21:00 is 20:00
        // UTC on Thursday at +60, and 02:00 UTC on Friday at -300.
        const double Local = static_cast<double>(Day.ToDaysSinceEpoch()) * 86400.0 + Hour * 3600 + Minute * 60 + Second;
        return Local - OffsetMinutes * 60.0;
    }
    void StartAt(const FCalendarDay& Day, int32 Hour, int32 Minute)
    {
        // The wall clock is set before the ledger starts, so the ledger's first day, week and
        // window are those of the case's moment.
        Clocks.SetWall(*FUtcTimeText::Format(UtcOf(Day, Hour, Minute, 0)));
        StartLedger();
        // Both handlers are bound before Ann is registered, so a warning or an exit request raised
        // by the registration itself is counted too.
        Service().GetWarnUserPlayTimeDelegate().AddLambda(
            [this](const FUniqueNetId&, int32, const FString&, const FString& Text2, const FString& Text3, float Rate) {
                Warnings.Add(FWarning{Text2, Text3, Rate});
            });
        Service().OnGameExitByRequest.AddLambda([this]() { ++ExitRequests; });
        Record = &Register(Ann);
    }
    // Plays in frames of FrameSeconds until the local moment.
    void PlayUntil(const FCalendarDay& Day, int32 Hour, int32 Minute, int32 Second = 0, double FrameSeconds = 2.0)
    {
        // Play takes a duration, so the target must lie after the current wall time. Cases that
        // check a boundary aim a few seconds past it, so that at least one frame ends on the far
        // side.
        Play(UtcOf(Day, Hour, Minute, Second) - FWallClock::UtcSeconds(), &*Ann, FrameSeconds);
    }
    // Time passes at once, as in a suspended game: one frame at the local moment.
    void JumpTo(const FCalendarDay& Day, int32 Hour, int32 Minute, int32 Second = 0)
    {
        // With the frame as long as the whole span, Play has one step to make. The skipped hours
        // are not charged as play: in the WeekStartsOn case 40 minutes are left before the jump
        // from Saturday to Sunday and 40 after it.
        const double Seconds = UtcOf(Day, Hour, Minute, Second) - FWallClock::UtcSeconds();
        Play(Seconds, &*Ann, Seconds);
    }
    // Runs the console command and reads its answer back from the log, so the capture has to exist
    // before the command runs. Only the first line is returned.
    FString Status()
    {
        FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
        FPlayTimeLedgerCommands::Run(*Ledger, TEXT("STATUS"), *GLog);
        const TArray<FString> Texts = Capture.Texts();
        // With nothing logged, the empty text makes the caller's check fail with a message instead
        // of indexing an empty array.
        return Texts.IsEmpty() ? FString() : Texts[0];
    }
    // Seconds played on earlier days, written to the store before the ledger starts.
    void Seed(std::initializer_list<std::pair<FCalendarDay, int32>> MinutesOnDays)
    {
        // Uses a store of its own made from Settings, so any change to the store's settings must
        // come before this call, and StartAt after it.
        const TSharedRef<ILedgerStore> Store = FLedgerStoreSeam::MakeStore(Settings);
        FString Error;
        // ASSERT leaves only Seed; the calling case still runs on after a failure here.
        ASSERT_TRUE(Store->Open(Error)) << Error.ToUtf8().Get();
        FLedgerBatch Batch;
        // The increments hold a pointer to this key, so it must live until Apply returns. It has
        // to be the key the ledger uses for Ann, or the seeded minutes would not count toward her
        // caps.
        const FString Key(TEXT("Local:Ann"));
        for (const auto& [Day, Minutes] : MinutesOnDays)
        {
            Batch.Increments.Add(FLedgerIncrement{&Key, nullptr, FPlayTimeLedgerDay{Day, Minutes * 60.0, 0}});
        }
        ASSERT_TRUE(Store->Apply(Batch, Error)) << Error.ToUtf8().Get();
        Store->Close();
    }
    // Looks for a part of the line. Parts such as "left 40 (week)" carry the word before the
    // number and the period after it, so 140 minutes or another binding period can't match.
    void ExpectStatusHas(const TCHAR* Part)
    {
        const FString Line = Status();
        EXPECT_TRUE(Line.Contains(Part)) << Line.ToUtf8().Get() << "\n  lacks: " << FString(Part).ToUtf8().Get();
    }

    int32 OffsetMinutes = 0;
    FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
    // Null until StartAt registers Ann.
    FPlayTimeLedgerUser* Record = nullptr;
    TArray<FWarning> Warnings;
    int32 ExitRequests = 0;
};

// The test parameter is an index into this table. The cases are free functions on the fixture,
// which is why its members and Settings are public.
const struct
{
    // Also makes the test's name, from its first 40 characters, so these must differ between
    // cases.
    const char* Name;
    // A plain function pointer: the lambdas can't capture and reach everything through Test.
    void (*Run)(FLedgerScheduleTest& Test);
} ScheduleCases[] = {
    {"windows per weekday: Friday none, Saturday its own hours",
     [](FLedgerScheduleTest& Test) {
         // An empty weekday sets the hours for days that have none of their own, here Thursday's;
         // Friday and Saturday get theirs below.
         Test.Settings.AllowedHours.Set(Hours(TEXT("07:00-21:00")), {});
         Test.Settings.AllowedHours.Set(Hours(TEXT("none")), EDayOfWeek::Friday);
         Test.Settings.AllowedHours.Set(Hours(TEXT("09:00-22:00")), EDayOfWeek::Saturday);
         Test.StartAt(Thu, 20, 0);
         Test.ExpectStatusHas(TEXT("window open until 21:00"));
         Test.PlayUntil(Thu, 21, 0, 10);
         EXPECT_EQ(Test.Record->GetRewardRate(), 0.0f);
         // Friday has no hours, so the search for the next opening must pass over it. The warning
         // text names the weekday here, while an opening on the next morning is given by its hour
         // alone.
         Test.ExpectStatusHas(TEXT("window closed until Saturday 09:00"));
         EXPECT_EQ(Test.Record->WarningText3, FString(TEXT("Play is allowed again on Saturday at 09:00.")));
         Test.JumpTo(Fri, 12, 0);
         EXPECT_EQ(Test.Record->GetRewardRate(), 0.0f);
         Test.JumpTo(Sat, 9, 0, 10);
         EXPECT_EQ(Test.Record->GetRewardRate(), 1.0f);
         Test.ExpectStatusHas(TEXT("window open until 22:00"));
     }},
    {"several ranges: closed between them",
     [](FLedgerScheduleTest& Test) {
         Test.Settings.AllowedHours.Set(Hours(TEXT("07:00-12:00,14:00-21:00")), {});
         Test.StartAt(Thu, 11, 55);
         Test.PlayUntil(Thu, 11, 58);
         EXPECT_EQ(Test.Record->WarningText3, FString(TEXT("Play time ends at 12:00.")));
         Test.PlayUntil(Thu, 12, 0, 10);
         EXPECT_EQ(Test.Record->GetRewardRate(), 0.0f);
         EXPECT_EQ(Test.Record->WarningText3, FString(TEXT("Play is allowed again at 14:00.")));
         Test.ExpectStatusHas(TEXT("window closed until 14:00"));
         Test.JumpTo(Thu, 14, 0, 10);
         EXPECT_EQ(Test.Record->GetRewardRate(), 1.0f);
         // Without a budget the window binds; "starts again" only while play is not allowed.
         EXPECT_EQ(Test.Record->WarningText3, FString(TEXT("Play time ends at 21:00.")));
         Test.ExpectStatusHas(TEXT("window open until 21:00"));
     }},
    {"minutes left today count the window: the least of the budget and the time until it closes, 0 while closed",
     [](FLedgerScheduleTest& Test) {
         // At 20:50 the budget has 60 minutes and the window 10, so 10 are left. After the close
         // about 50 minutes of budget remain, yet the answer is 0.
         Test.Settings.DailyMinutes = 60;
         Test.Settings.AllowedHours.Set(Hours(TEXT("07:00-21:00")), {});
         Test.StartAt(Thu, 20, 50);
         EXPECT_EQ(Test.Record->GetMinutesLeftToday(), TOptional<int32>(10));
         Test.PlayUntil(Thu, 21, 0, 10);
         EXPECT_EQ(Test.Record->GetMinutesLeftToday(), TOptional<int32>(0));
     }},
    {"across midnight: Friday's 20:00-01:00 reaches into Saturday, which has no hours of its own",
     [](FLedgerScheduleTest& Test) {
         Test.Settings.AllowedHours.Set(Hours(TEXT("none")), {});
         Test.Settings.AllowedHours.Set(Hours(TEXT("20:00-01:00")), EDayOfWeek::Friday);
         Test.StartAt(Fri, 23, 30);
         Test.ExpectStatusHas(TEXT("window open until 01:00"));
         // Saturday's own hours are none, so play at 00:55 is allowed only by the range that began
         // on Friday.
         Test.PlayUntil(Sat, 0, 55);
         EXPECT_EQ(Test.Record->GetRewardRate(), 1.0f);
         EXPECT_EQ(Test.Record->WarningText3, FString(TEXT("Play time ends at 01:00.")));
         Test.PlayUntil(Sat, 1, 0, 10);
         EXPECT_EQ(Test.Record->GetRewardRate(), 0.0f);
         // The next opening is almost a week away, as Friday is the only day with hours.
         EXPECT_EQ(Test.Record->WarningText3, FString(TEXT("Play is allowed again on Friday at 20:00.")));
     }},
    {"none: never open, and the exit is asked for once",
     [](FLedgerScheduleTest& Test) {
         Test.Settings.AllowedHours.Set(Hours(TEXT("none")), {});
         Test.Settings.bRequestExitWhenSpent = true;
         Test.StartAt(Thu, 12, 0);
         // Half an hour of frames while closed, to show that the exit is not asked for again on
         // later passes.
         Test.PlayUntil(Thu, 12, 30);
         EXPECT_EQ(Test.Record->GetRewardRate(), 0.0f);
         EXPECT_EQ(Test.Record->WarningText2, FString(TEXT("Play is not allowed now.")));
         EXPECT_EQ(Test.Record->WarningText3, FString(TEXT("Play is not allowed on any day.")));
         // No opening will ever come, so only the part before an "until" is checked.
         Test.ExpectStatusHas(TEXT("window closed"));
         EXPECT_EQ(Test.ExitRequests, 1);
     }},
    {"a window closing while the user plays: the warnings at 10, 5 and 1 minutes, then the rate, the texts and one "
     "exit request",
     [](FLedgerScheduleTest& Test) {
         Test.Settings.AllowedHours.Set(Hours(TEXT("07:00-21:00")), {});
         Test.Settings.bRequestExitWhenSpent = true;
         Test.StartAt(Thu, 20, 30);
         // One-second frames stop two seconds before the first warning moment and three seconds
         // after it, so the warning is pinned to 20:50. The zero count also shows that registering
         // raised none.
         Test.PlayUntil(Thu, 20, 49, 58, 1.0);
         EXPECT_EQ(Test.Warnings.Num(), 0);
         Test.PlayUntil(Thu, 20, 50, 3, 1.0);
         ASSERT_EQ(Test.Warnings.Num(), 1);
         EXPECT_EQ(Test.Warnings[0].Rate, 1.0f);
         EXPECT_EQ(Test.Warnings[0].Text3, FString(TEXT("Play time ends at 21:00.")));
         // Stops just short of the close: by now the warnings of 20:50, 20:55 and 20:59 have come,
         // and the exit has not been asked for.
         Test.PlayUntil(Thu, 20, 59, 58, 1.0);
         ASSERT_EQ(Test.Warnings.Num(), 3);
         EXPECT_EQ(Test.Warnings[1].Text2, FString(TEXT("5 minutes left before play time ends.")));
         EXPECT_EQ(Test.Warnings[2].Text2, FString(TEXT("1 minute left before play time ends.")));
         EXPECT_EQ(Test.ExitRequests, 0);
         Test.PlayUntil(Thu, 21, 0, 3, 1.0);
         ASSERT_EQ(Test.Warnings.Num(), 4);
         EXPECT_EQ(Test.Warnings[3].Rate, 0.0f);
         EXPECT_EQ(Test.Warnings[3].Text2, FString(TEXT("Play is not allowed now.")));
         EXPECT_EQ(Test.Warnings[3].Text3, FString(TEXT("Play is allowed again at 07:00.")));
         EXPECT_EQ(Test.ExitRequests, 1);
         Test.PlayUntil(Thu, 21, 40);
         EXPECT_EQ(Test.ExitRequests, 1);
         // The next day's window closes too: one more.
         Test.JumpTo(Fri, 20, 0);
         EXPECT_EQ(Test.Record->GetRewardRate(), 1.0f);
         // The jump to 20:00 found the window open again, and that reopening is what lets a second
         // close ask for the exit once more.
         Test.JumpTo(Fri, 21, 0, 5);
         EXPECT_EQ(Test.ExitRequests, 2);
     }},
    {"a window opening at the reset hour: the new day and the open window come with one warning",
     [](FLedgerScheduleTest& Test) {
         Test.Settings.AllowedHours.Set(Hours(TEXT("04:00-21:00")), {});
         Test.Settings.DailyMinutes = 60;
         Test.StartAt(Fri, 3, 50);
         // Before 04:00 the ledger's day is still Thursday, though the calendar says Friday.
         Test.PlayUntil(Fri, 3, 59, 58);
         EXPECT_EQ(Test.Record->GetDay(), Thu);
         EXPECT_EQ(Test.Record->GetRewardRate(), 0.0f);
         // Warnings raised while the window was closed don't matter here, so only the increase is
         // checked.
         const int32 Before = Test.Warnings.Num();
         Test.PlayUntil(Fri, 4, 1);
         EXPECT_EQ(Test.Record->GetDay(), Fri);
         ASSERT_EQ(Test.Warnings.Num(), Before + 1);
         EXPECT_EQ(Test.Warnings.Last().Rate, 1.0f);
         EXPECT_EQ(Test.Warnings.Last().Text2, FString(TEXT("60 minutes left today.")));
         EXPECT_EQ(Test.Warnings.Last().Text3, FString(TEXT("Play is allowed until 21:00.")));
         // The minute played since 04:00 is charged to the new day: 60 - 1 = 59.
         Test.ExpectStatusHas(TEXT("day 2027-01-01 played 1 min budget 60 bonus 0 left 59 (today)"));
     }},
    {"a weekly cap reached mid-day, the week's earlier days from the store",
     [](FLedgerScheduleTest& Test) {
         Test.Settings.DailyMinutes = 120;
         // Monday and Tuesday used 200 of the 300 minutes, so the week leaves 100 on Thursday,
         // less than the day's 120, and binds. Counting the Sunday before would leave nothing.
         Test.Settings.WeeklyMinutes = 300;
         Test.Settings.bRequestExitWhenSpent = true;
         // The Sunday before belongs to the week before.
         Test.Seed(
             {{FCalendarDay{2026, 12, 27}, 500}, {FCalendarDay{2026, 12, 28}, 100}, {FCalendarDay{2026, 12, 29}, 100}});
         Test.StartAt(Thu, 10, 0);
         Test.ExpectStatusHas(TEXT("left 100 (week)"));
         Test.PlayUntil(Thu, 11, 0);
         Test.ExpectStatusHas(TEXT("left 40 (week)"));
         EXPECT_EQ(Test.ExitRequests, 0);
         // After 100 minutes the week is spent while the day still has 20, so the texts must speak
         // of the week.
         Test.PlayUntil(Thu, 11, 40, 5);
         Test.ExpectStatusHas(TEXT("left 0 (week)"));
         EXPECT_EQ(Test.Record->GetRewardRate(), 0.0f);
         // Regression: a spent week read as a spent day, starting again at the next reset.
         EXPECT_EQ(Test.Record->WarningText2, FString(TEXT("This week's play time is used up.")));
         EXPECT_EQ(Test.Record->WarningText3, FString(TEXT("Play time starts again on Monday at 04:00.")));
         EXPECT_EQ(Test.ExitRequests, 1);
     }},
    {"a monthly cap in a 28-day month, and the next month from its first day at the reset hour",
     [](FLedgerScheduleTest& Test) {
         // February has used 270 + 270 = 540 of 600 minutes, which leaves 60; the 500 of 31
         // January must stay out.
         Test.Settings.MonthlyMinutes = 600;
         Test.Seed(
             {{FCalendarDay{2026, 1, 31}, 500}, {FCalendarDay{2026, 2, 1}, 270}, {FCalendarDay{2026, 2, 27}, 270}});
         Test.StartAt(FCalendarDay{2026, 2, 28}, 10, 0);
         Test.ExpectStatusHas(TEXT("left 60 (month)"));
         Test.PlayUntil(FCalendarDay{2026, 2, 28}, 11, 0, 5);
         Test.ExpectStatusHas(TEXT("left 0 (month)"));
         EXPECT_EQ(Test.Record->GetRewardRate(), 0.0f);
         // One minute before the reset, 1 March still belongs to 28 February and to its spent
         // month.
         Test.JumpTo(FCalendarDay{2026, 3, 1}, 3, 59);
         Test.ExpectStatusHas(TEXT("day 2026-02-28"));
         Test.ExpectStatusHas(TEXT("left 0 (month)"));
         Test.JumpTo(FCalendarDay{2026, 3, 1}, 4, 0, 5);
         Test.ExpectStatusHas(TEXT("day 2026-03-01"));
         Test.ExpectStatusHas(TEXT("left 600 (month)"));
         EXPECT_EQ(Test.Record->GetRewardRate(), 1.0f);
     }},
    {"the week starts on WeekStartsOn at the reset hour",
     [](FLedgerScheduleTest& Test) {
         Test.Settings.WeeklyMinutes = 100;
         Test.Settings.WeekStartsOn = EDayOfWeek::Sunday;
         Test.StartAt(Sat, 10, 0);
         // The hour on Saturday leaves 40 of 100, and this must hold until Sunday 04:00, not
         // midnight.
         Test.PlayUntil(Sat, 11, 0);
         Test.ExpectStatusHas(TEXT("left 40 (week)"));
         Test.JumpTo(Sun, 3, 59);
         Test.ExpectStatusHas(TEXT("left 40 (week)"));
         Test.JumpTo(Sun, 4, 0, 5);
         Test.ExpectStatusHas(TEXT("left 100 (week)"));
         // Sunday's minutes go with the week into Monday.
         Test.PlayUntil(Sun, 4, 30, 5);
         // Monday starts a new day but not a new week: the 30 minutes of Sunday still count,
         // leaving 70. A week starting on Monday would show 100.
         Test.JumpTo(FCalendarDay{2027, 1, 4}, 4, 0, 5);
         Test.ExpectStatusHas(TEXT("day 2027-01-04"));
         Test.ExpectStatusHas(TEXT("left 70 (week)"));
     }},
};

TEST_P(FLedgerScheduleTest, Case)
{
    ScheduleCases[std::get<0>(GetParam())].Run(*this);
}

// Runs each case under both offsets. Range stops before its end value, so every index lies inside
// the table.
INSTANTIATE_TEST_SUITE_P(Cases, FLedgerScheduleTest,
                         ::testing::Combine(::testing::Range(0, static_cast<int32>(std::size(ScheduleCases))),
                                            ::testing::Values(60, -300)),
                         [](const ::testing::TestParamInfo<std::tuple<int32, int32>>& Info) {
                             const int32 Offset = std::get<1>(Info.param);
                             std::string Name = ScheduleCases[std::get<0>(Info.param)].Name;
                             // Test names may hold only letters, digits and underscores, so the
                             // rest is replaced and the offset's sign is spelled out. The first
                             // case at +60 becomes
                             // "windows_per_weekday__Friday_none__Saturd_UtcPlus60".
                             for (char& Character : Name)
                             {
                                 // The cast matters because isalnum is undefined for negative
                                 // values other than EOF, which a plain char can hold.
                                 Character = std::isalnum(static_cast<unsigned char>(Character)) ? Character : '_';
                             }
                             return Name.substr(0, 40) + (Offset >= 0 ? "_UtcPlus" : "_UtcMinus") +
                                    std::to_string(std::abs(Offset));
                         });
// A fixture without parameters, since this test takes its offset from the machine's zone and not
// from a fixed setting.
class FLedgerScheduleSummerTimeTest : public FPlayTimeLedgerTest
{};

// Clocks go from 02:00 CET to 03:00 CEST on 2026-03-29: the night between the close at 21:00 and
// the opening at 07:00 is an hour shorter, and the day still starts at 04:00 on the local clock.
TEST_F(FLedgerScheduleSummerTimeTest, WindowsAndTheDayFollowTheLocalClockOverTheChange)
{
    // A POSIX zone rule, where "-1" means one hour ahead of UTC. Summer time runs from the last
    // Sunday of March at 02:00 to the last Sunday of October at 03:00. It has to stay in force
    // until the last check.
    const FScopedTimeZone Berlin("CET-1CEST,M3.5.0,M10.5.0/3");
    // With a fixed offset set, the change of the zone would not be seen.
    Settings.UtcOffsetMinutes.Reset();
    Settings.IdleTimeoutSeconds = 0.0;
    Settings.AllowedHours.Set(Hours(TEXT("07:00-21:00")), {});
    const FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
    // Plays until a UTC moment; a frame length of 0 means one frame over the whole span.
    const auto Until = [&](const TCHAR* Utc, double FrameSeconds) {
        double Target = 0.0;
        ASSERT_TRUE(FUtcTimeText::Parse(Utc, Target));
        const double Seconds = Target - FWallClock::UtcSeconds();
        Play(Seconds, &*Ann, FrameSeconds > 0.0 ? FrameSeconds : Seconds);
    };
    Clocks.SetWall(TEXT("2026-03-28T19:30:00Z"));
    StartLedger();
    FPlayTimeLedgerUser& Record = Register(Ann);
    EXPECT_EQ(Record.GetRewardRate(), 1.0f);

    // 21:00:05 CET. From this close to the opening at 05:00 UTC are nine hours, not ten.
    Until(TEXT("2026-03-28T20:00:05Z"), 2.0);
    EXPECT_EQ(Record.GetRewardRate(), 0.0f);
    EXPECT_EQ(Record.WarningText3, FString(TEXT("Play is allowed again at 07:00.")));

    // 03:59:50 CEST, as the clocks changed at 01:00 UTC. Keeping the winter offset would start the
    // day an hour late, at 03:00 UTC.
    Until(TEXT("2026-03-29T01:59:50Z"), 0.0);
    EXPECT_EQ(Record.GetDay(), (FCalendarDay{2026, 3, 28}));
    Until(TEXT("2026-03-29T02:00:10Z"), 0.0);
    EXPECT_EQ(Record.GetDay(), (FCalendarDay{2026, 3, 29})) << "04:00 summer time";

    Until(TEXT("2026-03-29T04:59:50Z"), 0.0);
    EXPECT_EQ(Record.GetRewardRate(), 0.0f);
    // Fourteen seconds in short frames across 07:00 CEST, so passes fall on both sides of the
    // opening.
    Until(TEXT("2026-03-29T05:00:04Z"), 2.0);
    EXPECT_EQ(Record.GetRewardRate(), 1.0f) << "07:00 summer time";
}
} // namespace
