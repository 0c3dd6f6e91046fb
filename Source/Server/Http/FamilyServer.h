// FFamilyServer: the HTTP(S) server on the route table: it parses each body, runs the route's guard
// and handler, and answers JSON. Bodies over 64 KiB, unknown routes and failures answer JSON too.
//
//   FFamilyServer Server(Context, TlsFiles);
//   const int Port = Server.Bind("127.0.0.1", 0);   // 0: any free port
//   Server.Run();                                    // until Stop() (a signal)
#pragma once

#include "Http/ServerContext.h"

#include <memory>
#include <string>

namespace httplib
{
class Server;
}

struct FTlsFiles
{
    std::string Certificate;
    std::string Key;
};

class FFamilyServer
{
public:
    static constexpr size_t MaxBodyBytes = 64 * 1024;

    // Without TLS files, plain HTTP. IsValid() is false when the certificate or key cannot be read.
    FFamilyServer(FServerContext& InContext, const FTlsFiles& Tls);
    ~FFamilyServer();

    bool IsValid() const;
    // The port bound, or -1.
    int Bind(const std::string& Host, int Port);
    void Run();
    void Stop();

private:
    void Mount();

    FServerContext& Context;
    std::unique_ptr<httplib::Server> Server;
};
