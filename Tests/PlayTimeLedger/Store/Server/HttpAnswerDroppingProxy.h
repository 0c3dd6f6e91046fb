// FHttpAnswerDroppingProxy: a loopback port that passes HTTP/1.1 calls on to a real server, except that
// when asked it loses the answer of the next flush that carries play: the server has taken the flush,
// the device sees its answer break off. So a test sees that the device's retry is not counted twice.
//
//   FHttpAnswerDroppingProxy Proxy(Server.GetPort());
//   Settings.ServerUrl = "http://127.0.0.1:" + Proxy.GetPort();
//   Proxy.DropNextPlayAnswer();
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class FHttpAnswerDroppingProxy
{
public:
    explicit FHttpAnswerDroppingProxy(int InServerPort) : ServerPort(InServerPort)
    {
        Listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in Address = Loopback(0);
        socklen_t Length = sizeof(Address);
        bind(Listener, reinterpret_cast<sockaddr*>(&Address), sizeof(Address));
        listen(Listener, 16);
        getsockname(Listener, reinterpret_cast<sockaddr*>(&Address), &Length);
        Port = ntohs(Address.sin_port);
        Acceptor = std::thread([this] { Accept(); });
    }
    ~FHttpAnswerDroppingProxy()
    {
        shutdown(Listener, SHUT_RDWR);
        close(Listener);
        Acceptor.join();
        {
            const std::lock_guard<std::mutex> Lock(Mutex);
            for (const int Socket : Sockets)
            {
                shutdown(Socket, SHUT_RDWR);
            }
        }
        for (std::thread& Connection : Connections)
        {
            Connection.join();
        }
        for (const int Socket : Sockets)
        {
            close(Socket);
        }
    }

    int GetPort() const { return Port; }
    void DropNextPlayAnswer() { bDropNext = true; }
    int GetAnswersDropped() const { return AnswersDropped.load(); }

private:
    static sockaddr_in Loopback(int AtPort)
    {
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        Address.sin_port = htons(static_cast<uint16_t>(AtPort));
        return Address;
    }

    void Accept()
    {
        for (;;)
        {
            const int Client = accept(Listener, nullptr, nullptr);
            if (Client < 0)
            {
                return;
            }
            const int Upstream = socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in Address = Loopback(ServerPort);
            connect(Upstream, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address));
            const std::lock_guard<std::mutex> Lock(Mutex);
            Sockets.push_back(Client);
            Sockets.push_back(Upstream);
            Connections.emplace_back([this, Client, Upstream] { Forward(Client, Upstream); });
        }
    }

    // One message: its head and as many body bytes as its Content-Length says. False when the peer closed.
    static bool ReadMessage(int Socket, std::string& Buffered, std::string& OutMessage)
    {
        for (;;)
        {
            const size_t HeadEnd = Buffered.find("\r\n\r\n");
            if (HeadEnd != std::string::npos)
            {
                std::string Head = Buffered.substr(0, HeadEnd);
                for (char& Character : Head)
                {
                    Character = static_cast<char>(std::tolower(static_cast<unsigned char>(Character)));
                }
                const size_t Field = Head.find("content-length:");
                const size_t Length = Field == std::string::npos ? 0 : std::stoul(Head.substr(Field + 15));
                if (Buffered.size() >= HeadEnd + 4 + Length)
                {
                    OutMessage = Buffered.substr(0, HeadEnd + 4 + Length);
                    Buffered.erase(0, OutMessage.size());
                    return true;
                }
            }
            char Bytes[16384];
            const ssize_t Got = recv(Socket, Bytes, sizeof(Bytes), 0);
            if (Got <= 0)
            {
                return false;
            }
            Buffered.append(Bytes, static_cast<size_t>(Got));
        }
    }

    static void SendAll(int Socket, const std::string& Message)
    {
        for (size_t Sent = 0; Sent < Message.size();)
        {
            const ssize_t Put = send(Socket, Message.data() + Sent, Message.size() - Sent, MSG_NOSIGNAL);
            if (Put <= 0)
            {
                return;
            }
            Sent += static_cast<size_t>(Put);
        }
    }

    void Forward(int Client, int Upstream)
    {
        std::string FromClient;
        std::string FromServer;
        std::string Request;
        std::string Answer;
        while (ReadMessage(Client, FromClient, Request))
        {
            const bool bPlay =
                Request.rfind("POST /v1/device/flush ", 0) == 0 && Request.find("\"seconds\"") != std::string::npos;
            SendAll(Upstream, Request);
            if (!ReadMessage(Upstream, FromServer, Answer))
            {
                break;
            }
            if (bPlay && bDropNext.exchange(false))
            {
                // A part of the answer, then the end: a client may retry a call that got nothing on a
                // connection it reused, but not one whose answer broke off.
                ++AnswersDropped;
                SendAll(Client, Answer.substr(0, Answer.size() / 2));
                break;
            }
            SendAll(Client, Answer);
        }
        shutdown(Client, SHUT_RDWR);
        shutdown(Upstream, SHUT_RDWR);
    }

    const int ServerPort;
    int Listener = -1;
    int Port = 0;
    std::thread Acceptor;
    std::mutex Mutex;
    std::vector<int> Sockets;
    std::vector<std::thread> Connections;
    std::atomic<bool> bDropNext{false};
    std::atomic<int> AnswersDropped{0};
};
