/*
 * Reads the notice settings: the minutes left at which to warn, the language and the game's
 * localization. Each key is optional, and a missing one leaves what the caller's struct already
 * held. The warning list is taken whole or not at all, while the two texts are only trimmed, with
 * no check here that they name anything usable.
 */
#include "PlayTimeLedgerNoticeSettings.h"

#include "PlayTimeLedgerLog.h"
#include "Strings/StrictValueParse.h"

namespace
{
constexpr const TCHAR* Section = TEXT("PlayTimeLedger");

// Whole minutes, descending, each within 1 to MaxWarningMinutes; false for anything else.
bool ReadWarningMinutes(const FString& Text, TArray<int32>& Out)
{
    TArray<FString> Items;
    if (!FStrictValueParse::List(Text, Items) || Items.Num() > FPlayTimeLedgerNoticeSettings::MaxWarnings)
    {
        return false;
    }
    TArray<int32> Minutes;
    for (const FString& Item : Items)
    {
        int32 Value = 0;
        // Equal neighbours fail too: 10,5,1 passes, but in 10,10,5 the second 10 is not below the
        // last one kept, so the whole list is refused.
        if (!FStrictValueParse::Int32(Item, 1, FPlayTimeLedgerNoticeSettings::MaxWarningMinutes, Value,
                                      ENumberSyntax::Typed) ||
            (!Minutes.IsEmpty() && Value >= Minutes.Last()))
        {
            return false;
        }
        Minutes.Add(Value);
    }
    // Written only once every item has passed, so a refused list leaves Out untouched.
    Out = std::move(Minutes);
    return true;
}
} // namespace

void FPlayTimeLedgerNoticeSettings::Read(const FConfigCacheIni& Config, const FString& Filename,
                                         FPlayTimeLedgerNoticeSettings& Out)
{
    FString Text;
    if (Config.GetString(Section, TEXT("BudgetWarningMinutes"), Text, Filename) &&
        !ReadWarningMinutes(Text, Out.BudgetWarningMinutes))
    {
        CORE_LOG(LogPlayTimeLedger, Error,
                 TEXT("%s [%s] BudgetWarningMinutes=%s: expected up to %d descending whole minutes from 1 to %d, "
                      "such as 10,5,1; 10,5,1 applies"),
                 *Config.GetSourceName(Section, TEXT("BudgetWarningMinutes"), Filename), Section, *Text, MaxWarnings,
                 MaxWarningMinutes);
        // Taken from a fresh struct, so the default applies even if Out came in with other
        // minutes.
        Out.BudgetWarningMinutes = FPlayTimeLedgerNoticeSettings().BudgetWarningMinutes;
    }
    if (Config.GetString(Section, TEXT("Language"), Text, Filename))
    {
        Out.Language = Text.TrimStartAndEnd();
    }
    if (Config.GetString(Section, TEXT("GameLocalization"), Text, Filename))
    {
        Out.GameLocalization = Text.TrimStartAndEnd();
    }
}
