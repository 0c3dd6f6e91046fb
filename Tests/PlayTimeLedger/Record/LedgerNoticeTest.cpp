// The ledger's notices through the whole ledger: one per reason, in the frame the service warns and
// right after its warning, with the limit that binds, the minutes it leaves and when it gives time
// again (a break until it is over); the budget-low notices at 10, 5 and 1 minutes once per user and
// day; the exit request after the notice, naming the user.
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "Support/TestProcess.h"

#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using enum EPlayTimeLedgerNoticeReason;
using enum EPlayTimeLedgerLimit;

// What happened, in order: a service warning (W), a notice (N), the ledger's exit request (X) or the
// service's plain one (E), each with the frame it came in.
struct FEvent
{
    char Kind;
    // Rises by one for each step PlayFrames takes, so events with the same number came out of the
    // same step. The tests compare it for equality alone, so it may go on rising from one case to
    // the next.
    int64 Frame;
    // Empty for E: the service's plain request passes no user, so these events can be counted but
    // not told apart.
    FString User;
    // Left default-built for W and E, which arrive without a notice.
    FPlayTimeLedgerNotice Notice;
};

struct FExpectedNotice
{
    EPlayTimeLedgerNoticeReason Reason;
    EPlayTimeLedgerLimit Binding;
    // Decides bPlayAllowed too: ExpectNotices wants play allowed exactly when this is above 0.
    int32 MinutesLeft;
    // "2027-01-01 04:00"; empty: none.
    const char* NextOpens;
};

// Minutes count from local midnight: 240 gives 240 / 60 = 4 and 240 % 60 = 0, so " 04:00" goes
// behind the day. The space in the format separates the two.
std::string LocalTimeText(const TOptional<FPlayTimeLedgerLocalTime>& Time)
{
    if (!Time)
    {
        return std::string();
    }
    char Text[32];
    std::snprintf(Text, sizeof(Text), " %02d:%02d", Time->Minutes / 60, Time->Minutes % 60);
    return std::string(Time->Day.ToString().ToUtf8().Get()) + Text;
}

class FLedgerNoticeTest : public FPlayTimeLedgerTest
{
protected:
    void SetUp() override
    {
        FPlayTimeLedgerTest::SetUp();
        // PlayFrames passes no user to Play; with the timeout at 0.0 the minutes count all the
        // same.
        Settings.IdleTimeoutSeconds = 0.0;
        Settings.bRequestExitWhenSpent = true;
    }

    // Starts the ledger and listens to everything that tells the game something.
    void Start()
    {
        // The ledger has to exist before its delegates can be bound. The tests register their
        // users after Start, so the listeners hear a user's first pass as well. All four lambdas
        // append to the one Events list, which therefore keeps the order of the calls across the
        // service and the ledger.
        StartLedger();
        Service().GetWarnUserPlayTimeDelegate().AddLambda(
            [this](const FUniqueNetId& Id, int32, const FString&, const FString&, const FString&, float) {
                Events.push_back(FEvent{'W', Frame, Id.ToString(), {}});
            });
        Ledger->OnNotice.AddLambda([this](const FPlayTimeLedgerNotice& Notice) {
            Events.push_back(FEvent{'N', Frame, Notice.UserId->ToString(), Notice});
        });
        Ledger->OnExitRequest.AddLambda([this](const FPlayTimeLedgerNotice& Notice) {
            Events.push_back(FEvent{'X', Frame, Notice.UserId->ToString(), Notice});
        });
        Service().OnGameExitByRequest.AddLambda([this] { Events.push_back(FEvent{'E', Frame, FString(), {}}); });
    }

    // Advances in single frames so that each gets its own number. Time is rounded up to whole
    // frames: 7 seconds at 2.0 a frame run at Done = 0, 2, 4 and 6, which is 8 seconds of play.
    void PlayFrames(double Seconds, double FrameSeconds = 2.0)
    {
        for (double Done = 0.0; Done < Seconds; Done += FrameSeconds)
        {
            ++Frame;
            Play(FrameSeconds, nullptr, FrameSeconds);
        }
    }

