/*
 * Lays a warning out as rows of a text box. Each free text is first wrapped to InnerWidth and then
 * boxed line by line, while the title row is padded directly. Wrapping and padding both count a
 * surrogate pair as one column, which keeps the right border aligned between rows.
 */
#include "DemoWarningPanel.h"

#include "GameTimeText.h"
#include "Strings/Char.h"

#include <cmath>

namespace
{
bool IsLowSurrogate(TCHAR Character)
{
    return Character >= 0xDC00 && Character <= 0xDFFF;
}

// Characters as the terminal shows them, near enough: a surrogate pair counts once.
int32 DisplayWidth(const FString& Text)
{
    int32 Width = 0;
    for (int32 Index = 0; Index < Text.Len(); ++Index)
    {
        Width += IsLowSurrogate(Text[Index]) ? 0 : 1;
    }
    return Width;
}

FString BorderLine()
{
    FString Line(TEXT("+"));
    // The two extra dashes cover the blanks that BoxedLine puts inside each border.
    for (int32 Index = 0; Index < FDemoWarningPanel::InnerWidth + 2; ++Index)
    {
        Line += TEXT('-');
    }
    return Line + TEXT("+");
}

FString BoxedLine(const FString& Content)
{
    FString Line(TEXT("| "));
    Line += Content;
    // Pads only: content wider than InnerWidth would push the border out, so callers wrap or size
    // it first.
    for (int32 Width = DisplayWidth(Content); Width < FDemoWarningPanel::InnerWidth; ++Width)
    {
        Line += TEXT(' ');
    }
    return Line + TEXT(" |");
}

void AddWrapped(TArray<FString>& Lines, const FString& Text)
{
    for (const FString& Part : FDemoWarningPanel::Wrap(Text, FDemoWarningPanel::InnerWidth))
    {
        Lines.Add(BoxedLine(Part));
    }
}

FString TitleLine(double GameSeconds)
{
    const FString Title(TEXT("PLAY TIME"));
    const FString Clock = FString(TEXT("game time ")) + FormatGameTime(GameSeconds);
    FString Content = Title;
    // The title's 9 characters and a clock such as "game time 03:00:01" with 18 leave 35 blanks of
    // the 62. Len() serves as the width because both parts are plain ASCII.
    for (int32 Width = Title.Len() + Clock.Len(); Width < FDemoWarningPanel::InnerWidth; ++Width)
    {
        Content += TEXT(' ');
    }
    return BoxedLine(Content + Clock);
}

// The index just past the last character that fits, preferring to end at a blank.
int32 FindBreak(const FString& Text, int32 Start, int32 Width)
{
    int32 End = Start;
    int32 Columns = 0;
    int32 LastBlank = INDEX_NONE;
    // A low surrogate is taken even when the line is full, so a pair is never split across two
    // lines.
    while (End < Text.Len() && (Columns < Width || IsLowSurrogate(Text[End])))
    {
        if (FChar::IsWhitespace(Text[End]))
        {
            LastBlank = End;
        }
        Columns += IsLowSurrogate(Text[End]) ? 0 : 1;
        ++End;
    }
    // For "aaa bbb" at width 5 the scan stops inside "bbb" and falls back to the blank at index 3.
    // At width 3 it stops on that blank, so the whole word fits. With no blank seen, the word is
    // cut at End.
    if (End == Text.Len() || FChar::IsWhitespace(Text[End]) || LastBlank == INDEX_NONE)
    {
        return End;
    }
    return LastBlank;
}
} // namespace

TArray<FString> FDemoWarningPanel::Wrap(const FString& Text, int32 Width)
{
    TArray<FString> Lines;
    // A width of 0 would let FindBreak return Start itself, and the loop in Wrap would not
    // advance.
    const int32 SafeWidth = Width > 0 ? Width : 1;
    int32 Start = 0;
    while (Start < Text.Len())
    {
        // Skipping leading blanks also guarantees progress: FindBreak could otherwise return a
        // blank at Start and yield an empty line forever.
        while (Start < Text.Len() && FChar::IsWhitespace(Text[Start]))
        {
            ++Start;
        }
        if (Start == Text.Len())
        {
            break;
        }
        const int32 End = FindBreak(Text, Start, SafeWidth);
        Lines.Add(Text.Mid(Start, End - Start).TrimStartAndEnd());
        Start = End;
    }
    return Lines;
}

FString FDemoWarningPanel::FormatRewardRate(float RewardRate)
{
    if (std::isnan(RewardRate))
    {
        return FString(TEXT("n/a"));
    }
    return FString::Printf(TEXT("%.0f%%"), static_cast<double>(RewardRate) * 100.0);
}

TArray<FString> FDemoWarningPanel::Format(const FDemoWarning& Warning)
{
    TArray<FString> Lines;
    Lines.Add(BorderLine());
    Lines.Add(TitleLine(Warning.GameSeconds));
    AddWrapped(Lines,
               FString::Printf(TEXT("%s has played for %d minutes."), *Warning.UserLabel, Warning.PlayTimeMinutes));
    AddWrapped(Lines, Warning.Text1);
    AddWrapped(Lines, Warning.Text2);
    AddWrapped(Lines, Warning.Text3);
    // Without this test an empty reason would still show a bare "Why:" row.
    if (!Warning.Reason.IsEmpty())
    {
        AddWrapped(Lines, FString(TEXT("Why: ")) + Warning.Reason);
    }
    AddWrapped(Lines, FString(TEXT("Rewards: ")) + FormatRewardRate(Warning.RewardRate));
    Lines.Add(BorderLine());
    return Lines;
}
