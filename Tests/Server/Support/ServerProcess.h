// A real ptl-server on loopback for the tests: its store in a temporary folder, `init` run first,
// `serve` on port 0 (the port read from its "listening on" line), the device's clock trusted so
// tests choose the time, and its log captured in a file that tests read back.
//
//   FServerProcess Server;                 // init + serve on SQLite
//   FApiClient Parent(Server);
//   const FFamily Family = SignUpFamily(Server, "Smiths", "ann@example.org");
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

class FServerProcess
{
public:
    // StoreOptions go to every command (--postgres CONNECTION), InitOptions instead to `init` when set
    // (the tables' owner); ServeExtra to `serve` only.
    explicit FServerProcess(std::vector<std::string> InStoreOptions = {}, std::vector<std::string> InServeExtra = {},
                            bool bStart = true, std::vector<std::string> InInitOptions = {});
    ~FServerProcess();
    FServerProcess(const FServerProcess&) = delete;
    FServerProcess& operator=(const FServerProcess&) = delete;

    static std::string ProgramPath();

    // False (the log tells why) when it does not print its address within 30 s. A start after the
    // first keeps the address, so that devices find the server again.
    bool Start();
    // The exit status of a running server (SIGTERM: 0 unless it failed, a sanitizer's report
    // included); 0 when none runs.
    int Stop();
    bool Restart() { return Stop() == 0 && Start(); }

    // Runs a ptl-server command, with the store options unless bWithStore is false; Input is its
    // standard input. Answers its standard output.
    std::string RunCommand(const std::vector<std::string>& Arguments, const std::string& Input, int* OutStatus,
                           bool bWithStore = true) const;
    // A fresh sign-up invite from `init`.
    std::string MakeInvite() const;

    int GetPort() const { return Port; }
    const std::string& GetFolder() const { return Folder; }
    bool IsRunning() const { return Child > 0; }
    // Everything the server and its commands logged so far.
    std::string ReadLog() const;
    // The log's lines that hold Text: calls are logged before they are answered ("POST /v1/device/flush 200").
    int CountLogLines(const std::string& Text) const;

private:
    std::vector<std::string> StoreOptions;
    std::vector<std::string> ServeExtra;
    std::vector<std::string> InitOptions;
    std::string Folder;
    pid_t Child = -1;
    int Port = -1;
};

struct FAnswer
{
    int Status = 0;
    nlohmann::json Body;
    std::string Text;
    std::multimap<std::string, std::string> Headers;

    std::string Header(const std::string& Name) const;
};

// One caller: no credential, a parent's session (cookie and CSRF token) or a device's token.
class FApiClient
{
public:
    explicit FApiClient(const FServerProcess& Server);
    FApiClient(const std::string& Host, int Port, bool bTls);

    // Body is sent as it is (POST and PATCH always carry one); a parent's CSRF token goes with it
    // unless bWithCsrf is false.
    FAnswer Call(const std::string& Method, const std::string& Path, const std::string& Body = "{}",
                 bool bWithCsrf = true);
    FAnswer Get(const std::string& Path) { return Call("GET", Path, ""); }
    FAnswer Post(const std::string& Path, const nlohmann::json& Body) { return Call("POST", Path, Body.dump()); }
    FAnswer Patch(const std::string& Path, const nlohmann::json& Body) { return Call("PATCH", Path, Body.dump()); }

    std::string Cookie;
    std::string Csrf;
    std::string DeviceToken;

private:
    std::unique_ptr<httplib::ClientImpl> Client;
};

struct FFamily
{
    std::string Email;
    std::string Password;
    FApiClient Parent;
};

// Signs a new family's first parent up through an invite of `init`; the client holds the session.
FFamily SignUpFamily(FServerProcess& Server, const std::string& Name, const std::string& Email);
// A child made by the parent; answers its id ("c_1").
std::string AddChild(FApiClient& Parent, const nlohmann::json& Child);
// A one-time pairing code the parent made ("K7Q2-9XPM").
std::string MakePairingCode(FApiClient& Parent);
// A device paired through a code the parent made; the client holds its token.
FApiClient PairDevice(FServerProcess& Server, FApiClient& Parent, const std::string& Name);

// A device's flush; Clock is the trusted clock it reports.
nlohmann::json FlushBody(const std::string& Session, int64_t Sequence, double Clock,
                         const std::vector<nlohmann::json>& Increments, const std::vector<nlohmann::json>& Reads);
// 2027-01-02 10:51 UTC, a Saturday: the tests' "now" unless they move it.
inline constexpr double TestNow = 1798887060.0;
