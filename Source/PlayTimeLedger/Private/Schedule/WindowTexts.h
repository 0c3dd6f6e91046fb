// The play-window sentences of the default texts: while a window is closed the second text says so
// and the third when play opens again; in the minutes before a close the third says when it ends.
//
//   "Play is not allowed now."   "Play is allowed again at 07:00."
//   "Play is allowed again on Friday at 20:00."   "Play time ends at 21:00."
#pragma once

#include "PlayTimeLedgerTexts.h"

// Leaves the texts alone while the state shows an open window that does not end soon.
void ApplyWindowTexts(const FPlayTimeLedgerTextState& State, FPlayTimeLedgerTexts& OutTexts);
