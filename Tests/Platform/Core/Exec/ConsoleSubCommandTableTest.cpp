/*
 * Tests a table of named sub-commands that is searched by the word at the start of a console line.
 * The shared Table binds START and STOP to free functions that write their argument text into an
 * FJournal, so one string shows both which entry ran and where Find left the cursor. The other
 * tests check that an exec's table is listed while that exec lives, and that a bad index ends the
 * process.
 */
#include "Exec/ConsoleSubCommandTable.h"
#include "Exec/SelfRegisteringExec.h"
#include "Strings/String.h"

#include <gtest/gtest.h>

namespace
{
struct FJournal
{
    FString Ran;
};

void Start(FJournal& Journal, const TCHAR* Arguments)
{
    Journal.Ran = FString(TEXT("start:")) + Arguments;
}

void Stop(FJournal& Journal, const TCHAR* Arguments)
{
    Journal.Ran = FString(TEXT("stop:")) + Arguments;
}

const TConsoleSubCommand<FJournal> Entries[] = {
    {{TEXT("START"), TEXT("N"), TEXT("start N")}, &Start},
    {{TEXT("STOP"), TEXT(""), TEXT("stop")}, &Stop},
};
const TConsoleSubCommandTable<FJournal, 2> Table(TEXT("Motor"), Entries);

class FTableExec : public FSelfRegisteringExec
{
public:
    const IConsoleSubCommands* GetSubCommands() const override { return &Table; }
};

class FPlainExec : public FSelfRegisteringExec
{};
} // namespace

TEST(ConsoleSubCommandTableTest, FindsAWholeWordInAnyCaseAndMovesPastIt)
{
    // STOPPED and STOP_2 begin with STOP, but a letter or underscore after it makes a longer word,
    // so they miss. In "  Stop  now" the blanks on both sides are skipped and Run receives "now".
    const struct
    {
        const TCHAR* Line;
        const TCHAR* Expected; // what ran, or "" when no entry matched and the cursor stayed
    } Cases[] = {
        {TEXT("start 5"), TEXT("start:5")},
        {TEXT("  Stop  now"), TEXT("stop:now")},
        {TEXT("STOP"), TEXT("stop:")},
        {TEXT("STOPPED"), TEXT("")},
        {TEXT("STOP_2"), TEXT("")},
        {TEXT(""), TEXT("")},
        {TEXT("sta"), TEXT("")},
    };
    for (const auto& Case : Cases)
    {
        FJournal Journal;
        const TCHAR* Cursor = Case.Line;
        if (const TConsoleSubCommand<FJournal>* Entry = Table.Find(Cursor))
        {
            Entry->Run(Journal, Cursor);
        }
        else
        {
            // Compares addresses, not text, so any step of the cursor shows.
            EXPECT_EQ(Cursor, Case.Line) << "a miss moved the cursor";
        }
        EXPECT_EQ(Journal.Ran, FString(Case.Expected)) << FString(Case.Line).ToUtf8().Get();
    }
}

TEST(ConsoleSubCommandTableTest, HelpSeesTheTablesOfLiveExecsOnly)
{
    const int32 NumBefore = FSelfRegisteringExec::GetAllSubCommands().Num();
    // Adds nothing to the list, which is why the count below rises by 1 and not 2.
    const FPlainExec Plain;
    {
        const FTableExec WithTable;
        const TArray<const IConsoleSubCommands*> Tables = FSelfRegisteringExec::GetAllSubCommands();
        ASSERT_EQ(Tables.Num(), NumBefore + 1);
        const IConsoleSubCommands& Seen = *Tables.Last();
        EXPECT_EQ(FString(Seen.GetCommandWord()), FString(TEXT("Motor")));
        ASSERT_EQ(Seen.Num(), 2);
        EXPECT_EQ(FString(Seen.GetEntryText(0).Arguments), FString(TEXT("N")));
        EXPECT_EQ(FString(Seen.GetEntryText(1).Word), FString(TEXT("STOP")));
    }
    EXPECT_EQ(FSelfRegisteringExec::GetAllSubCommands().Num(), NumBefore);
}

TEST(ConsoleSubCommandTableDeathTest, AnIndexOutsideTheTableStops)
{
    EXPECT_DEATH(Table.GetEntryText(2), "sub-command 2 asked of a table of 2");
}
