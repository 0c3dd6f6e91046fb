// What the ledger does when its file fails it: an unreadable file is set aside and a new one starts;
// a folder it cannot write gives one Warning, the ledger goes on in memory and writes everything it
// kept once the folder can be written again. Nothing of it reaches the game.
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "Store/LedgerStore.h"

#include <fstream>
#include <iterator>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
TArray<FLogLine> LedgerWarnings(const FScopedLogCapture& Capture)
{
    TArray<FLogLine> Warnings;
    for (const FLogLine& Line : Capture.Lines())
    {
        if (Line.Verbosity == ELogVerbosity::Warning && Line.Category == FName(TEXT("LogPlayTimeLedger")))
        {
            Warnings.Add(Line);
        }
    }
    return Warnings;
}

std::string ReadFile(const std::string& Path)
{
    std::ifstream Stream(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& Path, const std::string& Bytes)
{
    std::ofstream(Path, std::ios::binary) << Bytes;
}

bool Contains(const FString& Text, const std::string& Part)
{
    return std::string(Text.ToUtf8().Get()).find(Part) != std::string::npos;
}

// What the store holds of the user's day, with Title's share of it.
FLedgerUserSnapshot StoredDay(const FString& Database, const TCHAR* UserKey, FCalendarDay Day,
                              const FString& Title = FString())
{
    const TSharedRef<ILedgerStore> Store = FLedgerStoreSeam::MakeStore(MakeTestSettings(Database));
    Store->SetTitle(Title);
    FString Error;
    FLedgerUserSnapshot Snapshot;
    EXPECT_TRUE(Store->ReadUser(FString(UserKey), Day, Snapshot, Error)) << Error.ToUtf8().Get();
    return Snapshot;
}

double StoredSeconds(const FString& Database, const TCHAR* UserKey, FCalendarDay Day)
{
    return StoredDay(Database, UserKey, Day).Requested.PlayedSeconds;
}

class FLedgerStoreFaultTest : public FPlayTimeLedgerTest
{
protected:
    FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
};

TEST_F(FLedgerStoreFaultTest, UnreadableFileIsMovedAsideWithOneWarningAndANewFileStarts)
{
    const std::string Garbage(4096, 'x');
    WriteFile(Folder.File("ledger.db"), Garbage);
    FScopedLogCapture Capture;
    StartLedger();
    FPlayTimeLedgerUser& Record = Register(Ann);
    EXPECT_EQ(Record.GetPlayTimeMinutes(), 0);

    const std::string MovedTo = Folder.File("ledger.db.corrupt-2026-12-31T18:00:00Z");
    EXPECT_EQ(ReadFile(MovedTo), Garbage);
    const TArray<FLogLine> Warnings = LedgerWarnings(Capture);
    ASSERT_EQ(Warnings.Num(), 1);
    EXPECT_TRUE(Contains(Warnings[0].Text, MovedTo)) << Warnings[0].Text.ToUtf8().Get();
    EXPECT_TRUE(Contains(Warnings[0].Text, "file is not a database")) << Warnings[0].Text.ToUtf8().Get();

    Play(5 * 60, &*Ann, 2.0);
    StopLedger();
    EXPECT_NEAR(StoredSeconds(Settings.Database, TEXT("Local:Ann"), {2026, 12, 31}), 300.0, 2.0);
}

TEST_F(FLedgerStoreFaultTest, UnwritableFolderWarnsOnceKeepsCountingAndWritesEverythingOnceItCan)
{
    // Tests run as root, whom permissions do not stop: a plain file where the folder should be does.
    WriteFile(Folder.File("Saved"), "not a folder");
    Settings.Database = Folder.FileText("Saved/ledger.db");
    Settings.OutboxPath = Folder.FileText("outbox.db");
    Settings.FlushIntervalSeconds = 30.0;
    FScopedLogCapture Capture;
    StartLedger();
    FPlayTimeLedgerUser& Record = Register(Ann);
    Play(10 * 60, &*Ann, 2.0);
    EXPECT_EQ(Record.GetPlayTimeMinutes(), 10);
    Service().UnregisterUser(*Ann);

    // What this process counted stands in for the store it cannot read.
    FPlayTimeLedgerUser& Again = Register(Ann);
    EXPECT_EQ(Again.GetPlayTimeMinutes(), 10);
    Play(2 * 60, &*Ann, 2.0);
    TArray<FPlayTimeLedgerDay> Days;
    ASSERT_TRUE(Ledger->ReadHistory(*Ann, 7, Days));
    ASSERT_EQ(Days.Num(), 1);
    EXPECT_NEAR(Days[0].PlayedSeconds, 12 * 60.0, 2.0);

    const TArray<FLogLine> Warnings = LedgerWarnings(Capture);
    ASSERT_EQ(Warnings.Num(), 1) << "one Warning, however many flushes failed";
    EXPECT_TRUE(Contains(Warnings[0].Text, "Saved")) << Warnings[0].Text.ToUtf8().Get();

    // The folder comes back: the next flush writes all that was kept, nothing dropped.
    unlink(Folder.File("Saved").c_str());
    mkdir(Folder.File("Saved").c_str(), 0777);
    Play(60, &*Ann, 2.0);
    Service().UnregisterUser(*Ann);
    StopLedger();
    EXPECT_EQ(LedgerWarnings(Capture).Num(), 1);
    EXPECT_NEAR(StoredSeconds(Settings.Database, TEXT("Local:Ann"), {2026, 12, 31}), 13 * 60.0, 2.0);
}

TEST_F(FLedgerStoreFaultTest, NewerSchemaIsLeftAloneAndTheLedgerRunsInMemory)
{
    {
        const std::string Path = Folder.File("ledger.db");
        std::system(("sqlite3 '" + Path + "' 'PRAGMA user_version = 99;' 2>/dev/null").c_str());
        if (access(Path.c_str(), R_OK) != 0)
        {
            GTEST_SKIP() << "the sqlite3 program is not installed";
        }
    }
    const std::string Before = ReadFile(Folder.File("ledger.db"));
    FScopedLogCapture Capture;
    StartLedger();
    Register(Ann);
    Play(60, &*Ann, 2.0);
    Service().UnregisterUser(*Ann);
    StopLedger();
    const TArray<FLogLine> Warnings = LedgerWarnings(Capture);
    ASSERT_GE(Warnings.Num(), 1);
    EXPECT_TRUE(Contains(Warnings[0].Text, "schema version 99")) << Warnings[0].Text.ToUtf8().Get();
    EXPECT_EQ(ReadFile(Folder.File("ledger.db")), Before);
}

// A small file system of the test's own (a tmpfs), which only root may mount: the tests that need one
// skip without it.
class FScopedTmpfs
{
public:
    FScopedTmpfs(const std::string& InPath, const char* Options) : Path(InPath)
    {
        mkdir(Path.c_str(), 0777);
        bMounted =
            std::system(("mount -t tmpfs -o " + std::string(Options) + " tmpfs '" + Path + "' 2>/dev/null").c_str()) ==
            0;
    }
    ~FScopedTmpfs()
    {
        if (bMounted)
        {
            std::system(("umount -l '" + Path + "'").c_str());
        }
    }
    FScopedTmpfs(const FScopedTmpfs&) = delete;
    FScopedTmpfs& operator=(const FScopedTmpfs&) = delete;

    bool IsMounted() const { return bMounted; }
    bool Remount(const char* Options) const
    {
        return std::system(("mount -o remount," + std::string(Options) + " '" + Path + "'").c_str()) == 0;
    }

private:
    std::string Path;
    bool bMounted = false;
};

// Fills the file system that holds Path to the last byte; answers whether it did.
bool FillUp(const std::string& Path)
{
    FILE* File = std::fopen(Path.c_str(), "wb");
    if (!File)
    {
        return false;
    }
    static const char Block[4096] = {};
    while (std::fwrite(Block, 1, sizeof(Block), File) == sizeof(Block) && std::fflush(File) == 0)
    {}
    while (std::fwrite(Block, 1, 1, File) == 1 && std::fflush(File) == 0)
    {}
    std::fclose(File);
    return true;
}

class FLedgerFileFaultTest : public FLedgerStoreFaultTest
{
protected:
    void SetUp() override
    {
        FLedgerStoreFaultTest::SetUp();
        Settings.IdleTimeoutSeconds = 0.0;
        Settings.OutboxPath = Folder.FileText("outbox.db");
    }

    // One session of Minutes on the ledger as Settings has it.
    void PlaySession(double Minutes)
    {
        StartLedger();
        Register(Ann);
        Play(Minutes * 60.0, &*Ann, 2.0);
        Service().UnregisterUser(*Ann);
        StopLedger();
    }

    // Waits for the writer, which has then flushed everything counted so far.
    void Sync()
    {
        TArray<FPlayTimeLedgerDay> Days;
        EXPECT_TRUE(Ledger->ReadHistory(*Ann, 1, Days));
    }

    int32 WarningsSaying(const FScopedLogCapture& Capture, const std::string& Part)
    {
        int32 Count = 0;
        for (const FLogLine& Line : LedgerWarnings(Capture))
        {
            Count += Contains(Line.Text, Part) ? 1 : 0;
        }
        return Count;
    }
};

TEST_F(FLedgerFileFaultTest, AFileDeletedOrReplacedWhilePlayingIsNoticedAndGetsTheSessionsSeconds)
{
    const struct
    {
        const char* Name;
        bool bReplace;
        double OtherSeconds; // Ann's seconds already in the replacing file
    } Cases[] = {{"deleted", false, 0.0}, {"replaced", true, 300.0}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const std::string Path = Folder.File((std::string(Case.Name) + ".db").c_str());
        Settings.Database = FString::FromUtf8(Path.c_str());
        FScopedLogCapture Capture;
        StartLedger();
        FPlayTimeLedgerUser& Record = Register(Ann);
        Play(10 * 60.0, &*Ann, 2.0);
        Sync();
        for (const char* Suffix : {"", "-wal", "-shm"})
        {
            unlink((Path + Suffix).c_str());
        }
        if (Case.bReplace)
        {
            FPlayTimeLedgerSettings Other = Settings;
            Other.Database = FString::FromUtf8((Path + ".other").c_str());
            const TSharedRef<ILedgerStore> Store = FLedgerStoreSeam::MakeStore(Other);
            FLedgerBatch Batch;
            const FString Key(TEXT("Local:Ann"));
            Batch.Increments.Add(
                FLedgerIncrement{&Key, nullptr, FPlayTimeLedgerDay{{2026, 12, 31}, Case.OtherSeconds, 0}});
            FString Error;
            ASSERT_TRUE(Store->Apply(Batch, Error)) << Error.ToUtf8().Get();
            Store->Close();
            ASSERT_EQ(std::rename((Path + ".other").c_str(), Path.c_str()), 0);
        }
        Play(5 * 60.0, &*Ann, 2.0);
        Sync();
        EXPECT_EQ(WarningsSaying(Capture, "deleted or replaced"), 1);
        EXPECT_EQ(access(Path.c_str(), F_OK), 0) << "a new file";
        Play(4.0, &*Ann, 2.0);
        EXPECT_EQ(Record.GetPlayTimeMinutes(), 15 + int32(Case.OtherSeconds / 60.0));
        Service().UnregisterUser(*Ann);
        StopLedger();
        EXPECT_NEAR(StoredSeconds(Settings.Database, TEXT("Local:Ann"), {2026, 12, 31}), 15 * 60.0 + Case.OtherSeconds,
                    6.0);
    }
}

TEST_F(FLedgerFileFaultTest, AReadOnlyFileIsReadAndWhatCannotBeWrittenWaitsInTheOutbox)
{
    const FScopedTmpfs Mount(Folder.File("mounted"), "size=4m");
    if (!Mount.IsMounted())
    {
        GTEST_SKIP() << "cannot mount a tmpfs (needs root)";
    }
    Settings.Database = Folder.FileText("mounted/ledger.db");
    PlaySession(30);
    ASSERT_TRUE(Mount.Remount("ro"));
    {
        FScopedLogCapture Capture;
        StartLedger();
        FPlayTimeLedgerUser& Record = Register(Ann);
        EXPECT_EQ(Record.GetPlayTimeMinutes(), 30) << "read from the file";
        Play(10 * 60.0, &*Ann, 2.0);
        Service().UnregisterUser(*Ann);
        StopLedger();
        EXPECT_EQ(WarningsSaying(Capture, "read-only"), 1);
        EXPECT_EQ(WarningsSaying(Capture, "for the next run"), 1);
    }
    ASSERT_TRUE(Mount.Remount("rw"));
    StartLedger();
    EXPECT_EQ(Register(Ann).GetPlayTimeMinutes(), 40);
    Service().UnregisterUser(*Ann);
    StopLedger();
    EXPECT_NEAR(StoredSeconds(Settings.Database, TEXT("Local:Ann"), {2026, 12, 31}), 40 * 60.0, 4.0);
}

TEST_F(FLedgerFileFaultTest, AFullDiskKeepsTheStoredMinutesAndWritesEverythingOnceThereIsRoom)
{
    const FScopedTmpfs Mount(Folder.File("mounted"), "size=1m");
    if (!Mount.IsMounted())
    {
        GTEST_SKIP() << "cannot mount a tmpfs (needs root)";
    }
    Settings.Database = Folder.FileText("mounted/ledger.db");
    PlaySession(30);
    const std::string Filler = Folder.File("mounted/filler");
    {
        FScopedLogCapture Capture;
        StartLedger();
        FPlayTimeLedgerUser& Record = Register(Ann);
        ASSERT_TRUE(FillUp(Filler));
        for (int32 Flush = 0; Flush < 5; ++Flush)
        {
            Play(60.0, &*Ann, 2.0);
            Ledger->GrantBonusMinutes(*Ann, 1);
            Sync();
        }
        EXPECT_EQ(Record.GetPlayTimeMinutes(), 35);
        EXPECT_EQ(WarningsSaying(Capture, "full"), 1) << "one Warning however many flushes fail";
        unlink(Filler.c_str());
        Play(60.0, &*Ann, 2.0);
        Service().UnregisterUser(*Ann);
        StopLedger();
    }
    EXPECT_NEAR(StoredSeconds(Settings.Database, TEXT("Local:Ann"), {2026, 12, 31}), 36 * 60.0, 4.0);
}

// The disk fills before the session counts a second, the outbox's as well: a login after a logout
// reads what this process counted, and once there is room again it is written, once.
TEST_F(FLedgerFileFaultTest, ADiskFullAllSessionLeavesALoginAfterALogoutTheSessionsSeconds)
{
    const FScopedTmpfs Mount(Folder.File("mounted"), "size=1m");
    if (!Mount.IsMounted())
    {
        GTEST_SKIP() << "cannot mount a tmpfs (needs root)";
    }
    Settings.Database = Folder.FileText("mounted/ledger.db");
    Settings.OutboxPath = Folder.FileText("mounted/outbox.db");
    Settings.DailyMinutes = 30;
    PlaySession(0);
    const std::string Filler = Folder.File("mounted/filler");
    FScopedLogCapture Capture;
    StartLedger();
    FPlayTimeLedgerUser& First = Register(Ann);
    ASSERT_TRUE(FillUp(Filler));
    Play(10 * 60.0, &*Ann, 2.0);
    Sync();
    ASSERT_EQ(First.GetPlayTimeMinutes(), 10);
    Service().UnregisterUser(*Ann);

    FPlayTimeLedgerUser& Again = Register(Ann);
    EXPECT_EQ(Again.GetPlayTimeMinutes(), 10);
    EXPECT_EQ(Again.GetMinutesLeftToday(), TOptional<int32>(20));
    for (int32 Flush = 0; Flush < 3; ++Flush)
    {
        Play(2.0, &*Ann, 2.0);
        Sync();
    }
    Play(2.0, &*Ann, 2.0);
    EXPECT_EQ(Again.GetPlayTimeMinutes(), 10) << "the flushes' answers agree";
    EXPECT_EQ(Again.GetMinutesLeftToday(), TOptional<int32>(20));
    EXPECT_EQ(WarningsSaying(Capture, "cannot write to"), 1);

    unlink(Filler.c_str());
    Play(60.0, &*Ann, 2.0);
    const double Played = Again.GetPlayedSecondsToday();
    Service().UnregisterUser(*Ann);
    StopLedger();
    EXPECT_DOUBLE_EQ(StoredSeconds(Settings.Database, TEXT("Local:Ann"), {2026, 12, 31}), Played);
}

// An outbox this program cannot read (another version, or no database) is set aside, not lost, and a
// new one keeps what the store cannot take.
TEST_F(FLedgerFileFaultTest, AnOutboxOfAnotherVersionIsMovedAsideAndANewOneStarts)
{
    WriteFile(Folder.File("outbox.db"), "not an outbox at all, but longer than a header" + std::string(100, 'x'));
    {
        FScopedLogCapture Capture;
        PlaySession(5);
        EXPECT_EQ(WarningsSaying(Capture, "moved aside"), 1);
        EXPECT_EQ(LedgerWarnings(Capture).Num(), 1);
    }
    EXPECT_NEAR(StoredSeconds(Settings.Database, TEXT("Local:Ann"), {2026, 12, 31}), 5 * 60.0, 4.0);

    // A file of an earlier version, with a table of its own.
    unlink(Folder.File("outbox.db").c_str());
    sqlite3* Old = nullptr;
    ASSERT_EQ(sqlite3_open(Folder.File("outbox.db").c_str(), &Old), SQLITE_OK);
    sqlite3_exec(Old, "CREATE TABLE outbox_days (x); PRAGMA user_version = 1;", nullptr, nullptr, nullptr);
    sqlite3_close(Old);
    FScopedLogCapture Capture;
    PlaySession(5);
    EXPECT_EQ(WarningsSaying(Capture, "version 1"), 1);
    EXPECT_NEAR(StoredSeconds(Settings.Database, TEXT("Local:Ann"), {2026, 12, 31}), 10 * 60.0, 4.0);
}
// An outbox of version 2, made by hand as that version wrote it, keeps what waited in it: it is
// upgraded, not set aside.
// Its waiting settings row once stopped the whole outbox from loading (the read loop took a row for an
// error), and the seconds waiting beside it with it.
TEST_F(FLedgerFileFaultTest, AnOutboxOfVersion2WrittenByThatVersionIsUpgradedAndWhatWaitedIsSent)
{
    sqlite3* Old = nullptr;
    ASSERT_EQ(sqlite3_open(Folder.File("outbox.db").c_str(), &Old), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(Old,
                     "CREATE TABLE outbox_batches (kind INTEGER PRIMARY KEY, session_id TEXT, sequence INTEGER);"
                     "CREATE TABLE outbox_days (kind INTEGER NOT NULL, user_key TEXT NOT NULL, day TEXT NOT NULL,"
                     " played_seconds REAL NOT NULL, bonus_minutes INTEGER NOT NULL,"
                     " PRIMARY KEY (kind, user_key, day));"
                     "CREATE TABLE outbox_settings (kind INTEGER NOT NULL, user_key TEXT NOT NULL,"
                     " budget_minutes INTEGER, limited INTEGER NOT NULL, weekly_minutes INTEGER,"
                     " monthly_minutes INTEGER, windows TEXT NOT NULL, time_zone TEXT NOT NULL,"
                     " PRIMARY KEY (kind, user_key));"
                     "CREATE TABLE cache_users (user_key TEXT PRIMARY KEY NOT NULL, has_settings INTEGER NOT NULL,"
                     " budget_minutes INTEGER, limited INTEGER NOT NULL, weekly_minutes INTEGER,"
                     " monthly_minutes INTEGER, windows TEXT NOT NULL, time_zone TEXT NOT NULL);"
                     "CREATE TABLE cache_days (user_key TEXT NOT NULL, day TEXT NOT NULL, played_seconds REAL NOT NULL,"
                     " bonus_minutes INTEGER NOT NULL, PRIMARY KEY (user_key, day));"
                     "INSERT INTO outbox_days VALUES (1, 'Local:Ann', '2026-12-31', 600.0, 0);"
                     "INSERT INTO outbox_settings VALUES (1, 'Local:Ann', 45, 1, NULL, NULL, '', '');"
                     "PRAGMA user_version = 2;",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(Old);
    FScopedLogCapture Capture;
    PlaySession(5);
    EXPECT_EQ(LedgerWarnings(Capture).Num(), 0);
    EXPECT_NEAR(StoredSeconds(Settings.Database, TEXT("Local:Ann"), {2026, 12, 31}), 15 * 60.0, 4.0);
}
} // namespace

namespace
{
// Outboxes of versions 2 (before the user's language was kept), 3 (before one-off days and grace) and
// 4 (before titles) are read as they are: what waits in them is sent once the store is back, nothing
// is set aside, and seconds an older outbox kept without a title go to the title of the run that
// sends them, as that version sent them.
TEST_F(FLedgerFileFaultTest, AnOutboxOfAnEarlierVersionKeepsWhatWaitsInIt)
{
    const struct
    {
        const char* Name;
        const char* MakeOlder;
    } Cases[] = {
        {"version 4", "PRAGMA user_version = 4;"},
        {"version 2", "ALTER TABLE outbox_settings DROP COLUMN language; ALTER TABLE cache_users DROP COLUMN language;"
                      "ALTER TABLE outbox_settings DROP COLUMN dates; ALTER TABLE cache_users DROP COLUMN dates;"
                      "ALTER TABLE outbox_settings DROP COLUMN grace_day;"
                      "ALTER TABLE cache_users DROP COLUMN grace_day; PRAGMA user_version = 2;"},
        {"version 3", "ALTER TABLE outbox_settings DROP COLUMN dates; ALTER TABLE cache_users DROP COLUMN dates;"
                      "ALTER TABLE outbox_settings DROP COLUMN grace_day;"
                      "ALTER TABLE cache_users DROP COLUMN grace_day; PRAGMA user_version = 3;"},
    };
    const FString Good = Settings.Database;
    Settings.TitleId = FString(TEXT("Racing"));
    WriteFile(Folder.File("blocked"), "not a folder");
    double Stored = 0.0;
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Settings.Database = Folder.FileText("blocked/ledger.db");
        {
            FScopedLogCapture Quiet;
            PlaySession(5);
        }
        // Every older version kept a waiting day's seconds without a title, and no titles' shares.
        const char* const BeforeTitles =
            "CREATE TABLE outbox_days_4 (kind INTEGER NOT NULL, user_key TEXT NOT NULL, day TEXT NOT NULL,"
            " played_seconds REAL NOT NULL, bonus_minutes INTEGER NOT NULL, PRIMARY KEY (kind, user_key, day));"
            "INSERT INTO outbox_days_4 SELECT kind, user_key, day, played_seconds, bonus_minutes FROM outbox_days;"
            "DROP TABLE outbox_days; ALTER TABLE outbox_days_4 RENAME TO outbox_days; DROP TABLE cache_title_days;";
        sqlite3* Old = nullptr;
        ASSERT_EQ(sqlite3_open(Folder.File("outbox.db").c_str(), &Old), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(Old, BeforeTitles, nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(Old, Case.MakeOlder, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(Old);

        Settings.Database = Good;
        FScopedLogCapture Capture;
        PlaySession(5);
        EXPECT_EQ(WarningsSaying(Capture, "moved aside"), 0);
        Stored += 10 * 60.0;
        const FLedgerUserSnapshot Day =
            StoredDay(Settings.Database, TEXT("Local:Ann"), {2026, 12, 31}, Settings.TitleId);
        EXPECT_NEAR(Day.Requested.PlayedSeconds, Stored, 4.0);
        EXPECT_NEAR(Day.TitlePlayedSeconds, Stored, 4.0);
    }
}
} // namespace
