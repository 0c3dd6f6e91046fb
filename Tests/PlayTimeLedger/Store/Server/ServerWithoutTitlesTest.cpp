// A family server older than titles refuses a flush that names one (an unknown field, 400). The
// device sends the same flush again without titles, once, so none of the play is dropped for them,
// and says so in one Warning; later flushes go without titles at once.
#include "Logging/OutputDeviceMemory.h"
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "Store/Server/DeviceTokenFile.h"
#include "Store/Server/ServerLedgerStore.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <mutex>
#include <thread>

namespace
{
// The device API of a ptl-server before titles: every field it does not know is a 400.
class FServerBeforeTitles
{
public:
    FServerBeforeTitles()
    {
        Http.Post("/v1/device/flush", [this](const httplib::Request& Request, httplib::Response& Response) {
            const nlohmann::json Flush = nlohmann::json::parse(Request.body, nullptr, false);
            const std::lock_guard<std::mutex> Lock(Mutex);
            for (size_t Index = 0; Index < Flush["increments"].size(); ++Index)
            {
                if (Flush["increments"][Index].contains("title"))
                {
                    const std::string Field = "increments[" + std::to_string(Index) + "].title";
                    Response.status = 400;
                    Response.set_content(
                        nlohmann::json{{"error", Field + " is not a known field"}, {"field", Field}}.dump(),
                        "application/json");
                    ++Refused;
                    return;
                }
            }
            for (const nlohmann::json& Increment : Flush["increments"])
            {
                Seconds += Increment.value("seconds", 0.0);
            }
            Response.set_content(
                nlohmann::json{{"now", Flush.value("clock", 0.0)}, {"users", nlohmann::json::array()}}.dump(),
                "application/json");
        });
        Port = Http.bind_to_any_port("127.0.0.1");
        // Bound and listening already: a call before the thread accepts waits in the backlog.
        Thread = std::thread([this] { Http.listen_after_bind(); });
    }
    ~FServerBeforeTitles()
    {
        Http.stop();
        Thread.join();
    }

    std::mutex Mutex;
    int Refused = 0;
    double Seconds = 0.0;
    int Port = 0;

private:
    httplib::Server Http;
    std::thread Thread;
};

const char* const Token = "5f1e0c4d9b2a7386e1d0c5b4a3928170f6e5d4c3b2a190817263544536271809";
} // namespace

TEST(FServerWithoutTitlesTest, AServerOlderThanTitlesGetsThePlayWithoutThemAndNothingIsDropped)
{
    FTempFolder Folder;
    FServerBeforeTitles Server;
    FString Error;
    ASSERT_TRUE(FDeviceTokenFile::Write(Folder.FileText("device.token"), FUtf8String(Token, 64), Error));
    FServerLedgerStore Store(FString::Printf(TEXT("http://127.0.0.1:%d"), Server.Port),
                             Folder.FileText("device.token"));
    Store.SetTitle(FString(TEXT("Racing")));
    const FString Ann(TEXT("Local:Ann"));
    const FString Racing(TEXT("Racing"));
    FLedgerBatch Batch;
    Batch.AddIncrement(FLedgerIncrement{&Ann, &Racing, FPlayTimeLedgerDay{{2027, 1, 2}, 60.0, 0}});

    FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
    ASSERT_TRUE(Store.Apply(Batch, Error)) << Error.ToUtf8().Get();
    ASSERT_TRUE(Store.Apply(Batch, Error)) << Error.ToUtf8().Get();
    const std::lock_guard<std::mutex> Lock(Server.Mutex);
    EXPECT_EQ(Server.Seconds, 120.0) << "both flushes' play, none dropped";
    EXPECT_EQ(Server.Refused, 1) << "the second flush goes without titles at once";
    int32 Warnings = 0;
    int32 Errors = 0;
    for (const FLogLine& Line : Capture.Lines())
    {
        Warnings += Line.Verbosity == ELogVerbosity::Warning && Line.Text.Contains(TEXT("keeps no titles"));
        Errors += Line.Verbosity == ELogVerbosity::Error;
    }
    EXPECT_EQ(Warnings, 1);
    EXPECT_EQ(Errors, 0) << "no play was refused";
}
