/*
 * Runs a throttled pass over the registered users and warns those whose reward rate changed or
 * whose reminder is due. Tick hands each user to CheckUser, which calls WarnUser; that broadcasts
 * and then schedules the next reminder through UpdateNextNotificationTime, which AddUser also uses
 * for the first one. Pass times and reminder times come from the same monotonic clock, so they can
 * be compared directly.
 */
#include "BaselinePlayTime.h"

#include <cmath>

// Thresholds must ascend, because the tier lookup keeps the last match.
FBaselinePlayTime::FBaselinePlayTime() : Tiers{{0, 60, 1.0f}, {180, 30, 0.5f}, {300, 15, 0.0f}} {}

void FBaselinePlayTime::AddUser(std::shared_ptr<FBaselineUser> User)
{
    Users.push_back(std::move(User));
    FBaselineUser& Added = *Users.back();
    UpdateNextNotificationTime(Added, Added.GetPlayTimeMinutes());
}

bool FBaselinePlayTime::Tick(float /*DeltaTime*/)
{
    if (Users.empty())
    {
        return true;
    }
    const double PassTime = ReadMonotonicSeconds();
    // Zero means no pass has run yet, so the first Tick with users checks them at once; later
    // passes need more than one second since the last.
    if (LastTickTime != 0.0 && PassTime - LastTickTime <= 1.0)
    {
        return true;
    }
    for (const std::shared_ptr<FBaselineUser>& User : Users)
    {
        CheckUser(*User, PassTime);
    }
    LastTickTime = PassTime;
    return true;
}

bool FBaselinePlayTime::HasTimeLimit(const FUniqueNetId& UserId) const
{
    for (const std::shared_ptr<FBaselineUser>& User : Users)
    {
        if (*User->UserId == UserId)
        {
            return User->HasTimeLimit();
        }
    }
    return false;
}

bool FBaselinePlayTime::HasTimeLimitHoldingIds(const FUniqueNetId& UserId) const
{
    for (const std::shared_ptr<FBaselineUser>& User : Users)
    {
        const std::shared_ptr<const FUniqueNetId> RegisteredId = User->UserId;
        if (*RegisteredId == UserId)
        {
            return User->HasTimeLimit();
        }
    }
    return false;
}

void FBaselinePlayTime::CheckUser(FBaselineUser& User, double PassTime)
{
    User.Tick();
    if (!User.HasTimeLimit())
    {
        return;
    }
    const float OldRate = User.LastKnownRewardRate;
    const float NewRate = User.GetRewardRate();
    // The negated form makes a NaN rate count as a change, which a plain greater-than test would
    // miss.
    if (!(std::fabs(NewRate - OldRate) <= 1e-8f))
    {
        User.LastKnownRewardRate = NewRate;
        WarnUser(User, NewRate);
    }
    else if (User.NextNotificationTime && PassTime > *User.NextNotificationTime)
    {
        WarnUser(User, NewRate);
    }
}

void FBaselinePlayTime::WarnUser(FBaselineUser& User, float RewardRate)
{
    const int32 PlayTimeMinutes = User.GetPlayTimeMinutes();
    {
        // Local copies keep the id alive and the texts unchanged for every subscriber, even if one
        // of them alters the record.
        const std::shared_ptr<const FUniqueNetId> UserId = User.UserId;
        const std::u16string WarningText1 = User.WarningText1;
        const std::u16string WarningText2 = User.WarningText2;
        const std::u16string WarningText3 = User.WarningText3;
        for (const FBaselineWarnText& Subscriber : WarnSubscribers)
        {
            Subscriber(*UserId, PlayTimeMinutes, WarningText1, WarningText2, WarningText3, RewardRate);
        }
    }
    UpdateNextNotificationTime(User, PlayTimeMinutes);
    User.OnWarned();
}

void FBaselinePlayTime::UpdateNextNotificationTime(FBaselineUser& User, int32 PlayTimeMinutes) const
{
    std::optional<double> NextNotificationTime;
    if (User.HasTimeLimit())
    {
        const FBaselineTier* Tier = nullptr;
        for (const FBaselineTier& Candidate : Tiers)
        {
            if (Candidate.ThresholdMinutes <= PlayTimeMinutes)
            {
                Tier = &Candidate;
            }
        }
        // At 200 minutes the 0 and 180 tiers match and the later one stays, giving a reminder 30 *
        // 60 = 1800 seconds from now. With no limit, no tier or a zero notification rate, the
        // value stays empty and no reminder is set.
        if (Tier && Tier->NotificationRateMinutes != 0)
        {
            NextNotificationTime = double(int64(Tier->NotificationRateMinutes) * 60) + ReadMonotonicSeconds();
        }
    }
    User.SetNextNotificationTime(NextNotificationTime);
}
