/*
 * Builds the tier table in two passes over a working copy of the defaults: the reward list
 * replaces the tiers, then the reminder list overwrites their intervals in place. The order
 * matters, because the second list is checked against the tier count the first one produced. Both
 * readers may stop with the working copy half changed, so each failure path logs and returns a
 * freshly built default table instead.
 */
#include "PlayTimeLimitTiers.h"

#include "PlayTimeLimitLog.h"
#include "Strings/StrictValueParse.h"

namespace
{
constexpr const TCHAR* Section = TEXT("PlayTimeLimit");
constexpr int32 MaxTiers = 32;
// A week of play; thresholds and intervals beyond it are typos.
constexpr int32 MaxMinutes = 7 * 24 * 60;

bool ReadMinutes(const FString& Text, int32 Min, int32& Out)
{
    return FStrictValueParse::Int32(Text.TrimStartAndEnd(), Min, MaxMinutes, Out, ENumberSyntax::Typed);
}

// "0:1.0,180:0.5": thresholds ascending from 0 on, rates within 0.0 to 1.0.
bool ReadRewardTiers(const FString& Text, TArray<FPlayTimeLimitConfigEntry>& Tiers)
{
    TArray<FString> Items;
    if (!FStrictValueParse::List(Text, Items) || Items.Num() > MaxTiers)
    {
        return false;
    }
    // The default reminders stay with the tiers in their places until ReminderMinutes says otherwise.
    const TArray<FPlayTimeLimitConfigEntry> Defaults = DefaultTierTable();
    // Cleared only once the list has split within the size limit; a bad item further on leaves
    // just the tiers before it.
    Tiers.Empty();
    for (const FString& Item : Items)
    {
        const int32 Colon = Item.Find(TEXT(":"));
        FPlayTimeLimitConfigEntry Tier;
        // Tiers.Num() is the position this tier will take. With three defaults, tiers 0 to 2
        // inherit 60, 30 and 15 minutes, and a fourth starts at 0.
        Tier.NotificationRateMinutes = Tiers.Num() < Defaults.Num() ? Defaults[Tiers.Num()].NotificationRateMinutes : 0;
        double Rate = 0.0;
        // The missing colon is tested first, so Left and Mid work from a real position. Thresholds
        // must strictly rise: 0, 180, 180 fails at the third item.
        if (Colon == INDEX_NONE || !ReadMinutes(Item.Left(Colon), 0, Tier.ThresholdMinutes) ||
            !FStrictValueParse::Double(Item.Mid(Colon + 1).TrimStartAndEnd(), 0.0, 1.0, Rate, ENumberSyntax::Typed) ||
            (!Tiers.IsEmpty() && Tier.ThresholdMinutes <= Tiers.Last().ThresholdMinutes))
        {
            return false;
        }
        Tier.RewardRate = static_cast<float>(Rate);
        Tiers.Add(Tier);
    }
    return true;
}

bool ReadReminders(const FString& Text, TArray<FPlayTimeLimitConfigEntry>& Tiers)
{
    TArray<FString> Items;
    // Equal counts keep Tiers[Index] in range in the loop below.
    if (!FStrictValueParse::List(Text, Items) || Items.Num() != Tiers.Num())
    {
        return false;
    }
    for (int32 Index = 0; Index < Items.Num(); ++Index)
    {
        if (!ReadMinutes(Items[Index], 0, Tiers[Index].NotificationRateMinutes))
        {
            return false;
        }
    }
    return true;
}
} // namespace

TArray<FPlayTimeLimitConfigEntry> DefaultTierTable()
{
    return {{0, 60, 1.0f}, {180, 30, 0.5f}, {300, 15, 0.0f}};
}

TArray<FPlayTimeLimitConfigEntry> ReadTierTable(const FConfigCacheIni& Config, const FString& Filename)
{
    TArray<FPlayTimeLimitConfigEntry> Tiers = DefaultTierTable();
    FString Text;
    const bool bHasTiers = Config.GetString(Section, TEXT("RewardTiers"), Text, Filename);
    // An absent key skips the parse and leaves the default tiers in the working table.
    if (bHasTiers && !ReadRewardTiers(Text, Tiers))
    {
        CORE_LOG(LogPlayTimeLimit, Error,
                 TEXT("%s [%s] RewardTiers=%s: expected MINUTES:RATE pairs, minutes ascending from 0 to %d, rates "
                      "from 0.0 to 1.0, such as 0:1.0,180:0.5,300:0.0; the default tiers apply"),
                 *Config.GetSourceName(Section, TEXT("RewardTiers"), Filename), Section, *Text, MaxMinutes);
        return DefaultTierTable();
    }
    if (Config.GetString(Section, TEXT("ReminderMinutes"), Text, Filename) && !ReadReminders(Text, Tiers))
    {
        CORE_LOG(LogPlayTimeLimit, Error,
                 TEXT("%s [%s] ReminderMinutes=%s: expected %d whole minutes from 0 to %d, one per tier, such as "
                      "60,30,15; the default tiers apply"),
                 *Config.GetSourceName(Section, TEXT("ReminderMinutes"), Filename), Section, *Text, Tiers.Num(),
                 MaxMinutes);
        return DefaultTierTable();
    }
    // Three custom tiers may go without reminders, since each has a default interval at its
    // position; two or four may not.
    if (bHasTiers && Tiers.Num() != DefaultTierTable().Num() &&
        !Config.GetString(Section, TEXT("ReminderMinutes"), Text, Filename))
    {
        CORE_LOG(LogPlayTimeLimit, Error,
                 TEXT("%s [%s] RewardTiers has %d tiers but no ReminderMinutes gives theirs; the default tiers apply"),
                 *Config.GetSourceName(Section, TEXT("RewardTiers"), Filename), Section, Tiers.Num());
        return DefaultTierTable();
    }
    return Tiers;
}
