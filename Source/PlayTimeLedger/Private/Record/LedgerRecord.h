// FLedgerRecord: a ledger's own view of one of its records: FPlayTimeLedgerUser with the calls only
// the ledger and its console make (grants, settings, the schedule STATUS shows) and its place in the
// ledger's list. Every record a ledger makes is one, so what FindUser and GetUsers give is one too:
//
//   FLedgerRecord::Of(*Ledger.FindUser(UserId)).GetSchedule().DescribeWindow();
#pragma once

#include "PlayTimeLedgerUser.h"
#include "Templates/SharedPointer.h"

class FLedgerRecordContext;
class FLedgerUserSchedule;
struct FLedgerRecordStart;

class FLedgerRecord final : public FPlayTimeLedgerUser
{
public:
    explicit FLedgerRecord(const FLedgerRecordStart& Start);
    // Leaves the ledger's list, while the ledger is there.
    ~FLedgerRecord() override;

    static FLedgerRecord& Of(FPlayTimeLedgerUser& Record) { return static_cast<FLedgerRecord&>(Record); }
    static const FLedgerRecord& Of(const FPlayTimeLedgerUser& Record)
    {
        return static_cast<const FLedgerRecord&>(Record);
    }

    using FPlayTimeLedgerUser::GetBudgetLeft;
    // Windows and the week's and month's minutes, for the console.
    const FLedgerUserSchedule& GetSchedule() const { return *Schedule; }
    using FPlayTimeLedgerUser::GrantBonusMinutes;
    using FPlayTimeLedgerUser::NotifyActivity;
    using FPlayTimeLedgerUser::RaiseRequestAnswered;
    using FPlayTimeLedgerUser::RequestGrace;
    using FPlayTimeLedgerUser::SetPaused;
    using FPlayTimeLedgerUser::SetSettings;

    // The record's place in the ledger's list, INDEX_NONE while it is in none.
    int32 ListIndex = INDEX_NONE;

private:
    const TSharedRef<FLedgerRecordContext> Context;
    // The record's own, which it drives.
    const TSharedRef<const FLedgerUserSchedule> Schedule;
};
