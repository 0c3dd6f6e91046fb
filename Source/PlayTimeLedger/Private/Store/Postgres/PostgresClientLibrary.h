// The PostgreSQL client library stays mapped for the life of the process once the ledger is loaded.
// Its dependencies (TLS and GSS libraries) keep thread-local state and run constructors that are not
// meant to be undone, so unloading them with the ledger at every module reload leaves stale
// thread-local blocks behind. The ledger itself still unloads for real.
#pragma once

struct FPostgresClientLibrary
{
    // Marks the already-loaded client library as never to be unloaded; loads nothing.
    static void KeepLoaded();
};
