/*
 * Counts one user's played time and works out from it the minutes left, the reward rate, the exit
 * request and the warning texts. Tick drives it: the stretch since the last pass is counted first,
 * then the day and window are followed, so the exit request and the texts see the time just added
 * and the current day's budget. PlayedSeconds is the shared figure, which GetPlayTimeMinutes
 * floors and MinutesLeft sets against the caps. Stretches are measured on the steady clock, while
 * the calendar follows the system clock.
 */
#include "StdLedgerRecord.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <optional>
#include <vector>

namespace
{
// The steady clock never runs backwards, so setting the system time neither adds nor removes
// played time.
double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double UtcSeconds()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// What the texts are built from, as the ledger's record compares it every pass.
struct FTextState
{
    // Whole minutes, not seconds: passes within the same minute compare equal and build no
    // strings.
    int32 PlayedMinutes = 0;
    std::optional<int32> MinutesLeft;
    int32 DayStartsAtMinutes = 0;
    bool bWindowClosed = false;
    bool bWindowEndsSoon = false;
    std::optional<int32> WindowChangeMinutes;
    std::optional<int32> WindowOpensOn;
    bool operator==(const FTextState&) const = default;
};

class FStdLedgerUser : public FPlayTimeLimitUser
{
public:
    FStdLedgerUser(const FUniqueNetIdRef& Id, const FStdLedgerSetup& InSetup)
        : FPlayTimeLimitUser(Id, FPlayTimeLimitOptionalTime(), 1.0f), Setup(InSetup)
    {
        // Both times start from one reading, so the first Tick counts from construction and the
        // idle time starts at zero.
        LastCountTime = SteadySeconds();
        LastActivityTime = LastCountTime;
        const double UtcNow = UtcSeconds();
        // The calendar comes before the texts, because it sets the DayBudget from which the
        // minutes left are worked out.
        FollowCalendar(UtcNow);
        RefreshTexts();
    }

    void Tick() override
    {
        // The load comes first so that a pass with no answer waiting does not write to the atomic.
        if (Answer.load(std::memory_order_relaxed))
        {
            Answer.store(nullptr, std::memory_order_relaxed);
        }
        CountSince(SteadySeconds());
        const double UtcNow = UtcSeconds() + ClockOffset.load(std::memory_order_relaxed);
        FollowCalendar(UtcNow);
        FollowWindow(UtcNow);
        RequestExitWhenSpent();
        RefreshTexts();
    }
    bool HasTimeLimit() const override { return bLimited; }
    int32 GetPlayTimeMinutes() const override
    {
        const double Minutes = std::floor(PlayedSeconds / 60.0);
        // Part minutes are dropped: 599.9 seconds are 9 minutes. The cap is applied before the
        // cast, since converting a double too large for int32 is undefined.
        return Minutes > 0.0 ? static_cast<int32>(std::min(Minutes, 1e9)) : 0;
    }
    float GetRewardRate() const override
    {
        if (bLimited && bWindowClosed)
        {
            return 0.0f;
        }
        const std::optional<int32> Left = MinutesLeft();
        // An unset value means that no cap applies, which differs from 0 minutes left.
        if (Left && *Left <= 0)
        {
            return 0.0f;
        }
        const int32 Minutes = GetPlayTimeMinutes();
        const FStdTier* Found = nullptr;
        // With tiers in ascending order, the last match is the highest one reached. For thresholds
        // 0, 180 and 300, 200 minutes gives the tier of 180. Below the first threshold, or with no
        // tiers, the rate is 1.0.
        for (const FStdTier& Tier : Setup.Tiers)
        {
            if (Tier.ThresholdMinutes <= Minutes)
            {
                Found = &Tier;
            }
        }
        return Found ? Found->RewardRate : 1.0f;
    }

private:
    void CountSince(double Now)
    {
        const double Gap = Now - LastCountTime;
        // Moved on even when the stretch is not counted, so paused or idle time is dropped and not
        // added by a later pass.
        LastCountTime = Now;
        const bool bIdle = Setup.IdleTimeoutSeconds > 0.0 && Now - LastActivityTime > Setup.IdleTimeoutSeconds;
        // Written as a negation so that a NaN gap is refused along with zero and negative ones.
        if (!(Gap > 0.0) || bPaused || bIdle)
        {
            return;
        }
        // With a longest gap of 5.0, a stall of 12 seconds counts as 5, and a pass after 0.5
        // counts in full.
        const double Counted = std::min(Gap, Setup.MaxCountedGapSeconds);
        PlayedSeconds += Counted;
        CountedToday += Counted;
        Unsent.fetch_add(Counted, std::memory_order_relaxed);
    }

