// A store that answers a registration late: the record starts from what this process knows, counts
// on, and takes the store's day when the answer comes, without losing or doubling a second.
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "PlayTimeLedger/Store/ForwardingLedgerStore.h"

#include <condition_variable>
#include <mutex>

namespace
{
// Holds every flush that reads until the test lets it go; all else passes straight on.
class FHeldReadStore : public FForwardingLedgerStore
{
public:
    using FForwardingLedgerStore::FForwardingLedgerStore;

    void Release()
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        bReleased = true;
        Released.notify_all();
    }

    bool Flush(const FLedgerBatch& Batch, const TArray<FLedgerReadRequest>& Reads,
               TArray<FLedgerUserSnapshot>& OutSnapshots, FString& OutError) override
    {
        if (!Reads.IsEmpty())
        {
            std::unique_lock<std::mutex> Lock(Mutex);
            Released.wait(Lock, [this] { return bReleased; });
        }
        return FForwardingLedgerStore::Flush(Batch, Reads, OutSnapshots, OutError);
    }

private:
    std::mutex Mutex;
    std::condition_variable Released;
    bool bReleased = false;
};

TEST_F(FPlayTimeLedgerTest, LateStoreAnswerIsTakenInALaterPassWithoutLosingOrDoublingSeconds)
{
    Settings.IdleTimeoutSeconds = 0.0;
    const FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
    StartLedger();
    Register(Ann);
    Play(20 * 60, nullptr, 2.0);
    Service().UnregisterUser(*Ann);
    StopLedger();

    // A new process: it knows nothing of Ann, and the store holds its answer past the short wait.
    const TSharedRef<FHeldReadStore> Store = MakeShared<FHeldReadStore>(FPlayTimeLedger::MakeStore(Settings));
    StartLedger(Store);
    FPlayTimeLedgerUser& Record = Register(Ann);
    EXPECT_EQ(Record.GetPlayTimeMinutes(), 0);
    Play(2 * 60, nullptr, 2.0);
    EXPECT_EQ(Record.GetPlayTimeMinutes(), 2);

    Store->Release();
    TArray<FPlayTimeLedgerDay> Days;
    ASSERT_TRUE(Ledger->ReadHistory(*Ann, 1, Days)); // the answer is in once this one is
    Play(2.0, nullptr, 2.0);
    EXPECT_EQ(Record.GetPlayTimeMinutes(), 22);
    EXPECT_EQ(Record.WarningText1, FString(TEXT("You have played 22 min today.")));
    Service().UnregisterUser(*Ann);
    StopLedger();

    StartLedger();
    EXPECT_EQ(Register(Ann).GetPlayTimeMinutes(), 22);
}
} // namespace
