// A ledger test run once on a SQLite file and once on a PostgreSQL database of its own (skipped
// without a server), each with an outbox, and a store it can break and mend between sessions.
//
//   class FMyTest : public FLedgerEachStoreTest {};
//   TEST_P(FMyTest, ...) { BreakStore(); ...; MendStore(); ... }
//   PTL_LEDGER_ON_EACH_STORE(FMyTest);
#pragma once

#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "PlayTimeLedger/Store/Postgres/PostgresTestDatabase.h"

#include <fstream>
#include <memory>
#include <ostream>

struct FLedgerStoreKind
{
    const char* Name;
    bool bPostgres;
};

inline void PrintTo(const FLedgerStoreKind& Kind, std::ostream* Out)
{
    *Out << Kind.Name;
}

inline constexpr FLedgerStoreKind LedgerStoreKinds[] = {{"SQLiteFile", false}, {"PostgreSQL", true}};

class FLedgerEachStoreTest : public FPlayTimeLedgerTest, public ::testing::WithParamInterface<FLedgerStoreKind>
{
protected:
    void SetUp() override
    {
        FPlayTimeLedgerTest::SetUp();
        Settings.OutboxPath = Folder.FileText("outbox.db");
        if (GetParam().bPostgres)
        {
            PTL_SKIP_WITHOUT_POSTGRES();
            Database = std::make_unique<FPostgresTestDatabase>();
            Settings.Store = EPlayTimeLedgerStore::Postgres;
        }
        MendStore();
    }

    // A store the ledger cannot reach: a folder that is a file, a server that is not there.
    void BreakStore()
    {
        if (GetParam().bPostgres)
        {
            Settings.ConnectionString = ToFString(Database->ConnectionString("host=/nonexistent-ptl-folder"));
            return;
        }
        std::ofstream(Folder.File("blocked")) << "not a folder";
        Settings.Database = Folder.FileText("blocked/ledger.db");
    }
    void MendStore()
    {
        Settings.ConnectionString = GetParam().bPostgres ? ToFString(Database->ConnectionString()) : FString();
        Settings.Database = Folder.FileText("ledger.db");
    }

    std::unique_ptr<FPostgresTestDatabase> Database;
};

// The suite's cases as Stores/<suite>.<case>/SQLiteFile and .../PostgreSQL, the names ctest's
// PostgreSQL run picks out.
#define PTL_LEDGER_ON_EACH_STORE(Suite)                                                                                \
    INSTANTIATE_TEST_SUITE_P(Stores, Suite, ::testing::ValuesIn(LedgerStoreKinds),                                     \
                             [](const ::testing::TestParamInfo<FLedgerStoreKind>& Info) { return Info.param.Name; })
