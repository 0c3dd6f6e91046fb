#include "PostgresAnswerDroppingProxy.h"

#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
const char* const SocketName = "/.s.PGSQL.5432";
const int PollMilliseconds = 50;

sockaddr_un SocketAddress(const std::string& Path)
{
    sockaddr_un Address = {};
    Address.sun_family = AF_UNIX;
    std::strncpy(Address.sun_path, Path.c_str(), sizeof(Address.sun_path) - 1);
    return Address;
}

bool SendAll(int Socket, const char* Bytes, size_t Count)
{
    while (Count > 0)
    {
        const ssize_t Sent = send(Socket, Bytes, Count, MSG_NOSIGNAL);
        if (Sent <= 0)
        {
            return false;
        }
        Bytes += Sent;
        Count -= size_t(Sent);
    }
    return true;
}

uint32_t ReadLength(const std::string& Buffer, size_t At)
{
    const auto Byte = [&](size_t Index) { return uint32_t(uint8_t(Buffer[At + Index])); };
    return Byte(0) << 24 | Byte(1) << 16 | Byte(2) << 8 | Byte(3);
}

// One side's byte stream cut into whole messages: a type byte and a length that counts itself. The
// client's first message (start-up) has no type byte.
struct FMessageStream
{
    std::string Buffer;
    bool bUntypedFirst = false;

    // The next whole message, or empty when more bytes are needed.
    std::string Next()
    {
        const size_t Header = bUntypedFirst ? 0 : 1;
        if (Buffer.size() < Header + 4)
        {
            return {};
        }
        const size_t Total = Header + ReadLength(Buffer, Header);
        if (Buffer.size() < Total)
        {
            return {};
        }
        std::string Message = Buffer.substr(0, Total);
        Buffer.erase(0, Total);
        bUntypedFirst = false;
        return Message;
    }
};
} // namespace

FPostgresAnswerDroppingProxy::FPostgresAnswerDroppingProxy(const std::string& ServerSocketFolder, int InDropEvery)
    : ServerSocket(ServerSocketFolder + SocketName), DropEvery(InDropEvery)
{
    char Template[] = "/tmp/ptl-proxy.XXXXXX";
    Folder = mkdtemp(Template);
    Listener = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un Address = SocketAddress(Folder + SocketName);
    bind(Listener, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address));
    listen(Listener, 64);
    Acceptor = std::thread([this] { Accept(); });
}

FPostgresAnswerDroppingProxy::~FPostgresAnswerDroppingProxy()
{
    bStopping = true;
    Acceptor.join();
    for (std::thread& Forwarder : Forwarders)
    {
        Forwarder.join();
    }
    close(Listener);
    unlink((Folder + SocketName).c_str());
    rmdir(Folder.c_str());
}

void FPostgresAnswerDroppingProxy::Accept()
{
    while (!bStopping)
    {
        pollfd Waiting = {Listener, POLLIN, 0};
        if (poll(&Waiting, 1, PollMilliseconds) > 0)
        {
            const int Client = accept(Listener, nullptr, nullptr);
            if (Client >= 0)
            {
                ++Connections;
                std::lock_guard<std::mutex> Lock(ForwardersMutex);
                Forwarders.emplace_back([this, Client] { Forward(Client); });
            }
        }
    }
}

bool FPostgresAnswerDroppingProxy::CountFlush()
{
    const int Seen = ++FlushesSeen;
    const int Every = DropEvery.load();
    const bool bDrop = Every > 0 && Seen % Every == 0;
    AnswersDropped += bDrop ? 1 : 0;
    return bDrop;
}

void FPostgresAnswerDroppingProxy::Forward(int Client)
{
    const int Server = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un Address = SocketAddress(ServerSocket);
    bool bOpen = connect(Server, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address)) == 0;
    FMessageStream FromClient{{}, true};
    FMessageStream FromServer;
    bool bFlushInFlight = false;
    bool bServerReady = false;
    std::string HeldAnswer;
    while (bOpen && !bStopping)
    {
        pollfd Sides[2] = {{Client, POLLIN, 0}, {Server, POLLIN, 0}};
        if (poll(Sides, 2, PollMilliseconds) <= 0)
        {
            continue;
        }
        for (int Side = 0; Side < 2 && bOpen; ++Side)
        {
            if (!(Sides[Side].revents & (POLLIN | POLLHUP | POLLERR)))
            {
                continue;
            }
            char Chunk[16384];
            const ssize_t Read = recv(Sides[Side].fd, Chunk, sizeof(Chunk), 0);
            if (Read <= 0)
            {
                bOpen = false;
                break;
            }
            FMessageStream& Stream = Side == 0 ? FromClient : FromServer;
            Stream.Buffer.append(Chunk, size_t(Read));
            for (std::string Message = Stream.Next(); bOpen && !Message.empty(); Message = Stream.Next())
            {
                if (Side == 0)
                {
                    ClientTurns += bServerReady ? 1 : 0;
                    bServerReady = false;
                    // The flush's text (a parse or a simple query), or a run of it once prepared (a bind).
                    bFlushInFlight |= ((Message[0] == 'P' || Message[0] == 'Q') &&
                                       Message.find("INSERT INTO ledger_flushes") != std::string::npos) ||
                                      (Message[0] == 'B' && Message.find("ptl_flush") != std::string::npos);
                    bOpen = SendAll(Server, Message.data(), Message.size());
                }
                else if (!bFlushInFlight)
                {
                    bServerReady |= Message[0] == 'Z';
                    bOpen = SendAll(Client, Message.data(), Message.size());
                }
                else
                {
                    HeldAnswer += Message;
                    if (Message[0] == 'Z')
                    {
                        bServerReady = true;
                        bFlushInFlight = false;
                        bOpen = !CountFlush() && SendAll(Client, HeldAnswer.data(), HeldAnswer.size());
                        HeldAnswer.clear();
                    }
                }
            }
        }
    }
    close(Server);
    close(Client);
}
