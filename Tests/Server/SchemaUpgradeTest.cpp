// A family store of version 2, as that version made it, upgraded by `init` (InstallFamilySchema): a
// device's seconds move to the table per title under the empty title, in every total and in no
// title's share, and new seconds of a title keep their own share beside them.
#include "Store/ChildRows.h"
#include "Store/Schema.h"
#include "Store/SqliteConnection.h"
#include "Support/TestProcess.h"

#include <gtest/gtest.h>

namespace
{
// What version 2 kept of a device's seconds, and nothing per title.
constexpr const char* MakeVersion2 = R"SQL(
DROP TABLE device_title_days;
CREATE TABLE device_days (
    child_id BIGINT NOT NULL REFERENCES children (id), device_id BIGINT NOT NULL REFERENCES devices (id),
    day TEXT NOT NULL, seconds DOUBLE PRECISION NOT NULL, PRIMARY KEY (child_id, device_id, day));
INSERT INTO families (id, name, created_at) VALUES (1, 'Smiths', 0);
INSERT INTO children (id, family_id, name, account, zone, language, day_starts_at, week_starts_on, limited, budgets,
    windows) VALUES (1, 1, 'Ann', 'Local:Ann', 'UTC', '', 0, 0, 1, '', '');
INSERT INTO devices (id, family_id, name, token_hash, paired_at) VALUES (1, 1, 'PC', 'a', 0), (2, 1, 'Tablet', 'b', 0);
INSERT INTO days (child_id, day, seconds, bonus) VALUES (1, '2027-01-02', 900, 0);
INSERT INTO device_days (child_id, device_id, day, seconds) VALUES (1, 1, '2027-01-02', 600), (1, 2, '2027-01-02', 300);
UPDATE ptl_meta SET value = '2' WHERE key = 'schema_version';
)SQL";

TEST(SchemaUpgradeTest, AVersion2StoreKeepsEachDevicesSecondsUnderNoTitle)
{
    const std::string Folder = RunCommand("mktemp -d");
    const std::string Path = Folder.substr(0, Folder.size() - 1) + "/family.db";
    std::string Error;
    {
        std::unique_ptr<FSqliteConnection> Connection = FSqliteConnection::Open(Path, true, Error);
        ASSERT_TRUE(Connection && InstallFamilySchema(*Connection, Error)) << Error;
        ASSERT_TRUE(Connection->ExecuteScript(MakeVersion2, Error)) << Error;
        EXPECT_FALSE(HasFamilySchema(*Connection, Error)) << "serve refuses the older store";
        ASSERT_TRUE(InstallFamilySchema(*Connection, Error)) << Error;
        EXPECT_TRUE(HasFamilySchema(*Connection, Error)) << Error;
        ASSERT_TRUE(InstallFamilySchema(*Connection, Error)) << "init again changes nothing: " << Error;
    }
    FDatabasePool Pool(
        [&](std::string& OutError) -> std::unique_ptr<IDatabaseConnection> {
            return FSqliteConnection::Open(Path, false, OutError);
        },
        1);
    FTransaction Tx(Pool);
    AddDeviceDaySeconds(Tx, 1, 1, "2027-01-02", "Racing", 60.0);
    const std::vector<FDeviceDayRow> Devices = DeviceDaysBetween(Tx, 1, "2027-01-02", "2027-01-02");
    ASSERT_EQ(Devices.size(), 2u);
    EXPECT_EQ(Devices[0].Seconds, 660.0) << "the older seconds and the new title's, one device";
    EXPECT_EQ(Devices[1].Seconds, 300.0);
    EXPECT_EQ(TitleSecondsOn(Tx, 1, "2027-01-02", "Racing"), 60.0);
    EXPECT_EQ(TitleSecondsOn(Tx, 1, "2027-01-02", ""), 900.0);
    const std::vector<FTitleDayRow> Titles = TitleDaysFrom(Tx, 1, "2027-01-01");
    ASSERT_EQ(Titles.size(), 1u) << "the older seconds are in no title's share";
    EXPECT_EQ(Titles[0].Title, "Racing");
    EXPECT_TRUE(Tx.Commit());
    RunCommand("rm -rf '" + Folder.substr(0, Folder.size() - 1) + "'");
}
} // namespace
