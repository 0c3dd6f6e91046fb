#include "PostgresAnswerDroppingProxy.h"
#include "PostgresTestDatabase.h"

#include "Store/Postgres/PostgresSchema.h"
#include "Support/TestProcess.h"

#include <fcntl.h>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace
{
constexpr int NumWriters = 8;
constexpr int FlushesPerWriter = 60;
constexpr int SecondsPerFlush = 3;
constexpr int64 ExpectedTotal = int64(NumWriters) * FlushesPerWriter * SecondsPerFlush;

struct FWriterProcess
{
    pid_t Pid = -1;
    std::string OutputPath;
};

class PostgresConcurrentWritersTest : public FPostgresDatabaseTest
{
protected:
    FWriterProcess StartWriter(const std::string& ConnectionString, int Index)
    {
        FWriterProcess Writer;
        Writer.OutputPath = "/tmp/ptl-writer-" + std::to_string(getpid()) + "-" + std::to_string(Index) + ".out";
        posix_spawn_file_actions_t Actions;
        posix_spawn_file_actions_init(&Actions);
        posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, Writer.OutputPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const std::string Program = BinFolder() + "/PostgresTestWriter";
        const std::string Flushes = std::to_string(FlushesPerWriter);
        const std::string Seconds = std::to_string(SecondsPerFlush);
        const char* Argv[] = {Program.c_str(), ConnectionString.c_str(), "Local:Shared", "2026-12-31",
                              Flushes.c_str(), Seconds.c_str(),          nullptr};
        EXPECT_EQ(posix_spawn(&Writer.Pid, Program.c_str(), &Actions, nullptr, const_cast<char**>(Argv), environ), 0);
        posix_spawn_file_actions_destroy(&Actions);
        return Writer;
    }

    // Waits for every writer; the sum of the failures they saw.
    int FinishWriters(std::vector<FWriterProcess>& Writers)
    {
        int Failures = 0;
        for (FWriterProcess& Writer : Writers)
        {
            int Status = 0;
            waitpid(Writer.Pid, &Status, 0);
            EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << "writer status " << Status;
            std::ifstream Output(Writer.OutputPath);
            std::string Word;
            int Count = 0;
            Output >> Word >> Count;
            EXPECT_EQ(Word, "failures");
            Failures += Count;
            std::remove(Writer.OutputPath.c_str());
        }
        return Failures;
    }

    int64 Total(FPostgresConnection& Connection)
    {
        const FPostgresResult Row = Connection.Execute(
            "SELECT coalesce(sum(played_seconds), 0)::bigint FROM ledger_days WHERE user_key = 'Local:Shared'");
        return Row.IsOk() ? Row.GetInt64(0, 0) : -1;
    }

    void ExpectEveryFlushCountedOnce()
    {
        FPostgresConnection Connection;
        OpenDatabase(Connection);
        EXPECT_EQ(Total(Connection), ExpectedTotal);
        const FPostgresResult Sessions =
            Connection.Execute("SELECT count(*), min(sequence), max(sequence) FROM ledger_flushes");
        ASSERT_TRUE(Sessions.IsOk());
        EXPECT_EQ(Sessions.GetInt64(0, 0), NumWriters);
        EXPECT_EQ(Sessions.GetInt64(0, 1), FlushesPerWriter);
        EXPECT_EQ(Sessions.GetInt64(0, 2), FlushesPerWriter);
    }

    void InstallSchema()
    {
        FPostgresConnection Connection;
        OpenDatabase(Connection);
        FString Error;
        ASSERT_TRUE(FPostgresSchema::Install(Connection, Error)) << ToStd(Error);
    }
};

TEST_F(PostgresConcurrentWritersTest, EightProcessesFlushingOneUserAndDayAddUpExactly)
{
    InstallSchema();
    std::vector<FWriterProcess> Writers;
    for (int Index = 0; Index < NumWriters; ++Index)
    {
        Writers.push_back(StartWriter(DatabaseString(), Index));
    }
    EXPECT_EQ(FinishWriters(Writers), 0);
    ExpectEveryFlushCountedOnce();
}

TEST_F(PostgresConcurrentWritersTest, AServerStoppedHardInTheMiddleLosesAndDoublesNothing)
{
    const char* Control = std::getenv("PTL_POSTGRES_CTL");
    ASSERT_NE(Control, nullptr) << "with-postgres sets PTL_POSTGRES_CTL";
    InstallSchema();
    std::vector<FWriterProcess> Writers;
    for (int Index = 0; Index < NumWriters; ++Index)
    {
        Writers.push_back(StartWriter(DatabaseString(), Index));
    }
    {
        // Stop once some flushes are in, long before all are.
        FPostgresConnection Watcher;
        OpenDatabase(Watcher);
        while (Total(Watcher) < ExpectedTotal / 10)
        {
            usleep(2000);
        }
        EXPECT_LT(Total(Watcher), ExpectedTotal / 2);
    }
    int Status = -1;
    RunCommand(std::string(Control) + " stop -m immediate >/dev/null 2>&1", &Status);
    ASSERT_EQ(Status, 0);
    RunCommand(std::string(Control) + " start >/dev/null 2>&1", &Status);
    ASSERT_EQ(Status, 0);
    EXPECT_GE(FinishWriters(Writers), NumWriters) << "every writer should have seen the outage";
    ExpectEveryFlushCountedOnce();
}

TEST_F(PostgresConcurrentWritersTest, FlushesWhoseAnswerIsLostAfterTheCommitAreNotCountedTwice)
{
    InstallSchema();
    FPostgresAnswerDroppingProxy Proxy(ServerSocketFolder(), 25);
    std::vector<FWriterProcess> Writers;
    for (int Index = 0; Index < NumWriters; ++Index)
    {
        Writers.push_back(StartWriter(DatabaseString("host=" + Proxy.GetFolder()), Index));
    }
    const int Failures = FinishWriters(Writers);
    EXPECT_GE(Proxy.GetAnswersDropped(), NumWriters * FlushesPerWriter / 25);
    EXPECT_GE(Failures, Proxy.GetAnswersDropped());
    ExpectEveryFlushCountedOnce();
}
} // namespace
