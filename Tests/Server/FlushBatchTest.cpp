// Several devices' flushes applied as one batch (the group commit's transaction), on a real SQLite
// store: each counted once, retries inside the batch too, a refused flush changing nothing, answers
// each their own.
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
constexpr double Now = 1798887060.0; // 2027-01-02 10:51 UTC

FFlushJob Job(int64_t Device, const std::string& Session, int64_t Sequence, std::vector<FFlushIncrement> Increments)
{
    FFlushJob Made;
    Made.Flush.Session = Session;
    Made.Flush.Sequence = Sequence;
    Made.Flush.Increments = std::move(Increments);
    Made.Flush.Reads = {{"Local:Ann", "2027-01-02"}};
    Made.FamilyId = 1;
    Made.DeviceId = Device;
    Made.Now = Now;
    return Made;
}

TEST(FlushBatchTest, ABatchCountsEachFlushOnceAndAnswersEachItsOwn)
{
    const std::string Folder = RunCommand("mktemp -d");
    const std::string Path = Folder.substr(0, Folder.size() - 1) + "/batch.db";
    FDatabasePool Pool(
        [&](std::string& Error) -> std::unique_ptr<IDatabaseConnection> {
            return FSqliteConnection::Open(Path, true, Error);
        },
        1);
    {
        std::string Error;
        std::unique_ptr<FSqliteConnection> Connection = FSqliteConnection::Open(Path, true, Error);
        ASSERT_TRUE(Connection && InstallFamilySchema(*Connection, Error)) << Error;
    }
    {
        FTransaction Tx(Pool);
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
    const std::string S(32, 'c');
    std::vector<FFlushJob> Jobs = {
        Job(1, S, 1, {{"Local:Ann", "2027-01-02", 10}, {"Local:Ann", "2027-01-02", 5}, {"Local:Bob", "2027-01-02", 7}}),
        Job(1, S, 1, {{"Local:Ann", "2027-01-02", 10}, {"Local:Ann", "2027-01-02", 5}, {"Local:Bob", "2027-01-02", 7}}),
        Job(2, S, 1, {{"Local:Ann", "2027-01-02", 20}, {"Local:Nobody", "2027-01-02", 99}}),
        Job(2, S, 2, {{"Local:Ann", "2027-01-01", 30}}),
        Job(1, S, 2, {{"Local:Ann", "2027-01-02", 40}, {"Local:Ann", "2027-01-09", 1}}),
    };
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
    EXPECT_EQ(Jobs[4].Answer.Body.value("field", ""), "increments[1].day");
    for (size_t Index = 0; Index < 4; ++Index)
    {
        SCOPED_TRACE(Index);
        ASSERT_EQ(Jobs[Index].Answer.Status, 200);
        // Every answer reads the batch's totals: 10 + 5 and 20 today, the retry not again.
        EXPECT_EQ(Jobs[Index].Answer.Body["users"][0]["day"]["seconds"], 35.0);
    }
    FTransaction Tx(Pool);
    EXPECT_EQ(DayOf(Tx, 2, "2027-01-02").Seconds, 7.0);
    EXPECT_EQ(DayOf(Tx, 1, "2027-01-01").Seconds, 30.0);
    const std::vector<FDeviceDayRow> Devices = DeviceDaysBetween(Tx, 1, "2027-01-02", "2027-01-02");
    ASSERT_EQ(Devices.size(), 2u);
    EXPECT_EQ(Devices[0].Seconds, 15.0);
    EXPECT_EQ(Devices[1].Seconds, 20.0);
    EXPECT_TRUE(Tx.Commit());
    RunCommand("rm -rf '" + Folder.substr(0, Folder.size() - 1) + "'");
}
} // namespace
