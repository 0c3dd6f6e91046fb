/*
 * Tests how FExec::Exec passes a command line through its three protected handlers. The line goes
 * to the runtime handler, then dev, then tools, and stops at the first that answers true. Small
 * subclasses make this visible: one keeps the default handlers, one journals a letter per call and
 * answers from flags, and one stores the arguments it was given.
 */
#include "Exec/Exec.h"
#include "Logging/OutputDevice.h"
#include "Strings/String.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class FNullDevice : public FOutputDevice
{
public:
    void Serialize(const TCHAR*, ELogVerbosity::Type, const FName&) override {}
};

class FBareExec : public FExec
{};

// Journals which handlers ran, in order, and answers as told.
class FThreeHandlers : public FExec
{
public:
    bool bRuntime = false;
    bool bDev = false;
    bool bTools = false;
    std::string Journal;

protected:
    bool Exec_Runtime(UWorld*, const TCHAR*, FOutputDevice&) override
    {
        Journal += 'R';
        return bRuntime;
    }
    bool Exec_Dev(UWorld*, const TCHAR*, FOutputDevice&) override
    {
        Journal += 'D';
        return bDev;
    }
    bool Exec_Tools(UWorld*, const TCHAR*, FOutputDevice&) override
    {
        Journal += 'T';
        return bTools;
    }
};

// Shows what reaches a handler.
class FArgumentsExec : public FExec
{
public:
    UWorld* SeenWorld = nullptr;
    const TCHAR* SeenCmd = nullptr;
    FOutputDevice* SeenDevice = nullptr;

protected:
    bool Exec_Dev(UWorld* InWorld, const TCHAR* Cmd, FOutputDevice& Ar) override
    {
        SeenWorld = InWorld;
        SeenCmd = Cmd;
        SeenDevice = &Ar;
        return true;
    }
};
} // namespace

TEST(ExecTest, DefaultHandlersAnswerFalse)
{
    FNullDevice Device;
    FBareExec Exec;
    EXPECT_FALSE(Exec.Exec(nullptr, TEXT("anything"), Device));
    EXPECT_FALSE(Exec.Exec(nullptr, TEXT(""), Device));
}

TEST(ExecTest, HandlersAreTriedInOrderUntilOneAnswersTrue)
{
    // With {false, true, true} the runtime handler declines and dev accepts, so the journal is
    // "RD": tools is not asked although it would have answered true.
    const struct
    {
        bool bRuntime, bDev, bTools;
        const char* ExpectedJournal;
        bool bExpected;
    } Cases[] = {
        {false, false, false, "RDT", false}, {true, false, false, "R", true}, {false, true, false, "RD", true},
        {false, false, true, "RDT", true},   {true, true, true, "R", true},   {false, true, true, "RD", true},
    };
    FNullDevice Device;
    for (const auto& Case : Cases)
    {
        // A fresh exec per case starts with an empty journal.
        FThreeHandlers Exec;
        Exec.bRuntime = Case.bRuntime;
        Exec.bDev = Case.bDev;
        Exec.bTools = Case.bTools;
        EXPECT_EQ(Exec.Exec(nullptr, TEXT("line"), Device), Case.bExpected) << Case.ExpectedJournal;
        EXPECT_EQ(Exec.Journal, Case.ExpectedJournal);
    }
}

TEST(ExecTest, ArgumentsReachTheHandlerUnchanged)
{
    FNullDevice Device;
    FArgumentsExec Exec;
    // A made-up address that is passed along and compared but must not be dereferenced.
    UWorld* const World = reinterpret_cast<UWorld*>(static_cast<uintptr_t>(0x1000));
    const TCHAR* const Line = TEXT("Some Command");
    EXPECT_TRUE(Exec.Exec(World, Line, Device));
    EXPECT_EQ(Exec.SeenWorld, World);
    // Both sides are pointers, so a copy of the line with equal text would fail here.
    EXPECT_EQ(Exec.SeenCmd, Line);
    EXPECT_EQ(Exec.SeenDevice, &Device);
}
