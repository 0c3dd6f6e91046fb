// The ledger's side of its records: their list, the keys and breaks they share, and the broadcasts of
// their notices and exit requests.
#include "Record/LedgerRecordContext.h"

#include "PlayTimeLedger.h"
#include "PlayTimeLedgerLog.h"
#include "PlayTimeLimitImpl.h"
#include "Record/LedgerRecord.h"
#include "Schedule/PlayBreaks.h"
#include "Texts/LedgerTextCatalog.h"

FLedgerRecordContext::FLedgerRecordContext(FPlayTimeLedger& InLedger, FPlayTimeLimitImpl& InService,
                                           const TSharedRef<const FPlayTimeLedgerSettings>& InSettings,
                                           const FLocalCalendar& InCalendar, const TSharedRef<FLedgerWriter>& InWriter,
                                           const TSharedRef<const FLedgerTextCatalog>& InCatalog)
    : Service(InService), Settings(InSettings), Calendar(InCalendar), Writer(InWriter), Catalog(InCatalog),
      Ledger(&InLedger)
{
    const FLedgerLanguage Language = ChooseDefaultLanguage(*Catalog, Settings->Notices.Language);
    DefaultLanguage = Language.Catalog;
    DefaultLocale = Language.Locale;
}

// Clearing each ListIndex matters as much as emptying the lists: a record destroyed later still
// calls Remove, which returns early on INDEX_NONE instead of looking itself up in an empty array.
// With Ledger null, the notice, exit and text calls below do nothing.
void FLedgerRecordContext::Detach()
{
    Ledger = nullptr;
    for (FPlayTimeLedgerUser* Record : Users)
    {
        FLedgerRecord::Of(*Record).ListIndex = INDEX_NONE;
    }
    Users.Empty();
    RecordsById.Empty();
    RecordsShadowed = 0;
}

// Each record goes into Users, but only the first of an id goes into the index; a later one is
// just counted. The index key points at the record's own UserId, so the entry must be gone before
// that record is destroyed.
void FLedgerRecordContext::Add(FLedgerRecord& Record)
{
    Record.ListIndex = Users.Add(&Record);
    const FRecordId Id{&*Record.UserId};
    if (RecordsById.Find(Id))
    {
        ++RecordsShadowed;
    }
    else
    {
        RecordsById.Add(Id, &Record);
    }
}

void FLedgerRecordContext::Remove(FLedgerRecord& Record)
{
    // The last record fills the gap, so a record going away costs the same however many there are.
    const int32 Index = Record.ListIndex;
    // Never added, already removed, or detached: there is nothing to undo.
    if (Index == INDEX_NONE)
    {
        return;
    }
    check(Users[Index] == &Record);
    // Without shrinking, as the service's registry: a shrink's large allocation swept the allocator over
    // every record freed before.
    Users.RemoveAtSwap(Index, false);
    // Removing index 1 of 4 moves the record at 3 to 1, so its ListIndex must follow. When the
    // last record itself was removed, Index equals Num and nothing moved.
    if (Index < Users.Num())
    {
        FLedgerRecord::Of(*Users[Index]).ListIndex = Index;
    }
    Record.ListIndex = INDEX_NONE;

    const FRecordId Id{&*Record.UserId};
    FLedgerRecord** Indexed = RecordsById.Find(Id);
    check(Indexed);
    // The index holds another record of this id, so this one was a counted extra and the entry
    // stays.
    if (*Indexed != &Record)
    {
        --RecordsShadowed;
        return;
    }
    // Removed even when another record takes over, because the key points into the record that is
    // going away; the new entry gets the other record's id as its key.
    RecordsById.Remove(Id);
    if (RecordsShadowed == 0)
    {
        return;
    }
    // Rare: a later record of the same id takes over.
    for (FPlayTimeLedgerUser* Other : Users)
    {
        if (*Other->UserId == *Record.UserId)
        {
            RecordsById.Add(FRecordId{&*Other->UserId}, &FLedgerRecord::Of(*Other));
            --RecordsShadowed;
            return;
        }
    }
}

FLedgerRecord* FLedgerRecordContext::Find(const FUniqueNetId& UserId)
{
    FLedgerRecord* const* Record = RecordsById.FindAs(UserId);
    return Record ? *Record : nullptr;
}

// The id's type is part of the key, as in "Local:Ann", so equal id strings of two types stay
// apart. A known key returns the stored object rather than an equal copy.
TSharedRef<const FString> FLedgerRecordContext::FindOrAddKey(const FUniqueNetId& UserId)
{
    const FString Text = UserId.GetType().ToString() + TEXT(":") + UserId.ToString();
    if (const TSharedRef<const FString>* Key = Keys.Find(Text))
    {
        return *Key;
    }
    return Keys.Add(Text, MakeShared<const FString>(Text));
}

// Stores a copy, so the breaks outlive the record that hands them over.
void FLedgerRecordContext::KeepBreaks(const FString& UserKey, const FPlayBreaks& Breaks)
{
    BreaksOfGoneRecords.Add(UserKey, MakeShared<const FPlayBreaks>(Breaks));
}

// Leaves OutBreaks as it was when nothing is kept for the key. The kept entry is copied and stays
// in the map.
void FLedgerRecordContext::TakeBreaks(const FString& UserKey, FPlayBreaks& OutBreaks) const
{
    if (const TSharedRef<const FPlayBreaks>* Kept = BreaksOfGoneRecords.Find(UserKey))
    {
        OutBreaks = **Kept;
    }
}

// Marked by user key and day, not by record, so a user's several records share the mark.
bool FLedgerRecordContext::TakeExitRequest(const FString& UserKey, const FCalendarDay& Day)
{
    return DayMarks.Take(UserKey, Day, FLedgerDayMarks::ExitRequestMark) != 0;
}

void FLedgerRecordContext::ResolveLanguage(const FString& UserLanguage, FString& OutLanguage, FString& OutLocale) const
{
    // An empty user language takes the defaults silently; one that the catalog cannot resolve
    // takes them too, but with a warning. Otherwise the locale comes from the user's own language,
    // not from the catalog language chosen for it.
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
    OutLocale = FLedgerTextCatalog::LocaleTag(UserLanguage);
}

void FLedgerRecordContext::RaiseNotice(const FPlayTimeLedgerNotice& Notice)
{
    if (Ledger)
    {
        Ledger->OnNotice.Broadcast(Notice);
    }
}

void FLedgerRecordContext::RequestExit(const FPlayTimeLedgerNotice& Notice)
{
    if (Ledger)
    {
        // Listeners hear of the exit before the service is asked for it.
        Ledger->OnExitRequest.Broadcast(Notice);
        Service.GameExitByRequest();
    }
}

void FLedgerRecordContext::BuildTexts(const FUniqueNetId& UserId, const FPlayTimeLedgerNotice& Notice,
                                      FPlayTimeLedgerTexts& OutTexts)
{
    // Without a bound handler OutTexts keeps what the caller put in; a handler gets those texts
    // and may change them.
    if (Ledger && Ledger->OnBuildTexts.IsBound())
    {
        Ledger->OnBuildTexts.Execute(UserId, Notice, OutTexts);
    }
}
