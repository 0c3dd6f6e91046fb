// FPostgresAnswerDroppingProxy: a PostgreSQL Unix socket in a folder of its own that forwards every
// connection to the real server, except that it loses the answer of some flushes: once a statement
// holding "INSERT INTO ledger_flushes", or a run of the prepared "ptl_flush", has gone to the server, the proxy holds the server's replies
// back until the server reports the statement done (ReadyForQuery, sent after the commit), and then,
// for every DropEvery-th such flush, closes both sides instead of passing the answer on. The client
// sees a broken connection for a flush that the server did commit.
//
//   FPostgresAnswerDroppingProxy Proxy(ServerSocketFolder, 1);   // lose every flush's answer
//   Connect with host=<Proxy.GetFolder()>
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FPostgresAnswerDroppingProxy
{
public:
    FPostgresAnswerDroppingProxy(const std::string& ServerSocketFolder, int InDropEvery);
    ~FPostgresAnswerDroppingProxy();

    const std::string& GetFolder() const { return Folder; }
    // 0: lose no answer from now on.
    void SetDropEvery(int InDropEvery) { DropEvery = InDropEvery; }
    int GetConnections() const { return Connections.load(); }
    int GetAnswersDropped() const { return AnswersDropped.load(); }
    // Round trips of every connection so far: the times a client spoke after the server had said it
    // was ready for a query (ReadyForQuery). The client's message is counted before it is passed
    // on, so the count is up to date by the time the client sees the server's answer.
    int GetClientTurns() const { return ClientTurns.load(); }

private:
    void Accept();
    void Forward(int Client);
    // True when this flush's answer is to be lost.
    bool CountFlush();

    std::string ServerSocket;
    std::string Folder;
    std::atomic<int> DropEvery{0};
    int Listener = -1;
    std::atomic<bool> bStopping{false};
    std::atomic<int> FlushesSeen{0};
    std::atomic<int> Connections{0};
    std::atomic<int> AnswersDropped{0};
    std::atomic<int> ClientTurns{0};
    std::thread Acceptor;
    std::mutex ForwardersMutex;
    std::vector<std::thread> Forwarders;
};
