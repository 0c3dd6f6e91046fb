// A bounded loopback load of ptl-server: devices paired through the API in parallel, then one load
// after another (--load DEVICES:INTERVAL, each for --seconds), in which the first DEVICES devices each
// flush a real POST /v1/device/flush (ten seconds of play of one of the family's children, and that
// child's read-back) every INTERVAL seconds, spread evenly; with INTERVAL 0 each connection sends its
// next flush as soon as the last was answered (the most the server does at that concurrency). Connections
// keep alive and are shared by the devices of a worker, as a pool of players' machines behind them
// would not be: the server's threads, not the client's sockets, bound the concurrency.
//
//   ServerLoad --url http://127.0.0.1:8470 --load 1000:10 --load 10000:0 --seconds 30 --connections 16
//
// The parent's session comes from PTL_PARENT_COOKIE and PTL_PARENT_CSRF (Scripts/with-server). Prints
// a JSON object a line per load: flushes, flushes per second, p50 and p99 latency in milliseconds,
// errors.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <span>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace
{
using FClock = std::chrono::steady_clock;

struct FLoadStep
{
    int Devices = 1000;
    double Interval = 10.0;
};

struct FOptions
{
    std::string Host = "127.0.0.1";
    int Port = 8470;
    std::vector<FLoadStep> Loads;
    int Children = 100;
    double Seconds = 30.0;
    int Connections = 32;
    // Whatever the schedule, no run sends more than this.
    long MaxFlushes = 2000000;
};

struct FDevice
{
    std::string Token;
    std::string Session;
    long Sequence = 0;
    int Child = 0;
};

bool ReadOptions(int Count, char** Arguments, FOptions& Options)
{
    for (int Index = 1; Index + 1 < Count; Index += 2)
    {
        const std::string Name = Arguments[Index];
        const std::string Value = Arguments[Index + 1];
        if (Name == "--url")
        {
            const size_t Colon = Value.rfind(':');
            if (Value.rfind("http://127.0.0.1:", 0) != 0 || Colon == std::string::npos)
            {
                return false;
            }
            Options.Port = std::atoi(Value.c_str() + Colon + 1);
        }
        else if (Name == "--load" && Value.find(':') != std::string::npos)
        {
            Options.Loads.push_back({std::clamp(std::atoi(Value.c_str()), 1, 100000),
                                     std::clamp(std::atof(Value.c_str() + Value.find(':') + 1), 0.0, 600.0)});
        }
        else if (Name == "--children")
        {
            Options.Children = std::clamp(std::atoi(Value.c_str()), 1, 1000);
        }
        else if (Name == "--seconds")
        {
            Options.Seconds = std::clamp(std::atof(Value.c_str()), 1.0, 600.0);
        }
        else if (Name == "--connections")
        {
            Options.Connections = std::clamp(std::atoi(Value.c_str()), 1, 1024);
        }
        else
        {
            return false;
        }
    }
    return Count % 2 == 1 && !Options.Loads.empty();
}

// Enough descriptors for every connection, pairing's and the load's, with room to spare.
void RaiseFileLimit()
{
    rlimit Limit{};
    if (getrlimit(RLIMIT_NOFILE, &Limit) == 0 && Limit.rlim_cur < Limit.rlim_max)
    {
        Limit.rlim_cur = Limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &Limit);
    }
}

std::string Today()
{
    const std::time_t Now = std::time(nullptr);
    std::tm Utc{};
    gmtime_r(&Now, &Utc);
    char Day[16];
    std::strftime(Day, sizeof(Day), "%Y-%m-%d", &Utc);
    return Day;
}

httplib::Headers ParentHeaders()
{
    const char* Cookie = std::getenv("PTL_PARENT_COOKIE");
    const char* Csrf = std::getenv("PTL_PARENT_CSRF");
    return {{"Cookie", std::string("ptl_session=") + (Cookie ? Cookie : "")}, {"X-CSRF-Token", Csrf ? Csrf : ""}};
}

