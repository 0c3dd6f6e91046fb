/*
 * Parses the arguments, answers usage requests, starts libsodium and then hands over to one
 * function per subcommand. Init, AddParent and Serve reach the store through Open, which logs why
 * it failed; the first two do their writes in a single transaction and print their result only
 * after it commits. Results go to standard output, failures to the log or standard error. Serve is
 * the one that keeps running: it builds the clock, context and server in that order, binds the
 * port, and leaves stopping to a helper thread that waits for a signal.
 */
#include "Command/ServerCommands.h"

#include "Command/SecretInput.h"
#include "Command/ServerOptions.h"
#include "Crypto/Secrets.h"
#include "Http/FamilyServer.h"
#include "Log/ServerLog.h"
#include "Routes/AccountFields.h"
#include "Store/AccountRows.h"
#include "Store/AuditLog.h"
#include "Store/ChildRows.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

namespace
{
// 604800 seconds; the text Init prints says 7 days too, so change both together.
constexpr double InviteSeconds = 7 * 24 * 60 * 60;

double WallNow()
{
    // A clock that does not trust devices reads the system clock, so invites and new accounts are
    // dated in real time.
    return FServerClock(false).Now();
}

std::unique_ptr<FDatabasePool> Open(const FServerOptions& Options, EStoreOpen Mode)
{
    std::string Error;
    std::unique_ptr<FDatabasePool> Pool = OpenStore(Options.Store, Mode, Error);
    if (!Pool)
    {
        ServerLog(ELogLevel::Error, DescribeStore(Options.Store) + ": " + Error);
    }
    return Pool;
}

int Init(const FServerOptions& Options)
{
    std::unique_ptr<FDatabasePool> Pool = Open(Options, EStoreOpen::Install);
    if (!Pool)
    {
        return 1;
    }
    // The plain token exists only here and in the printed link; the row gets its hash, so a lost
    // link cannot be read back from the store and a new invite has to be made.
    const std::string Invite = RandomToken();
    FTransaction Tx(*Pool);
    InsertInvite(Tx, HashToken(Invite), WallNow() + InviteSeconds);
    // Committed before printing, so a link is never shown for an invite that was not stored.
    if (!Tx.Commit())
    {
        return 1;
    }
    ServerLog(ELogLevel::Info, "store ready: " + DescribeStore(Options.Store));
    std::printf("Sign-up link for a family's first parent (one time, valid 7 days):\n"
                "  http://%s:%d/signup?invite=%s\n"
                "or POST /v1/signup with {\"invite\": \"%s\", \"family\": ..., \"email\": ..., \"password\": ...}\n",
                Options.ListenHost.c_str(), Options.ListenPort, Invite.c_str(), Invite.c_str());
    return 0;
}

// The family the new parent joins: the one named, a new one, or the store's only one.
std::optional<int64_t> ChooseFamily(FTransaction& Tx, const FServerOptions& Options, double Now)
{
    // A new family is inserted in the caller's transaction, so it becomes permanent only if the
    // parent is added as well.
    if (!Options.NewFamily.empty())
    {
        return InsertFamily(Tx, Options.NewFamily, Now);
    }
    const std::vector<int64_t> Families = FamilyIds(Tx);
    if (!Options.Family.empty())
    {
        // A name that does not parse leaves Id unset, matches no family and ends in the same error
        // as a well-formed key the store does not have.
        const std::optional<int64_t> Id = ParseKey(Options.Family, 'f');
        for (const int64_t Family : Families)
        {
            if (Id && Family == *Id)
            {
                return Family;
            }
        }
        ServerLog(ELogLevel::Error, "no family " + Options.Family);
        return std::nullopt;
    }
    // Without either option the choice must be unambiguous: one family is taken, none makes a
    // first one called "Family", and two or more are refused rather than guessed at.
    if (Families.size() == 1)
    {
        return Families.front();
    }
    if (Families.empty())
    {
        return InsertFamily(Tx, "Family", Now);
    }
    ServerLog(ELogLevel::Error,
              "the store has several families: name one with --family f_N or make one with --new-family");
    return std::nullopt;
}

// Checks the address first, since that is a command line mistake (status 2), then opens the store,
// and only then asks for the password, so nobody types one for a store that cannot be opened.
// Family, parent and audit entry share one transaction.
int AddParent(const FServerOptions& Options)
{
    const std::optional<std::string> Email = NormalizeEmail(Options.Email);
    if (!Email)
    {
        ServerLog(ELogLevel::Error, "add-parent: EMAIL is not an address");
        return 2;
    }
    std::unique_ptr<FDatabasePool> Pool = Open(Options, EStoreOpen::Existing);
    if (!Pool)
    {
        return 1;
    }
    const std::optional<std::string> Password = ReadSecret("Password: ");
    if (!Password)
    {
        ServerLog(ELogLevel::Error, "add-parent: no password read");
        return 1;
    }
    if (const auto Problem = PasswordProblem(*Password))
    {
        ServerLog(ELogLevel::Error, "add-parent: the password " + *Problem);
        return 1;
    }
    const std::string Hash = HashPassword(*Password);
    const double Now = WallNow();
    FTransaction Tx(*Pool);
    const std::optional<int64_t> Family = ChooseFamily(Tx, Options, Now);
    // Unset in three cases: no family was chosen, the address is taken, or the store failed. The
    // next two checks tell them apart.
    const std::optional<int64_t> Parent = Family ? InsertParent(Tx, *Family, *Email, Hash, Now) : std::nullopt;
    // HasFailed separates a refused address from a broken store; without it an outage would be
    // reported as an existing account.
    if (Family && !Parent && !Tx.HasFailed())
    {
        ServerLog(ELogLevel::Error, "add-parent: " + *Email + " has an account already");
        return 1;
    }
    if (!Parent)
    {
        return 1;
    }
    // Written in the same transaction as the parent, so neither is kept without the other.
    WriteAudit(Tx, {*Family, 0, Now, "parent.add", "p_" + std::to_string(*Parent), nullptr, {{"email", *Email}}});
    if (!Tx.Commit())
    {
        return 1;
    }
    std::printf("parent p_%lld (%s) added to family f_%lld\n", static_cast<long long>(*Parent), Email->c_str(),
                static_cast<long long>(*Family));
    return 0;
}

// Needs no store: the hash is only printed, for the user to place where it belongs. An unread PIN,
// two differing entries and a wrong length all end in the same message and status 1.
int HashPin()
{
    const std::optional<std::string> Pin = ReadSecret("PIN: ");
    if (!Pin || Pin->size() < 4 || Pin->size() > 64)
    {
        ServerLog(ELogLevel::Error, "hash-pin: a PIN of 4 to 64 characters is needed");
        return 1;
    }
    const std::string Hash = HashPassword(*Pin);
    // HashPassword answers an empty string when it fails, and printing that would look like a
    // result.
    if (Hash.empty())
    {
        return 1;
    }
    std::printf("%s\n", Hash.c_str());
    return 0;
}

int Serve(const FServerOptions& Options)
{
    // SIGINT and SIGTERM are taken by one thread of their own, so the server's threads never see them.
    sigset_t Signals;
    // Must come before any thread is started, because a new thread inherits the signal mask of the
    // one that creates it. sigwait in the stopper also needs these signals blocked, or their
    // default action would end the process.
    sigemptyset(&Signals);
    sigaddset(&Signals, SIGINT);
    sigaddset(&Signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &Signals, nullptr);

    std::unique_ptr<FDatabasePool> Pool = Open(Options, EStoreOpen::Existing);
    if (!Pool)
    {
        return 1;
    }
    FServerClock Clock(Options.bTrustDeviceClock);
    const bool bTls = !Options.TlsCertificate.empty();
    FServerContext Context(*Pool, Clock, bTls);
    FFamilyServer Server(Context, FTlsFiles{Options.TlsCertificate, Options.TlsKey});
    if (!Server.IsValid())
    {
        ServerLog(ELogLevel::Error, "cannot read the TLS certificate or key");
        return 1;
    }
    // Bind answers the port really in use, which differs from the option when that is 0; the line
    // printed below therefore uses Port.
    const int Port = Server.Bind(Options.ListenHost, Options.ListenPort);
    if (Port < 0)
    {
        ServerLog(ELogLevel::Error,
                  "cannot listen on " + Options.ListenHost + ":" + std::to_string(Options.ListenPort));
        return 1;
    }
    ServerLog(ELogLevel::Info, "store: " + DescribeStore(Options.Store) +
                                   (Clock.TrustsDevice() ? "; the devices' clock is trusted" : ""));
    // An IPv6 address needs brackets in a URL, or its colons run into the port: "::1" with port
    // 8470 becomes "[::1]:8470".
    const std::string Host =
        Options.ListenHost.find(':') != std::string::npos ? "[" + Options.ListenHost + "]" : Options.ListenHost;
    std::printf("listening on %s://%s:%d\n", bTls ? "https" : "http", Host.c_str(), Port);
    // Standard output to a pipe or file is buffered in full, so without the flush a script waiting
    // for this line would not see it while the server runs.
    std::fflush(stdout);
    // Started after the last early return: destroying a std::thread that was not joined ends the
    // process.
    std::thread Stopper([&Server, Signals] {
        int Signal = 0;
        sigwait(&Signals, &Signal);
        ServerLog(ELogLevel::Info, "stopping on signal " + std::to_string(Signal));
        Server.Stop();
    });
    Server.Run();
    // Run ends on a signal, or on a listen failure: wake the stopper either way.
    pthread_kill(Stopper.native_handle(), SIGTERM);
    // The stopper holds a reference to Server, so it must be finished before Server goes out of
    // scope.
    Stopper.join();
    return 0;
}
} // namespace

int RunServerCommand(const std::vector<std::string>& Arguments)
{
    std::string Error;
    const std::optional<FServerOptions> Options = ParseServerOptions(Arguments, Error);
    if (!Options)
    {
        std::fprintf(stderr, "ptl-server: %s\n%s", Error.c_str(), ServerUsage(EServerCommand::Help).c_str());
        return 2;
    }
    // Answered before libsodium starts, so usage is printed even where the library cannot start.
    if (Options->bHelp || Options->Command == EServerCommand::Help)
    {
        std::printf("%s", ServerUsage(Options->Command).c_str());
        return 0;
    }
    // Comes before every command, as they make tokens, hash passwords or check them.
    if (!InitSecrets())
    {
        ServerLog(ELogLevel::Error, "libsodium cannot start");
        return 1;
    }
    switch (Options->Command)
    {
    case EServerCommand::Init:
        return Init(*Options);
    case EServerCommand::AddParent:
        return AddParent(*Options);
    case EServerCommand::HashPin:
        return HashPin();
    case EServerCommand::Serve:
        return Serve(*Options);
    // Already answered above; listed so that the switch names every command.
    case EServerCommand::Help:
        break;
    }
    return 0;
}
