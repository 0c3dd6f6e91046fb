// FLedgerStoreSeam: where a ledger gets its store, and the one place a test puts a store of its own
// (one that fails, watches or waits on cue) in the place of the one the settings name:
//
//   FLedgerStoreSeam::UseForNextLedger(MakeShared<FFullDiskStore>(FLedgerStoreSeam::MakeStore(Settings)));
//   FPlayTimeLedger Ledger(Service, Settings);          // on the full-disk store
//
// Exported for the tests that link the module; a private header, so no game reaches it. Game thread.
#pragma once

#include "PlayTimeLedgerApi.h"
#include "Templates/SharedPointer.h"

class ILedgerStore;
struct FPlayTimeLedgerSettings;

struct PLAYTIMELEDGER_API FLedgerStoreSeam
{
    // The store Settings name, not yet opened: the SQLite file Database (or ":memory:"), with
    // Store=postgres the server ConnectionString names, with Store=server the family server.
    static TSharedRef<ILedgerStore> MakeStore(const FPlayTimeLedgerSettings& Settings);
    // The next ledger made opens Store, whatever its settings name.
    static void UseForNextLedger(const TSharedRef<ILedgerStore>& Store);
    // The store a ledger being made opens: the one UseForNextLedger left, once, else MakeStore's.
    static TSharedRef<ILedgerStore> TakeStore(const FPlayTimeLedgerSettings& Settings);
};
