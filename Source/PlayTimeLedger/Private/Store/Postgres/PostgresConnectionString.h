// FPostgresConnectionString: a libpq connection string (key=value or postgresql:// URI) read once,
// for opening connections and for logs. Masked() shows every secret option (the password) as
// "********", so the text may go into any log line; the password itself goes only to libpq.
//
//   const FPostgresConnectionString Target(ConnectionStringFromIni);
//   if (!Target.IsValid()) { CORE_LOG(LogFoo, Warning, TEXT("%s"), *Target.GetError()); }
//
// A password may also come from PGPASSWORD or a passfile: libpq reads those itself, we never do.
#pragma once

#include "Containers/Array.h"
#include "Strings/String.h"

class FPostgresConnectionString
{
public:
    explicit FPostgresConnectionString(const FString& Text);

    bool IsValid() const { return bValid; }
    // Why the text could not be read; never quotes the text, which may hold a password.
    const FString& GetError() const { return Error; }
    // The options as key=value pairs, secrets masked; "(unreadable)" when the text is not valid.
    const FString& GetMasked() const { return Masked; }

    // Null-terminated keyword and value arrays for PQconnectStartParams, valid while this object
    // lives and is not moved. Options the text leaves unset (nor their libpq environment variables,
    // PGCONNECT_TIMEOUT and PGOPTIONS) are added: connect_timeout=5, TCP keep-alives (keepalives=1,
    // keepalives_idle=30, keepalives_interval=10, keepalives_count=3) and a server-side statement
    // timeout of 8 s in options ("-c statement_timeout=8s", appended to the user's options when those
    // set none). What the user set is kept as it is.
    const char* const* GetKeywords() const { return KeywordPointers.GetData(); }
    const char* const* GetValues() const { return ValuePointers.GetData(); }

    // How long one host may take to connect, as libpq reads connect_timeout; 0: no limit (the user's
    // connect_timeout=0), or a text libpq refuses anyway.
    double GetConnectTimeoutSeconds() const;

    FPostgresConnectionString(const FPostgresConnectionString&) = delete;
    FPostgresConnectionString& operator=(const FPostgresConnectionString&) = delete;

private:
    void AddOption(const char* Keyword, const char* Value, bool bSecret);

    bool bValid = false;
    FString Error;
    FString Masked;
    TArray<FUtf8String> Keywords;
    TArray<FUtf8String> Values;
    TArray<const char*> KeywordPointers;
    TArray<const char*> ValuePointers;
};
