// The PlayTimeLedger library as a module library: it exports its entry point, its public classes and
// the store seam its tests use, and nothing else (its allocation operators above all stay local, or
// they would replace the process's); every public class's own code is exported, so a game can call
// it; and it has no STB_GNU_UNIQUE symbol, which would keep dlclose from unloading it.
#include "Support/TestProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> Lines(const std::string& Text)
{
    std::vector<std::string> Result;
    std::istringstream Stream(Text);
    for (std::string Line; std::getline(Stream, Line);)
    {
        Result.push_back(Line);
    }
    return Result;
}

// Every type a public header defines at namespace scope ("class PLAYTIMELEDGER_API FPlayTimeLedger",
// "struct FPlayTimeLedgerDay"), forward declarations aside.
std::vector<std::string> PublicTypes()
{
    const std::regex Definition(R"(^(?:class|struct)\s+(?:PLAYTIMELEDGER_API\s+)?([A-Z]\w*)\b[^;]*$)");
    std::vector<std::string> Types;
    for (const auto& Entry : std::filesystem::directory_iterator(PTL_LEDGER_PUBLIC_DIR))
    {
        std::ifstream Header(Entry.path());
        for (std::string Line; std::getline(Header, Line);)
        {
            std::smatch Match;
            if (std::regex_match(Line, Match, Definition))
            {
                Types.push_back(Match[1]);
            }
        }
    }
    return Types;
}

bool IsOfType(const std::string& Symbol, const std::string& Type)
{
    return Symbol.rfind(Type + "::", 0) == 0 || Symbol == "vtable for " + Type || Symbol == "typeinfo for " + Type ||
           Symbol == "typeinfo name for " + Type;
}

// The symbols the library's own code defines strongly (inline code is weak and may stay hidden): nm's
// "T Name" lines of its object files and of its parts' archives, demangled.
std::vector<std::string> StrongDefinitions()
{
    std::string Files = PTL_LEDGER_CODE;
    for (char& Character : Files)
    {
        Character = Character == '|' ? ' ' : Character;
    }
    std::vector<std::string> Result;
    for (const std::string& Line : Lines(RunCommand("nm -C --defined-only " + Files + " 2>/dev/null")))
    {
        const size_t Type = Line.find(' ');
        if (Type != std::string::npos && Line.size() > Type + 3 &&
            std::string("TDBR").find(Line[Type + 1]) != std::string::npos)
        {
            Result.push_back(Line.substr(Type + 3));
        }
    }
    return Result;
}
} // namespace

TEST(PlayTimeLedgerSymbolsTest, ExportsOnlyItsEntryPointPublicClassesAndStoreSeamAndNothingUnique)
{
    const std::string Library = ModuleLibraryPath("PlayTimeLedger");
    const std::vector<std::string> Exports =
        Lines(RunCommand("nm -D --defined-only -C " + Library + " | cut -d' ' -f3-"));
    ASSERT_FALSE(Exports.empty()) << "nm found nothing in " << Library;
    for (const std::string& Name : Exports)
    {
        const bool bPublic = Name == "InitializeModule" || Name.rfind("FPlayTimeLedger", 0) == 0 ||
                             Name.rfind("FLedgerStoreSeam::", 0) == 0 || IsOfType(Name, "FPlayTimeLedgerUser");
        EXPECT_TRUE(bPublic) << "unexpected export: " << Name;
    }
    EXPECT_EQ(RunCommand("readelf --dyn-syms -W " + Library + " | grep -c UNIQUE"), "0\n");
}

// A public class without PLAYTIMELEDGER_API, or missing from PlayTimeLedger.map, compiles in a game and
// fails only when the game links.
TEST(PlayTimeLedgerSymbolsTest, ExportsEveryPublicClassesOwnCode)
{
    const std::string Library = ModuleLibraryPath("PlayTimeLedger");
    const std::vector<std::string> ExportList =
        Lines(RunCommand("nm -D --defined-only -C " + Library + " | cut -d' ' -f3-"));
    const std::set<std::string> Exports(ExportList.begin(), ExportList.end());
    const std::vector<std::string> Types = PublicTypes();
    ASSERT_FALSE(Types.empty()) << "no type found in " << PTL_LEDGER_PUBLIC_DIR;
    std::set<std::string> TypesWithCode;
    for (const std::string& Symbol : StrongDefinitions())
    {
        for (const std::string& Type : Types)
        {
            if (IsOfType(Symbol, Type))
            {
                TypesWithCode.insert(Type);
                EXPECT_TRUE(Exports.count(Symbol)) << Type << " is public, but " << Symbol << " is not exported";
            }
        }
    }
    EXPECT_TRUE(TypesWithCode.count("FPlayTimeLedger") && TypesWithCode.count("FPlayTimeLedgerWindowPlan"))
        << "the library's code was not read from " << PTL_LEDGER_CODE;
}
