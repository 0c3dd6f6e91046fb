// FDemoUser: the demo game's record of one user for the play-time service. The game's factory makes
// one with new whenever the service registers a user; the service owns it from then on and frees it
// through the virtual destructor, compiled here, so the game's own allocator takes the memory back.
//
// It answers from the shared FDemoPlayer: the limit applies per user, the play time counts on from
// the minutes played before the login, and the reward rate is the one of the service's tier for those
// minutes. Its three texts follow the tier (DemoWarningTexts.h) and are refreshed on every check
// pass, before the service reads them.
#pragma once

#include "DemoPlayer.h"
#include "PlayTimeLimitConfigEntry.h"
#include "PlayTimeLimitUser.h"
#include "Templates/SharedPointer.h"

class FPlayTimeLimitImpl;

class FDemoUser : public FPlayTimeLimitUser
{
public:
    // Service is the one that registers the record; it outlives the record, which it owns.
    FDemoUser(const TSharedRef<FDemoPlayer>& InPlayer, const FPlayTimeLimitImpl& InService);
    ~FDemoUser() override;

    void Tick() override;
    bool HasTimeLimit() const override;
    int32 GetPlayTimeMinutes() const override;
    float GetRewardRate() const override;
    void OnWarned() override;

private:
    void UpdateWarningTexts();

    const TSharedRef<FDemoPlayer> Player;
    const FPlayTimeLimitImpl& Service;
    // The tier the texts were made for; texts are made again only when it changes, so a pass with an
    // unchanged tier allocates nothing.
    FPlayTimeLimitConfigEntry TextsTier;
    bool bHasTexts = false;
};
