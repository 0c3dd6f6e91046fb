// FPlayTimeLimitUser: the record through which the game describes one registered local user to the
// play-time limit service. The game derives from it, answers the three queries, and creates one
// instance whenever the service asks through OnRequestCreateUser:
//
//   class FMyUser : public FPlayTimeLimitUser
//   {
//   public:
//       using FPlayTimeLimitUser::FPlayTimeLimitUser;
//       bool HasTimeLimit() const override { return bLimited; }
//       int32 GetPlayTimeMinutes() const override { return Minutes; }
//       float GetRewardRate() const override { return Rate; }
//   };
//
// Ownership: the factory returns a plain pointer to a record created with new that nothing owns yet;
// the service wraps it in a shared reference, sets the weak self-reference, and the record dies with
// the last strong reference (through its virtual destructor, so the game's own operator delete frees
// it). Game code may keep the record alive by taking references through AsShared().
//
// Re-entrancy: OnRegistered may register and unregister users. The other operations are called from
// walks over the registry (check pass, NotifyNow, dump); the service survives them changing the
// registry, but a record removed during a walk may then be skipped by it. The destructor must not
// call into the service.
#pragma once

#include "Containers/Optional.h"
#include "Online/UniqueNetId.h"
#include "PlayTimeLimitApi.h"
#include "Strings/String.h"
#include "Templates/SharedPointer.h"

// A reminder time in platform seconds; unset means no reminder is scheduled.
using FPlayTimeLimitOptionalTime = TOptional<double>;

class PLAYTIMELIMIT_API FPlayTimeLimitUser : public TSharedFromThis<FPlayTimeLimitUser>
{
public:
    FPlayTimeLimitUser(const FUniqueNetIdRef& InUserId, const FPlayTimeLimitOptionalTime& InNextNotificationTime,
                       float InLastKnownRewardRate);

    // Called once, right after the record joined the registry and before its first schedule.
    virtual void OnRegistered() {}
    virtual ~FPlayTimeLimitUser();
    // Called on every check pass, limited or not, before any query of that pass.
    virtual void Tick() {}
    virtual bool HasTimeLimit() const = 0;
    virtual int32 GetPlayTimeMinutes() const = 0;
    // Expected in 0.0 to 1.0; the service passes whatever comes back on unchanged.
    virtual float GetRewardRate() const = 0;
    // Keeps the schedule it receives, an unset one included (that clears the schedule).
    virtual void SetNextNotificationTime(const FPlayTimeLimitOptionalTime& InNextNotificationTime)
    {
        NextNotificationTime = InNextNotificationTime;
    }
    // Called after a warning about this user was broadcast and the next reminder was scheduled.
    virtual void OnWarned() {}

    FString WarningText1;
    FString WarningText2;
    FString WarningText3;
    FUniqueNetIdRef UserId;
    FPlayTimeLimitOptionalTime NextNotificationTime;
    // The rate on which the check pass last acted; the game gives the first value.
    float LastKnownRewardRate;
};
