// A store that answers a registration late: the record starts from what this process knows, counts
// on, and takes the store's day when the answer comes, without losing or doubling a second.
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "PlayTimeLedger/Store/ForwardingLedgerStore.h"

#include <cstdio>

#include <chrono>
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
    // Lets one held flush through and waits until it has answered: the writer is at the next one.
    void ReleaseOne()
    {
        std::unique_lock<std::mutex> Lock(Mutex);
        const int32 Before = Entered;
        ++Allowed;
        Released.notify_all();
        Released.wait_for(Lock, std::chrono::seconds(10), [&] { return Entered > Before; });
    }

    bool Flush(const FLedgerBatch& Batch, const TArray<FLedgerReadRequest>& Reads,
               TArray<FLedgerUserSnapshot>& OutSnapshots, FString& OutError) override
    {
        if (Reads.IsEmpty())
        {
            return FForwardingLedgerStore::Flush(Batch, Reads, OutSnapshots, OutError);
        }
        std::unique_lock<std::mutex> Lock(Mutex);
        // A flush that reads comes only once the one before it has answered.
        ++Entered;
        Released.notify_all();
        Released.wait(Lock, [this] { return bReleased || Allowed > 0; });
        Allowed -= bReleased ? 0 : 1;
        Lock.unlock();
        return FForwardingLedgerStore::Flush(Batch, Reads, OutSnapshots, OutError);
    }

private:
    std::mutex Mutex;
    std::condition_variable Released;
    bool bReleased = false;
    int32 Allowed = 0;
    int32 Entered = 0;
};

// An earlier process left Ann's first 20 minutes of 2026-12-31 in the store.
class FLedgerLateReadTest : public FPlayTimeLedgerTest
{
protected:
    void PlayEarlierSession()
    {
        Settings.IdleTimeoutSeconds = 0.0;
        StartLedger();
        Register(Ann);
        Play(20 * 60, nullptr, 2.0);
        Service().UnregisterUser(*Ann);
        StopLedger();
    }

    const FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
};

TEST_F(FLedgerLateReadTest, LateStoreAnswerIsTakenInALaterPassWithoutLosingOrDoublingSeconds)
{
    PlayEarlierSession();

    // A new process whose store holds its answer past the short wait: the record starts from the
    // outbox's cache, not from zero.
    const TSharedRef<FHeldReadStore> Store = MakeShared<FHeldReadStore>(FLedgerStoreSeam::MakeStore(Settings));
    StartLedger(Store);
    FPlayTimeLedgerUser& Record = Register(Ann);
    EXPECT_EQ(Record.GetPlayTimeMinutes(), 20);
    Play(2 * 60, nullptr, 2.0);
    EXPECT_EQ(Record.GetPlayTimeMinutes(), 22);

    Store->Release();
    TArray<FPlayTimeLedgerDay> Days;
    ASSERT_TRUE(Ledger->ReadHistory(*Ann, 1, Days)); // the answer is in once this one is
    Play(2.0, nullptr, 2.0);
    EXPECT_EQ(Record.GetPlayTimeMinutes(), 22);
    EXPECT_EQ(Record.WarningText1, FString(TEXT("You have played 22 minutes today.")));
    Service().UnregisterUser(*Ann);
    StopLedger();

    StartLedger();
    EXPECT_EQ(Register(Ann).GetPlayTimeMinutes(), 22);
}

// The answer comes after the day rolled over: it is for the day the record has left. The minutes of
// that day stay with it and in the week, and the new day starts from the store's next answer.
TEST_F(FLedgerLateReadTest, LateStoreAnswerAfterARolloverKeepsTheSessionsMinutesInTheOldDayAndTheWeek)
{
    Settings.WeeklyMinutes = 100;
    PlayEarlierSession();

    // 03:50 local time, ten minutes before the day starts at 04:00; the outbox is gone, so only the
    // store's answer brings the first 20 minutes.
    std::remove(Settings.ResolveOutboxPath().ToUtf8().Get());
    Clocks.SetWall(TEXT("2027-01-01T02:50:00Z"));
    const TSharedRef<FHeldReadStore> Store = MakeShared<FHeldReadStore>(FLedgerStoreSeam::MakeStore(Settings));
    StartLedger(Store);
    FPlayTimeLedgerUser& Record = Register(Ann);
    Play(20 * 60, nullptr, 2.0);
    EXPECT_EQ(Record.GetDay(), (FCalendarDay{2027, 1, 1}));
    EXPECT_EQ(Record.GetPlayTimeMinutes(), 10);

    // The first answer, for the old day, lands before any other.
    Store->ReleaseOne();
    Play(2.0, nullptr, 2.0);
    EXPECT_EQ(Record.GetDay(), (FCalendarDay{2027, 1, 1}));
    EXPECT_EQ(Record.GetPlayTimeMinutes(), 10);
    EXPECT_EQ(Record.GetPlayedMinutesThisWeek(), 40);
    Store->Release();
    TArray<FPlayTimeLedgerDay> Days;
    ASSERT_TRUE(Ledger->ReadHistory(*Ann, 1, Days));
    Play(2.0, nullptr, 2.0);
    EXPECT_EQ(Record.GetDay(), (FCalendarDay{2027, 1, 1}));
    EXPECT_EQ(Record.GetPlayTimeMinutes(), 10);
    EXPECT_EQ(Record.GetPlayedMinutesThisWeek(), 40);
    EXPECT_EQ(Record.GetMinutesLeftToday(), TOptional<int32>(60));
    Service().UnregisterUser(*Ann);
    StopLedger();
    const TSharedRef<ILedgerStore> Reader = FLedgerStoreSeam::MakeStore(Settings);
    FString Error;
    FLedgerUserSnapshot Snapshot;
    ASSERT_TRUE(Reader->ReadUser(FString(TEXT("Local:Ann")), {2026, 12, 31}, Snapshot, Error));
    EXPECT_NEAR(Snapshot.Requested.PlayedSeconds, 30 * 60.0, 4.0);
}
} // namespace
