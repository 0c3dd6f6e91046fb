/*
 * Checks the log of a host session, which holds one JSON object per line, stamped with game time
 * and calendar time. The fixture joins a virtual clock, a calendar that follows it, a frame loop
 * and the log; running the loop moves the time that the next lines carry. Events are written by
 * direct calls, while samples of the users come from running frames against a mocked game. The
 * tests read the file back while the log is still open.
 */
#include "SessionEventLog.h"
#include "CalendarClock.h"
#include "FrameLoop.h"
#include "GameClock.h"
#include "HostTestSupport.h"
#include "MockDemoGame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using ::testing::Return;

namespace
{
// The name doubles as the id text, so both fields of a logged user show the same string.
FDemoEventUser MakeUser(int32 Num, const char* Name)
{
    FDemoEventUser User;
    User.LocalUserNum = Num;
    User.Name = Utf16(Name);
    User.UserIdText = Utf16(Name);
    return User;
}

// Budget, minutes left and ledger day keep their defaults, which the log writes as null until a
// test sets them.
FDemoUserInfo MakeInfo(int32 Num, const char* Name, int32 Minutes, float Rate, bool bLimited, bool bRegistered)
{
    FDemoUserInfo Info;
    Info.LocalUserNum = Num;
    Info.Name = Utf16(Name);
    Info.UserIdText = Utf16(Name);
    Info.PlayTimeMinutes = Minutes;
    Info.RewardRate = Rate;
    Info.bLimited = bLimited;
    Info.bRegistered = bRegistered;
    return Info;
}

class SessionEventLogTest : public ::testing::Test
{
protected:
    // The process id in the name keeps test processes that run at the same time from writing to
    // one file.
    SessionEventLogTest() : Path(::testing::TempDir() + "SessionEventLogTest-" + std::to_string(getpid()) + ".jsonl") {}
    ~SessionEventLogTest() override { std::remove(Path.c_str()); }

    // Returns nothing because ASSERT_TRUE can only be used in a function without a result; a
    // failure leaves this helper early.
    void Open()
    {
        FString Error;
        ASSERT_TRUE(Log.Open(Utf16(Path.c_str()), Error)) << Error.ToUtf8().Get();
    }

    // Every line written so far; the log flushes each, so nothing needs closing first.
    std::vector<std::string> ReadLines() const
    {
        std::vector<std::string> Lines;
        std::ifstream File(Path);
        // A file that does not exist gives an empty list, since the first read already fails.
        for (std::string Line; std::getline(File, Line);)
        {
            Lines.push_back(Line);
        }
        return Lines;
    }

    const std::string Path;
    // The order of these members matters: the clock replaces the platform's time source before the
    // calendar, the loop and the log are built, and it is destroyed after them. The loop also
    // refers to it directly.
    FGameClock Clock{60, 1.0};
    // 2026-12-31T18:00:00Z at game time 0, as in scripts.
    FCalendarClock Calendar{TOptional<double>(1798740000.0)};
    FFrameLoop Frames{Clock};
    FSessionEventLog Log;
};
} // namespace

TEST_F(SessionEventLogTest, EachEventIsOneFlushedLineWithTheFieldsOfItsKind)
{
    Open();
    // 3723.5 s is 1 h 2 min 3.5 s, so a calendar that starts at 18:00:00 reads 19:02:03. The
    // calendar field cuts the half second, while the time field keeps it.
    Frames.RunFor(3723.5);
    const FDemoEventUser Ann = MakeUser(0, "Ann \"the\" \\ one\t");
    // Only the id is known for this user; the number and name stay at their defaults and are
    // logged as null.
    FDemoEventUser Stranger;
    Stranger.UserIdText = Utf16("Zed");
    // The three values of a tier are written as from, every and rate, in that order.
    TArray<FDemoTier> Tiers;
    Tiers.Add(FDemoTier{0, 60, 1.0f});
    Tiers.Add(FDemoTier{180, 30, 0.5f});
    // Text2 stays empty but still takes its place in the logged texts, so the third text keeps its
    // position.
    FDemoWarningEvent Change;
    Change.PlayTimeMinutes = 180;
    Change.RewardRate = 0.5f;
    Change.bRateChanged = true;
    Change.Text1 = Utf16("Line \"one\"\n");
    Change.Text3 = Utf16("three");
    FDemoWarningEvent Reminder;
    Reminder.PlayTimeMinutes = 210;
    // NaN stands for a rate that is not known and is logged as null. bRateChanged is left alone,
    // which makes the reason "reminder".
    Reminder.RewardRate = std::nanf("");

    // No frame runs between these calls, so the nine lines share one head with the same two times.
    Log.OnLogin(Ann);
    Log.OnRegister(Ann, Tiers);
    Log.OnWarning(Ann, Change);
    Log.OnWarning(Stranger, Reminder);
    Log.WriteConsoleLine(Utf16("Greet \x01"), true);
    Log.WriteConsoleLine(Utf16("bogus"), false);
    Log.OnGameExitRequest();
    Log.OnUnregister(Ann);
    Log.OnLogout(Ann);

    const std::string Head = "{\"time\":3723.5,\"calendar\":\"2026-12-31T19:02:03Z\",";
    const std::string AnnJson = "\"user\":{\"num\":0,\"name\":\"Ann \\\"the\\\" \\\\ one\\t\",\"id\":\"Ann \\\"the\\\" "
                                "\\\\ one\\t\"}";
    const std::vector<std::string> Expected = {
        Head + "\"kind\":\"login\"," + AnnJson + "}",
        Head + "\"kind\":\"register\"," + AnnJson +
            ",\"tiers\":[{\"from\":0,\"every\":60,\"rate\":1},{\"from\":180,\"every\":30,\"rate\":0.5}]}",
        Head + "\"kind\":\"warning\"," + AnnJson +
            ",\"minutes\":180,\"rate\":0.5,\"reason\":\"rate-change\",\"texts\":[\"Line \\\"one\\\"\\n\",\"\","
            "\"three\"]}",
        Head + "\"kind\":\"warning\",\"user\":{\"num\":null,\"name\":null,\"id\":\"Zed\"},\"minutes\":210,"
               "\"rate\":null,\"reason\":\"reminder\",\"texts\":[\"\",\"\",\"\"]}",
        Head + "\"kind\":\"console\",\"user\":null,\"line\":\"Greet \\u0001\",\"handled\":true}",
        Head + "\"kind\":\"console\",\"user\":null,\"line\":\"bogus\",\"handled\":false}",
        Head + "\"kind\":\"exit-request\",\"user\":null}",
        Head + "\"kind\":\"unregister\"," + AnnJson + "}",
        Head + "\"kind\":\"logout\"," + AnnJson + "}",
    };
    EXPECT_EQ(ReadLines(), Expected);
}

