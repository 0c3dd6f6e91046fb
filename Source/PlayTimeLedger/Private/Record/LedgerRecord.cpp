/*
 * Ties a record's lifetime to the ledger's list.
 */
#include "Record/LedgerRecord.h"

#include "Record/LedgerRecordContext.h"
#include "Record/LedgerUserSchedule.h"

FLedgerRecord::FLedgerRecord(const FLedgerRecordStart& Start)
    : FPlayTimeLedgerUser(Start), Context(Start.Context), Schedule(Start.Schedule)
{}

FLedgerRecord::~FLedgerRecord()
{
    // Runs before the base is destroyed, while UserId, which Remove needs, still exists.
    Context->Remove(*this);
}
