// The three texts of a ledger record, in a language, from the notice that describes its state: what
// was played, what is left (naming the binding period, or the break) and when play next ends, resets or
// starts again ("starts again" only while play is not allowed).
//
//   FPlayTimeLedgerTexts Texts;
//   BuildNoticeTexts(*Catalog, TEXT("de"), TEXT("de-AT"), Notice, false, Texts);
//   // "Du hast heute 50 Minuten gespielt." "Heute bleiben noch 10 Minuten." "Die Spielzeit ..."
//
// Formats with ICU: call it when the notice changes, never per frame.
#pragma once

#include "PlayTimeLedgerNotice.h"
#include "PlayTimeLedgerTexts.h"

class FLedgerTextCatalog;

// Language names the catalog, Locale the formats of numbers and times. With bTellAnswer the first text
// tells the answer to a request, or the grace given (Notice.GrantedMinutes, by Notice.Reason), instead
// of the minutes played.
void BuildNoticeTexts(const FLedgerTextCatalog& Catalog, const FString& Language, const FString& Locale,
                      const FPlayTimeLedgerNotice& Notice, bool bTellAnswer, FPlayTimeLedgerTexts& OutTexts);
