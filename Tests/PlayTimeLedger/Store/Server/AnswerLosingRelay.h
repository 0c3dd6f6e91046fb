// A loopback relay in front of a real ptl-server that can lose an answer on its way back: the call
// reaches the server and is applied, and the device gets a 503 instead of the server's answer, as
// when a connection drops after the server answered. Everything else passes through unchanged, to
// the server's port of the moment, so a restarted server is found again.
#pragma once

#include <httplib.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

class FAnswerLosingRelay
{
public:
    explicit FAnswerLosingRelay(std::function<int()> InServerPort) : ServerPort(std::move(InServerPort))
    {
        Relay.Post(".*", [this](const httplib::Request& Request, httplib::Response& Response) { Forward(Request, Response); });
        Relay.Get(".*", [this](const httplib::Request& Request, httplib::Response& Response) { Forward(Request, Response); });
        Port = Relay.bind_to_any_port("127.0.0.1");
        Thread = std::thread([this] { Relay.listen_after_bind(); });
    }
    ~FAnswerLosingRelay()
    {
        Relay.stop();
        Thread.join();
    }
    FAnswerLosingRelay(const FAnswerLosingRelay&) = delete;
    FAnswerLosingRelay& operator=(const FAnswerLosingRelay&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(Port); }
    void LoseNextAnswer() { bLoseNext = true; }

private:
    void Forward(const httplib::Request& Request, httplib::Response& Response)
    {
        httplib::Client Server("127.0.0.1", ServerPort());
        httplib::Headers Headers;
        for (const char* Name : {"Authorization", "Cookie", "X-CSRF-Token"})
        {
            if (Request.has_header(Name))
            {
                Headers.emplace(Name, Request.get_header_value(Name));
            }
        }
        const httplib::Result Result = Request.method == "GET" ? Server.Get(Request.path, Headers)
                                                               : Server.Post(Request.path, Headers, Request.body,
                                                                             Request.get_header_value("Content-Type"));
        if (!Result || bLoseNext.exchange(false))
        {
            Response.status = 503;
            Response.set_content(R"({"error": "the answer was lost on its way"})", "application/json");
            return;
        }
        Response.status = Result->status;
        Response.set_content(Result->body, Result->get_header_value("Content-Type"));
    }

    std::function<int()> ServerPort;
    httplib::Server Relay;
    int Port = 0;
    std::thread Thread;
    std::atomic<bool> bLoseNext = false;
};