    // Collects copies from all of Events so far, for every user, in order of arrival. A later call
    // therefore returns the earlier entries again with the new ones behind them. With 'X' it gives
    // the exit requests.
    TArray<FPlayTimeLedgerNotice> Notices(char Kind = 'N') const
    {
        TArray<FPlayTimeLedgerNotice> Result;
        for (const FEvent& Event : Events)
        {
            if (Event.Kind == Kind)
            {
                Result.Add(Event.Notice);
            }
        }
        return Result;
    }

    // Every notice right after a warning about the same user in its frame; every exit request right
    // after a notice with its reason, then the service's plain one.
    void ExpectWellOrdered() const
    {
        // For a limit that runs out with the exit request on, the expected run is W, N, X, E.
        // Checking direct neighbours also rules out two notices behind one warning, and another
        // user's events in between.
        for (size_t Index = 0; Index < Events.size(); ++Index)
        {
            const FEvent& Event = Events[Index];
            if (Event.Kind == 'N')
            {
                // A notice as the very first event has no neighbour to look at. The assertion
                // leaves the function before Index - 1 would wrap around.
                ASSERT_GT(Index, 0u);
                EXPECT_EQ(Events[Index - 1].Kind, 'W') << "notice " << Index << " without its warning before it";
                EXPECT_EQ(Events[Index - 1].Frame, Event.Frame);
                EXPECT_EQ(Events[Index - 1].User, Event.User);
            }
            if (Event.Kind == 'X')
            {
                ASSERT_GT(Index, 0u);
                EXPECT_EQ(Events[Index - 1].Kind, 'N');
                EXPECT_EQ(Events[Index - 1].Notice.Reason, Event.Notice.Reason);
                // The request must not be the last event, or Index + 1 would read past the end.
                ASSERT_LT(Index + 1, Events.size());
                EXPECT_EQ(Events[Index + 1].Kind, 'E');
            }
        }
    }

    static void ExpectNotices(const TArray<FPlayTimeLedgerNotice>& Got, const std::vector<FExpectedNotice>& Expected)
    {
        // Ends the comparison when the counts differ, since the loop indexes Expected by Got's
        // length. A surplus notice fails here as much as an absent one.
        ASSERT_EQ(Got.Num(), static_cast<int32>(Expected.size()));
        for (int32 Index = 0; Index < Got.Num(); ++Index)
        {
            SCOPED_TRACE(Index);
            const FPlayTimeLedgerNotice& Notice = Got[Index];
            // Compared by name so that a failure prints the reason as a word; the enum values
            // would not read as well.
            EXPECT_STREQ(FString(FPlayTimeLedgerNotice::ReasonName(Notice.Reason)).ToUtf8().Get(),
                         FString(FPlayTimeLedgerNotice::ReasonName(Expected[Index].Reason)).ToUtf8().Get());
            EXPECT_EQ(Notice.Left.Binding, Expected[Index].Binding);
            EXPECT_EQ(Notice.Left.Minutes, TOptional<int32>(Expected[Index].MinutesLeft));
            EXPECT_EQ(Notice.bPlayAllowed, Expected[Index].MinutesLeft > 0);
            EXPECT_EQ(LocalTimeText(Notice.Left.NextOpens), std::string(Expected[Index].NextOpens));
        }
    }

    // Flushes due, each answered by the writer thread and its answer taken by a pass.
    void FlushRounds(int32 Rounds)
    {
        for (int32 Round = 0; Round < Rounds; ++Round)
        {
            // Just longer than the interval, so a flush falls due in each round. With an interval
            // of 5.0 this asks for 7 seconds and plays 8.
            PlayFrames(Ledger->GetSettings().FlushIntervalSeconds + 2.0);
            TArray<FPlayTimeLedgerDay> Days;
            EXPECT_TRUE(Ledger->ReadHistory(*Ann, 1, Days));
            // A single 2-second frame: the pass that takes the answer.
            PlayFrames(2);
        }
    }

    FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
    FUniqueNetIdRef Bob = MakeLedgerId(TEXT("Bob"));
    std::vector<FEvent> Events;
    int64 Frame = 0;
};

// 19:00 local on Thursday 2026-12-31 (UTC+01:00); days start at 04:00, weeks on Monday.
struct FNoticeCase
{
    const char* Name;
    // Runs after the common settings are in place, so a case can override any of them.
    std::function<void(FPlayTimeLedgerSettings&)> Configure;
    // Played on past the end: nothing stops the test's player.
    double PlaySeconds;
    // The complete list of notices for the run, in order, not a selection.
    std::vector<FExpectedNotice> Expected;
    // The reason of the first exit request; later ones in the same run are not compared with it.
    EPlayTimeLedgerNoticeReason ExitReason;
    // The record's three texts after the last frame, so the minutes in the first are those of
    // PlaySeconds and not of the moment the limit was reached.
    const TCHAR* Texts[3];
};

