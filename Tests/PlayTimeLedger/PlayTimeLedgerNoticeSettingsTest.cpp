// The notice keys of [PlayTimeLedger]: BudgetWarningMinutes read as descending whole minutes, a bad
// list giving one Error that names the file, the key and the value, and the default 10,5,1; Language
// and GameLocalization as written.
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"

#include <string>
#include <vector>

namespace
{
// Each row builds a small INI text in memory, loads it into its own config, runs Read on it, and
// compares the minutes, the log lines and the two text keys.
TEST(FPlayTimeLedgerNoticeSettingsTest, BudgetWarningMinutesReadsDescendingMinutesAndABadListGivesTheDefault)
{
    FCoreLifecycle::Init();
    const struct
    {
        // Null leaves the key out, which gives the default without an error; an empty string
        // writes the key with no value, which is an error.
        const char* Value;
        std::vector<int32> Expected;
        // The rows sit on both sides of each limit: 1440 passes and 1441 fails, 16 entries pass
        // and 17 fail, and equal neighbours such as 10,10 fail because the order is strict.
        bool bError;
    } Cases[] = {
        {nullptr, {10, 5, 1}, false},
        {"10,5,1", {10, 5, 1}, false},
        {" 15 , 3 ", {15, 3}, false},
        {"1440", {1440}, false},
        {"5,10", {10, 5, 1}, true},
        {"10,10", {10, 5, 1}, true},
        {"0", {10, 5, 1}, true},
        {"1441", {10, 5, 1}, true},
        {"10,,1", {10, 5, 1}, true},
        {"", {10, 5, 1}, true},
        {"ten", {10, 5, 1}, true},
        {"0x10", {10, 5, 1}, true},
        {"16,15,14,13,12,11,10,9,8,7,6,5,4,3,2,1", {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, false},
        {"17,16,15,14,13,12,11,10,9,8,7,6,5,4,3,2,1", {10, 5, 1}, true},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Value ? Case.Value : "(absent)");
        FConfigCacheIni Config;
        // The spaces around de are deliberate: the value must come back as "de", without them.
        std::string Ini = "[PlayTimeLedger]\nLanguage= de \nGameLocalization=Game/Localization\n";
        if (Case.Value)
        {
            Ini += std::string("BudgetWarningMinutes=") + Case.Value + "\n";
        }
        Config.LoadFromText(TEXT("Saved/Engine.ini"), FString::FromUtf8(Ini.c_str()));
        FPlayTimeLedgerNoticeSettings Notices;
        TArray<FLogLine> Lines;
        {
            // Capturing starts after the load, so lines logged by LoadFromText are not counted;
            // they are copied out before the capture ends.
            FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
            FPlayTimeLedgerNoticeSettings::Read(Config, TEXT("Saved/Engine.ini"), Notices);
            Lines = Capture.Lines();
        }
        // The sizes must match before the loop, which indexes Expected by the length of the
        // result.
        ASSERT_EQ(Notices.BudgetWarningMinutes.Num(), static_cast<int32>(Case.Expected.size()));
        for (int32 Index = 0; Index < Notices.BudgetWarningMinutes.Num(); ++Index)
        {
            EXPECT_EQ(Notices.BudgetWarningMinutes[Index], Case.Expected[Index]);
        }
        ASSERT_EQ(Lines.Num(), Case.bError ? 1 : 0);
        if (Case.bError)
        {
            EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Error);
            EXPECT_TRUE(Lines[0].Text.StartsWith(TEXT("Saved/Engine.ini [PlayTimeLedger] BudgetWarningMinutes=")))
                << Lines[0].Text.ToUtf8().Get();
        }
        // Checked for bad lists too: a refused BudgetWarningMinutes must not cost the other keys
        // their values.
        EXPECT_EQ(Notices.Language, FString(TEXT("de")));
        EXPECT_EQ(Notices.GameLocalization, FString(TEXT("Game/Localization")));
    }
    FCoreLifecycle::Exit();
}
} // namespace
