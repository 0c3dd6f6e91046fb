// The three warning texts of a ledger record, built in the user's language whenever the record's
// notice (PlayTimeLedgerNotice.h) changes in a way the texts show. In English they read
//
//   "You have played 50 minutes today."
//   "10 minutes left today." / "This week's play time is used up." / "Play is not allowed now."
//   "Tomorrow's play time starts at 4:00 AM." / "Play time starts again on Monday at 4:00 AM."
//
// from the ICU MessageFormat catalogs of Config/Localization (en, de, fr, es, ja, zh-Hans), built in;
// a game adds languages or overrides ids with a folder of its own ([PlayTimeLedger] GameLocalization,
// a "<language>.ini" per language, section [PlayTimeLedgerTexts]). The language is the user's own
// (FPlayTimeLedger::SetLanguage), else [PlayTimeLedger] Language, else the process's locale (LANG),
// else "en"; an id the language lacks falls back to English with one Warning.
//
// Game code has the last word through FPlayTimeLedger::OnBuildTexts, called with the catalog's
// texts already in OutTexts; it runs on the game thread from the record's Tick and must not register
// or unregister users.
#pragma once

#include "Delegates/Delegate.h"
#include "Online/UniqueNetId.h"
#include "PlayTimeLedgerNotice.h"
#include "Strings/String.h"

struct FPlayTimeLedgerTexts
{
    FString Played;
    FString Left;
    FString Reset;
};

using FOnBuildLedgerTexts =
    TDelegate<void(const FUniqueNetId& UserId, const FPlayTimeLedgerNotice& Notice, FPlayTimeLedgerTexts& OutTexts)>;
