/*
 * Implements a record whose minutes come from the clock and whose rate and first text follow from
 * those minutes. Tick refreshes the texts through GetRewardRate, which calls GetPlayTimeMinutes,
 * so each refresh reads the clock again. NewDemoStyleUser returns a raw pointer that its caller
 * must place under ownership.
 */
#include "DemoStyleRecord.h"

#include "Time/PlatformTime.h"

#include <cmath>

namespace
{
class FDemoStyleUser : public FPlayTimeLimitUser
{
public:
    explicit FDemoStyleUser(const FUniqueNetIdRef& Id)
        : FPlayTimeLimitUser(Id, FPlayTimeLimitOptionalTime(), 1.0f), LoginTime(FPlatformTime::Seconds())
    {
        // LoginTime and MinutesAtLogin are initialised before this body runs, which the rate
        // lookup needs.
        UpdateTexts();
    }

    void Tick() override { UpdateTexts(); }
    bool HasTimeLimit() const override { return true; }
    int32 GetPlayTimeMinutes() const override
    {
        // 125 seconds after login floors to 2, giving 12 minutes in all.
        const double Since = std::floor((FPlatformTime::Seconds() - LoginTime) / 60.0);
        return MinutesAtLogin + (Since > 0.0 ? static_cast<int32>(Since) : 0);
    }
    float GetRewardRate() const override
    {
        const int32 Minutes = GetPlayTimeMinutes();
        return Minutes < 180 ? 1.0f : (Minutes < 300 ? 0.5f : 0.0f);
    }

private:
    void UpdateTexts()
    {
        const TCHAR* Text = GetRewardRate() >= 1.0f ? TEXT("You earn full rewards.") : TEXT("Rewards are reduced.");
        // Only the first text varies with the rate, so comparing it alone decides whether all
        // three are assigned.
        if (WarningText1 != Text)
        {
            WarningText1 = Text;
            WarningText2 = TEXT("Remember to rest your eyes now and then.");
            WarningText3 = TEXT("Your progress is saved automatically.");
        }
    }

    const double LoginTime;
    const int32 MinutesAtLogin = 10;
};
} // namespace

FPlayTimeLimitUser* NewDemoStyleUser(const FUniqueNetIdRef& Id)
{
    return new FDemoStyleUser(Id);
}
