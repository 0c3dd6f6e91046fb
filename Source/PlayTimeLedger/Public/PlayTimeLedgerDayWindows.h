// FPlayTimeLedgerDayWindows: the hours of one calendar day in which play is allowed, up to MaxRanges
// ranges of minutes after that day's midnight, read from an INI value or a console word.
//
//   const FPlayTimeLedgerDayWindowsParse Parsed = FPlayTimeLedgerDayWindows::Parse(TEXT("07:00-12:00,20:00-01:00"));
//   // Parsed.Windows: [420, 720) and [1200, 1500); a range may end up to a day after it starts,
//   // so 20:00-01:00 covers this evening and the first hour of the next day.
//
// "any" is the whole day, "none" no range at all. Ranges are kept sorted by start; ranges that touch
// or overlap are merged wherever the merged range can still be written as one HH:MM-HH:MM.
#pragma once

#include "Containers/Optional.h"
#include "CoreTypes.h"
#include "PlayTimeLedgerApi.h"
#include "Strings/String.h"

struct FPlayTimeLedgerDayWindowsParse;

class PLAYTIMELEDGER_API FPlayTimeLedgerDayWindows
{
public:
    static constexpr int32 MaxRanges = 8;

    struct FRange
    {
        int16 StartMinute = 0; // 0 to 1439
        // After StartMinute and less than a day after it, or 1440 for a range from midnight to
        // midnight: the forms an HH:MM-HH:MM text can write.
        int16 EndMinute = 0;

        friend bool operator==(const FRange&, const FRange&) = default;
    };

    static FPlayTimeLedgerDayWindows Any();
    static FPlayTimeLedgerDayWindows None() { return FPlayTimeLedgerDayWindows(); }
    // "none", "any" or HH:MM-HH:MM ranges separated by commas, letter case and surrounding blanks
    // ignored. A range whose end is not after its start crosses midnight; equal ends are refused.
    static FPlayTimeLedgerDayWindowsParse Parse(const FString& Text);
    // What Parse takes, for messages: "HH:MM-HH:MM ranges separated by commas, any or none".
    static const TCHAR* ExpectedForm();

    int32 NumRanges() const { return Num; }
    const FRange& GetRange(int32 Index) const;
    // "none", "any" or the merged ranges, which Parse reads back to equal windows.
    FString ToString() const;

    bool operator==(const FPlayTimeLedgerDayWindows& Other) const;

private:
    // Sorts by start and merges ranges that touch or overlap, as far as they stay writable.
    void Normalize();

    FRange Ranges[MaxRanges] = {};
    int32 Num = 0;
};

// What Parse found, or why it refused the text: a fragment naming the bad part ("'25:00' is past
// 24:00"), for a Warning that also says what was expected.
struct FPlayTimeLedgerDayWindowsParse
{
    TOptional<FPlayTimeLedgerDayWindows> Windows;
    FString Error;
};
