// The PlayTimeLedger library as a module library: it exports its entry point and its public classes
// only (its allocation operators above all stay local, or they would replace the process's), and has
// no STB_GNU_UNIQUE symbol, which would keep dlclose from unloading it.
#include "Support/TestProcess.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

TEST(PlayTimeLedgerSymbolsTest, ExportsOnlyItsEntryPointAndPublicClassesAndNothingUnique)
{
    const std::string Library = ModuleLibraryPath("PlayTimeLedger");
    std::istringstream Exports(RunCommand("nm -D --defined-only -C " + Library + " | cut -d' ' -f3-"));
    int32_t Checked = 0;
    for (std::string Name; std::getline(Exports, Name); ++Checked)
    {
        const bool bPublic = Name == "InitializeModule" || Name.rfind("FPlayTimeLedger", 0) == 0 ||
                             Name.rfind("typeinfo for FPlayTimeLedgerUser", 0) == 0 ||
                             Name.rfind("typeinfo name for FPlayTimeLedgerUser", 0) == 0 ||
                             Name.rfind("vtable for FPlayTimeLedgerUser", 0) == 0;
        EXPECT_TRUE(bPublic) << "unexpected export: " << Name;
    }
    EXPECT_GT(Checked, 10) << "nm found too little in " << Library;
    EXPECT_EQ(RunCommand("readelf --dyn-syms -W " + Library + " | grep -c UNIQUE"), "0\n");
}