// Each case starts at 19:00 with nothing stored. A budget of 15 minutes is thus low at 19:05,
// 19:10 and 19:14 and spent at 19:15, and playing on until 19:16 makes the text say 16 minutes.
const FNoticeCase NoticeCases[] = {
    {"a day's budget: low at 10, 5 and 1, then spent until tomorrow's 04:00",
     [](FPlayTimeLedgerSettings& S) { S.DailyMinutes = 15; },
     16 * 60,
     {{BudgetLow, Day, 10, "2027-01-01 04:00"},
      {BudgetLow, Day, 5, "2027-01-01 04:00"},
      {BudgetLow, Day, 1, "2027-01-01 04:00"},
      {BudgetSpent, Day, 0, "2027-01-01 04:00"}},
     BudgetSpent,
     {TEXT("You have played 16 minutes today."), TEXT("Today's play time is used up."),
      TEXT("Play time starts again at 04:00.")}},
    {"a bedtime at 19:20: closing at 10, 5 and 1, then closed until 07:00",
     [](FPlayTimeLedgerSettings& S) {
         // Far more than the 20 minutes until the bedtime, so the window binds throughout.
         S.DailyMinutes = 120;
         S.AllowedHours.Set(FPlayTimeLedgerDayWindows::Parse(TEXT("07:00-19:20")).Windows.GetValue(), {});
     },
     21 * 60,
     {{WindowClosing, Window, 10, "2027-01-01 07:00"},
      {WindowClosing, Window, 5, "2027-01-01 07:00"},
      {WindowClosing, Window, 1, "2027-01-01 07:00"},
      {WindowClosed, Window, 0, "2027-01-01 07:00"}},
     WindowClosed,
     {TEXT("You have played 21 minutes today."), TEXT("Play is not allowed now."),
      TEXT("Play is allowed again at 07:00.")}},
    {"a weekly cap that binds before the day's budget: spent until Monday",
     [](FPlayTimeLedgerSettings& S) {
         // The week's 12 minutes run out first: 10 are left at 19:02, 5 at 19:07, 1 at 19:11 and
         // none at 19:12.
         S.DailyMinutes = 60;
         S.WeeklyMinutes = 12;
     },
     13 * 60,
     {{BudgetLow, Week, 10, "2027-01-04 04:00"},
      {BudgetLow, Week, 5, "2027-01-04 04:00"},
      {BudgetLow, Week, 1, "2027-01-04 04:00"},
      {WeekSpent, Week, 0, "2027-01-04 04:00"}},
     WeekSpent,
     {TEXT("You have played 13 minutes today."), TEXT("This week's play time is used up."),
      TEXT("Play time starts again on Monday at 04:00.")}},
    {"a game's own cap inside the day's budget: low at 10, 5 and 1, then this game spent until tomorrow",
     [](FPlayTimeLedgerSettings& S) {
         // The game's 12 minutes end before the day's 60. The reason is BudgetSpent as for the
         // day's budget; the binding limit and the second text tell the two apart.
         S.DailyMinutes = 60;
         S.TitleDailyMinutes = 12;
     },
     13 * 60,
     {{BudgetLow, Title, 10, "2027-01-01 04:00"},
      {BudgetLow, Title, 5, "2027-01-01 04:00"},
      {BudgetLow, Title, 1, "2027-01-01 04:00"},
      {BudgetSpent, Title, 0, "2027-01-01 04:00"}},
     BudgetSpent,
     {TEXT("You have played 13 minutes today."), TEXT("This game's play time for today is used up."),
      TEXT("Play time starts again at 04:00.")}},
    {"a monthly cap with 7 minutes left at the start: told at once, then at 5 and 1",
     [](FPlayTimeLedgerSettings& S) { S.MonthlyMinutes = 7; },
     8 * 60,
     {{BudgetLow, Month, 7, "2027-01-01 04:00"},
      {BudgetLow, Month, 5, "2027-01-01 04:00"},
      {BudgetLow, Month, 1, "2027-01-01 04:00"},
      {MonthSpent, Month, 0, "2027-01-01 04:00"}},
     MonthSpent,
     {TEXT("You have played 8 minutes today."), TEXT("This month's play time is used up."),
      TEXT("Play time starts again on 1 January at 04:00.")}},
    {"a spent day and a closed window: the one that gives time later binds",
     [](FPlayTimeLedgerSettings& S) {
         // The budget is spent at 19:02 and would return at 04:00. When the window closes at 19:05
         // it stays shut until 07:00, so from then on the window binds.
         S.DailyMinutes = 2;
         S.AllowedHours.Set(FPlayTimeLedgerDayWindows::Parse(TEXT("07:00-19:05")).Windows.GetValue(), {});
         // The case starts with 2 minutes left, already below 10 and 5. With those thresholds a
         // notice would come at once, as in the monthly case.
         S.Notices.BudgetWarningMinutes = {1};
         S.WindowWarningMinutes = 0;
     },
     6 * 60,
     {{BudgetLow, Day, 1, "2027-01-01 04:00"},
      {BudgetSpent, Day, 0, "2027-01-01 04:00"},
      {WindowClosed, Window, 0, "2027-01-01 07:00"}},
     BudgetSpent,
     {TEXT("You have played 6 minutes today."), TEXT("Play is not allowed now."),
      TEXT("Play is allowed again at 07:00.")}},
    {"a break after 6 minutes of play until 19:09, the next at 19:15 a moment before the day's budget ends",
     [](FPlayTimeLedgerSettings& S) {
         // The player plays through the break and those minutes count: at 19:09 nine are used and
         // 15 - 9 = 6 are left. Six more minutes make the second break due at 19:15, when the
         // budget ends too.
         S.DailyMinutes = 15;
         S.SessionMaxMinutes = 6;
         S.BreakMinutes = 3;
     },
     16 * 60,
     {{BudgetLow, Day, 10, "2027-01-01 04:00"},
      {BreakDue, Break, 0, "2026-12-31 19:09"},
      {BreakOver, Day, 6, "2027-01-01 04:00"},
      {BudgetLow, Day, 5, "2027-01-01 04:00"},
      {BudgetLow, Day, 1, "2027-01-01 04:00"},
      {BreakDue, Break, 0, "2026-12-31 19:18"},
      {BudgetSpent, Day, 0, "2027-01-01 04:00"}},
     BudgetSpent,
     {TEXT("You have played 16 minutes today."), TEXT("Today's play time is used up."),
      TEXT("Play time starts again at 04:00.")}},
};

