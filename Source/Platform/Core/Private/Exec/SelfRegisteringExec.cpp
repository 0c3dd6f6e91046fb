#include "Exec/SelfRegisteringExec.h"

#include "Containers/Array.h"
#include "Exec/ConsoleSubCommandTable.h"
#include "Misc/AssertionMacros.h"
#include "Strings/Parse.h"

#include <new>

namespace
{
// The list of registered execs. A dispatch walks it by index up to the count it began with, so slots
// never move while any dispatch runs: a withdrawal then only nulls its slot, and the outermost dispatch
// closes the gaps when it ends.
struct FExecRegistry
{
    TArray<FSelfRegisteringExec*> Entries;
    int32 DispatchDepth = 0;
    bool bHasGaps = false;
};

// Built on first use and never destroyed: execs in other libraries or in static storage may register
// before this file's statics are constructed and withdraw after they would have been destroyed.
FExecRegistry& GetRegistry()
{
    alignas(FExecRegistry) static unsigned char Storage[sizeof(FExecRegistry)];
    static FExecRegistry* const Registry = ::new (Storage) FExecRegistry();
    return *Registry;
}
} // namespace

FSelfRegisteringExec::FSelfRegisteringExec()
{
    GetRegistry().Entries.Add(this);
}

FSelfRegisteringExec::~FSelfRegisteringExec()
{
    FExecRegistry& Registry = GetRegistry();
    const int32 Index = Registry.Entries.Find(this);
    checkf(Index != INDEX_NONE, "FSelfRegisteringExec destroyed without being registered; was its memory overwritten?");
    if (Registry.DispatchDepth > 0)
    {
        Registry.Entries[Index] = nullptr;
        Registry.bHasGaps = true;
    }
    else
    {
        Registry.Entries.RemoveAt(Index);
    }
}

bool FSelfRegisteringExec::StaticExec(UWorld* InWorld, const TCHAR* Cmd, FOutputDevice& Ar)
{
    checkf(Cmd != nullptr, "StaticExec needs a command line; pass TEXT(\"\") for an empty one");
    FExecRegistry& Registry = GetRegistry();
    ++Registry.DispatchDepth;
    bool bHandled = false;
    const int32 NumAtStart = Registry.Entries.Num();
    for (int32 Index = 0; Index < NumAtStart && !bHandled; ++Index)
    {
        // Re-read each time: the previous exec may have registered others and made the array grow.
        if (FSelfRegisteringExec* Entry = Registry.Entries[Index])
        {
            bHandled = Entry->Exec(InWorld, Cmd, Ar);
        }
    }
    if (--Registry.DispatchDepth == 0 && Registry.bHasGaps)
    {
        Registry.Entries.RemoveAll([](const FSelfRegisteringExec* Entry) { return Entry == nullptr; });
        Registry.bHasGaps = false;
    }
    return bHandled;
}

int32 FSelfRegisteringExec::GetNumRegistered()
{
    const FExecRegistry& Registry = GetRegistry();
    int32 Count = 0;
    for (const FSelfRegisteringExec* Entry : Registry.Entries)
    {
        Count += Entry ? 1 : 0;
    }
    return Count;
}

TArray<const IConsoleSubCommands*> FSelfRegisteringExec::GetAllSubCommands()
{
    TArray<const IConsoleSubCommands*> Tables;
    for (const FSelfRegisteringExec* Entry : GetRegistry().Entries)
    {
        if (const IConsoleSubCommands* Table = Entry ? Entry->GetSubCommands() : nullptr)
        {
            Tables.Add(Table);
        }
    }
    return Tables;
}

FString FSelfRegisteringExec::MaskSecretArguments(const FString& Line)
{
    for (const IConsoleSubCommands* Table : GetAllSubCommands())
    {
        const TCHAR* Cursor = *Line;
        if (!FParse::Command(Cursor, Table->GetCommandWord(), true))
        {
            continue;
        }
        const int32 Index = Table->FindIndex(Cursor);
        if (Index != INDEX_NONE && Table->GetEntryText(Index).bSecretArguments)
        {
            return Line.Left(static_cast<int32>(Cursor - *Line)).TrimStartAndEnd() + TEXT(" ***");
        }
    }
    return Line;
}