    // The local day and its bounds, looked up again only outside them; the weekday and the day's
    // budget with it.
    void FollowCalendar(double UtcNow)
    {
        // Both bounds start at 0, so the constructor's call fails this test and makes the first
        // look-up.
        if (UtcNow >= DayStartUtc && UtcNow < DayEndUtc)
        {
            return;
        }
        const std::time_t Now = static_cast<std::time_t>(UtcNow);
        std::tm Local{};
        localtime_r(&Now, &Local);
        std::tm Start = Local;
        Start.tm_hour = 0;
        Start.tm_min = 0;
        Start.tm_sec = 0;
        DayStartUtc = static_cast<double>(std::mktime(&Start));
        DayEndUtc = DayStartUtc + 86400.0;
        // tm_wday has Sunday as 0, while the settings start on Monday: Sunday gives (0 + 6) % 7 =
        // 6 and Monday gives 0.
        const int32 Weekday = (Local.tm_wday + 6) % 7;
        const std::optional<int32>& Own = Setup.WeekdayMinutes[static_cast<size_t>(Weekday)];
        // The test is whether the weekday has a value, not what it is, so a weekday budget of 0
        // still replaces the daily one. With neither set, the day has no cap.
        DayBudget = Own ? Own : Setup.DailyMinutes;
    }

    void FollowWindow(double UtcNow)
    {
        if (UtcNow >= NextWindowChangeUtc)
        {
            NextWindowChangeUtc = UtcNow + 3600.0;
        }
        if (bLimited && !bWindowClosed && Setup.WindowWarningMinutes > 0 && !std::isinf(NextWindowChangeUtc) &&
            bWindowWatched)
        {
            NextNotificationTime = NextWindowChangeUtc - Setup.WindowWarningMinutes * 60.0;
        }
        if (Setup.bRequestExitWhenSpent && bWindowClosed && !bExitTaken)
        {
            bExitTaken = true;
        }
    }

    void RequestExitWhenSpent()
    {
        // Once made, the request stays: later passes leave here and never clear it.
        if (bExitRequested || !Setup.bRequestExitWhenSpent)
        {
            return;
        }
        const std::optional<int32> Left = MinutesLeft();
        bExitRequested = Left && *Left <= 0;
    }

    std::optional<int32> MinutesLeft() const
    {
        if (!bLimited)
        {
            return {};
        }
        std::optional<int32> Least;
        if (DayBudget)
        {
            // Summed in 64 bits, so a large budget plus bonus cannot overflow. A budget of 120
            // with 200 minutes played gives -80, clamped to 0.
            const int64 Left = int64(*DayBudget) + BonusMinutes - GetPlayTimeMinutes();
            Least = static_cast<int32>(std::clamp<int64>(Left, 0, 1000000000));
        }
        const auto Take = [&Least](const std::optional<int32>& Cap, double SecondsBefore, double Today) {
            if (Cap)
            {
                // Seconds are added before the division, so part minutes from both sums count
                // together. A cap of 600 with 30000 seconds before and 2400 today leaves 600 - 540
                // = 60, which wins over 80 left from the day.
                const int32 Left = std::max(*Cap - static_cast<int32>((SecondsBefore + Today) / 60.0), 0);
                Least = Least ? std::min(*Least, Left) : Left;
            }
        };
        Take(Setup.WeeklyMinutes, WeekSecondsBefore, PlayedSeconds);
        Take(Setup.MonthlyMinutes, MonthSecondsBefore, PlayedSeconds);
        return Least;
    }

    void RefreshTexts()
    {
        FTextState State;
        State.PlayedMinutes = GetPlayTimeMinutes();
        State.MinutesLeft = MinutesLeft();
        State.DayStartsAtMinutes = 0;
        // Shown is unset until the first call, so the constructor's call always builds the texts.
        if (Shown && *Shown == State)
        {
            return;
        }
        Shown = State;
        WarningText1 = FString::Printf(TEXT("You have played %d minutes today."), State.PlayedMinutes);
        WarningText2 = State.MinutesLeft ? FString::Printf(TEXT("%d minutes left."), *State.MinutesLeft) : FString();
        WarningText3 = FString(TEXT("The day starts at 00:00."));
    }

    // A copy, so the caller's setup need not outlive the record.
    const FStdLedgerSetup Setup;
    std::atomic<double> Unsent{0.0};
    std::atomic<void*> Answer{nullptr};
    std::atomic<double> ClockOffset{0.0};
    double PlayedSeconds = 0.0;
    double CountedToday = 0.0;
    int32 BonusMinutes = 0;
    // Today's time is not part of this or the month's sum; MinutesLeft adds PlayedSeconds to each.
    double WeekSecondsBefore = 0.0;
    double MonthSecondsBefore = 0.0;
    std::optional<int32> DayBudget;
    double DayStartUtc = 0.0;
    double DayEndUtc = 0.0;
    double NextWindowChangeUtc = 0.0;
    double LastCountTime = 0.0;
    double LastActivityTime = 0.0;
    bool bLimited = true;
    bool bPaused = false;
    bool bWindowClosed = false;
    bool bWindowWatched = false;
    bool bExitTaken = false;
    bool bExitRequested = false;
    std::optional<FTextState> Shown;
};
} // namespace

FPlayTimeLimitUser* NewStdLedgerUser(const FUniqueNetIdRef& Id, const FStdLedgerSetup& Setup)
{
    return new FStdLedgerUser(Id, Setup);
}