// Runs Work(Worker) on Connections threads and waits for them.
template <typename FWork> void OnWorkers(int Connections, FWork Work)
{
    std::vector<std::thread> Threads;
    for (int Worker = 0; Worker < Connections; ++Worker)
    {
        Threads.emplace_back(Work, Worker);
    }
    for (std::thread& Thread : Threads)
    {
        Thread.join();
    }
}

bool MakeChildren(const FOptions& Options)
{
    httplib::Client Parent(Options.Host, Options.Port);
    for (int Child = 0; Child < Options.Children; ++Child)
    {
        const nlohmann::json Body = {{"name", "Kid " + std::to_string(Child)},
                                     {"account", "Local:Kid" + std::to_string(Child)},
                                     {"budgets", {{"every_day", 1440}}}};
        const httplib::Result Made = Parent.Post("/v1/children", ParentHeaders(), Body.dump(), "application/json");
        // 409: made by an earlier run on the same server.
        if (!Made || (Made->status != 201 && Made->status != 409))
        {
            std::fprintf(stderr, "ServerLoad: could not add a child (%d)\n", Made ? Made->status : 0);
            return false;
        }
    }
    return true;
}

// Each worker makes codes and trades them for tokens, for its share of the devices.
bool PairDevices(const FOptions& Options, std::vector<FDevice>& Devices)
{
    std::atomic<int> Failures = 0;
    OnWorkers(Options.Connections, [&](int Worker) {
        httplib::Client Client(Options.Host, Options.Port);
        Client.set_keep_alive(true);
        for (size_t Index = static_cast<size_t>(Worker); Index < Devices.size(); Index += static_cast<size_t>(Options.Connections))
        {
            const httplib::Result Code = Client.Post("/v1/pairing-codes", ParentHeaders(), "{}", "application/json");
            const nlohmann::json CodeBody = Code ? nlohmann::json::parse(Code->body, nullptr, false) : nlohmann::json();
            const nlohmann::json Pair = {{"code", CodeBody.is_object() ? CodeBody.value("code", "") : ""},
                                         {"name", "Load " + std::to_string(Index)}};
            const httplib::Result Paired = Client.Post("/v1/devices/pair", Pair.dump(), "application/json");
            const nlohmann::json Token = Paired ? nlohmann::json::parse(Paired->body, nullptr, false) : nlohmann::json();
            if (!Paired || Paired->status != 200 || !Token.is_object())
            {
                ++Failures;
                return;
            }
            Devices[Index].Token = Token.value("token", "");
            char Session[33];
            std::snprintf(Session, sizeof(Session), "%016zx%016lx", Index, static_cast<unsigned long>(std::time(nullptr)));
            Devices[Index].Session = Session;
            Devices[Index].Child = static_cast<int>(Index % static_cast<size_t>(Options.Children));
        }
    });
    return Failures == 0;
}

struct FResult
{
    std::vector<double> Milliseconds;
    long Errors = 0;
    double Elapsed = 0.0;
};

