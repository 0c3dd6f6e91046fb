// The sentences a limited user reads about play windows, for the record's warning texts.
//
//   WindowReopensText(State, LocalNow);   // "Play is allowed again at 07:00."
//   WindowEndsText(State.NextChange...);  // "Play time ends at 21:00."
#pragma once

#include "CoreTypes.h"
#include "Schedule/WeekWindows.h"
#include "Strings/String.h"

// "Play is not allowed now." while a window is closed.
FString WindowClosedText();
// For a closed window: when it opens, with the weekday when that is later than tomorrow ("Play is
// allowed again on Monday at 07:00."), or that no day allows play.
FString WindowReopensText(const FWindowState& State, int64 LocalNow);
// The warning before a window closes at CloseLocal (local seconds).
FString WindowEndsText(int64 CloseLocal);
