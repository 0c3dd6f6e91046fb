// FLedgerRecordContext: what a ledger shares with its records, and all a record holds of its ledger:
// the settings and calendar, the writer, the texts, what each user was told today and their breaks,
// and the list of the records. The ledger makes one and builds every record with it:
//
//   FLedgerRecord* Record = new FLedgerRecord(FLedgerRecordStart{Context, UserId, Key, Slot, Day, Schedule});
//   Context->Add(*Record);                          // FindUser finds it; it leaves as it goes
//
// Game thread only. At shut-down the ledger detaches it: a record that game code still holds then
// finds no ledger (GetLedger() is null) and hands nothing more over.
#pragma once

#include "Containers/Array.h"
#include "Containers/HashMap.h"
#include "Notice/LedgerDayMarks.h"
#include "Online/UniqueNetId.h"
#include "PlayTimeLedgerNotice.h"
#include "PlayTimeLedgerTexts.h"
#include "Strings/String.h"
#include "Templates/SharedPointer.h"
#include "Time/LocalCalendar.h"

class FLedgerRecord;
class FLedgerRecordContext;
class FLedgerTextCatalog;
class FLedgerUserSchedule;
class FLedgerWriter;
class FPlayBreaks;
class FPlayTimeLedger;
class FPlayTimeLimitImpl;
class FPlayTimeLedgerUser;
struct FLedgerSlot;
struct FPlayTimeLedgerSettings;

// What one record is built with: its ledger's context, the user, the key and the slot the ledger made
// for them, the day the record starts in and the schedule it drives.
struct FLedgerRecordStart
{
    TSharedRef<FLedgerRecordContext> Context;
    FUniqueNetIdRef UserId;
    TSharedRef<const FString> UserKey;
    TSharedRef<FLedgerSlot> Slot;
    FCalendarDay Day;
    TSharedRef<FLedgerUserSchedule> Schedule;
};

class FLedgerRecordContext
{
public:
    FLedgerRecordContext(FPlayTimeLedger& InLedger, FPlayTimeLimitImpl& InService,
                         const TSharedRef<const FPlayTimeLedgerSettings>& InSettings, const FLocalCalendar& InCalendar,
                         const TSharedRef<FLedgerWriter>& InWriter,
                         const TSharedRef<const FLedgerTextCatalog>& InCatalog);

    // The ledger until it shut down, then null.
    FPlayTimeLedger* GetLedger() const { return Ledger; }
    // The ledger is going away first: its records stay, out of every list.
    void Detach();

    // Registration order until a record goes away: it leaves the list at once, the last record taking
    // its place.
    const TArray<FPlayTimeLedgerUser*>& GetUsers() const { return Users; }
    void Add(FLedgerRecord& Record);
    void Remove(FLedgerRecord& Record);
    // The earliest record of UserId still here, or null.
    FLedgerRecord* Find(const FUniqueNetId& UserId);
    // The key of UserId, the same object for every record of that user while the context lives.
    TSharedRef<const FString> FindOrAddKey(const FUniqueNetId& UserId);

    // A user's continuous play and due break go from one record to the next, so logged-out time
    // counts as break.
    void KeepBreaks(const FString& UserKey, const FPlayBreaks& Breaks);
    void TakeBreaks(const FString& UserKey, FPlayBreaks& OutBreaks) const;
    // Whether the exit request for this user and day is still to be made; marks it made.
    bool TakeExitRequest(const FString& UserKey, const FCalendarDay& Day);
    // The catalog language and locale for a user's own language (empty: the ledger's), the ledger's
    // when none serves it.
    void ResolveLanguage(const FString& UserLanguage, FString& OutLanguage, FString& OutLocale) const;

    // The ledger's broadcasts: nothing once it is detached.
    void RaiseNotice(const FPlayTimeLedgerNotice& Notice);
    void RequestExit(const FPlayTimeLedgerNotice& Notice);
    void BuildTexts(const FUniqueNetId& UserId, const FPlayTimeLedgerNotice& Notice, FPlayTimeLedgerTexts& OutTexts);

    FPlayTimeLimitImpl& Service;
    const TSharedRef<const FPlayTimeLedgerSettings> Settings;
    const FLocalCalendar Calendar;
    const TSharedRef<FLedgerWriter> Writer;
    // The ledger's texts, which a record that outlives the ledger keeps using.
    const TSharedRef<const FLedgerTextCatalog> Catalog;
    // What each user was told today, across their records.
    FLedgerDayMarks DayMarks;

private:
    FPlayTimeLedger* Ledger;
    TArray<FPlayTimeLedgerUser*> Users;
    // A record's id in the index below, the record's own, which it outlives.
    struct FRecordId
    {
        const FUniqueNetId* Id;
        bool operator==(const FRecordId& Other) const { return *Id == *Other.Id; }
        bool operator==(const FUniqueNetId& Other) const { return *Id == Other; }
        friend uint32 GetTypeHash(const FRecordId& Key) { return Key.Id->GetHash(); }
    };
    // Each id's record, the earliest made winning; RecordsShadowed counts the later records of an id
    // that has one (game code kept an old record while the user registered again).
    THashMap<FRecordId, FLedgerRecord*> RecordsById;
    int32 RecordsShadowed = 0;
    // Every user key this context made; increments point at them, so they stay until the writer stops.
    THashMap<FString, TSharedRef<const FString>> Keys;
    THashMap<FString, TSharedRef<const FPlayBreaks>> BreaksOfGoneRecords;
    // [PlayTimeLedger] Language, else the process's locale, as a catalog language and a locale.
    FString DefaultLanguage;
    FString DefaultLocale;
};
