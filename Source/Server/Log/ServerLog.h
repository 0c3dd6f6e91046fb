// The server's log: one line per event on standard error, "2027-01-02T10:00:00Z warning message".
// Callers never pass a password, a token or a connection password: a connection string goes in its
// masked form, a token never.
//
//   ServerLog(ELogLevel::Info, "listening on http://127.0.0.1:8470");
#pragma once

#include <string>

enum class ELogLevel
{
    Info,
    Warning,
    Error,
};

// Safe from any thread; each line is written whole.
void ServerLog(ELogLevel Level, const std::string& Message);
