#include "DemoUser.h"

namespace
{
// A new user has had full rewards so far, so the first pass warns one who logs in past a threshold.
constexpr float RewardRateAtLogin = 1.0f;

struct FWarningTexts
{
    const TCHAR* Text1;
    const TCHAR* Text2;
    const TCHAR* Text3;
};

const FWarningTexts& TextsForRate(float RewardRate)
{
    static const FWarningTexts FullRewards = {TEXT("You earn full rewards."),
                                              TEXT("Remember to rest your eyes now and then."),
                                              TEXT("Your progress is saved automatically.")};
    static const FWarningTexts HalfRewards = {TEXT("You have played for over three hours: rewards are halved."),
                                              TEXT("A break now would do you good."),
                                              TEXT("Your progress is saved; you can stop at any time.")};
    static const FWarningTexts NoRewards = {TEXT("You have played for over five hours: you earn no rewards now."),
                                            TEXT("Please stop playing and get some rest."),
                                            TEXT("Your progress is saved; come back tomorrow.")};
    if (RewardRate >= 1.0f)
    {
        return FullRewards;
    }
    return RewardRate > 0.0f ? HalfRewards : NoRewards;
}
} // namespace

FDemoUser::FDemoUser(const TSharedRef<FDemoPlayer>& InPlayer)
    : FPlayTimeLimitUser(InPlayer->UserId, FPlayTimeLimitOptionalTime(), RewardRateAtLogin), Player(InPlayer)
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
    return Player->GetRewardRate();
}

void FDemoUser::OnWarned()
{
    ++Player->NumWarnings;
}

void FDemoUser::UpdateWarningTexts()
{
    const FWarningTexts& Texts = TextsForRate(GetRewardRate());
    // Compared first so that a pass with unchanged texts allocates nothing.
    if (WarningText1 != Texts.Text1)
    {
        WarningText1 = Texts.Text1;
        WarningText2 = Texts.Text2;
        WarningText3 = Texts.Text3;
    }
}
