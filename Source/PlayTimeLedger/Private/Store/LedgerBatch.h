// What one flush carries to a store: FLedgerBatch, the increments per user, day and title
// (FLedgerIncrement) and the latest settings of each user that changed (FLedgerSettingsChange), under
// the id that lets a store take it once. The writer merges what it keeps, so a store that stays down
// holds one entry per user, day and title. A store applies a batch whole or not at all. Inline, so
// that code outside the library (the store tests) builds batches without reaching its hidden symbols.
#pragma once

#include "Containers/Array.h"
#include "Containers/HashMap.h"
#include "Containers/Optional.h"
#include "PlayTimeLedgerDay.h"
#include "PlayTimeLedgerUserSettings.h"
#include "Strings/String.h"
#include "Strings/Utf8String.h"

#include <chrono>
#include <sys/random.h>
#include <unistd.h>

// Seconds played and bonus minutes granted for one user, day and title that are not yet in the store.
// The store adds them to what it holds (played = played + ?), to the day's total and to the title's
// share, so increments from several processes on one store add up.
struct FLedgerIncrement
{
    // The ledger's own copy of the key, which lives until its writer has stopped: a plain pointer, so
    // handing an increment from one thread to the other touches no shared reference count.
    const FString* UserKey;
    // The game that counted the seconds, kept the same way; null or empty: no title's share is kept.
    const FString* Title;
    FPlayTimeLedgerDay Amount;

    // Null and empty are the same title.
    static bool SameTitle(const FString* A, const FString* B)
    {
        const bool bEmptyA = !A || A->IsEmpty();
        const bool bEmptyB = !B || B->IsEmpty();
        return bEmptyA || bEmptyB ? bEmptyA == bEmptyB : A->Equals(*B, ESearchCase::CaseSensitive);
    }
    bool IsOfTitle(const FString& Other) const { return SameTitle(Title, &Other); }
};

// A user's settings as they are now, to be kept. Unlike increments, the latest change of a user
// replaces the stored row.
struct FLedgerSettingsChange
{
    // As FLedgerIncrement's: valid until the writer has stopped.
    const FString* UserKey;
    FPlayTimeLedgerUserSettings Settings;
};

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
    // In the order entries first came; AddIncrement and SetSettings find an entry through an index
    // beside them, which also takes in entries added to the arrays directly.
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
        IncrementIndex.Reset();
        SettingsIndex.Reset();
    }
    // Adds Increment to the entry of its user, day and title, or appends one.
    void AddIncrement(const FLedgerIncrement& Increment)
    {
        const FDayKey Key{Increment.UserKey, Increment.Title, Increment.Amount.Day};
        if (FLedgerIncrement* Existing = IncrementIndex.Find(Increments, Key))
        {
            Existing->Amount.PlayedSeconds += Increment.Amount.PlayedSeconds;
            Existing->Amount.BonusMinutes =
                FPlayTimeLedgerDay::StoredBonus(int64(Existing->Amount.BonusMinutes) + Increment.Amount.BonusMinutes);
            return;
        }
        IncrementIndex.Added(Key, Increments.Add(Increment));
    }

    // Replaces the user's earlier change, or appends one.
    void SetSettings(const FLedgerSettingsChange& Change)
    {
        const FUserKey Key{Change.UserKey};
        if (FLedgerSettingsChange* Existing = SettingsIndex.Find(Settings, Key))
        {
            Existing->Settings = Change.Settings;
            return;
        }
        SettingsIndex.Added(Key, Settings.Add(Change));
    }

    // Merges Other's entries in; the batch then holds one entry per user, day and title however much came.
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

private:
    // Keys compare the key text, not the pointer: two batches may point at different copies.
    struct FUserKey
    {
        const FString* Text;
        bool operator==(const FUserKey& Other) const { return *Text == *Other.Text; }
        friend uint32 GetTypeHash(const FUserKey& Key) { return GetTypeHash(*Key.Text); }
    };
    struct FDayKey
    {
        const FString* Text;
        const FString* Title;
        FCalendarDay Day;
        bool operator==(const FDayKey& Other) const
        {
            return Day == Other.Day && *Text == *Other.Text && FLedgerIncrement::SameTitle(Title, Other.Title);
        }
        // The title is left out: a user's day has few titles, and null and empty must hash alike.
        friend uint32 GetTypeHash(const FDayKey& Key)
        {
            return HashCombine(GetTypeHash(*Key.Text), uint32((Key.Day.Year * 16 + Key.Day.Month) * 32 + Key.Day.Day));
        }
    };
    static FUserKey KeyOf(const FLedgerSettingsChange& Change) { return FUserKey{Change.UserKey}; }
    static FDayKey KeyOf(const FLedgerIncrement& Increment)
    {
        return FDayKey{Increment.UserKey, Increment.Title, Increment.Amount.Day};
    }

    // Where each key's first entry is. Entries added to the array directly are taken in at the next
    // lookup, and the index starts over when the array shrank or an entry no longer matches, so it
    // answers as a scan from the front would.
    template <typename KeyType> struct TEntryIndex
    {
        THashMap<KeyType, int32> Positions;
        // Entries [0, NumCovered) are in Positions.
        int32 NumCovered = 0;

        void Reset()
        {
            Positions.Reset();
            NumCovered = 0;
        }
        template <typename EntryType> EntryType* Find(TArray<EntryType>& Entries, const KeyType& Key)
        {
            for (int32 Attempt = 0; Attempt < 2; ++Attempt)
            {
                if (Attempt == 1 || Entries.Num() < NumCovered)
                {
                    Reset();
                }
                for (; NumCovered < Entries.Num(); ++NumCovered)
                {
                    const KeyType EntryKey = KeyOf(Entries[NumCovered]);
                    if (!Positions.Find(EntryKey))
                    {
                        Positions.Add(EntryKey, NumCovered);
                    }
                }
                const int32* Found = Positions.Find(Key);
                if (!Found)
                {
                    return nullptr;
                }
                if (*Found < Entries.Num() && KeyOf(Entries[*Found]) == Key)
                {
                    return &Entries[*Found];
                }
            }
            return nullptr;
        }
        // After Find missed Key and the entry went to the end.
        void Added(const KeyType& Key, int32 Position)
        {
            Positions.Add(Key, Position);
            NumCovered = Position + 1;
        }
    };

    TEntryIndex<FDayKey> IncrementIndex;
    TEntryIndex<FUserKey> SettingsIndex;
};