TEST_F(FLedgerNoticeTest, EachLimitGivesItsNoticesInTheWarningsFrameAndTheExitRequestAfterThem)
{
    for (const FNoticeCase& Case : NoticeCases)
    {
        SCOPED_TRACE(Case.Name);
        // The file is named after the first 12 characters of the case's name, such as "a weekly
        // cap". They must differ between cases, or a case would start with the minutes another one
        // stored.
        Settings = MakeTestSettings(Folder.FileText((std::string(Case.Name).substr(0, 12) + ".db").c_str()));
        // The assignment above replaced everything SetUp had set, so both values are set again,
        // before Configure.
        Settings.IdleTimeoutSeconds = 0.0;
        Settings.bRequestExitWhenSpent = true;
        Case.Configure(Settings);
        Clocks.SetWall(TEXT("2026-12-31T18:00:00Z"));
        Events.clear();
        Start();
        FPlayTimeLedgerUser& Record = Register(Ann);
        PlayFrames(Case.PlaySeconds);
        ExpectNotices(Notices(), Case.Expected);
        ExpectWellOrdered();
        const TArray<FPlayTimeLedgerNotice> Exits = Notices('X');
        ASSERT_GE(Exits.Num(), 1);
        EXPECT_EQ(Exits[0].Reason, Case.ExitReason);
        EXPECT_EQ(*Exits[0].UserId, *Ann);
        EXPECT_EQ(Record.WarningText1, FString(Case.Texts[0]));
        EXPECT_EQ(Record.WarningText2, FString(Case.Texts[1]));
        EXPECT_EQ(Record.WarningText3, FString(Case.Texts[2]));
        Service().UnregisterUser(*Ann);
        StopLedger();
        // The service outlives StopLedger, and Start binds to it anew for each case. Without
        // clearing both delegates, the second case would record each warning and each plain
        // request twice.
        Service().GetWarnUserPlayTimeDelegate().Clear();
        Service().OnGameExitByRequest.Clear();
    }
}

