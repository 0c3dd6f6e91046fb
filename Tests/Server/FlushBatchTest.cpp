// Several devices' flushes applied as one batch (the group commit's transaction), on a real SQLite
// store: each counted once, retries inside the batch too, a refused flush changing nothing, answers
// each their own, a title's seconds summed across the devices that played it.
#include "Routes/FlushBatch.h"
#include "Store/AccountRows.h"
#include "Store/ChildRows.h"
#include "Store/DeviceRows.h"
#include "Store/Schema.h"
#include "Store/SqliteConnection.h"
#include "Support/TestProcess.h"

#include <gtest/gtest.h>

namespace
{
// The jobs' days are set against this moment: 2027-01-02 is today, 2027-01-01 yesterday, and
// 2027-01-09 lies a week ahead, which gets its flush refused.
constexpr double Now = 1798887060.0; // 2027-01-02 10:51 UTC

// Each job carries the same read, Ann's today with Racing, whatever its increments say. The
// answers of different jobs can therefore be compared with the same expected numbers.
FFlushJob Job(int64_t Device, const std::string& Session, int64_t Sequence, std::vector<FFlushIncrement> Increments)
{
    FFlushJob Made;
    Made.Flush.Session = Session;
    Made.Flush.Sequence = Sequence;
    Made.Flush.Increments = std::move(Increments);
    Made.Flush.Reads = {{"Local:Ann", "2027-01-02", "Racing", false}};
    Made.FamilyId = 1;
    Made.DeviceId = Device;
    Made.Now = Now;
    return Made;
}

TEST(FlushBatchTest, ABatchCountsEachFlushOnceAndAnswersEachItsOwn)
{
    const std::string Folder = RunCommand("mktemp -d");
    // mktemp ends its output with a newline, so the last character is cut off here and again where
    // the folder is removed.
    const std::string Path = Folder.substr(0, Folder.size() - 1) + "/batch.db";
    // The factory holds Path by reference, so Path has to be declared before the pool and outlive
    // it.
    FDatabasePool Pool(
        [&](std::string& Error) -> std::unique_ptr<IDatabaseConnection> {
            return FSqliteConnection::Open(Path, true, Error);
        },
        1);
    {
        // The schema goes in over a connection of its own, closed at the end of this block, before
        // the pool's first transaction needs the tables.
        std::string Error;
        std::unique_ptr<FSqliteConnection> Connection = FSqliteConnection::Open(Path, true, Error);
        ASSERT_TRUE(Connection && InstallFamilySchema(*Connection, Error)) << Error;
    }
    {
        FTransaction Tx(Pool);
        // The ids are checked because the rest of the test writes them as plain numbers: family 1,
        // devices 1 and 2, and the children in order of insertion, Ann as 1 and Bob as 2.
        ASSERT_EQ(InsertFamily(Tx, "Smiths", Now), 1);
        for (const char* Account : {"Local:Ann", "Local:Bob"})
        {
            FChild Child;
            Child.FamilyId = 1;
            Child.Name = Child.Account = Account;
            ASSERT_TRUE(InsertChild(Tx, Child).has_value());
        }
        ASSERT_EQ(InsertDevice(Tx, 1, "PC", std::string(64, 'a'), Now), 1);
        ASSERT_EQ(InsertDevice(Tx, 1, "Tablet", std::string(64, 'b'), Now), 2);
        ASSERT_TRUE(Tx.Commit());
    }
    // Both devices use the same session text. Sequence 1 of device 2 must still count, so a retry
    // is recognised per device and not by session and sequence alone.
    const std::string S(32, 'c');
    // In order: a new flush, its exact retry, another device's flush with an account nobody has
    // (skipped without refusing the rest), a flush for yesterday, and one whose second increment
    // has a bad day.
    std::vector<FFlushJob> Jobs = {
        Job(1, S, 1,
            {{"Local:Ann", "2027-01-02", "Racing", 10},
             {"Local:Ann", "2027-01-02", "Racing", 5},
             {"Local:Bob", "2027-01-02", "Racing", 7}}),
        Job(1, S, 1,
            {{"Local:Ann", "2027-01-02", "Racing", 10},
             {"Local:Ann", "2027-01-02", "Racing", 5},
             {"Local:Bob", "2027-01-02", "Racing", 7}}),
        Job(2, S, 1,
            {{"Local:Ann", "2027-01-02", "Puzzle", 20},
             {"Local:Ann", "2027-01-02", "Racing", 4},
             {"Local:Nobody", "2027-01-02", "Puzzle", 99}}),
        Job(2, S, 2, {{"Local:Ann", "2027-01-01", "Puzzle", 30}, {"Local:Ann", "2027-01-01", "", 6}}),
        Job(1, S, 2, {{"Local:Ann", "2027-01-02", "Racing", 40}, {"Local:Ann", "2027-01-09", "Racing", 1}}),
    };
    // ApplyFlushes writes each answer into the job it is pointed to, so Jobs must not grow or move
    // once these pointers are taken.
    std::vector<FFlushJob*> Pointers;
    for (FFlushJob& Each : Jobs)
    {
        Pointers.push_back(&Each);
    }
    {
        FTransaction Tx(Pool);
        ApplyFlushes(Tx, Pointers);
        ASSERT_TRUE(Tx.Commit());
    }
    // The refused one counted nothing of its first, good increment.
    EXPECT_EQ(Jobs[4].Answer.Status, 400);
    // The index counts from 0: increments[1] is the one for 2027-01-09, after the good 40 seconds
    // of increments[0].
    EXPECT_EQ(Jobs[4].Answer.Body.value("field", ""), "increments[1].day");
    for (size_t Index = 0; Index < 4; ++Index)
    {
        SCOPED_TRACE(Index);
        ASSERT_EQ(Jobs[Index].Answer.Status, 200);
        // Every answer reads the batch's totals: 10 + 5, 20 and 4 today, the retry not again; the
        // device's title across both devices.
        EXPECT_EQ(Jobs[Index].Answer.Body["users"][0]["day"]["seconds"], 39.0);
        // Device 1 gives 10 + 5 and device 2 gives 4. Had the refused flush left its 40 behind,
        // this would be 59.
        EXPECT_EQ(Jobs[Index].Answer.Body["users"][0]["title_seconds"], 19.0);
        EXPECT_FALSE(Jobs[Index].Answer.Body["users"][0]["recent"][0].contains("titles")) << "not asked for";
    }
    // A new transaction reads the tables as committed, apart from what the answers claimed.
    FTransaction Tx(Pool);
    // Bob's 7 seconds came in the first flush and again in its retry; counting both would make 14.
    EXPECT_EQ(DayOf(Tx, 2, "2027-01-02").Seconds, 7.0);
    EXPECT_EQ(DayOf(Tx, 1, "2027-01-01").Seconds, 36.0);
    const std::vector<FDeviceDayRow> Devices = DeviceDaysBetween(Tx, 1, "2027-01-02", "2027-01-02");
    ASSERT_EQ(Devices.size(), 2u);
    // Device 1 has 10 + 5 for Ann, device 2 has 20 + 4 over two titles.
    EXPECT_EQ(Devices[0].Seconds, 15.0);
    EXPECT_EQ(Devices[1].Seconds, 24.0) << "a device's titles together";
    const std::vector<FTitleDayRow> Titles = TitleDaysFrom(Tx, 1, "2027-01-01");
    // The rows are expected with the newest day first and, within 2027-01-02, Puzzle before
    // Racing. Yesterday's total is 36, but its one title row holds 30.
    ASSERT_EQ(Titles.size(), 3u) << "seconds of no title are in no title's share";
    EXPECT_EQ(std::tie(Titles[0].Day, Titles[0].Title, Titles[0].Seconds),
              std::make_tuple(std::string("2027-01-02"), std::string("Puzzle"), 20.0));
    EXPECT_EQ(std::tie(Titles[1].Day, Titles[1].Title, Titles[1].Seconds),
              std::make_tuple(std::string("2027-01-02"), std::string("Racing"), 19.0));
    EXPECT_EQ(std::tie(Titles[2].Day, Titles[2].Title, Titles[2].Seconds),
              std::make_tuple(std::string("2027-01-01"), std::string("Puzzle"), 30.0));
    EXPECT_TRUE(Tx.Commit());
    RunCommand("rm -rf '" + Folder.substr(0, Folder.size() - 1) + "'");
}
} // namespace
