// What the ledger does when its file fails it: an unreadable file is set aside and a new one starts;
// a folder it cannot write gives one Warning, the ledger goes on in memory and writes everything it
// kept once the folder can be written again. Nothing of it reaches the game.
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "Store/LedgerStore.h"

#include <fstream>
#include <iterator>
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

double StoredSeconds(const FString& Database, const TCHAR* UserKey, FCalendarDay Day)
{
    const TSharedRef<ILedgerStore> Store = FPlayTimeLedger::MakeStore(MakeTestSettings(Database));
    FString Error;
    FLedgerUserSnapshot Snapshot;
    EXPECT_TRUE(Store->ReadUser(FString(UserKey), Day, Snapshot, Error)) << Error.ToUtf8().Get();
    return Snapshot.Requested.PlayedSeconds;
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
} // namespace
