/*
 * Runs the real server program as child processes and talks to it over HTTP. The constructor makes
 * a temporary folder, lets `init` finish there, then Start forks `serve` and learns its port from
 * the pipe, so clients must be made after a start that worked. Commands and server share that
 * folder, with one log between them. The client's requests go through Call, which adds whichever
 * credentials are set; the sign-up, child and pairing helpers build on it, each needing the
 * session the sign-up stored.
 */
#include "Server/Support/ServerProcess.h"

#include "Support/TestProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>

namespace
{
// mkdtemp fills in the X's of Template in place and returns a pointer into it, hence the copy. The
// result is empty when no folder could be made.
std::string MakeTempFolder()
{
    std::string Template =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/ptl-server-test.XXXXXX";
    const char* Made = mkdtemp(Template.data());
    return Made ? std::string(Made) : std::string();
}

// The pointers lead into the strings of Arguments, which must stay alive and unchanged until
// execv. Two arguments give three entries, as execv needs the closing null.
std::vector<char*> Argv(std::vector<std::string>& Arguments)
{
    std::vector<char*> Pointers;
    for (std::string& Argument : Arguments)
    {
        Pointers.push_back(Argument.data());
    }
    Pointers.push_back(nullptr);
    return Pointers;
}
} // namespace

FServerProcess::FServerProcess(std::vector<std::string> InStoreOptions, std::vector<std::string> InServeExtra,
                               bool bStart, std::vector<std::string> InInitOptions)
    : StoreOptions(std::move(InStoreOptions)), ServeExtra(std::move(InServeExtra)),
      InitOptions(std::move(InInitOptions)), Folder(MakeTempFolder())
{
    // The default needs Folder, which is initialised after the option lists, so it is set here in
    // the body.
    if (StoreOptions.empty())
    {
        StoreOptions = {"--database", Folder + "/family.db"};
    }
    // Comes after the default above, so that `init` prepares the same database that `serve` will
    // open.
    if (InitOptions.empty())
    {
        InitOptions = StoreOptions;
    }
    int Status = -1;
    RunCommand({"init"}, "", &Status);
    // When `init` fails nothing is started: Child stays -1, IsRunning is false and the log holds
    // the error output.
    if (Status == 0 && bStart)
    {
        Start();
    }
}

FServerProcess::~FServerProcess()
{
    // A bad exit status fails the test that owns the server. The log is read here because the next
    // step deletes it with the folder.
    EXPECT_EQ(Stop(), 0) << "the server ended badly:\n" << ReadLog();
    ::RunCommand("rm -rf '" + Folder + "'");
}

std::string FServerProcess::ProgramPath()
{
    return BinFolder() + "/ptl-server";
}

