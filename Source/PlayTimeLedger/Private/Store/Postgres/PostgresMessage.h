// PostgresMessageLine: a libpq or server message as one log line: UTF-8 to UTF-16, line breaks
// folded into spaces, trailing white space dropped (libpq ends its messages with a newline).
#pragma once

#include "Strings/String.h"

FString PostgresMessageLine(const char* Message);
