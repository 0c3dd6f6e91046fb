/*
 * Tests the process-wide list of execs that join it on construction and leave it on destruction,
 * and StaticExec, which offers a line to them in order of registration until one answers true.
 * Most tests use FJournalExec, whose letters land in the fixture's Journal behind a bar per
 * dispatch, so one string records who heard which line. Its Action lets an exec destroy itself or
 * others, create new ones or dispatch again in the middle of a walk. The list must stay usable
 * through all of that.
 */
#include "Exec/SelfRegisteringExec.h"
#include "Logging/OutputDevice.h"
#include "Strings/Char.h"
#include "Strings/String.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace
{
class FReplyDevice : public FOutputDevice
{
public:
    // Ends each logged text with a semicolon, so several replies can be told apart in one string.
    void Serialize(const TCHAR* Text, ELogVerbosity::Type, const FName&) override
    {
        Replies += FString(Text).ToUtf8().Get();
        Replies += ';';
    }
    std::string Replies;
};

// Appends its name to a shared journal for every line it hears, then runs its action (if any) and
// answers what the action answers, or bAnswer. Overrides the whole Exec, so an action may destroy it.
class FJournalExec : public FSelfRegisteringExec
{
public:
    FJournalExec(char InName, std::string& InJournal) : Name(InName), Journal(InJournal) {}

    bool Exec(UWorld*, const TCHAR* Cmd, FOutputDevice& Ar) override
    {
        Journal += Name;
        if (Action)
        {
            // Move the action out first: it may destroy this object.
            std::function<bool(const TCHAR*, FOutputDevice&)> Run = Action;
            // Run is a local copy, so it outlives the object if the action deletes it, and Action
            // stays in place for the next line if not. No member may be touched after this call.
            return Run(Cmd, Ar);
        }
        return bAnswer;
    }

    const char Name;
    // Held by reference so that the letters survive the exec; the string must outlive it.
    std::string& Journal;
    bool bAnswer = false;
    std::function<bool(const TCHAR*, FOutputDevice&)> Action;
};

// Handles one console word through the runtime handler, the way a module's command handler does.
class FWordExec : public FSelfRegisteringExec
{
public:
    explicit FWordExec(const TCHAR* InWord) : Word(InWord) {}

protected:
    // Compares the whole line without regard to case and logs the stored word, not the typed one:
    // "notifynow" is answered with "NOTIFYNOW".
    bool Exec_Runtime(UWorld*, const TCHAR* Cmd, FOutputDevice& Ar) override
    {
        if (FCString::Stricmp(Cmd, Word) != 0)
        {
            return false;
        }
        Ar.Log(Word);
        return true;
    }

private:
    // The pointer alone is kept, so the text must outlive the exec, as the literals used here do.
    const TCHAR* Word;
};

class SelfRegisteringExecTest : public ::testing::Test
{
protected:
    // Other execs may already be registered in the process, so counts are taken relative to this
    // start value.
    void SetUp() override { Baseline = FSelfRegisteringExec::GetNumRegistered(); }

    int32 Registered() const { return FSelfRegisteringExec::GetNumRegistered() - Baseline; }

    bool Dispatch(const TCHAR* Line)
    {
        // The bar goes in before the walk, so a dispatch that nobody journals still leaves a mark.
        Journal += '|';
        return FSelfRegisteringExec::StaticExec(nullptr, Line, Device);
    }

    int32 Baseline = 0;
    std::string Journal;
    FReplyDevice Device;
};
} // namespace

TEST_F(SelfRegisteringExecTest, ConstructionRegistersAndDestructionWithdraws)
{
    {
        FJournalExec A('A', Journal);
        EXPECT_EQ(Registered(), 1);
        {
            FJournalExec B('B', Journal);
            EXPECT_EQ(Registered(), 2);
        }
        EXPECT_EQ(Registered(), 1);
        EXPECT_FALSE(Dispatch(TEXT("x")));
    }
    EXPECT_EQ(Registered(), 0);
    EXPECT_FALSE(Dispatch(TEXT("x")));
    // The first bar is followed by A alone, since B was already gone; the second has no letter
    // because A had gone too.
    EXPECT_EQ(Journal, "|A|");
}

TEST_F(SelfRegisteringExecTest, OffersTheLineInRegistrationOrderUntilHandled)
{
    FJournalExec A('A', Journal);
    FJournalExec B('B', Journal);
    FJournalExec C('C', Journal);
    EXPECT_FALSE(Dispatch(TEXT("x")));
    B.bAnswer = true;
    EXPECT_TRUE(Dispatch(TEXT("x")));
    A.bAnswer = true;
    EXPECT_TRUE(Dispatch(TEXT("x")));
    // With no one answering true all three hear the line; once B does, C is left out; once A does,
    // B is left out as well.
    EXPECT_EQ(Journal, "|ABC|AB|A");
}

TEST_F(SelfRegisteringExecTest, GoesThroughTheHandlersOfEachExec)
{
    FWordExec Dump(TEXT("DUMP"));
    FWordExec Notify(TEXT("NOTIFYNOW"));
    EXPECT_TRUE(Dispatch(TEXT("notifynow")));
    EXPECT_TRUE(Dispatch(TEXT("DUMP")));
    EXPECT_FALSE(Dispatch(TEXT("OTHER")));
    EXPECT_EQ(Device.Replies, "NOTIFYNOW;DUMP;");
}