std::string FServerProcess::RunCommand(const std::vector<std::string>& Arguments, const std::string& Input,
                                       int* OutStatus, bool bWithStore) const
{
    const std::string InputPath = Folder + "/input.txt";
    const std::string OutputPath = Folder + "/output.txt";
    // The unnamed stream is closed at the end of this statement, so the input is on disk before
    // the child opens it. Using files instead of pipes also means neither process can block on a
    // full pipe. Each call overwrites both files, so calls on one object must not overlap.
    std::ofstream(InputPath) << Input;
    std::vector<std::string> Command = {ProgramPath()};
    Command.insert(Command.end(), Arguments.begin(), Arguments.end());
    if (bWithStore)
    {
        // Arguments must not be empty here, since its first word decides which options are added.
        const std::vector<std::string>& Options = Arguments.front() == "init" ? InitOptions : StoreOptions;
        Command.insert(Command.end(), Options.begin(), Options.end());
    }
    const pid_t Process = fork();
    if (Process == 0)
    {
        const int In = open(InputPath.c_str(), O_RDONLY);
        const int Out = open(OutputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // O_APPEND lets a command and the running server write to one log without overwriting each
        // other's lines.
        const int Log = open((Folder + "/server.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        dup2(In, 0);
        dup2(Out, 1);
        dup2(Log, 2);
        std::vector<char*> Pointers = Argv(Command);
        execv(Pointers[0], Pointers.data());
        // Reached only when execv fails. _exit skips the exit handlers and buffered output that
        // the child copied from the test program.
        _exit(127);
    }
    // Waiting first makes sure the output file is complete before it is read.
    const int Status = WaitChild(Process);
    if (OutStatus)
    {
        *OutStatus = Status;
    }
    std::ifstream Output(OutputPath);
    std::stringstream Text;
    Text << Output.rdbuf();
    return Text.str();
}

std::string FServerProcess::MakeInvite() const
{
    const std::string Output = RunCommand({"init"}, "", nullptr);
    const size_t At = Output.find("invite=");
    // Skips the 7 characters of "invite=" and takes the next 64. Without that marker the invite is
    // empty.
    return At == std::string::npos ? std::string() : Output.substr(At + 7, 64);
}

bool FServerProcess::Start()
{
    int Pipe[2];
    if (pipe(Pipe) != 0)
    {
        return false;
    }
    // Port is -1 before the first start, which asks the system for a free port with 0. After a
    // good start it holds the real number, so a restart listens there again.
    const std::string Listen = "127.0.0.1:" + std::to_string(Port > 0 ? Port : 0);
    std::vector<std::string> Command = {ProgramPath(), "serve", "--listen", Listen, "--trusted-clock", "device"};
    Command.insert(Command.end(), StoreOptions.begin(), StoreOptions.end());
    Command.insert(Command.end(), ServeExtra.begin(), ServeExtra.end());
    Child = fork();
    if (Child == 0)
    {
        const int Log = open((Folder + "/server.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        dup2(Pipe[1], 1);
        dup2(Log, 2);
        close(Pipe[0]);
        std::vector<char*> Pointers = Argv(Command);
        execv(Pointers[0], Pointers.data());
        _exit(127);
    }
    // The parent must drop its own writing end, or read would never report the end of the pipe if
    // the child died early.
    close(Pipe[1]);
    std::string Line;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < Deadline)
    {
        pollfd Poll{Pipe[0], POLLIN, 0};
        // Waits at most 100 ms at a time so that the 30 s deadline is checked even while the
        // server prints nothing.
        if (poll(&Poll, 1, 100) > 0)
        {
            char Chunk[256];
            const ssize_t Read = read(Pipe[0], Chunk, sizeof(Chunk));
            if (Read <= 0)
            {
                break;
            }
            Line.append(Chunk, static_cast<size_t>(Read));
        }
    }
    close(Pipe[0]);
    const size_t Colon = Line.rfind(':');
    Port = Line.find("listening on ") == 0 && Colon != std::string::npos ? std::atoi(Line.c_str() + Colon + 1) : -1;
    if (Port <= 0)
    {
        (void)Stop();
        return false;
    }
    return true;
}

int FServerProcess::Stop()
{
    int Status = 0;
    if (Child > 0)
    {
        kill(Child, SIGTERM);
        Status = WaitChild(Child);
        // The process has been reaped and its number may be reused, so it is forgotten here. A
        // second Stop, such as the destructor's, then sends no signal and returns 0.
        Child = -1;
    }
    return Status;
}

std::string FServerProcess::ReadLog() const
{
    std::ifstream Log(Folder + "/server.log");
    std::stringstream Text;
    Text << Log.rdbuf();
    return Text.str();
}

int FServerProcess::CountLogLines(const std::string& Text) const
{
    std::istringstream Log(ReadLog());
    int Count = 0;
    for (std::string Line; std::getline(Log, Line);)
    {
        // A line counts once however often it holds Text.
        Count += Line.find(Text) != std::string::npos ? 1 : 0;
    }
    return Count;
}

std::string FAnswer::Header(const std::string& Name) const
{
    // This map compares names by exact case, so ask for "Set-Cookie" and not "set-cookie".
    const auto Found = Headers.find(Name);
    return Found == Headers.end() ? std::string() : Found->second;
}

FApiClient::FApiClient(const FServerProcess& Server) : FApiClient("127.0.0.1", Server.GetPort(), false) {}

FApiClient::FApiClient(const std::string& Host, int Port, bool bTls)
{
    if (bTls)
    {
        auto Secure = std::make_unique<httplib::SSLClient>(Host, Port);
        // The test certificate is self-signed, so verifying it would refuse every connection.
        Secure->enable_server_certificate_verification(false);
        Client = std::move(Secure);
    }
    else
    {
        Client = std::make_unique<httplib::ClientImpl>(Host, Port);
    }
    // The limits, in seconds, turn a server that hangs into a failed call instead of a test that
    // never ends.
    Client->set_connection_timeout(10, 0);
    Client->set_read_timeout(30, 0);
}

FAnswer FApiClient::Call(const std::string& Method, const std::string& Path, const std::string& Body, bool bWithCsrf)
{
    httplib::Headers Headers;
    if (!Cookie.empty())
    {
        Headers.emplace("Cookie", "ptl_session=" + Cookie);
    }
    if (!Csrf.empty() && bWithCsrf)
    {
        Headers.emplace("X-CSRF-Token", Csrf);
    }
    if (!DeviceToken.empty())
    {
        Headers.emplace("Authorization", "Bearer " + DeviceToken);
    }
    // An unknown method sends nothing and ends like a failed connection. Body is not used for GET.
    httplib::Result Result = Method == "GET"      ? Client->Get(Path.c_str(), Headers)
                             : Method == "POST"   ? Client->Post(Path.c_str(), Headers, Body, "application/json")
                             : Method == "PATCH"  ? Client->Patch(Path.c_str(), Headers, Body, "application/json")
                             : Method == "DELETE" ? Client->Delete(Path.c_str(), Headers, Body, "application/json")
                                                  : httplib::Result(nullptr, httplib::Error::Unknown);
    FAnswer Answer;
    // The untouched answer has Status 0, which no HTTP response carries, so tests can tell a lost
    // connection from a refusal.
    if (!Result)
    {
        return Answer;
    }
    Answer.Status = Result->status;
    Answer.Text = Result->body;
    // With exceptions turned off, a body that is not JSON gives a discarded value; Text still
    // holds it as received.
    Answer.Body = nlohmann::json::parse(Result->body, nullptr, false);
    for (const auto& Header : Result->headers)
    {
        Answer.Headers.emplace(Header.first, Header.second);
    }
    return Answer;
}

// Takes a new invite per family. If the sign-up fails, the family still comes back, but with no
// Cookie or Csrf, so later calls go out without a session.
FFamily SignUpFamily(FServerProcess& Server, const std::string& Name, const std::string& Email)
{
    FFamily Family{Email, "a long secret " + Email, FApiClient(Server)};
    const FAnswer Answer = Family.Parent.Post(
        "/v1/signup",
        {{"invite", Server.MakeInvite()}, {"family", Name}, {"email", Email}, {"password", Family.Password}});
    const std::string SetCookie = Answer.Header("Set-Cookie");
    const size_t At = SetCookie.find("ptl_session=");
    if (Answer.Status == 201 && At != std::string::npos)
    {
        Family.Parent.Cookie = SetCookie.substr(At + 12, 64);
        Family.Parent.Csrf = Answer.Body.value("csrf", "");
    }
    return Family;
}

std::string AddChild(FApiClient& Parent, const nlohmann::json& Child)
{
    const FAnswer Answer = Parent.Post("/v1/children", Child);
    // An empty id tells the caller that the child was not made.
    return Answer.Status == 201 ? Answer.Body.value("id", "") : std::string();
}

std::string MakePairingCode(FApiClient& Parent)
{
    return Parent.Post("/v1/pairing-codes", nlohmann::json::object()).Body.value("code", "");
}

// The code is asked for with the parent's session, while the pairing call itself comes from a new
// client without credentials. Once the token is set, Call sends it as a Bearer header.
FApiClient PairDevice(FServerProcess& Server, FApiClient& Parent, const std::string& Name)
{
    FApiClient Device(Server);
    const FAnswer Paired = Device.Post("/v1/devices/pair", {{"code", MakePairingCode(Parent)}, {"name", Name}});
    Device.DeviceToken = Paired.Body.value("token", "");
    return Device;
}

nlohmann::json FlushBody(const std::string& Session, int64_t Sequence, double Clock,
                         const std::vector<nlohmann::json>& Increments, const std::vector<nlohmann::json>& Reads)
{
    // Pairs that each begin with a string become a JSON object; an empty vector is still sent, as
    // [].
    return {
        {"session", Session}, {"sequence", Sequence}, {"clock", Clock}, {"increments", Increments}, {"reads", Reads}};
}
