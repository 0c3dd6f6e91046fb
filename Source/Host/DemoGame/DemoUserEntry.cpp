/*
 * Turns one configuration text into a user entry: it is split at commas, then the fields are
 * checked from left to right and the first bad one ends the parse with its reason.
 */
#include "DemoUserEntry.h"

#include "Containers/Array.h"
#include "Strings/StrictValueParse.h"

namespace
{
TArray<FString> SplitFields(const FString& Text)
{
    TArray<FString> Fields;
    int32 Start = 0;
    for (int32 Index = 0; Index <= Text.Len(); ++Index)
    {
        // The extra pass at Text.Len() closes the last field, so even an empty text yields one
        // field and Fields[0] exists; testing the length first keeps Text[Index] in range.
        if (Index == Text.Len() || Text[Index] == TEXT(','))
        {
            Fields.Add(Text.Mid(Start, Index - Start).TrimStartAndEnd());
            Start = Index + 1;
        }
    }
    return Fields;
}
} // namespace

bool FDemoUserEntry::Parse(const FString& Text, FDemoUserEntry& OutEntry, FString& OutError)
{
    const TArray<FString> Fields = SplitFields(Text);
    // Filled locally so that a failed parse leaves OutEntry untouched; fields not given keep their
    // defaults.
    FDemoUserEntry Entry;
    if (Fields.Num() > 3)
    {
        OutError = TEXT("expected at most three fields: name, limited or unlimited, minutes played");
        return false;
    }
    Entry.Name = Fields[0];
    if (Entry.Name.IsEmpty())
    {
        OutError = TEXT("the name is empty");
        return false;
    }
    // A field that is present but blank, as in "Ann,", fails here instead of taking the default.
    if (Fields.Num() >= 2 && !FDemoUserEntry::ParseLimit(Fields[1], Entry.bLimited))
    {
        OutError = FString::Printf(TEXT("expected limited or unlimited, not \"%s\""), *Fields[1]);
        return false;
    }
    if (Fields.Num() >= 3 && !FStrictValueParse::Int32(Fields[2], 0, MaxMinutes, Entry.MinutesAlreadyPlayed))
    {
        OutError = FString::Printf(TEXT("expected minutes played as a whole number from 0 to %d, not \"%s\""),
                                   MaxMinutes, *Fields[2]);
        return false;
    }
    OutEntry = Entry;
    return true;
}
