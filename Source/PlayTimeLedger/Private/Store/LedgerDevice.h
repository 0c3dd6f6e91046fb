// ILedgerDevice: what a store that speaks for a paired device (the family server) does beyond keeping
// days: pairing, asking for more time, and handing the answers to those requests to the game thread
// through its mailbox. Store::GetDevice() answers it; the other stores have none.
//
//   if (ILedgerDevice* Device = Store->GetDevice()) { Device->Pair(Code, OutMessage); }   // writer thread
//   Mailbox->Take(Answers);                                                               // game thread
#pragma once

#include "Containers/Array.h"
#include "HAL/Mutex.h"
#include "Strings/String.h"
#include "Templates/SharedPointer.h"

#include <atomic>

// A parent's answer to one request for more time, as the server gave it.
struct FLedgerTimeRequestAnswer
{
    FString UserKey;
    int32 AskedMinutes = 0;
    bool bGranted = false;
    int32 GrantedMinutes = 0;
    FString Note;
};

// Where the writer thread leaves answers for the game thread. HasMail and NumPending are one atomic
// load each, so the game thread may look every frame.
class FLedgerDeviceMailbox
{
public:
    bool HasMail() const { return bHasMail.load(std::memory_order_acquire); }
    void Post(FLedgerTimeRequestAnswer&& Answer) EXCLUDES(Mutex)
    {
        const FScopedLock Lock(Mutex);
        Answers.Add(std::move(Answer));
        bHasMail.store(true, std::memory_order_release);
    }
    void Take(TArray<FLedgerTimeRequestAnswer>& OutAnswers) EXCLUDES(Mutex)
    {
        const FScopedLock Lock(Mutex);
        OutAnswers = std::move(Answers);
        Answers.Reset();
        bHasMail.store(false, std::memory_order_release);
    }

    // Requests asked and not yet answered: while there are any the ledger flushes more often.
    std::atomic<int32> NumPending{0};

private:
    FMutex Mutex;
    TArray<FLedgerTimeRequestAnswer> Answers GUARDED_BY(Mutex);
    std::atomic<bool> bHasMail{false};
};

class ILedgerDevice
{
public:
    // Trades a parent's one-time code for this device's token and keeps it. OutMessage says what
    // happened, for the log; it never holds the token.
    virtual bool Pair(const FString& Code, FString& OutMessage) = 0;
    // Asks the parents for Minutes more today for the user; the answer comes with a later flush.
    virtual bool RequestTime(const FString& UserKey, int32 Minutes, const FString& Note, FString& OutMessage) = 0;
    // Valid as long as the store; made with it, so it may be taken before the writer starts.
    virtual const TSharedRef<FLedgerDeviceMailbox>& GetMailbox() const = 0;

protected:
    ~ILedgerDevice() = default;
};
