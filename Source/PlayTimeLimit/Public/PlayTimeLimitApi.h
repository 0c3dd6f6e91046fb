// Export marker of the PlayTimeLimit library: the library is built with hidden visibility and a
// version script, so only what carries this marker (and InitializeModule) is visible to the game.
#pragma once

#include "CoreTypes.h"

#define PLAYTIMELIMIT_API DLLEXPORT
