// FPlayTimeLedgerNoticeSettings: the keys of [PlayTimeLedger] that shape the ledger's notices and
// texts, read with the ledger's other settings (FPlayTimeLedgerSettings::Notices).
//
//   [PlayTimeLedger]
//   BudgetWarningMinutes=10,5,1     ; a BudgetLow notice this many minutes before the binding limit
//                                   ; ends, each once per user and day; descending, 1 to 1440
//   Language=de                     ; users without a language of their own; absent: LANG, else en
//   GameLocalization=Game/Localization   ; the game's "<language>.ini" catalogs; their ids win
//
// A bad BudgetWarningMinutes logs an Error and keeps the default list; a language no catalog serves
// reads as English, with one Warning per text id.
#pragma once

#include "Config/ConfigCacheIni.h"
#include "Containers/Array.h"
#include "PlayTimeLedgerApi.h"
#include "Strings/String.h"

struct PLAYTIMELEDGER_API FPlayTimeLedgerNoticeSettings
{
    static constexpr int32 MaxWarningMinutes = 24 * 60;
    // Each warning is a mark of the user's day, and a day has room for this many.
    static constexpr int32 MaxWarnings = 16;

    TArray<int32> BudgetWarningMinutes{10, 5, 1};
    FString Language;
    FString GameLocalization;

    static void Read(const FConfigCacheIni& Config, const FString& Filename, FPlayTimeLedgerNoticeSettings& Out);
};
