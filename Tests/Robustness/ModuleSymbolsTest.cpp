// The dynamic symbols of every library the module manager loads and unloads by name, beyond the
// PlayTimeLimit library itself (ModuleSymbolTest in Tests/PlayTimeLimit/ModuleLifecycleTest.cpp):
// no STB_GNU_UNIQUE symbol (dlclose would keep the library mapped), and nothing exported that is not
// meant to be. A game module exports its entry point and the C hooks its tests call, nothing else.
// OnlineSubsystem is a platform library that exports its classes (default visibility), so the inline
// templates it instantiates show up as weak symbols; what it must not do is define a standard
// library entity or a replaceable allocation operator of its own, which would interpose on the
// process's.
#include "Support/TestProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::vector<std::string> Lines(const std::string& Text)
{
    std::vector<std::string> Result;
    size_t Start = 0;
    while (Start < Text.size())
    {
        const size_t End = Text.find('\n', Start);
        std::string Line = Text.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
        Start = End == std::string::npos ? Text.size() : End + 1;
        Line.erase(0, Line.find_first_not_of(' '));
        if (!Line.empty())
        {
            Result.push_back(Line);
        }
    }
    return Result;
}

// "T Name" for each defined dynamic symbol: nm's type letter and the demangled name.
std::vector<std::string> TypedExports(const std::string& Library)
{
    return Lines(RunCommand("nm -D --defined-only -C " + Library + " | cut -d' ' -f2-"));
}

std::vector<std::string> Names(const std::vector<std::string>& Typed)
{
    std::vector<std::string> Result;
    for (const std::string& Symbol : Typed)
    {
        Result.push_back(Symbol.substr(2));
    }
    return Result;
}

// A weak instantiation of an inline template is harmless; a strong definition of a standard entity
// or of an allocation operator (placement forms aside) is not.
bool IsAllowedPlatformExport(const std::string& Typed)
{
    const char Type = Typed[0];
    const std::string Name = Typed.substr(2);
    const bool bWeak = Type == 'W' || Type == 'V';
    const bool bPlacement = Name == "operator new(unsigned long, void*)" || Name == "operator delete(void*, void*)";
    const bool bAllocator = Name.rfind("operator new", 0) == 0 || Name.rfind("operator delete", 0) == 0;
    if (bAllocator && !bPlacement)
    {
        return false;
    }
    const bool bStandard = Name.find("std::") != std::string::npos || Name.find("__gnu_cxx") != std::string::npos ||
                           Name.rfind("__cxa", 0) == 0;
    return bWeak || !bStandard;
}
} // namespace

TEST(ModuleSymbolsTest, EveryModuleLibraryExportsOnlyWhatItMeansToAndNothingUnique)
{
    const struct
    {
        const char* Library;
        bool bRequired;                   // built by this test's own target; the others only when their folder exists
        std::vector<std::string> Exports; // exactly these; empty for a platform library
    } Cases[] = {
        {"libOnlineSubsystem.so", true, {}},
        {"libDemoGame.so", false, {"InitializeModule"}},
        {"libPlayTimeLimitTestGame.so", true, {"InitializeModule", "PlayTimeLimitTestGame_QueryOutOfRangeRate"}},
        {"libModuleManagerTestModule.so",
         true,
         {"InitializeModule", "TestModule_GetStartupCount", "TestModule_SetEventSink"}},
        {"libRobustnessSoakGame.so", false, {"InitializeModule", "RobustnessSoakGame_Play"}},
    };
    int32_t Checked = 0;
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Library);
        const std::string Path = BinFolder() + "/" + Case.Library;
        if (access(Path.c_str(), R_OK) != 0)
        {
            EXPECT_FALSE(Case.bRequired) << "missing " << Path;
            continue;
        }
        ++Checked;
        const std::vector<std::string> Found = TypedExports(Path);
        ASSERT_FALSE(Found.empty()) << "nm found nothing in " << Path;
        if (Case.Exports.empty())
        {
            for (const std::string& Symbol : Found)
            {
                EXPECT_TRUE(IsAllowedPlatformExport(Symbol)) << "unexpected export: " << Symbol;
            }
        }
        else
        {
            EXPECT_EQ(Names(Found), Case.Exports);
        }
        const std::string Unique = RunCommand("readelf --dyn-syms -W " + Path + " | grep -c UNIQUE");
        EXPECT_EQ(std::stoi(Unique), 0) << "STB_GNU_UNIQUE symbols keep the library from unloading";
    }
    EXPECT_GE(Checked, 3);
}
