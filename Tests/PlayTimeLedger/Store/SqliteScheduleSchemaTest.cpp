// The SQLite store's schema upgrades: files of every earlier version (version 1: budgets and days
// only; 2: caps and windows; 3: a zone; 4: a language) open upgraded with their rows kept, and window
// rows that were edited into something unreadable are skipped.
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "Store/LedgerStore.h"
#include "Store/SqliteLedgerStore.h"

#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace
{
// Gives each test a database file in a temporary folder of its own. Sql and UserVersion open that
// file with plain SQLite calls beside the store, to build old files and to look at what the store
// left. The tests close the store before they use either helper on a file it has written.
class FSqliteScheduleSchemaTest : public ::testing::Test
{
protected:
    void SetUp() override { FCoreLifecycle::Init(); }
    void TearDown() override { FCoreLifecycle::Exit(); }

    // Runs the statements in order over a connection of its own and stops at the first that fails.
    // sqlite3_open creates a missing file, which is how the version 1 test gets its database
    // without any store.
    void Sql(const char* Statements)
    {
        sqlite3* Database = nullptr;
        ASSERT_EQ(sqlite3_open(Path().c_str(), &Database), SQLITE_OK);
        char* Error = nullptr;
        // Error stays null when all went well, so it is replaced by an empty text for the message;
        // sqlite3_free takes the null as it is.
        EXPECT_EQ(sqlite3_exec(Database, Statements, nullptr, nullptr, &Error), SQLITE_OK) << (Error ? Error : "");
        sqlite3_free(Error);
        sqlite3_close(Database);
    }
    // Reads the number SQLite keeps in the file's header for the application. A file that never
    // set it gives 0, while -1 here means that the query brought no row.
    int64 UserVersion()
    {
        sqlite3* Database = nullptr;
        sqlite3_stmt* Statement = nullptr;
        sqlite3_open(Path().c_str(), &Database);
        sqlite3_prepare_v2(Database, "PRAGMA user_version", -1, &Statement, nullptr);
        // The value has to be copied out before the finalize below, which ends the statement and
        // its row.
        const int64 Version = sqlite3_step(Statement) == SQLITE_ROW ? sqlite3_column_int64(Statement, 0) : -1;
        sqlite3_finalize(Statement);
        sqlite3_close(Database);
        return Version;
    }
    std::string Path() const { return Folder.File("ledger.db"); }

    FTempFolder Folder;
};

TEST_F(FSqliteScheduleSchemaTest, VersionOneKeepsItsRowsAndGainsWindowsAndCaps)
{
    // Builds the old file by hand: Ann has 45 minutes a day, and 600 seconds played with 5 bonus
    // minutes on 2026-12-31. The version is stamped last, and it is what marks the finished tables
    // as version 1.
    Sql("CREATE TABLE ledger_users (user_key TEXT PRIMARY KEY NOT NULL, budget_minutes INTEGER, limited INTEGER "
        "NOT NULL);"
        "CREATE TABLE ledger_days (user_key TEXT NOT NULL, day TEXT NOT NULL, played_seconds REAL NOT NULL DEFAULT 0,"
        " bonus_minutes INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (user_key, day));"
        "INSERT INTO ledger_users VALUES ('Local:Ann', 45, 1);"
        "INSERT INTO ledger_days VALUES ('Local:Ann', '2026-12-31', 600.0, 5);"
        "PRAGMA user_version = 1;");
    const FPlayTimeLedgerSettings Settings = MakeTestSettings(Folder.FileText("ledger.db"));
    const FCalendarDay Day{2026, 12, 31};
    // Lives outside the block because the settings change below holds only its address.
    const FString Key(TEXT("Local:Ann"));
    FString Error;
    {
        // The first store lives in this block alone, so it is closed and gone before the file is
        // looked at and opened again.
        const TSharedRef<ILedgerStore> Store = FLedgerStoreSeam::MakeStore(Settings);
        ASSERT_TRUE(Store->Open(Error)) << Error.ToUtf8().Get();
        FLedgerUserSnapshot Snapshot;
        ASSERT_TRUE(Store->ReadUser(FString(TEXT("Local:Ann")), Day, Snapshot, Error)) << Error.ToUtf8().Get();
        ASSERT_TRUE(Snapshot.Settings.IsSet());
        EXPECT_EQ(Snapshot.Settings->BudgetMinutes, TOptional<int32>(45));
        // What version 1 had no place for reads as not set after the upgrade: the default window
        // plan and no weekly cap, while the 45 minutes stay.
        EXPECT_TRUE(Snapshot.Settings->Windows == FPlayTimeLedgerWindowPlan());
        EXPECT_FALSE(Snapshot.Settings->WeeklyMinutes.IsSet());
        EXPECT_EQ(Snapshot.Requested, (FPlayTimeLedgerDay{Day, 600.0, 5}));

        FLedgerBatch Batch;
        // Starts from the settings just read, so the write carries the 45 minutes along; the last
        // check of the test sees them again.
        FLedgerSettingsChange Change{&Key, Snapshot.Settings.GetValue()};
        // With {} in place of a weekday the window reaches Monday too, as the check after
        // reopening shows. The Friday test below names a day, and Monday stays without one.
        Change.Settings.Windows.Set(FPlayTimeLedgerDayWindows::Parse(TEXT("07:00-21:00")).Windows.GetValue(), {});
        Change.Settings.MonthlyMinutes = 900;
        // A rule for a single date with a budget of 120 minutes and no windows, which reads back
        // as "2027-01-06=Budget 120".
        Change.Settings.Dates.Set(FCalendarDay{2027, 1, 6}, FPlayTimeLedgerDayRule{120, {}});
        Batch.Settings.Add(Change);
        ASSERT_TRUE(Store->Apply(Batch, Error)) << Error.ToUtf8().Get();
        Store->Close();
    }
    EXPECT_EQ(UserVersion(), FSqliteLedgerStore::SchemaVersion);
    // A second store has nothing in memory from the first, so the values below can only come from
    // the file.
    const TSharedRef<ILedgerStore> Reopened = FLedgerStoreSeam::MakeStore(Settings);
    ASSERT_TRUE(Reopened->Open(Error)) << Error.ToUtf8().Get();
    FLedgerUserSnapshot Snapshot;
    ASSERT_TRUE(Reopened->ReadUser(FString(TEXT("Local:Ann")), Day, Snapshot, Error)) << Error.ToUtf8().Get();
    EXPECT_EQ(Snapshot.Settings->Windows.ForDay(EDayOfWeek::Monday)->ToString(), FString(TEXT("07:00-21:00")));
    EXPECT_EQ(Snapshot.Settings->MonthlyMinutes, TOptional<int32>(900));
    EXPECT_EQ(Snapshot.Settings->Dates.ToString(), FString(TEXT("2027-01-06=Budget 120")));
    EXPECT_EQ(Snapshot.Settings->BudgetMinutes, TOptional<int32>(45));
}

TEST_F(FSqliteScheduleSchemaTest, FilesOfVersionsTwoToFourKeepTheirRowsAndGainWhatCameLater)
{
    // Each made from a file of this version by taking away what came after it.
    const struct
    {
        // Stamped into the file as its user_version, and also names the case in a failure message.
        int64 Version;
        // Statements that take away the columns this version did not have yet, run after the cuts
        // common to all cases.
        const char* MakeOlder;
        // The zone expected after the upgrade. Every case writes Europe/Berlin first; version 2
        // loses the column, so the value cannot come back there, while versions 3 and 4 keep it.
        const TCHAR* Zone;
        // The language expected after the upgrade: "de" survives only in version 4, the one case
        // whose column is not dropped.
        const TCHAR* Language;
    } Cases[] = {
        {2, "ALTER TABLE ledger_users DROP COLUMN time_zone; ALTER TABLE ledger_users DROP COLUMN language;", TEXT(""),
         TEXT("")},
        {3, "ALTER TABLE ledger_users DROP COLUMN language;", TEXT("Europe/Berlin"), TEXT("")},
        {4, "", TEXT("Europe/Berlin"), TEXT("de")},
    };
    const FPlayTimeLedgerSettings Settings = MakeTestSettings(Folder.FileText("ledger.db"));
    const FCalendarDay Day{2026, 12, 31};
    const FString Key(TEXT("Local:Ann"));
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Version);
        // All cases share one path, so the file of the case before has to go first. In the first
        // round there is nothing to delete, and the result is ignored.
        unlink(Path().c_str());
        FString Error;
        {
            const TSharedRef<ILedgerStore> Store = FLedgerStoreSeam::MakeStore(Settings);
            ASSERT_TRUE(Store->Open(Error)) << Error.ToUtf8().Get();
            FLedgerBatch Batch;
            FLedgerSettingsChange Change{&Key, FPlayTimeLedgerUserSettings()};
            // Each case writes the same four values, so what is missing later was lost to the
            // dropped columns and not to the write.
            Change.Settings.BudgetMinutes = 45;
            Change.Settings.WeeklyMinutes = 600;
            Change.Settings.TimeZone = FString(TEXT("Europe/Berlin"));
            Change.Settings.Language = FString(TEXT("de"));
            Batch.Settings.Add(Change);
            ASSERT_TRUE(Store->Apply(Batch, Error)) << Error.ToUtf8().Get();
            Store->Close();
        }
        // The day row goes in directly, as the store wrote only settings. Then everything newer
        // than version 4 is removed: the title days, the dates and the grace day.
        Sql("INSERT INTO ledger_days VALUES ('Local:Ann', '2026-12-31', 600.0, 5);"
            "DROP TABLE ledger_title_days; ALTER TABLE ledger_users DROP COLUMN dates;"
            "ALTER TABLE ledger_users DROP COLUMN grace_day;");
        Sql(Case.MakeOlder);
        Sql(("PRAGMA user_version = " + std::to_string(Case.Version) + ";").c_str());

        const TSharedRef<ILedgerStore> Store = FLedgerStoreSeam::MakeStore(Settings);
        ASSERT_TRUE(Store->Open(Error)) << Error.ToUtf8().Get();
        FLedgerUserSnapshot Snapshot;
        ASSERT_TRUE(Store->ReadUser(Key, Day, Snapshot, Error)) << Error.ToUtf8().Get();
        ASSERT_TRUE(Snapshot.Settings.IsSet());
        EXPECT_EQ(Snapshot.Settings->BudgetMinutes, TOptional<int32>(45));
        EXPECT_EQ(Snapshot.Settings->WeeklyMinutes, TOptional<int32>(600));
        EXPECT_EQ(Snapshot.Settings->TimeZone, FString(Case.Zone));
        EXPECT_EQ(Snapshot.Settings->Language, FString(Case.Language));
        EXPECT_TRUE(Snapshot.Settings->Dates.IsEmpty());
        EXPECT_EQ(Snapshot.Requested, (FPlayTimeLedgerDay{Day, 600.0, 5}));
        // What came later is kept from now on.
        FLedgerBatch Batch;
        // Writes to the columns the upgrade has just added, on top of the settings it kept.
        FLedgerSettingsChange Change{&Key, Snapshot.Settings.GetValue()};
        Change.Settings.Dates.Set(FCalendarDay{2027, 1, 6}, FPlayTimeLedgerDayRule{120, {}});
        Change.Settings.GraceDay = Day;
        Batch.Settings.Add(Change);
        ASSERT_TRUE(Store->Apply(Batch, Error)) << Error.ToUtf8().Get();
        ASSERT_TRUE(Store->ReadUser(Key, Day, Snapshot, Error)) << Error.ToUtf8().Get();
        EXPECT_EQ(Snapshot.Settings->Dates.ToString(), FString(TEXT("2027-01-06=Budget 120")));
        EXPECT_EQ(Snapshot.Settings->GraceDay, TOptional<FCalendarDay>(Day));
        // The store closes before the version is read over another connection, and before the next
        // case deletes the file.
        Store->Close();
        EXPECT_EQ(UserVersion(), FSqliteLedgerStore::SchemaVersion);
    }
}

