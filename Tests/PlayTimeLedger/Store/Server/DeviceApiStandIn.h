// A loopback HTTP server that answers the device side of the family server's API (Docs/api.md) for
// one family with one child, "Local:Ann", and lets a test act as the parents: grant or decline a
// request, revoke the device. It stands in for ptl-server in the ledger's tests until both run
// together; it keeps the API's rules that the ledger relies on (bearer token, exactly once per
// session and sequence, 401 for a revoked token, a device clock that is trusted).
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <string>
#include <thread>

class FDeviceApiStandIn
{
public:
    static constexpr const char* PairingCode = "K7Q2-9XPM";
    static constexpr const char* Child = "Local:Ann";

    FDeviceApiStandIn()
    {
        Server.Post("/v1/devices/pair", [this](const httplib::Request& Request, httplib::Response& Response) {
            const std::lock_guard<std::mutex> Lock(Mutex);
            const nlohmann::json Body = nlohmann::json::parse(Request.body, nullptr, false);
            if (!Body.is_object() || Body.value("code", "") != PairingCode || !Body.contains("name"))
            {
                Answer(Response, 403, {{"error", "pairing code unknown, used or expired"}});
                return;
            }
            Token = std::string(63, '0') + std::to_string(++NumPairings);
            Answer(Response, 200, {{"token", Token}, {"device", "d_1"}, {"family", "Hill"}});
        });
        Server.Post("/v1/device/flush", [this](const httplib::Request& Request, httplib::Response& Response) {
            const std::lock_guard<std::mutex> Lock(Mutex);
            // Refused ones too: a device must not keep sending a token that was refused.
            ++FlushCount;
            if (!Authorized(Request, Response))
            {
                return;
            }
            const nlohmann::json Body = nlohmann::json::parse(Request.body);
            int64_t& Applied = AppliedSequences[Body["session"].get<std::string>()];
            if (Body["sequence"].get<int64_t>() > Applied)
            {
                Applied = Body["sequence"].get<int64_t>();
                for (const nlohmann::json& Increment : Body["increments"])
                {
                    Seconds[Increment["account"].get<std::string>() + " " + Increment["day"].get<std::string>()] +=
                        Increment["seconds"].get<double>();
                }
            }
            if (bLoseNextAnswer)
            {
                bLoseNextAnswer = false;
                Answer(Response, 503, {{"error", "applied, then the answer was lost"}});
                return;
            }
            nlohmann::json Users = nlohmann::json::array();
            for (const nlohmann::json& Read : Body["reads"])
            {
                Users.push_back(ReadUser(Read["account"], Read["day"]));
            }
            Answer(Response, 200, {{"now", Body["clock"]}, {"users", Users}});
        });
        Server.Post("/v1/device/requests", [this](const httplib::Request& Request, httplib::Response& Response) {
            const std::lock_guard<std::mutex> Lock(Mutex);
            if (!Authorized(Request, Response))
            {
                return;
            }
            const nlohmann::json Body = nlohmann::json::parse(Request.body);
            const int64_t Id = static_cast<int64_t>(Requests.size()) + 7;
            Requests.push_back({{"id", Id}, {"minutes", Body["minutes"]}, {"note", Body["note"]},
                                {"status", "pending"}, {"granted_minutes", 0}, {"answer_note", ""}});
            Answer(Response, 201, {{"id", Id}, {"status", "pending"}});
        });
        Port = Server.bind_to_any_port("127.0.0.1");
        Thread = std::thread([this] { Server.listen_after_bind(); });
    }
    ~FDeviceApiStandIn()
    {
        Server.stop();
        Thread.join();
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(Port); }

    // What the family's other devices played today.
    void AddPlayed(const std::string& Day, double PlayedSeconds)
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        Seconds[std::string(Child) + " " + Day] += PlayedSeconds;
    }
    double Played(const std::string& Day)
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        return Seconds[std::string(Child) + " " + Day];
    }
    // The parents' answer to the latest request; a grant adds to today's bonus.
    void AnswerLatestRequest(bool bGrant, int Minutes, const std::string& Note)
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        nlohmann::json& Request = Requests.back();
        Request["status"] = bGrant ? "granted" : "declined";
        Request["granted_minutes"] = bGrant ? Minutes : 0;
        Request["answer_note"] = Note;
        Bonus += bGrant ? Minutes : 0;
    }
    size_t NumRequests()
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        return Requests.size();
    }
    // The next flush is applied but answered with an error, as when the answer is lost on its way.
    void LoseNextAnswer()
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        bLoseNextAnswer = true;
    }
    void Revoke()
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        Token.clear();
    }
    int NumFlushes()
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        return FlushCount;
    }
    std::string LastAuthorization()
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        return Authorization;
    }

private:
    static void Answer(httplib::Response& Response, int Status, const nlohmann::json& Body)
    {
        Response.status = Status;
        Response.set_content(Body.dump(), "application/json");
    }

    bool Authorized(const httplib::Request& Request, httplib::Response& Response)
    {
        Authorization = Request.get_header_value("Authorization");
        if (Token.empty() || Authorization != "Bearer " + Token)
        {
            Answer(Response, 401, {{"error", "unknown or revoked device token"}});
            return false;
        }
        return true;
    }

    nlohmann::json ReadUser(const std::string& Account, const std::string& Day)
    {
        if (Account != Child)
        {
            return {{"account", Account}, {"known", false}};
        }
        const nlohmann::json Today = {{"day", Day}, {"seconds", Seconds[Account + " " + Day]}, {"bonus", Bonus}};
        return {{"account", Account},
                {"known", true},
                {"settings",
                 {{"limited", true},
                  {"budget_minutes", 60},
                  {"weekly_minutes", nullptr},
                  {"monthly_minutes", nullptr},
                  {"zone", "Etc/GMT-1"}}},
                {"day", Today},
                {"latest", Today},
                {"recent", nlohmann::json::array({Today})},
                {"requests", Requests}};
    }

    httplib::Server Server;
    int Port = 0;
    std::thread Thread;
    std::mutex Mutex;
    std::string Token;
    std::string Authorization;
    int NumPairings = 0;
    int FlushCount = 0;
    bool bLoseNextAnswer = false;
    std::map<std::string, int64_t> AppliedSequences;
    std::map<std::string, double> Seconds;
    int Bonus = 0;
    nlohmann::json Requests = nlohmann::json::array();
};
