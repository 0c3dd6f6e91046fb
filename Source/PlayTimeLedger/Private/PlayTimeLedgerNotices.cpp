// The ledger's side of notices: broadcasting them and the exit requests they bring, the day's marks
// of what each user was told, and the language of each user's texts.
#include "Notice/LedgerDayMarks.h"
#include "PlayTimeLedger.h"
#include "PlayTimeLedgerLog.h"
#include "PlayTimeLimitImpl.h"
#include "Texts/LedgerTextCatalog.h"

bool FPlayTimeLedger::TakeExitRequest(const FString& UserKey, const FCalendarDay& Day)
{
    // Any mark other than 0 counts as a pending exit request for that user and day.
    return DayMarks->Take(UserKey, Day, FLedgerDayMarks::ExitRequestMark) != 0;
}

void FPlayTimeLedger::RaiseNotice(const FPlayTimeLedgerNotice& Notice)
{
    OnNotice.Broadcast(Notice);
}

void FPlayTimeLedger::RequestExit(const FPlayTimeLedgerNotice& Notice)
{
    // Listeners hear of the request before the service is asked to exit, so they can still act on
    // the notice.
    OnExitRequest.Broadcast(Notice);
    Service.GameExitByRequest();
}

void FPlayTimeLedger::ResolveLanguage(const FString& UserLanguage, FString& OutLanguage, FString& OutLocale) const
{
    // An empty user language skips the catalog and the warning below, since having no preference
    // is not a mistake.
    const FString Language = UserLanguage.IsEmpty() ? FString() : Catalog->Resolve(UserLanguage);
    if (Language.IsEmpty())
    {
        if (!UserLanguage.IsEmpty())
        {
            CORE_LOG(LogPlayTimeLedger, Warning, TEXT("No texts in the language %s; %s applies"), *UserLanguage,
                     *DefaultLanguage);
        }
        OutLanguage = DefaultLanguage;
        OutLocale = DefaultLocale;
        return;
    }
    OutLanguage = Language;
    // Built from the language as the user gave it, not from the catalog's match, so the locale can
    // differ from OutLanguage.
    OutLocale = FLedgerTextCatalog::LocaleTag(UserLanguage);
}

bool FPlayTimeLedger::RaiseRequestAnswered(const FUniqueNetId& UserId, int32 GrantedMinutes, const FString& Note)
{
    // Without a record for the user nothing is raised, and false tells the caller so.
    FPlayTimeLedgerUser* Record = FindUser(UserId);
    if (!Record)
    {
        return false;
    }
    Record->RaiseRequestAnswered(GrantedMinutes, Note);
    return true;
}