TEST_F(SelfRegisteringExecTest, AnExecMayDestroyItselfDuringDispatch)
{
    FJournalExec A('A', Journal);
    FJournalExec* B = new FJournalExec('B', Journal);
    FJournalExec C('C', Journal);
    // Captures the test's pointer by reference, so the action can clear it and the test can see
    // that B is gone.
    B->Action = [&B](const TCHAR*, FOutputDevice&) {
        delete B;
        B = nullptr;
        return false;
    };
    EXPECT_FALSE(Dispatch(TEXT("x")));
    EXPECT_EQ(B, nullptr);
    EXPECT_EQ(Registered(), 2);
    EXPECT_FALSE(Dispatch(TEXT("x")));
    // C still hears the first line after B vanished during the walk, and the second line passes
    // over B.
    EXPECT_EQ(Journal, "|ABC|AC");
}

TEST_F(SelfRegisteringExecTest, AnExecMayDestroyOthersDuringDispatch)
{
    FJournalExec* A = new FJournalExec('A', Journal);
    FJournalExec B('B', Journal);
    FJournalExec* C = new FJournalExec('C', Journal);
    FJournalExec D('D', Journal);
    // B destroys one exec that has already heard the line and one that has not.
    B.Action = [&](const TCHAR*, FOutputDevice&) {
        delete A;
        A = nullptr;
        delete C;
        C = nullptr;
        return false;
    };
    EXPECT_FALSE(Dispatch(TEXT("x")));
    EXPECT_EQ(Registered(), 2);
    B.Action = nullptr;
    EXPECT_FALSE(Dispatch(TEXT("x")));
    // A heard the line before B deleted it, while C was deleted before its turn, so the first walk
    // reads ABD.
    EXPECT_EQ(Journal, "|ABD|BD");
}

TEST_F(SelfRegisteringExecTest, AnExecMadeDuringDispatchHearsTheNextLine)
{
    FJournalExec A('A', Journal);
    FJournalExec B('B', Journal);
    FJournalExec* Made = nullptr;
    A.Action = [&](const TCHAR*, FOutputDevice&) {
        // The action runs again on the second line; the guard keeps it from making another exec
        // and losing the first.
        if (!Made)
        {
            Made = new FJournalExec('N', Journal);
        }
        return false;
    };
    EXPECT_FALSE(Dispatch(TEXT("x")));
    // The new exec counts as registered at once, although the line in progress was not offered to
    // it.
    EXPECT_EQ(Registered(), 3);
    EXPECT_FALSE(Dispatch(TEXT("x")));
    delete Made;
    EXPECT_EQ(Journal, "|AB|ABN");
}

TEST_F(SelfRegisteringExecTest, NestedDispatchesKeepOrderAndCompactOnlyAtTheEnd)
{
    FJournalExec A('A', Journal);
    FJournalExec* B = new FJournalExec('B', Journal);
    FJournalExec C('C', Journal);
    FJournalExec* Made = nullptr;
    // On the outer line A dispatches an inner line; during the inner one B withdraws itself and C
    // makes a new exec. The outer walk then goes on without B and without the new exec.
    A.Action = [&](const TCHAR* Cmd, FOutputDevice&) {
        // The inner line reaches A as well; without this comparison A would dispatch without end.
        if (FCString::Strcmp(Cmd, TEXT("outer")) == 0)
        {
            EXPECT_FALSE(Dispatch(TEXT("inner")));
        }
        return false;
    };
    B->Action = [&](const TCHAR*, FOutputDevice&) {
        delete B;
        B = nullptr;
        return false;
    };
    C.Action = [&](const TCHAR*, FOutputDevice&) {
        if (!Made)
        {
            Made = new FJournalExec('N', Journal);
        }
        return false;
    };
    EXPECT_FALSE(Dispatch(TEXT("outer")));
    EXPECT_EQ(Registered(), 3);
    EXPECT_FALSE(Dispatch(TEXT("again")));
    delete Made;
    EXPECT_EQ(Registered(), 2);
    // The outer line gives "|A", the nested one "|ABC", and the outer walk then resumes with C
    // alone, hence "|A|ABCC". The next line finds A, C and the new exec: "|ACN".
    EXPECT_EQ(Journal, "|A|ABCC|ACN");
}

TEST_F(SelfRegisteringExecTest, AHandlerThatAnswersTrueEndsTheDispatchEvenAfterDestroyingItself)
{
    FJournalExec* A = new FJournalExec('A', Journal);
    FJournalExec B('B', Journal);
    A->Action = [&A](const TCHAR*, FOutputDevice& Ar) {
        delete A;
        A = nullptr;
        // The closure being run is the copy made in Exec and the device belongs to the fixture, so
        // both are still valid after the delete.
        Ar.Log(TEXT("gone"));
        return true;
    };
    EXPECT_TRUE(Dispatch(TEXT("x")));
    // B is missing because a true answer ends the walk even when the exec that gave it no longer
    // exists.
    EXPECT_EQ(Journal, "|A");
    EXPECT_EQ(Device.Replies, "gone;");
    EXPECT_EQ(Registered(), 1);
}

TEST(SelfRegisteringExecDeathTest, StaticExecNeedsALine)
{
    FReplyDevice Device;
    EXPECT_DEATH(FSelfRegisteringExec::StaticExec(nullptr, nullptr, Device), "StaticExec needs a command line");
}
