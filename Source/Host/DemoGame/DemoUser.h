// FDemoUser: the demo game's record of one user for the play-time service. The game's factory makes
// one with new whenever the service registers a user; the service owns it from then on and frees it
// through the virtual destructor, compiled here, so the game's own allocator takes the memory back.
//
// It answers from the shared FDemoPlayer: the limit applies per user, the play time counts on from
// the minutes played before the login, and the reward rate follows the game's rule. Its three texts
// follow the rate and are refreshed on every check pass, before the service reads them.
#pragma once

#include "DemoPlayer.h"
#include "PlayTimeLimitUser.h"
#include "Templates/SharedPointer.h"

class FDemoUser : public FPlayTimeLimitUser
{
public:
    explicit FDemoUser(const TSharedRef<FDemoPlayer>& InPlayer);
    ~FDemoUser() override;

    void Tick() override;
    bool HasTimeLimit() const override;
    int32 GetPlayTimeMinutes() const override;
    float GetRewardRate() const override;
    void OnWarned() override;

private:
    void UpdateWarningTexts();

    const TSharedRef<FDemoPlayer> Player;
};
