// A console command's sub-commands in one table: each word with its arguments, a one-line summary and
// the function that runs it. The command's exec dispatches from the table; help and tools read the same
// table through IConsoleSubCommands, so a word is spelled once.
//
//   const TConsoleSubCommand<FMyService> Entries[] = {
//       {{TEXT("DUMP"), TEXT(""), TEXT("log every user's state")}, &DumpAll},
//   };
//   const TConsoleSubCommandTable<FMyService, 1> Table(TEXT("MyModule"), Entries);
//   if (const TConsoleSubCommand<FMyService>* Entry = Table.Find(Cursor)) { Entry->Run(Service, Cursor); }
//
// Tables hold pointers to static text and functions only; they are meant to be static constants.
#pragma once

#include "CoreTypes.h"
#include "Misc/AssertionMacros.h"
#include "Strings/Parse.h"

// What help shows of one sub-command.
struct FConsoleSubCommandText
{
    // Matched as FParse::Command matches: ignoring ASCII case, up to the next non-word character.
    const TCHAR* Word;
    // The arguments after the word, as a usage line shows them; empty for none.
    const TCHAR* Arguments;
    const TCHAR* Summary;
    // The arguments are a secret (a PIN, a pairing code): echoes and records of the line show the words
    // alone (FSelfRegisteringExec::MaskSecretArguments).
    bool bSecretArguments = false;
};

// A table seen without its handlers, whatever they take.
class IConsoleSubCommands
{
public:
    // The first word of every line the table's exec handles ("PlayTimeLimit").
    virtual const TCHAR* GetCommandWord() const = 0;
    virtual int32 Num() const = 0;
    // Index must be in [0, Num()).
    virtual const FConsoleSubCommandText& GetEntryText(int32 Index) const = 0;

    // The index of the sub-command named by the next word at Cursor, with Cursor moved past it and its
    // blanks; INDEX_NONE, with Cursor unmoved, when no entry's word is there.
    int32 FindIndex(const TCHAR*& Cursor) const
    {
        for (int32 Index = 0; Index < Num(); ++Index)
        {
            if (FParse::Command(Cursor, GetEntryText(Index).Word, true))
            {
                return Index;
            }
        }
        return INDEX_NONE;
    }

protected:
    ~IConsoleSubCommands() = default;
};

template <typename ContextType> struct TConsoleSubCommand
{
    using FRunFunction = void (*)(ContextType& Context, const TCHAR* Arguments);

    FConsoleSubCommandText Text;
    // Arguments points just past the word and its blanks.
    FRunFunction Run;
};

template <typename ContextType, int32 NumEntries> class TConsoleSubCommandTable final : public IConsoleSubCommands
{
public:
    using FEntry = TConsoleSubCommand<ContextType>;

    // Both must outlive the table; string literals and a static array do.
    TConsoleSubCommandTable(const TCHAR* InCommandWord, const FEntry (&InEntries)[NumEntries])
        : CommandWord(InCommandWord), Entries(InEntries)
    {}

    const TCHAR* GetCommandWord() const override { return CommandWord; }
    int32 Num() const override { return NumEntries; }
    const FConsoleSubCommandText& GetEntryText(int32 Index) const override
    {
        checkf(Index >= 0 && Index < NumEntries, "sub-command %d asked of a table of %d", Index, NumEntries);
        return Entries[Index].Text;
    }

    // The entry named at Cursor, as FindIndex reads it; null when there is none.
    const FEntry* Find(const TCHAR*& Cursor) const
    {
        const int32 Index = FindIndex(Cursor);
        return Index == INDEX_NONE ? nullptr : &Entries[Index];
    }

private:
    const TCHAR* const CommandWord;
    const FEntry (&Entries)[NumEntries];
};