// Device i of N flushes at i/N of each interval; each worker keeps to its devices' times in turn.
FResult Load(const FOptions& Options, const FLoadStep& Step, std::vector<FDevice>& AllDevices)
{
    const std::span<FDevice> Devices(AllDevices.data(), static_cast<size_t>(Step.Devices));
    const std::string Day = Today();
    const auto Start = FClock::now();
    const auto End = Start + std::chrono::duration<double>(Options.Seconds);
    std::mutex Mutex;
    FResult Result;
    std::atomic<long> Sent = 0;
    OnWorkers(Options.Connections, [&](int Worker) {
        httplib::Client Client(Options.Host, Options.Port);
        Client.set_keep_alive(true);
        // As libcurl in the games: a request's head and body are not held back for each other.
        Client.set_tcp_nodelay(true);
        Client.set_read_timeout(10, 0);
        std::vector<double> Mine;
        long Errors = 0;
        const size_t Stride = static_cast<size_t>(Options.Connections);
        for (long Round = 0;; ++Round)
        {
            for (size_t Index = static_cast<size_t>(Worker); Index < Devices.size(); Index += Stride)
            {
                const double Offset = Step.Interval * (static_cast<double>(Round) + static_cast<double>(Index) /
                                                                                      static_cast<double>(Devices.size()));
                const auto Due = Start + std::chrono::duration_cast<FClock::duration>(std::chrono::duration<double>(Offset));
                // A server behind its schedule does not stretch the run: what is not due by the end is not sent.
                if (Due >= End || FClock::now() >= End || Sent.fetch_add(1) >= Options.MaxFlushes)
                {
                    const std::lock_guard<std::mutex> Lock(Mutex);
                    Result.Milliseconds.insert(Result.Milliseconds.end(), Mine.begin(), Mine.end());
                    Result.Errors += Errors;
                    return;
                }
                std::this_thread::sleep_until(Due);
                FDevice& Device = Devices[Index];
                const std::string Account = "Local:Kid" + std::to_string(Device.Child);
                const nlohmann::json Body = {
                    {"session", Device.Session},
                    {"sequence", ++Device.Sequence},
                    {"clock", 0},
                    {"increments", {{{"account", Account}, {"day", Day}, {"seconds", 10}}}},
                    {"reads", {{{"account", Account}, {"day", Day}}}}};
                const auto Before = FClock::now();
                const httplib::Result Answer = Client.Post("/v1/device/flush", {{"Authorization", "Bearer " + Device.Token}},
                                                           Body.dump(), "application/json");
                Mine.push_back(std::chrono::duration<double, std::milli>(FClock::now() - Before).count());
                Errors += !Answer || Answer->status != 200 ? 1 : 0;
            }
        }
    });
    Result.Elapsed = std::chrono::duration<double>(FClock::now() - Start).count();
    return Result;
}

double Percentile(std::vector<double>& Values, double Fraction)
{
    if (Values.empty())
    {
        return 0.0;
    }
    const size_t At = std::min(Values.size() - 1, static_cast<size_t>(Fraction * static_cast<double>(Values.size())));
    std::nth_element(Values.begin(), Values.begin() + static_cast<long>(At), Values.end());
    return Values[At];
}
} // namespace

int main(int Count, char** Arguments)
{
    FOptions Options;
    if (!ReadOptions(Count, Arguments, Options))
    {
        std::fprintf(stderr, "usage: ServerLoad --url http://127.0.0.1:PORT --load DEVICES:INTERVAL... [--children N] "
                             "[--seconds SECONDS] [--connections N]\n");
        return 2;
    }
    RaiseFileLimit();
    int Most = 0;
    for (const FLoadStep& Step : Options.Loads)
    {
        Most = std::max(Most, Step.Devices);
    }
    std::vector<FDevice> Devices(static_cast<size_t>(Most));
    const auto SetUp = FClock::now();
    if (!MakeChildren(Options) || !PairDevices(Options, Devices))
    {
        std::fprintf(stderr, "ServerLoad: setting the family up failed\n");
        return 1;
    }
    const double SetUpSeconds = std::chrono::duration<double>(FClock::now() - SetUp).count();
    long Errors = 0;
    for (const FLoadStep& Step : Options.Loads)
    {
        FResult Result = Load(Options, Step, Devices);
        const double Flushes = static_cast<double>(Result.Milliseconds.size());
        const nlohmann::json Report = {{"devices", Step.Devices},
                                       {"interval", Step.Interval},
                                       {"connections", Options.Connections},
                                       {"pairing_seconds", SetUpSeconds},
                                       {"flushes", Result.Milliseconds.size()},
                                       {"errors", Result.Errors},
                                       {"flushes_per_second", Flushes / Result.Elapsed},
                                       {"p50_ms", Percentile(Result.Milliseconds, 0.50)},
                                       {"p99_ms", Percentile(Result.Milliseconds, 0.99)}};
        std::printf("%s\n", Report.dump().c_str());
        std::fflush(stdout);
        Errors += Result.Errors;
    }
    return Errors == 0 ? 0 : 1;
}