TEST_F(SessionEventLogTest, RegisteredUsersAreSampledOnTheFirstFrameOfEachGameMinute)
{
    ::testing::StrictMock<FMockDemoGame> Game;
    // Bob is not registered, so he is in the list the game returns but gets no line in the log.
    TArray<FDemoUserInfo> Users;
    Users.Add(MakeInfo(0, "Ann", 170, 1.0f, true, true));
    Users.Add(MakeInfo(1, "Bob", 5, 1.0f, false, false));
    Users.Add(MakeInfo(2, "Cleo", 300, 0.0f, true, true));
    // A ledger record with a spent budget.
    Users.Last().BudgetMinutes = 60;
    // Zero minutes left is a real value and must be logged as 0, unlike Ann's unset field, which
    // is null.
    Users.Last().MinutesLeft = 0;
    Users.Last().LedgerDay = FCalendarDay{2026, 12, 31};
    // A strict mock fails on any call without an expectation, and the count of three allows one
    // GetUsers per sampled minute, so the log must not ask the game on every frame.
    EXPECT_CALL(Game, GetUsers()).Times(3).WillRepeatedly(Return(Users));
    Open();
    Log.StartSampling(Game);
    // Samples fall on the first frame (1/60 s, written as 0.017) and at 60 s and 120 s; 180 s is
    // not reached. Two registered users at three moments make the six lines expected below.
    Frames.RunFor(179.0);
    Log.StopSampling();
    // Two more minutes pass after the stop. A sample taken now would break both the count of three
    // calls and the count of six lines.
    Frames.RunFor(120.0);

    const std::vector<std::string> Lines = ReadLines();
    ASSERT_EQ(Lines.size(), 6u);
    EXPECT_EQ(Lines[0], "{\"time\":0.017,\"calendar\":\"2026-12-31T18:00:00Z\",\"kind\":\"sample\",\"user\":{\"num\":0,"
                        "\"name\":\"Ann\",\"id\":\"Ann\"},\"minutes\":170,\"rate\":1,\"limited\":true,\"budget\":null,"
                        "\"left\":null,\"day\":null}");
    EXPECT_EQ(Lines[1],
              "{\"time\":0.017,\"calendar\":\"2026-12-31T18:00:00Z\",\"kind\":\"sample\",\"user\":{\"num\":2,"
              "\"name\":\"Cleo\",\"id\":\"Cleo\"},\"minutes\":300,\"rate\":0,\"limited\":true,\"budget\":60,"
              "\"left\":0,\"day\":\"2026-12-31\"}");
    for (size_t Index : {2u, 3u})
    {
        // rfind with position 0 can match only at the very start, which makes this a prefix test.
        EXPECT_EQ(Lines[Index].rfind("{\"time\":60,\"calendar\":\"2026-12-31T18:01:00Z\",\"kind\":\"sample\"", 0), 0u);
    }
    for (size_t Index : {4u, 5u})
    {
        EXPECT_EQ(Lines[Index].rfind("{\"time\":120,\"calendar\":\"2026-12-31T18:02:00Z\",\"kind\":\"sample\"", 0), 0u);
    }
}

TEST_F(SessionEventLogTest, AFileThatCannotBeWrittenIsReportedAndEndsTheWriting)
{
    FString Error;
    // A refused open leaves the log closed but usable: the same object is opened again further
    // down.
    EXPECT_FALSE(Log.Open(Utf16("/nonexistent-folder/events.jsonl"), Error));
    EXPECT_EQ(Error, Utf16("cannot write the event log '/nonexistent-folder/events.jsonl': No such file or directory"));
    EXPECT_FALSE(Log.IsOpen());

    // A full disk shows at the flush of the first line.
    ASSERT_TRUE(Log.Open(Utf16("/dev/full"), Error));
    // /dev/full can be opened like any other file and refuses only the writing, so nothing has
    // failed yet.
    EXPECT_FALSE(Log.HasFailed());
    Log.OnGameExitRequest();
    EXPECT_TRUE(Log.HasFailed());
    // An event after the failure has to be harmless and must not clear the mark.
    Log.OnGameExitRequest();
    EXPECT_TRUE(Log.HasFailed());
}
