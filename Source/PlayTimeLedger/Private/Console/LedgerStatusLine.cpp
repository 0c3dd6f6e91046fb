#include "Console/LedgerStatusLine.h"

#include "PlayTimeLedgerUser.h"

namespace
{
FString NumberOrNone(const TOptional<int32>& Value)
{
    return Value.IsSet() ? FString::Printf(TEXT("%d"), Value.GetValue()) : FString(TEXT("none"));
}

const TCHAR* ActivityWord(const FPlayTimeLedgerUser& Record)
{
    if (Record.IsPaused())
    {
        return TEXT("paused");
    }
    return Record.IsIdle() ? TEXT("idle") : TEXT("active");
}
} // namespace

FString FLedgerStatusLine::Build(const FPlayTimeLedgerUser& Record)
{
    return FString::Printf(TEXT("User [%s] day %s played %d min budget %s bonus %d left %s limited %s %s"),
                           *Record.GetUserKey(), *Record.GetDay().ToString(), Record.GetPlayTimeMinutes(),
                           *NumberOrNone(Record.GetBudgetMinutes()), Record.GetBonusMinutesToday(),
                           *NumberOrNone(Record.GetMinutesLeftToday()),
                           Record.HasTimeLimit() ? TEXT("true") : TEXT("false"), ActivityWord(Record));
}
