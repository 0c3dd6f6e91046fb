// The demo game's settings from the engine configuration: its users (LoginUsersFromConfig) and whose
// records the service makes.
#include "Config/ConfigCacheIni.h"
#include "DemoGameLog.h"
#include "DemoGameModule.h"
#include "DemoUserEntry.h"

int32 FDemoGameModule::LoginUsersFromConfig()
{
    // Without a configuration nobody is logged in, and that is no error.
    if (!GConfig)
    {
        return 0;
    }
    TArray<FString> Entries;
    GConfig->GetArray(TEXT("DemoGame"), TEXT("User"), Entries, GEngineIni);
    int32 NextUserNum = 0;
    for (const FString& Text : Entries)
    {
        FDemoUserEntry Entry;
        FString Error;
        if (!FDemoUserEntry::Parse(Text, Entry, Error))
        {
            CORE_LOG(LogDemoGame, Warning, TEXT("[DemoGame] User=%s: %s; entry skipped"), *Text, *Error);
            continue;
        }
        // The loop goes on when the numbers run out, so the remaining entries are reported one by
        // one instead of vanishing silently.
        if (NextUserNum >= MAX_LOCAL_PLAYERS)
        {
            CORE_LOG(LogDemoGame, Warning,
                     TEXT("[DemoGame] User=%s: all %d local user numbers are taken; entry skipped"), *Text,
                     MAX_LOCAL_PLAYERS);
            continue;
        }
        // LoginUser reports its own refusals (a name given twice, above all).
        if (LoginUser(NextUserNum, Entry.Name, Entry.MinutesAlreadyPlayed, Entry.bLimited))
        {
            // Moves on only after a successful login, so numbers have no gaps and the final value
            // is also the count. With three entries and a bad second one, the third becomes user 1
            // and the answer is 2.
            ++NextUserNum;
        }
    }
    return NextUserNum;
}

bool FDemoGameModule::ReadWantsLedgerRecords() const
{
    FString Records;
    // A missing key quietly means the game's own records.
    if (!GConfig || !GConfig->GetString(TEXT("DemoGame"), TEXT("Records"), Records, GEngineIni))
    {
        return false;
    }
    if (Records.Equals(FString(TEXT("Ledger")), ESearchCase::IgnoreCase))
    {
        return true;
    }
    // An unknown value ends in the same answer as "Demo", but with a warning, so a misspelt
    // "Ledger" does not go unnoticed.
    if (!Records.Equals(FString(TEXT("Demo")), ESearchCase::IgnoreCase))
    {
        CORE_LOG(LogDemoGame, Warning,
                 TEXT("[DemoGame] Records=%s: expected Demo or Ledger; the game's own records count"), *Records);
    }
    return false;
}
