// FLedgerParentLock: the parent PIN that guards the ledger's changing console commands on a local
// store. With a hash (ParentPinHash=, an argon2id string as libsodium's crypto_pwhash_str makes) the
// commands are locked until the PIN is given; it opens them for UnlockSeconds. MaxWrongTries wrong PINs
// in a row lock it for LockOutSeconds, during which no PIN is even tried. Without a hash nothing is
// locked. Times are the caller's clock, in seconds, so tests step through them.
//
//   FLedgerParentLock Lock(Settings.ParentPinHash);
//   if (Lock.Unlock(Pin, FPlatformTime::Seconds()).Outcome == EParentUnlock::Unlocked) { ... }
//   if (!Lock.IsOpen(FPlatformTime::Seconds())) { ...refuse... }
//
// The PIN is only handed to libsodium; nothing here keeps or prints it. Game thread only.
#pragma once

#include "Strings/String.h"
#include "Strings/Utf8String.h"

enum class EParentUnlock : uint8
{
    Unlocked,
    WrongPin,
    LockedOut,
    // No hash is set: nothing is locked.
    NotGuarded,
};

struct FParentUnlockResult
{
    EParentUnlock Outcome = EParentUnlock::NotGuarded;
    // After a wrong PIN, how many more may be tried before the lock-out.
    int32 TriesLeft = 0;
    // While locked out, how long it still lasts.
    double SecondsLeft = 0.0;
};

class FLedgerParentLock
{
public:
    static constexpr double UnlockSeconds = 10.0 * 60.0;
    static constexpr double LockOutSeconds = 5.0 * 60.0;
    static constexpr int32 MaxWrongTries = 5;

    // Empty: no guard. A text that is no hash still guards, and no PIN opens it.
    explicit FLedgerParentLock(const FString& PinHash);

    bool IsGuarding() const { return !Hash.IsEmpty(); }
    // Whether the changing commands may run now.
    bool IsOpen(double Now) const { return !IsGuarding() || Now < OpenUntil; }
    FParentUnlockResult Unlock(const FString& Pin, double Now);
    // Locks again at once.
    void Lock() { OpenUntil = 0.0; }

    // Whether Text has the form of a hash crypto_pwhash_str makes with argon2id.
    static bool LooksLikeHash(const FString& Text);

private:
    const FUtf8String Hash;
    double OpenUntil = 0.0;
    double LockedOutUntil = 0.0;
    int32 WrongTries = 0;
};