TEST_F(FSqliteScheduleSchemaTest, WindowRowsThatDoNotReadAreSkipped)
{
    const FPlayTimeLedgerSettings Settings = MakeTestSettings(Folder.FileText("ledger.db"));
    const FString Key(TEXT("Local:Ann"));
    FString Error;
    {
        const TSharedRef<ILedgerStore> Store = FLedgerStoreSeam::MakeStore(Settings);
        ASSERT_TRUE(Store->Open(Error)) << Error.ToUtf8().Get();
        FLedgerBatch Batch;
        FLedgerSettingsChange Change{&Key, FPlayTimeLedgerUserSettings()};
        // One valid window on Friday alone, so that the broken rows added later have a good one
        // beside them.
        Change.Settings.Windows.Set(FPlayTimeLedgerDayWindows::Parse(TEXT("08:00-20:00")).Windows.GetValue(),
                                    EDayOfWeek::Friday);
        Batch.Settings.Add(Change);
        ASSERT_TRUE(Store->Apply(Batch, Error)) << Error.ToUtf8().Get();
        Store->Close();
    }
    // Edited by hand: a day that is no weekday, hours past 24:00.
    Sql("INSERT INTO ledger_user_windows VALUES ('Local:Ann', 'Funday', '07:00-21:00');"
        "INSERT INTO ledger_user_windows VALUES ('Local:Ann', 'Monday', '07:00-25:00');");
    // Opening and reading both have to succeed with the broken rows in the table: one bad row must
    // not cost the user the rest of the settings.
    const TSharedRef<ILedgerStore> Store = FLedgerStoreSeam::MakeStore(Settings);
    ASSERT_TRUE(Store->Open(Error)) << Error.ToUtf8().Get();
    FLedgerUserSnapshot Snapshot;
    ASSERT_TRUE(Store->ReadUser(FString(TEXT("Local:Ann")), FCalendarDay{2026, 12, 31}, Snapshot, Error));
    EXPECT_EQ(Snapshot.Settings->Windows.ForDay(EDayOfWeek::Friday)->ToString(), FString(TEXT("08:00-20:00")));
    // "07:00-25:00" is dropped as a whole and not cut to 24:00, so Monday has no window of its
    // own.
    EXPECT_FALSE(Snapshot.Settings->Windows.ForDay(EDayOfWeek::Monday).IsSet());
}
} // namespace
