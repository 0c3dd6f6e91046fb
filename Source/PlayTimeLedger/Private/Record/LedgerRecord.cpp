#include "Record/LedgerRecord.h"

#include "Record/LedgerRecordContext.h"
#include "Record/LedgerUserSchedule.h"

FLedgerRecord::FLedgerRecord(const TSharedRef<FLedgerRecordContext>& InContext, const FUniqueNetIdRef& InUserId,
                             const TSharedRef<const FString>& InUserKey, const TSharedRef<FLedgerSlot>& InSlot,
                             const FCalendarDay& Day)
    : FLedgerRecord(InContext, InUserId, InUserKey, InSlot, Day, MakeShared<FLedgerUserSchedule>())
{}

FLedgerRecord::FLedgerRecord(const TSharedRef<FLedgerRecordContext>& InContext, const FUniqueNetIdRef& InUserId,
                             const TSharedRef<const FString>& InUserKey, const TSharedRef<FLedgerSlot>& InSlot,
                             const FCalendarDay& Day, const TSharedRef<FLedgerUserSchedule>& InSchedule)
    : FPlayTimeLedgerUser(InContext, InUserId, InUserKey, InSlot, Day, InSchedule), Context(InContext),
      Schedule(InSchedule)
{}

FLedgerRecord::~FLedgerRecord()
{
    Context->Remove(*this);
}
