/*
 * Supplies matching records and warning subscribers for the two sides being compared. Both record
 * classes answer from a copied FBenchUserSetup, count their Tick and OnWarned calls, and share
 * NextRate so that their rates follow the same sequence. The factories return base types, while
 * the counter getters cast back to the concrete class. Subscribers add to a caller's FWarningSink,
 * which must outlive them.
 */
#include "BenchmarkBodies.h"

namespace
{
// One rule for both sides: the rate a record answers.
float NextRate(const FBenchUserSetup& Setup, float& Current)
{
    if (Setup.bAlternateRate)
    {
        // With Rate 1.0 and AlternateRate 0.5, successive calls give 0.5, 1.0, 0.5, so the first
        // answer already differs from the starting rate. Asking twice in one pass would return to
        // the old rate and hide the change.
        Current = Current == Setup.Rate ? Setup.AlternateRate : Setup.Rate;
    }
    return Current;
}

class FBenchUser final : public FPlayTimeLimitUser
{
public:
    FBenchUser(const FUniqueNetIdRef& Id, const FBenchUserSetup& InSetup)
        : FPlayTimeLimitUser(Id, FPlayTimeLimitOptionalTime(), InSetup.Rate), Setup(InSetup), CurrentRate(InSetup.Rate)
    {
        WarningText1 = FString(Setup.WarningText);
        WarningText2 = FString(Setup.WarningText);
        WarningText3 = FString(Setup.WarningText);
    }

    void Tick() override { ++Ticks; }
    bool HasTimeLimit() const override { return Setup.bLimited; }
    int32 GetPlayTimeMinutes() const override { return Setup.Minutes; }
    float GetRewardRate() const override { return NextRate(Setup, CurrentRate); }
    void OnWarned() override { ++Warnings; }

    FBenchUserSetup Setup;
    // Mutable because the const GetRewardRate advances it when the rates alternate.
    mutable float CurrentRate;
    int64 Ticks = 0;
    int64 Warnings = 0;
};

class FBaselineBenchUser final : public FBaselineUser
{
public:
    FBaselineBenchUser(const FUniqueNetIdRef& Id, const FBenchUserSetup& InSetup)
        : Setup(InSetup), CurrentRate(InSetup.Rate)
    {
        // Assignment copies the characters up to the terminator, so the setup's pointer must not
        // be null.
        WarningText1 = Setup.WarningText;
        WarningText2 = Setup.WarningText;
        WarningText3 = Setup.WarningText;
        // The platform hands ids out as its own references; the baseline keeps one alive in a
        // std::shared_ptr, as game code without the platform's pointers would.
        UserId = std::shared_ptr<const FUniqueNetId>(Id.Get(), [Keep = Id](const FUniqueNetId*) {});
        // Starting from the setup's rate means a record that does not alternate shows no rate
        // change on its first pass.
        LastKnownRewardRate = Setup.Rate;
    }

    void Tick() override { ++Ticks; }
    bool HasTimeLimit() const override { return Setup.bLimited; }
    int32 GetPlayTimeMinutes() const override { return Setup.Minutes; }
    float GetRewardRate() const override { return NextRate(Setup, CurrentRate); }
    void OnWarned() override { ++Warnings; }

    FBenchUserSetup Setup;
    mutable float CurrentRate;
    int64 Ticks = 0;
    int64 Warnings = 0;
};
} // namespace

FBaselineUser::~FBaselineUser() = default;

FPlayTimeLimitUser* NewBenchUser(const FUniqueNetIdRef& Id, const FBenchUserSetup& Setup)
{
    return new FBenchUser(Id, Setup);
}

std::shared_ptr<FBaselineUser> MakeBaselineUser(const FUniqueNetIdRef& Id, const FBenchUserSetup& Setup)
{
    return std::make_shared<FBaselineBenchUser>(Id, Setup);
}

int64 GetBenchTicks(const FPlayTimeLimitUser& User)
{
    // The cast is unchecked: the record must come from NewBenchUser, as reading any other type
    // this way is undefined behaviour.
    return static_cast<const FBenchUser&>(User).Ticks;
}

int64 GetBenchWarnings(const FPlayTimeLimitUser& User)
{
    return static_cast<const FBenchUser&>(User).Warnings;
}

int64 GetBaselineTicks(const FBaselineUser& User)
{
    // Needs a record from MakeBaselineUser, for the same reason.
    return static_cast<const FBaselineBenchUser&>(User).Ticks;
}

void SubscribeBench(FOnWarnUserPlayTime& Delegate, FWarningSink& Sink)
{
    FWarningSink* const Target = &Sink;
    Delegate.AddLambda(
        [Target](const FUniqueNetId&, int32 Minutes, const FString& Text1, const FString&, const FString&, float) {
            ++Target->Calls;
            // The sum depends on the arguments received: a 20-character first text at 10 minutes
            // adds 30.
            Target->Chars += Text1.Len() + Minutes;
        });
}

FBaselineWarnText MakeBaselineTextSubscriber(FWarningSink& Sink)
{
    FWarningSink* const Target = &Sink;
    return [Target](const FUniqueNetId&, int32 Minutes, const std::u16string& Text1, const std::u16string&,
                    const std::u16string&, float) {
        ++Target->Calls;
        // The cast keeps the sum signed; size() is unsigned and would convert Minutes as well.
        Target->Chars += static_cast<int64>(Text1.size()) + Minutes;
    };
}

FBaselineWarnFString MakeBaselineFStringSubscriber(FWarningSink& Sink)
{
    FWarningSink* const Target = &Sink;
    return [Target](const FUniqueNetId&, int32 Minutes, const FString& Text1, const FString&, const FString&, float) {
        ++Target->Calls;
        Target->Chars += Text1.Len() + Minutes;
    };
}
