// A server that stops answering: its process is stopped with SIGSTOP (as root the test may stop the
// server's processes, which run as another user) and continued when the case ends, whatever it found.
#include "PostgresTestDatabase.h"

#include "Store/Postgres/PostgresLink.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <sys/types.h>
#include <thread>

namespace
{
using FClock = std::chrono::steady_clock;

double SecondsSince(FClock::time_point Start)
{
    return std::chrono::duration<double>(FClock::now() - Start).count();
}

// "State:" and "PPid:" of a process, from /proc.
std::string ProcStatusField(pid_t Pid, const std::string& Field)
{
    std::ifstream Status("/proc/" + std::to_string(Pid) + "/status");
    for (std::string Line; std::getline(Status, Line);)
    {
        if (Line.rfind(Field + ":", 0) == 0)
        {
            return Line.substr(Line.find_first_not_of(" \t", Field.size() + 1));
        }
    }
    return "";
}

class FStoppedProcess
{
public:
    explicit FStoppedProcess(pid_t InPid) : Pid(InPid)
    {
        bStopped = Pid > 0 && kill(Pid, SIGSTOP) == 0;
        // The signal lands at once, but only a stopped process shows it.
        for (int Look = 0; bStopped && Look < 1000 && ProcStatusField(Pid, "State")[0] != 'T'; ++Look)
        {
            std::this_thread::yield();
        }
    }
    ~FStoppedProcess()
    {
        if (bStopped)
        {
            kill(Pid, SIGCONT);
        }
    }
    FStoppedProcess(const FStoppedProcess&) = delete;
    FStoppedProcess& operator=(const FStoppedProcess&) = delete;

    bool IsStopped() const { return bStopped && ProcStatusField(Pid, "State")[0] == 'T'; }

private:
    pid_t Pid;
    bool bStopped = false;
};

pid_t BackendPid(FPostgresConnection& Connection)
{
    const FPostgresResult Pid = Connection.Execute("SELECT pg_backend_pid()");
    return Pid.IsOk() ? static_cast<pid_t>(Pid.GetInt64(0, 0)) : -1;
}

// What a case stops and then asks of the connection: a statement or transaction stops the backend of
// an open connection, a connect stops the server's main process, which accepts new connections.
struct FWaitCase
{
    const char* Name;
    bool bConnect;
    std::function<std::string(FPostgresConnection&)> Call;
};

std::string ExecuteOne(FPostgresConnection& Connection)
{
    const FPostgresResult Result = Connection.Execute("SELECT $1::integer", {"1"});
    return Result.IsOk() ? "ok" : ToStd(Result.GetError());
}

std::string ExecuteTwo(FPostgresConnection& Connection)
{
    const FPostgresTransactionResult Result = Connection.ExecuteTransaction({{"SELECT 1", {}}, {"SELECT 2", {}}});
    return Result.IsOk() ? "ok" : ToStd(Result.GetError());
}

class PostgresConnectionWaitTest : public FPostgresDatabaseTest
{
protected:
    // With the password in the string, so that no message may show it.
    std::string Extra(const std::string& More) const { return "password=" + ServerPassword() + " " + More; }

    // Runs the case against a stopped process; "" when nothing could be stopped.
    std::string RunStopped(const FWaitCase& Case, FPostgresConnection& Connection, const std::string& ExtraOptions,
                           const std::function<void()>& OnStopped = {})
    {
        FPostgresConnection Probe;
        OpenDatabase(Probe);
        OpenDatabase(Connection, Extra(ExtraOptions));
        const pid_t Backend = BackendPid(Case.bConnect ? Probe : Connection);
        const pid_t Target = Case.bConnect ? std::stoi(ProcStatusField(Backend, "PPid")) : Backend;
        if (Case.bConnect)
        {
            Connection.Close();
        }
        const FStoppedProcess Stopped(Target);
        EXPECT_TRUE(Stopped.IsStopped()) << Case.Name << ": process " << Target << " did not stop";
        if (!Stopped.IsStopped())
        {
            return "";
        }
        if (OnStopped)
        {
            OnStopped();
        }
        return Case.bConnect
                   ? (Connection.Open(FPostgresConnectionString(ToFString(DatabaseString(Extra(ExtraOptions)))))
                          ? "ok"
                          : ToStd(Connection.GetError()))
                   : Case.Call(Connection);
    }