// Regression: the exit for a window closing on a spent day waited for the next reminder.
TEST_F(FLedgerNoticeTest, AWindowClosingOnASpentDayAsksForTheExitInItsPass)
{
    Settings.DailyMinutes = 2;
    Settings.Notices.BudgetWarningMinutes = {1};
    Settings.WindowWarningMinutes = 0;
    // Closes at 19:05 and opens again at 03:00, before the day's 04:00 reset, which so binds.
    Settings.AllowedHours.Set(FPlayTimeLedgerDayWindows::Parse(TEXT("03:00-19:05")).Windows.GetValue(), {});
    Start();
    Register(Ann);
    // Ends at 19:05:06, three frames after the window closes, so the second request has to come
    // promptly to be seen.
    PlayFrames(5 * 60 + 6);
    const TArray<FPlayTimeLedgerNotice> Exits = Notices('X');
    ASSERT_EQ(Exits.Num(), 2);
    EXPECT_EQ(Exits[0].Reason, BudgetSpent);
    EXPECT_EQ(Exits[1].Reason, WindowClosed);
    // The reason names what just happened, while the binding limit is the one that gives time
    // again last: 04:00 for the day against 03:00 for the window.
    EXPECT_EQ(Exits[1].Left.Binding, Day);
    EXPECT_EQ(Exits[1].LocalNow.Minutes, 19 * 60 + 5);
    ExpectWellOrdered();
}

TEST_F(FLedgerNoticeTest, RateChangesRemindersAndAnsweredRequestsSayWhy)
{
    // The rate drops to 0.5 at 2 minutes played, which gives the run its first notice.
    Service().Initialize({{0, 60, 1.0f}, {2, 30, 0.5f}});
    Settings.DailyMinutes = 60;
    Start();
    FPlayTimeLedgerUser& Record = Register(Ann);
    PlayFrames(3 * 60);
    Service().NotifyNow();
    PlayFrames(4);
    ASSERT_TRUE(Ledger->RaiseRequestAnswered(*Ann, 15, FString(TEXT("Well done"))));
    PlayFrames(4);
    // Bob is not registered, so there is nobody to tell and the call reports failure.
    EXPECT_FALSE(Ledger->RaiseRequestAnswered(*Bob, 15, FString()));

    const TArray<FPlayTimeLedgerNotice> Got = Notices();
    ASSERT_EQ(Got.Num(), 3);
    EXPECT_EQ(Got[0].Reason, RateChanged);
    EXPECT_EQ(Got[0].RewardRate, 0.5f);
    EXPECT_EQ(Got[0].PlayedMinutes, 2);
    EXPECT_EQ(Got[1].Reason, Reminder);
    EXPECT_EQ(Got[2].Reason, RequestAnswered);
    EXPECT_EQ(Got[2].GrantedMinutes, 15);
    EXPECT_EQ(Got[2].Note, FString(TEXT("Well done")));
    EXPECT_EQ(Got[2].Left.Minutes, TOptional<int32>(57)) << "the answer tells; it grants nothing itself";
    ExpectWellOrdered();
    // The texts told of the answer while it was the news, and go back to the day after it.
    EXPECT_EQ(Record.GetNotice().GrantedMinutes, 0);
    EXPECT_EQ(Record.WarningText1, FString(TEXT("You have played 3 minutes today.")));
}

