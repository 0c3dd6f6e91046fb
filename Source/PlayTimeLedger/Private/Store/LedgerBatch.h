// FLedgerBatch: what one write hands to a store: increments per user and day, and the latest
// settings of each user that changed. The writer merges what it keeps, so a store that stays down
// holds one entry per user and day. A store applies a batch whole or not at all. Inline, so that
// code outside the library (the store tests) builds batches without reaching its hidden symbols.
#pragma once

#include "Containers/Array.h"
#include "Store/LedgerIncrement.h"
#include "Store/LedgerSettingsChange.h"

struct FLedgerBatch
{
    TArray<FLedgerIncrement> Increments;
    TArray<FLedgerSettingsChange> Settings;

    bool IsEmpty() const { return Increments.IsEmpty() && Settings.IsEmpty(); }
    // Keeps the storage for the next batch.
    void Reset()
    {
        Increments.Reset();
        Settings.Reset();
    }
    // Adds Increment to the entry of its user and day, or appends one.
    void AddIncrement(const FLedgerIncrement& Increment)
    {
        for (FLedgerIncrement& Existing : Increments)
        {
            if (Existing.Amount.Day == Increment.Amount.Day && *Existing.UserKey == *Increment.UserKey)
            {
                Existing.Amount.PlayedSeconds += Increment.Amount.PlayedSeconds;
                Existing.Amount.BonusMinutes += Increment.Amount.BonusMinutes;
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

    // Appends Other's entries as they are, merging nothing: cheap enough for the game thread.
    void Concatenate(const FLedgerBatch& Other)
    {
        for (const FLedgerIncrement& Increment : Other.Increments)
        {
            Increments.Add(Increment);
        }
        for (const FLedgerSettingsChange& Change : Other.Settings)
        {
            Settings.Add(Change);
        }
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