    void ExpectNoPassword(const std::string& Text) const
    {
        EXPECT_EQ(Text.find(ServerPassword()), std::string::npos) << Text;
    }
};

// Before, libpq waited in its own blocking calls for as long as the server hung.
TEST_F(PostgresConnectionWaitTest, AServerThatStopsAnsweringIsGivenUpOnAtTheDeadline)
{
    const FWaitCase Cases[] = {
        {"statement", false, ExecuteOne},
        {"transaction", false, ExecuteTwo},
        // libpq's smallest connect timeout.
        {"connect", true, nullptr},
    };
    for (const FWaitCase& Case : Cases)
    {
        FPostgresConnection Connection;
        Connection.SetStatementDeadline(1.0);
        const FClock::time_point Start = FClock::now();
        const std::string Error = RunStopped(Case, Connection, "connect_timeout=2");
        const double Seconds = SecondsSince(Start);
        const double Deadline = Case.bConnect ? 2.0 : 1.0;
        const std::string Expected = Case.bConnect ? "timed out after 2 s" : "timed out after 1 s";
        EXPECT_NE(Error.find(Expected), std::string::npos) << Case.Name << ": " << Error;
        EXPECT_GE(Seconds, Deadline - 0.1) << Case.Name;
        EXPECT_LT(Seconds, Deadline + 1.0) << Case.Name;
        EXPECT_FALSE(Connection.IsOpen()) << Case.Name;
        ExpectNoPassword(Error);
        ExpectNoPassword(ToStd(Connection.GetError()));
        // The server goes on once continued; the caller opens again.
        OpenDatabase(Connection);
        EXPECT_EQ(ExecuteOne(Connection), "ok") << Case.Name;
    }
}

TEST_F(PostgresConnectionWaitTest, TheAbortFlagEndsAWaitOnAStoppedServerWithinASlice)
{
    const FWaitCase Cases[] = {
        {"statement", false, ExecuteOne},
        {"transaction", false, ExecuteTwo},
        {"connect", true, nullptr},
    };
    for (const FWaitCase& Case : Cases)
    {
        std::atomic<bool> bAbort{false};
        FPostgresConnection Connection;
        std::atomic<double> SetAt{0.0};
        const FClock::time_point Start = FClock::now();
        std::thread Aborter;
        const std::string Error = RunStopped(Case, Connection, "connect_timeout=30", [&] {
            Connection.SetAbortFlag(&bAbort);
            // Set once the call is sure to be waiting: nothing shows from outside that it is.
            Aborter = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                SetAt = SecondsSince(Start);
                bAbort = true;
            });
        });
        const double Returned = SecondsSince(Start);
        if (Aborter.joinable())
        {
            Aborter.join();
        }
        EXPECT_NE(Error.find("aborted"), std::string::npos) << Case.Name << ": " << Error;
        EXPECT_GE(Returned, SetAt.load()) << Case.Name;
        EXPECT_LT(Returned - SetAt.load(), 0.5) << Case.Name;
        EXPECT_FALSE(Connection.IsOpen()) << Case.Name;
        ExpectNoPassword(Error);
    }
}

TEST_F(PostgresConnectionWaitTest, ASetAbortFlagSendsNothingAndLeavesTheConnectionOpen)
{
    std::atomic<bool> bAbort{false};
    FPostgresConnection Connection;
    OpenDatabase(Connection);
    ASSERT_TRUE(Connection.Execute("CREATE TABLE t (n integer)").IsOk());
    Connection.SetAbortFlag(&bAbort);
    bAbort = true;
    EXPECT_NE(ToStd(Connection.Execute("INSERT INTO t VALUES (1)").GetError()).find("aborted"), std::string::npos);
    EXPECT_NE(ToStd(Connection.ExecuteTransaction({{"INSERT INTO t VALUES (2)", {}}}).GetError()).find("aborted"),
              std::string::npos);
    EXPECT_TRUE(Connection.IsOpen());
    Connection.SetAbortFlag(nullptr);
    EXPECT_TRUE(Connection.Execute("SELECT 1").IsOk());
    EXPECT_EQ(Database->Query("SELECT count(*) FROM t"), "0");
    bAbort = true;
    Connection.SetAbortFlag(&bAbort);
    const FPostgresConnectionString Target(ToFString(DatabaseString()));
    EXPECT_FALSE(Connection.Open(Target));
    EXPECT_NE(ToStd(Connection.GetError()).find("aborted"), std::string::npos);
}
TEST_F(PostgresConnectionWaitTest, TheLinkHandsItsAbortFlagToTheConnectionItOpens)
{
    std::atomic<bool> bAbort{true};
    FPostgresLink Link(ToFString(DatabaseString()));
    Link.SetAbortFlag(&bAbort);
    FString Error;
    EXPECT_EQ(Link.Acquire(0.0, Error), nullptr);
    EXPECT_NE(ToStd(Error).find("aborted"), std::string::npos) << ToStd(Error);
    bAbort = false;
    // Long enough that a loaded machine's connect never meets it: only its hand-over is checked.
    Link.SetStatementDeadline(30.0);
    FPostgresConnection* Connection = Link.Acquire(1000.0, Error);
    ASSERT_NE(Connection, nullptr) << ToStd(Error);
    EXPECT_EQ(Connection->GetStatementDeadline(), 30.0);
    bAbort = true;
    EXPECT_NE(ToStd(Connection->Execute("SELECT 1").GetError()).find("aborted"), std::string::npos);
}
} // namespace
