/*
 * Chooses the store a ledger opens. MakeStore builds one from the settings, with SQLite for any
 * value other than Postgres or Server, while TakeStore first hands out a store left by
 * UseForNextLedger.
 */
#include "Store/LedgerStoreSeam.h"

#include "PlayTimeLedgerSettings.h"
#include "Store/Postgres/PostgresLedgerStore.h"
#include "Store/Server/ServerLedgerStore.h"
#include "Store/SqliteLedgerStore.h"

namespace
{
TSharedPtr<ILedgerStore>& NextLedgerStore()
{
    static TSharedPtr<ILedgerStore> Store;
    return Store;
}
} // namespace

TSharedRef<ILedgerStore> FLedgerStoreSeam::MakeStore(const FPlayTimeLedgerSettings& Settings)
{
    if (Settings.Store == EPlayTimeLedgerStore::Postgres)
    {
        return MakeShared<FPostgresLedgerStore>(Settings.ConnectionString);
    }
    if (Settings.Store == EPlayTimeLedgerStore::Server)
    {
        return MakeShared<FServerLedgerStore>(Settings.ServerUrl, Settings.DeviceTokenPath);
    }
    return MakeShared<FSqliteLedgerStore>(Settings.Database);
}

void FLedgerStoreSeam::UseForNextLedger(const TSharedRef<ILedgerStore>& Store)
{
    // A second call before a ledger takes the store replaces the first.
    NextLedgerStore() = Store;
}

TSharedRef<ILedgerStore> FLedgerStoreSeam::TakeStore(const FPlayTimeLedgerSettings& Settings)
{
    TSharedPtr<ILedgerStore>& Next = NextLedgerStore();
    if (!Next.IsValid())
    {
        return MakeStore(Settings);
    }
    // Next refers to the shared slot itself, so the store is held here before Reset empties it.
    const TSharedRef<ILedgerStore> Store = Next.ToSharedRef();
    Next.Reset();
    return Store;
}
