// FLedgerBatch: what one write hands to a store: increments per user and day, and the latest
// settings of each user that changed. The writer merges what it keeps, so a store that stays down
// holds one entry per user and day. A store applies a batch whole or not at all. Inline, so that
// code outside the library (the store tests) builds batches without reaching its hidden symbols.
#pragma once

#include "Containers/Array.h"
#include "Containers/Optional.h"
#include "Store/LedgerIncrement.h"
#include "Store/LedgerSettingsChange.h"
#include "Strings/Utf8String.h"

#include <chrono>
#include <sys/random.h>
#include <unistd.h>

// Which writer sent a batch, and its place in that writer's order: a store that can lose an answer
// (a server) takes each id once, so a retry, also by a later run from the outbox, never counts twice.
struct FLedgerBatchId
{
    FUtf8String SessionId;
    int64 Sequence = 0;

    // 128 random bits as hex. Without the kernel's random source the process id and the clock still
    // keep two live processes apart.
    static FUtf8String MakeSessionId()
    {
        unsigned char Random[16] = {};
        if (getrandom(Random, sizeof(Random), 0) != ssize_t(sizeof(Random)))
        {
            const long long Mixed[2] = {static_cast<long long>(getpid()),
                                        std::chrono::system_clock::now().time_since_epoch().count()};
            static_assert(sizeof(Mixed) == sizeof(Random));
            __builtin_memcpy(Random, Mixed, sizeof(Random));
        }
        static constexpr char Digits[] = "0123456789abcdef";
        char Text[32];
        for (int Index = 0; Index < 16; ++Index)
        {
            Text[2 * Index] = Digits[Random[Index] >> 4];
            Text[2 * Index + 1] = Digits[Random[Index] & 15];
        }
        return FUtf8String(Text, 32);
    }
};

struct FLedgerBatch
{
    TArray<FLedgerIncrement> Increments;
    TArray<FLedgerSettingsChange> Settings;
    // Unset: the store numbers the batch itself (a caller that never retries across runs).
    TOptional<FLedgerBatchId> Id;

    bool IsEmpty() const { return Increments.IsEmpty() && Settings.IsEmpty(); }
    // Keeps the storage for the next batch.
    void Reset()
    {
        Increments.Reset();
        Settings.Reset();
        Id.Reset();
    }
    // Adds Increment to the entry of its user and day, or appends one.
    void AddIncrement(const FLedgerIncrement& Increment)
    {
        for (FLedgerIncrement& Existing : Increments)
        {
            if (Existing.Amount.Day == Increment.Amount.Day && *Existing.UserKey == *Increment.UserKey)
            {
                Existing.Amount.PlayedSeconds += Increment.Amount.PlayedSeconds;
                Existing.Amount.BonusMinutes =
                    FPlayTimeLedgerDay::StoredBonus(int64(Existing.Amount.BonusMinutes) + Increment.Amount.BonusMinutes);
                return;
            }
        }
        Increments.Add(Increment);
    }

    // Replaces the user's earlier change, or appends one.
    void SetSettings(const FLedgerSettingsChange& Change)
    {
        for (FLedgerSettingsChange& Existing : Settings)
        {
            if (*Existing.UserKey == *Change.UserKey)
            {
                Existing.Settings = Change.Settings;
                return;
            }
        }
        Settings.Add(Change);
    }

    // Merges Other's entries in; the batch then holds one entry per user and day however much came.
    void Merge(const FLedgerBatch& Other)
    {
        for (const FLedgerIncrement& Increment : Other.Increments)
        {
            AddIncrement(Increment);
        }
        for (const FLedgerSettingsChange& Change : Other.Settings)
        {
            SetSettings(Change);
        }
    }
};
