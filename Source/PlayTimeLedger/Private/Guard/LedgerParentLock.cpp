/*
 * Checks a parent PIN against a stored argon2id hash and tracks until when changes are open or
 * tries are locked out. Unlock moves between these states on the caller's clock; they live in
 * memory only, so a new lock starts closed with no wrong tries.
 */
#include "Guard/LedgerParentLock.h"

#include <sodium.h>

FLedgerParentLock::FLedgerParentLock(const FString& PinHash) : Hash(PinHash.ToUtf8())
{
    // Safe to call more than once and from any thread; fails only without a random source, which
    // verification does not need.
    if (sodium_init() < 0)
    {
        return;
    }
}

bool FLedgerParentLock::LooksLikeHash(const FString& Text)
{
    // The library's size counts the terminating zero, so the text itself must be shorter.
    return Text.StartsWith(TEXT("$argon2id$")) && Text.Len() < static_cast<int32>(crypto_pwhash_STRBYTES);
}

FParentUnlockResult FLedgerParentLock::Unlock(const FString& Pin, double Now)
{
    FParentUnlockResult Result;
    if (!IsGuarding())
    {
        return Result;
    }
    if (Now < LockedOutUntil)
    {
        Result.Outcome = EParentUnlock::LockedOut;
        Result.SecondsLeft = LockedOutUntil - Now;
        return Result;
    }
    const FUtf8String PinBytes = Pin.ToUtf8();
    // Zero means a match. The hash is slow by design, and the caller waits for it.
    if (crypto_pwhash_str_verify(Hash.Get(), PinBytes.Get(), static_cast<unsigned long long>(PinBytes.Len())) == 0)
    {
        WrongTries = 0;
        OpenUntil = Now + UnlockSeconds;
        Result.Outcome = EParentUnlock::Unlocked;
        return Result;
    }
    // A wrong PIN also closes changes that an earlier one had opened.
    OpenUntil = 0.0;
    // The first wrong PIN leaves 5 - 1 = 4 tries. The fifth starts the lock-out and resets the
    // count, so five new tries follow it.
    if (++WrongTries >= MaxWrongTries)
    {
        WrongTries = 0;
        LockedOutUntil = Now + LockOutSeconds;
        Result.Outcome = EParentUnlock::LockedOut;
        Result.SecondsLeft = LockOutSeconds;
        return Result;
    }
    Result.Outcome = EParentUnlock::WrongPin;
    Result.TriesLeft = MaxWrongTries - WrongTries;
    return Result;
}
