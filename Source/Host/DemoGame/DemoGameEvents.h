// IDemoGameEvents: what the demo game tells whoever watches the session, as it happens: users logging
// in and out, joining and leaving the play-time service, the service's warnings and its game-exit
// request. The host's event log implements it and hands itself to the game:
//
//   Game->SetEventListener(&EventLog);   // null: nobody listens
//
// Calls come on the game thread from inside the game's operations and the service's broadcasts, after
// the change they tell of; a listener must not call back into the game. Header only, so the host
// and the game library share it without linking each other.
#pragma once

#include "Containers/Array.h"
#include "Containers/Optional.h"
#include "CoreTypes.h"
#include "Strings/String.h"

// Who an event is about.
struct FDemoEventUser
{
    // INDEX_NONE for an id the game has no logged-in user for (a warning about a stranger).
    int32 LocalUserNum = INDEX_NONE;
    // Empty for a stranger.
    FString Name;
    // The id as text, as the service's dump shows it.
    FString UserIdText;
};

// One row of the service's tier table, as the game reads it at registration.
struct FDemoTier
{
    int32 FromMinutes = 0;
    // 0: no reminders in this tier.
    int32 ReminderMinutes = 0;
    float RewardRate = 1.0f;
};

// The ledger's notice that came with a warning, its facts as text and numbers.
struct FDemoNoticeEvent
{
    // "BudgetLow", "WindowClosed", ...
    FString Reason;
    int32 PlayedMinutes = 0;
    // Unset: no limit.
    TOptional<int32> MinutesLeft;
    // "today", "week", "month", "window" or "none".
    FString Binding;
    bool bPlayAllowed = true;
    // Local times "2027-01-01T04:00"; empty when there is none.
    FString NextOpens;
    FString WindowCloses;
};

struct FDemoWarningEvent
{
    int32 PlayTimeMinutes = 0;
    float RewardRate = 1.0f;
    // True when the service warned because the rate changed, false for a reminder that fell due.
    bool bRateChanged = false;
    FString Text1;
    FString Text2;
    FString Text3;
    // With the ledger's records: the notice of this warning.
    TOptional<FDemoNoticeEvent> Notice;
};

class IDemoGameEvents
{
public:
    virtual ~IDemoGameEvents() = default;

    virtual void OnLogin(const FDemoEventUser& User) = 0;
    virtual void OnLogout(const FDemoEventUser& User) = 0;
    // Tiers: the service's table, ascending by FromMinutes.
    virtual void OnRegister(const FDemoEventUser& User, const TArray<FDemoTier>& Tiers) = 0;
    virtual void OnUnregister(const FDemoEventUser& User) = 0;
    virtual void OnWarning(const FDemoEventUser& User, const FDemoWarningEvent& Warning) = 0;
    virtual void OnGameExitRequest() = 0;
};
