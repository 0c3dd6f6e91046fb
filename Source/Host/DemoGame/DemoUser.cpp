#include "DemoUser.h"

#include "DemoWarningTexts.h"

namespace
{
// A new user has had full rewards so far, so the first pass warns one who logs in past a threshold.
constexpr float RewardRateAtLogin = 1.0f;

} // namespace

FDemoUser::FDemoUser(const TSharedRef<FDemoPlayer>& InPlayer, const FPlayTimeLimitImpl& InService)
    : FPlayTimeLimitUser(InPlayer->UserId, FPlayTimeLimitOptionalTime(), RewardRateAtLogin), Player(InPlayer),
      Service(InService)
{
    UpdateWarningTexts();
}

FDemoUser::~FDemoUser() = default;

void FDemoUser::Tick()
{
    UpdateWarningTexts();
}

bool FDemoUser::HasTimeLimit() const
{
    return Player->bLimited;
}

int32 FDemoUser::GetPlayTimeMinutes() const
{
    return Player->GetPlayTimeMinutes();
}

float FDemoUser::GetRewardRate() const
{
    return Player->GetRewardRate(&Service);
}

void FDemoUser::OnWarned()
{
    ++Player->NumWarnings;
}

void FDemoUser::UpdateWarningTexts()
{
    // Below the first tier the user has full rewards, as in a tier of rate 1 from minute 0.
    const FPlayTimeLimitConfigEntry* Found = Player->GetTier(&Service);
    const FPlayTimeLimitConfigEntry Tier = Found ? *Found : FPlayTimeLimitConfigEntry();
    if (bHasTexts && Tier == TextsTier)
    {
        return;
    }
    FDemoWarningTexts::ForTier(Tier.ThresholdMinutes, Tier.RewardRate, WarningText1, WarningText2, WarningText3);
    TextsTier = Tier;
    bHasTexts = true;
}
