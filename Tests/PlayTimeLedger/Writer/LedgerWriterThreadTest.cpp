// The game thread never touches the store: every store call runs on the writer thread, also the
// registration read, the console's history and the last write at shut-down. A frame that hands
// nothing over allocates nothing.
#include "HAL/Memory.h"
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "PlayTimeLedger/Store/ForwardingLedgerStore.h"

#include <atomic>
#include <thread>

namespace
{
// Notes the thread every call comes from.
class FThreadNotingStore : public FForwardingLedgerStore
{
public:
    using FForwardingLedgerStore::FForwardingLedgerStore;

    bool Open(FString& OutError) override { return Note(), FForwardingLedgerStore::Open(OutError); }
    bool IsOpen() const override { return Note(), FForwardingLedgerStore::IsOpen(); }
    void Close() override
    {
        Note();
        FForwardingLedgerStore::Close();
    }
    bool Flush(const FLedgerBatch& Batch, const TArray<FLedgerReadRequest>& Reads,
               TArray<FLedgerUserSnapshot>& OutSnapshots, FString& OutError) override
    {
        Note();
        Applies += Batch.IsEmpty() ? 0 : 1;
        return FForwardingLedgerStore::Flush(Batch, Reads, OutSnapshots, OutError);
    }
    bool ReadHistory(const FString& UserKey, int32 NumDays, TArray<FPlayTimeLedgerDay>& OutDays,
                     TArray<FPlayTimeLedgerTitleDay>& OutTitles, FString& OutError) override
    {
        return Note(), FForwardingLedgerStore::ReadHistory(UserKey, NumDays, OutDays, OutTitles, OutError);
    }

    mutable std::atomic<int32> Calls{0};
    mutable std::atomic<int32> CallsOnGameThread{0};
    std::atomic<int32> Applies{0};

private:
    void Note() const
    {
        ++Calls;
        if (std::this_thread::get_id() == GameThread)
        {
            ++CallsOnGameThread;
        }
    }

    const std::thread::id GameThread = std::this_thread::get_id();
};

class FLedgerWriterThreadTest : public FPlayTimeLedgerTest
{
protected:
    FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
};

TEST_F(FLedgerWriterThreadTest, NoStoreCallRunsOnTheGameThread)
{
    const TSharedRef<FThreadNotingStore> Store = MakeShared<FThreadNotingStore>(FLedgerStoreSeam::MakeStore(Settings));
    StartLedger(Store);
    Register(Ann);
    Play(5 * 60, &*Ann, 2.0);
    Ledger->GrantBonusMinutes(*Ann, 10);
    TArray<FPlayTimeLedgerDay> Days;
    ASSERT_TRUE(Ledger->ReadHistory(*Ann, 7, Days));
    Service().UnregisterUser(*Ann);
    StopLedger();

    EXPECT_EQ(Store->CallsOnGameThread.load(), 0);
    // Open, the read, history, close and the writes (flushes that come while one is written merge).
    EXPECT_GT(Store->Calls.load(), 4);
    EXPECT_GE(Store->Applies.load(), 1);
    ASSERT_EQ(Days.Num(), 1);
    EXPECT_NEAR(Days[0].PlayedSeconds, 300.0, 2.0);
    EXPECT_EQ(Days[0].BonusMinutes, 10);
}

TEST_F(FLedgerWriterThreadTest, FrameThatHandsNothingOverAllocatesNothing)
{
    StartLedger();
    Register(Ann);
    // Past the first flush and the first texts.
    Play(40, &*Ann, 2.0);
    for (int32 Frame = 0; Frame < 5; ++Frame)
    {
        const FMemoryCounters Before = FMemory::GetCounters();
        Play(2.0, &*Ann, 2.0);
        const FMemoryCounters After = FMemory::GetCounters();
        EXPECT_EQ(After.Allocations, Before.Allocations) << "frame " << Frame;
    }
}
} // namespace