TEST_F(FLedgerNoticeTest, ABonusGrantedByAnotherProcessIsANoticeOfItsOwn)
{
    Settings.DailyMinutes = 30;
    Settings.FlushIntervalSeconds = 5.0;
    // Another game on the same account, a fork of the test, grants 10 minutes when told to.
    FStartGate Go;
    ASSERT_TRUE(Go.IsReady());
    // The fork comes before this process starts its ledger: a forked child keeps only the calling
    // thread, so it must start a ledger, with its writer thread, of its own. The lambda's 2 makes
    // the WaitChild check fail if the gate does not open.
    const pid_t Child = ForkChild([&] {
        if (!Go.Wait())
        {
            return 2;
        }
        StartLedger();
        Register(Ann);
        Ledger->GrantBonusMinutes(*Ann, 10);
        StopLedger();
        return 0;
    });
    Start();
    FPlayTimeLedgerUser& Record = Register(Ann);
    // Several flush intervals pass with no grant made, which shows that this process's own flushes
    // bring no notice.
    PlayFrames(20);
    EXPECT_TRUE(Notices().IsEmpty());
    ASSERT_TRUE(Go.Open(1));
    ASSERT_EQ(WaitChild(Child), 0);

    FlushRounds(2);
    EXPECT_EQ(Record.GetBonusMinutesToday(), 10);
    const TArray<FPlayTimeLedgerNotice> Got = Notices();
    ASSERT_EQ(Got.Num(), 1);
    EXPECT_EQ(Got[0].Reason, ChangedElsewhere);
    // 30 + 10 = 40: the 20 seconds before the grant and the two rounds of 10 seconds do not yet
    // make a full minute played.
    EXPECT_EQ(Got[0].Left.Minutes, TOptional<int32>(40));
    // This process's own grant is no news from elsewhere.
    ASSERT_TRUE(Ledger->GrantBonusMinutes(*Ann, 5));
    FlushRounds(2);
    EXPECT_EQ(Record.GetBonusMinutesToday(), 15);
    EXPECT_EQ(Notices().Num(), 1);
}

TEST_F(FLedgerNoticeTest, BudgetLowComesAt10And5And1OncePerUserAndDayAcrossLogins)
{
    Settings.DailyMinutes = 15;
    Settings.bRequestExitWhenSpent = false;
    Start();
    Register(Ann);
    // Reads the whole of Events each time, so the expected lists grow through the test and a
    // repeated notice would show up as an extra number.
    const auto LowAt = [this] {
        std::vector<int32> Minutes;
        for (const FPlayTimeLedgerNotice& Notice : Notices())
        {
            if (Notice.Reason == BudgetLow)
            {
                Minutes.push_back(Notice.Left.Minutes.GetValue());
            }
        }
        return Minutes;
    };
    PlayFrames(5 * 60 + 4);
    EXPECT_EQ(LowAt(), (std::vector<int32>{10}));
    // Logging out and in again tells nothing twice.
    Service().UnregisterUser(*Ann);
    Register(Ann);
    // About 9 minutes are left after the new login, below the threshold of 10, yet 10 must not be
    // told again.
    PlayFrames(60);
    EXPECT_EQ(LowAt(), (std::vector<int32>{10}));
    // Brings the day to 904 seconds, just past the 15 minutes, so 5 and 1 both come.
    PlayFrames(9 * 60);
    EXPECT_EQ(LowAt(), (std::vector<int32>{10, 5, 1}));

    // The next day tells again.
    Clocks.SetWall(TEXT("2027-01-01T18:00:00Z"));
    // Stops 4 seconds after the new day's last threshold, with 1 minute left.
    PlayFrames(14 * 60 + 4);
    EXPECT_EQ(LowAt(), (std::vector<int32>{10, 5, 1, 10, 5, 1}));
}

TEST_F(FLedgerNoticeTest, TheExitRequestNamesTheUserWhoseTimeRanOutWithTwoUsers)
{
    Settings.DailyMinutes = 10;
    Start();
    Register(Ann);
    Register(Bob);
    ASSERT_TRUE(Ledger->GrantBonusMinutes(*Bob, 5));
    PlayFrames(10 * 60 + 4);
    TArray<FPlayTimeLedgerNotice> Exits = Notices('X');
    ASSERT_EQ(Exits.Num(), 1);
    EXPECT_EQ(*Exits[0].UserId, *Ann);
    EXPECT_EQ(Exits[0].Reason, BudgetSpent);
    // Bob's 10 + 5 minutes end at 900 seconds and this reaches 908. Ann has been spent all along
    // and must not be asked a second time.
    PlayFrames(5 * 60 + 4);
    Exits = Notices('X');
    ASSERT_EQ(Exits.Num(), 2);
    EXPECT_EQ(*Exits[1].UserId, *Bob);
    ExpectWellOrdered();
    int32 PlainRequests = 0;
    for (const FEvent& Event : Events)
    {
        PlainRequests += Event.Kind == 'E' ? 1 : 0;
    }
    EXPECT_EQ(PlainRequests, 2) << "the service's plain request still comes, once per user";
}
} // namespace
