/*
 * Puts the route table on an httplib server and turns each request into one JSON answer. The
 * constructor picks TLS or plain HTTP and mounts the routes; the caller then checks IsValid, calls
 * Bind, and calls Run, which blocks until Stop. For each call, Handle builds an FCall, runs the
 * guard, parses the body and calls the route's handler, and Send writes the result with its common
 * headers. Requests that never reach a route, and exceptions thrown on the way, are answered in
 * the same JSON form by the two handlers set at the end of Mount.
 */
#include "Http/FamilyServer.h"

#include "Http/RouteTable.h"
#include "Log/ServerLog.h"
#include "Web/Pages/PageRoutes.h"
#include "Json/JsonFields.h"

#include <httplib.h>

namespace
{
void Send(httplib::Response& Response, const FApiResponse& Answer)
{
    Response.status = Answer.Status;
    for (const auto& Header : Answer.Headers)
    {
        Response.set_header(Header.first, Header.second);
    }
    Response.set_header("Cache-Control", "no-store");
    Response.set_header("X-Content-Type-Options", "nosniff");
    // A 204 answer has no body by definition, so neither content nor a content type is set. For
    // the others, the replace handler swaps invalid UTF-8 for U+FFFD, where dump would otherwise
    // throw.
    if (Answer.Status != 204)
    {
        Response.set_content(Answer.Body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                             "application/json");
    }
}

// The path alone, for the log: query strings may carry what a log must not show.
void LogCall(const httplib::Request& Request, int Status)
{
    ServerLog(Status >= 500 ? ELogLevel::Error : ELogLevel::Info,
              Request.method + " " + Request.path + " " + std::to_string(Status));
}

FApiResponse Handle(FServerContext& Context, const FRoute& Route, const httplib::Request& Request)
{
    FCall Call(Request);
    Call.Now = Context.Clock.Now();
    // matches[0] is the whole path, so the captured groups start at 1: "/v1/children/abc/bonus"
    // leaves Args as {"abc"}.
    for (size_t Index = 1; Index < Request.matches.size(); ++Index)
    {
        Call.Args.push_back(Request.matches[Index].str());
    }
    // The guard comes before the body is parsed, so a refused caller gets the guard's answer
    // however malformed the body is. It also fills in the caller's ids that the handler reads from
    // Call.
    if (std::optional<FApiResponse> Refused = GuardCall(Context, Route.Guard, Call))
    {
        return *Refused;
    }
    if (Request.method == "POST" || Request.method == "PATCH")
    {
        FApiError Error;
        std::optional<nlohmann::json> Body = ParseJsonObject(Request.body, Error);
        if (!Body)
        {
            return FApiResponse::FromError(Error);
        }
        Call.Body = std::move(*Body);
    }
    return Route.Handler(Context, Call);
}
} // namespace

// Mount comes last because it registers on Server. The route handlers it adds capture this, so the
// object has to outlive Run.
FFamilyServer::FFamilyServer(FServerContext& InContext, const FTlsFiles& Tls) : Context(InContext)
{
    if (!Tls.Certificate.empty())
    {
        Server = std::make_unique<httplib::SSLServer>(Tls.Certificate.c_str(), Tls.Key.c_str());
    }
    else
    {
        Server = std::make_unique<httplib::Server>();
    }
    Mount();
}

// Defined here, where httplib.h is included: the header only forward-declares httplib::Server, and
// unique_ptr needs the complete type to delete it.
FFamilyServer::~FFamilyServer() = default;

bool FFamilyServer::IsValid() const
{
    return Server->is_valid();
}

void FFamilyServer::Mount()
{
    Server->set_payload_max_length(MaxBodyBytes);
    Server->set_read_timeout(10, 0);
    Server->set_write_timeout(10, 0);
    // Each open connection holds one of the pool's threads, idle or not: a device's connection kept
    // between its flushes would shut every seventeenth device out, and hold a stop until it times out.
    Server->set_keep_alive_timeout(1);
    // An answer's head and body go out in two writes: with Nagle's algorithm the body waits for the
    // client's delayed acknowledgement of the head, 40 ms on every call.
    Server->set_tcp_nodelay(true);
    // httplib owns the queue this returns and deletes it when listening ends.
    Server->new_task_queue = [] { return new httplib::ThreadPool(16); };
    for (const FRoute& Route : ApiRoutes())
    {
        const std::string Method = Route.Method;
        // Route is captured by reference, which holds because ApiRoutes returns a static vector
        // that is not changed afterwards.
        auto Handler = [this, &Route](const httplib::Request& Request, httplib::Response& Response) {
            const FApiResponse Answer = Handle(Context, Route, Request);
            Send(Response, Answer);
            LogCall(Request, Answer.Status);
        };
        // A new method in the table needs its own branch here, or its route is not mounted.
        if (Method == "GET")
        {
            Server->Get(Route.Pattern, Handler);
        }
        else if (Method == "POST")
        {
            Server->Post(Route.Pattern, Handler);
        }
        else if (Method == "PATCH")
        {
            Server->Patch(Route.Pattern, Handler);
        }
        else if (Method == "DELETE")
        {
            Server->Delete(Route.Pattern, Handler);
        }
    }
    MountParentsPage(*Server, Context);
    Server->set_error_handler([](const httplib::Request& Request, httplib::Response& Response) {
        // httplib also comes here for error statuses that a route answered itself. Those have a
        // body and were logged already, so they are left as they are.
        if (!Response.body.empty())
        {
            return;
        }
        if (Response.status == 413)
        {
            // httplib's 413 goes out as a 400 naming "body", like other body errors. The text
            // repeats MaxBodyBytes, so change the two together.
            Send(Response, FApiResponse::Error(400, "the body is over 64 KiB", "body"));
        }
        else if (Response.status == 404)
        {
            Send(Response, FApiResponse::Error(404, "no such route"));
        }
        else
        {
            Send(Response, FApiResponse::Error(Response.status, "the request could not be read"));
        }
        LogCall(Request, Response.status);
    });
    Server->set_exception_handler([](const httplib::Request& Request, httplib::Response& Response, std::exception_ptr) {
        Send(Response, FApiResponse::Error(500, "the server failed on this call"));
        LogCall(Request, 500);
    });
}

int FFamilyServer::Bind(const std::string& Host, int Port)
{
    // Port 0 lets the system choose, and the chosen port is returned; a fixed port is returned as
    // given once bound.
    if (Port == 0)
    {
        return Server->bind_to_any_port(Host);
    }
    return Server->bind_to_port(Host, Port) ? Port : -1;
}

void FFamilyServer::Run()
{
    Server->listen_after_bind();
}

void FFamilyServer::Stop()
{
    Server->stop();
}
