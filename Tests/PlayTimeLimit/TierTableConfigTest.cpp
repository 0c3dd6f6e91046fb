// [PlayTimeLimit] RewardTiers and ReminderMinutes replace the fixed tier table when the module
// starts; the defaults give today's table, and anything bad gives one Error and the default table.
#include "PlayTimeLimitModuleTestSupport.h"

#include <string>
#include <vector>

namespace
{
class TierTableConfigTest : public FPlayTimeLimitModuleTest
{};

using FTiers = std::vector<FPlayTimeLimitConfigEntry>;
// Serves both as the result when no key is given and as the fallback after a bad line.
const FTiers DefaultTiers = {{0, 60, 1.0f}, {180, 30, 0.5f}, {300, 15, 0.0f}};

TEST_F(TierTableConfigTest, TheTiersComeFromTheIniAndABadLineGivesOneErrorAndTheDefaultTable)
{
    const struct
    {
        // RewardTiers lists minutes:rate pairs and ReminderMinutes gives one interval per tier by
        // position, so "120:0.25" with a second reminder of 20 becomes {120, 20, 0.25}. Spaces
        // around a pair are accepted, and so is an interval of 0.
        const char* Keys;
        FTiers Expected;
        // Thresholds must rise strictly, rates must lie in 0 to 1, and both lists must have the
        // same length. Two tiers alone fail because the default has three reminders, whereas the
        // same two tiers with "60,5" pass.
        bool bError;
    } Cases[] = {
        {"", DefaultTiers, false},
        {"RewardTiers=0:1.0,180:0.5,300:0.0\nReminderMinutes=60,30,15", DefaultTiers, false},
        {"RewardTiers=0:1.0, 120:0.25 ,200:0\nReminderMinutes=45,20,0",
         {{0, 45, 1.0f}, {120, 20, 0.25f}, {200, 0, 0.0f}},
         false},
        {"ReminderMinutes=30,30,30", {{0, 30, 1.0f}, {180, 30, 0.5f}, {300, 30, 0.0f}}, false},
        {"RewardTiers=0:1.0,90:0.0\nReminderMinutes=60,5", {{0, 60, 1.0f}, {90, 5, 0.0f}}, false},
        // Tiers moved but as many as the default keep its reminders.
        {"RewardTiers=0:1.0,100:0.5,200:0.0", {{0, 60, 1.0f}, {100, 30, 0.5f}, {200, 15, 0.0f}}, false},
        // Bad lines.
        {"RewardTiers=0:1.0,90:0.0", DefaultTiers, true},
        {"RewardTiers=0:1.0,180:0.5,300:0.0\nReminderMinutes=60,30", DefaultTiers, true},
        {"RewardTiers=0:1.5,180:0.5,300:0.0", DefaultTiers, true},
        {"RewardTiers=0:1.0,300:0.5,180:0.0", DefaultTiers, true},
        {"RewardTiers=0:1.0,180:0.5,180:0.0", DefaultTiers, true},
        {"RewardTiers=0:1.0,,300:0.0", DefaultTiers, true},
        {"RewardTiers=0:1.0,180-0.5,300:0.0", DefaultTiers, true},
        {"RewardTiers=-5:1.0,180:0.5,300:0.0", DefaultTiers, true},
        {"RewardTiers=0:nan,180:0.5,300:0.0", DefaultTiers, true},
        {"ReminderMinutes=60,30,x", DefaultTiers, true},
        {"ReminderMinutes=60,-1,15", DefaultTiers, true},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Keys);
        // Initialize adds to the rows already in the shared table, so without this the second case
        // would see six rows instead of three.
        FPlayTimeLimitImpl::Get().ConfigEntries.Empty();
        // The switch must be on in every case, because a disabled module does not initialize the
        // service and would leave the table empty.
        const std::string Ini = std::string("[PlayTimeLimit]\nbEnabled=True\n") + Case.Keys + "\n";
        TArray<FLogLine> Lines;
        {
            // Capturing starts before the load because the tier keys are read during start-up. The
            // lines are copied out, as the capture ends with this block.
            FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLimit")));
            LoadWithConfig(*FString::FromUtf8(Ini.c_str()));
            Lines = Capture.Lines();
        }
        const TArray<FPlayTimeLimitConfigEntry>& Tiers = FPlayTimeLimitImpl::Get().ConfigEntries;
        // Has to stop the test on a mismatch, since the loop below indexes the expected vector
        // without a bounds check.
        ASSERT_EQ(Tiers.Num(), static_cast<int32>(Case.Expected.size()));
        for (int32 Index = 0; Index < Tiers.Num(); ++Index)
        {
            EXPECT_EQ(Tiers[Index], Case.Expected[Index]) << "tier " << Index;
        }
        int32 Errors = 0;
        for (const FLogLine& Line : Lines)
        {
            Errors += Line.Verbosity == ELogVerbosity::Error ? 1 : 0;
        }
        // Lines of other severities are ignored; a bad case must give exactly one Error, however
        // the key is broken.
        EXPECT_EQ(Errors, Case.bError ? 1 : 0);
        // Unloading makes the next LoadWithConfig run start-up afresh and read its own INI text.
        FModuleManager::Get().UnloadModule(FName(TEXT("PlayTimeLimit")));
        FModuleManager::Get().UnloadModule(FName(TEXT("OnlineSubsystem")));
    }
}
} // namespace
