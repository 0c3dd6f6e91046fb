/*
 * Checks the FParse readers for commands, key values, tokens and lines, mostly through tables that
 * state both the result and where the cursor must stand. Command, Token and Line advance the
 * caller's cursor, while Value only searches from where it is told and can report where the value
 * ended. WalkLimitsLine chains Command, Value and Token over a whole console line and pins how
 * their offsets add up. The last tests feed the same functions, and the number and bool
 * converters, very long or malformed text in buffers without a spare character.
 */
#include "Strings/Parse.h"
#include "Strings/String.h"
#include "Strings/ToBoolHelper.h"
#include "Strings/WidePlatformString.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Gives UTF-8 text that can be compared with plain literals and printed in failure messages.
std::string Narrow(const FString& Text)
{
    return Text.ToUtf8().Get();
}

std::string Narrow(const TCHAR* Text)
{
    return Narrow(FString(Text));
}

// An exactly sized heap copy, so the address sanitizer sees any read past the terminator.
std::unique_ptr<TCHAR[]> ExactCopy(const FString& Text)
{
    // One element more than the length, for the terminator. new leaves the array uninitialized, so
    // the terminator is written by hand after the loop.
    std::unique_ptr<TCHAR[]> Copy(new TCHAR[Text.Len() + 1]);
    for (int32 Index = 0; Index < Text.Len(); ++Index)
    {
        Copy[Index] = Text[Index];
    }
    Copy[Text.Len()] = 0;
    return Copy;
}

FString Repeat(TCHAR Char, int32 Count)
{
    FString Result;
    // Reserves the whole length at once, since callers ask for as many as 100000 characters.
    Result.Reserve(Count);
    for (int32 Index = 0; Index < Count; ++Index)
    {
        Result += Char;
    }
    return Result;
}
} // namespace

TEST(ParseTest, CommandTable)
{
    // The offset counts leading blanks, the word and the blanks after it. "PlayTimeLimit DUMP"
    // gives 13 + 1 = 14, "  \tPlayTimeLimit" gives 3 + 13 = 16, and "DUMP\r\nNEXT" gives 4 + 2 = 6
    // because line ends count as blanks here.
    const struct
    {
        const TCHAR* Input;
        const TCHAR* Match;
        bool bExpected;
        int32 CursorOffset; // where the cursor stands afterwards; 0 when it must not move
    } Cases[] = {
        {TEXT("PlayTimeLimit DUMP"), TEXT("PlayTimeLimit"), true, 14},
        {TEXT("playtimelimit   dump"), TEXT("PlayTimeLimit"), true, 16},
        {TEXT("PLAYTIMELIMIT\tDUMP"), TEXT("PlayTimeLimit"), true, 14},
        {TEXT("  \tPlayTimeLimit"), TEXT("PlayTimeLimit"), true, 16},
        {TEXT("PlayTimeLimit"), TEXT("PlayTimeLimit"), true, 13},
        {TEXT("SETUSERLIMITS Sub=Abcd 0 true 90"), TEXT("SETUSERLIMITS"), true, 14},
        {TEXT("SETUSERLIMITS 0 true 90 Sub=Abcd"), TEXT("SETUSERLIMITS"), true, 14},
        // A non-word character ends the word; only blanks are skipped after it.
        {TEXT("PlayTimeLimit=1"), TEXT("PlayTimeLimit"), true, 13},
        {TEXT("PlayTimeLimit,DUMP"), TEXT("PlayTimeLimit"), true, 13},
        {TEXT("DUMP\r\nNEXT"), TEXT("DUMP"), true, 6},
        // A longer word is no match, and a miss moves nothing, not even the leading blanks.
        {TEXT("PlayTimeLimitX"), TEXT("PlayTimeLimit"), false, 0},
        {TEXT("PlayTimeLimit_1"), TEXT("PlayTimeLimit"), false, 0},
        {TEXT("PlayTimeLimit2"), TEXT("PlayTimeLimit"), false, 0},
        {TEXT("PlayTimeLimit\u00e4"), TEXT("PlayTimeLimit"), false, 0},
        {TEXT("  DUMP"), TEXT("PlayTimeLimit"), false, 0},
        {TEXT("  Play"), TEXT("PlayTimeLimit"), false, 0},
        {TEXT("DUMP NOTIFYNOW"), TEXT("NOTIFYNOW"), false, 0},
        {TEXT("xDUMP"), TEXT("DUMP"), false, 0},
        {TEXT(""), TEXT("DUMP"), false, 0},
        {TEXT("   "), TEXT("DUMP"), false, 0},
        {TEXT("DUMP"), TEXT(""), false, 0},
    };
    for (const auto& Case : Cases)
    {
        // The flag must change neither the answer nor the cursor, so every row runs with both
        // values.
        for (const bool bMightExecute : {true, false})
        {
            const TCHAR* Cursor = Case.Input;
            EXPECT_EQ(FParse::Command(Cursor, Case.Match, bMightExecute), Case.bExpected)
                << Narrow(Case.Input) << " / " << Narrow(Case.Match);
            EXPECT_EQ(Cursor - Case.Input, Case.CursorOffset) << Narrow(Case.Input) << " / " << Narrow(Case.Match);
        }
    }
}

TEST(ParseTest, CommandWithNullArgumentsMatchesNothing)
{
    const TCHAR* Null = nullptr;
    // A null cursor is answered with false and stays null. A null word to match leaves the cursor
    // on its first character.
    EXPECT_FALSE(FParse::Command(Null, TEXT("DUMP")));
    EXPECT_EQ(Null, nullptr);
    const TCHAR* Cursor = TEXT("DUMP");
    EXPECT_FALSE(FParse::Command(Cursor, nullptr));
    EXPECT_EQ(*Cursor, TEXT('D'));
}

TEST(ParseTest, ValueTable)
{
    const struct
    {
        const TCHAR* Input;
        const TCHAR* Key;
        // When set, a comma or closing parenthesis ends an unquoted value; otherwise only a blank
        // or the end of the text does. Inside quotes neither character ends it.
        bool bStopOnSeparator;
        bool bFound;
        const char* Expected; // the value when found; "untouched" otherwise
        // Counted from the start of the input to just past the value, including a closing quote.
        // In "0 true 90 Sub=Abcd" the pair starts at 10, and 4 for the key plus 4 for the value
        // gives 18. For a quoted "A b" right after the key it is 4 + 5 = 9, though the value has
        // only 3 characters.
        int32 GotToOffset;    // -1: not written
    } Cases[] = {
        {TEXT("Sub=Abcd 0 true 90"), TEXT("Sub="), true, true, "Abcd", 8},
        {TEXT("0 true 90 Sub=Abcd"), TEXT("Sub="), true, true, "Abcd", 18},
        {TEXT("sub=abcd"), TEXT("SUB="), true, true, "abcd", 8},
        {TEXT("Sub= 0 true"), TEXT("Sub="), true, true, "", 4},
        {TEXT("Sub="), TEXT("Sub="), true, true, "", 4},
        {TEXT("-Sub=Abcd"), TEXT("Sub="), true, true, "Abcd", 9},
        {TEXT("(Sub=Abcd)"), TEXT("Sub="), true, true, "Abcd", 9},
        {TEXT("Sub=Abcd Subsystem=Other"), TEXT("Sub="), true, true, "Abcd", 8},
        {TEXT("Sub=Abcd Subsystem=Other"), TEXT("Subsystem="), true, true, "Other", 24},
        {TEXT("Subsystem=Local 1"), TEXT("Sub="), true, false, "untouched", -1},
        // The key must begin the text or follow a non-word character.
        {TEXT("XSub=Abcd"), TEXT("Sub="), true, false, "untouched", -1},
        {TEXT("_Sub=Abcd"), TEXT("Sub="), true, false, "untouched", -1},
        {TEXT("9Sub=Abcd"), TEXT("Sub="), true, false, "untouched", -1},
        {TEXT("\u00e4Sub=Abcd"), TEXT("Sub="), true, false, "untouched", -1},
        {TEXT("XSub=1 Sub=2"), TEXT("Sub="), true, true, "2", 12},
        // Quotes.
        {TEXT("Sub=\"A b\" rest"), TEXT("Sub="), true, true, "A b", 9},
        {TEXT("Sub=\"a,b)\""), TEXT("Sub="), true, true, "a,b)", 10},
        {TEXT("Sub=\"\""), TEXT("Sub="), true, true, "", 6},
        {TEXT("Sub=\"unterminated"), TEXT("Sub="), true, true, "unterminated", 17},
        {TEXT("Sub=\""), TEXT("Sub="), true, true, "", 5},
        {TEXT("Sub=a\"b c"), TEXT("Sub="), true, true, "a\"b", 7},
        // Separators and blanks.
        {TEXT("Sub=a,b)c"), TEXT("Sub="), true, true, "a", 5},
        {TEXT("Sub=a,b)c"), TEXT("Sub="), false, true, "a,b)c", 9},
        {TEXT("Sub=a)b"), TEXT("Sub="), true, true, "a", 5},
        {TEXT("Sub=a\tb"), TEXT("Sub="), true, true, "a", 5},
        {TEXT("Sub=a\nb"), TEXT("Sub="), false, true, "a", 5},
        // Nothing to find.
        {TEXT(""), TEXT("Sub="), true, false, "untouched", -1},
        {TEXT("Su"), TEXT("Sub="), true, false, "untouched", -1},
        {TEXT("Sub=1"), TEXT(""), true, false, "untouched", -1},
    };
    for (const auto& Case : Cases)
    {
        // Preset so that a failed search which cleared or changed the value would show up.
        FString Value(TEXT("untouched"));
        const TCHAR* const Untouched = TEXT("");
        // Points at a known address, and a miss must leave it there. The comparison below is of
        // addresses, not of text.
        const TCHAR* GotTo = Untouched;
        const TCHAR* const Stream = Case.Input;
        EXPECT_EQ(FParse::Value(Stream, Case.Key, Value, Case.bStopOnSeparator, &GotTo), Case.bFound)
            << Narrow(Case.Input) << " / " << Narrow(Case.Key);
        EXPECT_EQ(Narrow(Value), Case.Expected) << Narrow(Case.Input) << " / " << Narrow(Case.Key);
        if (Case.GotToOffset < 0)
        {
            EXPECT_EQ(GotTo, Untouched) << Narrow(Case.Input);
        }
        else
        {
            EXPECT_EQ(GotTo - Case.Input, Case.GotToOffset) << Narrow(Case.Input) << " / " << Narrow(Case.Key);
        }
        EXPECT_EQ(Stream, Case.Input);

        FString Again;
        // The end position is optional: leaving it out must not change whether the key is found.
        EXPECT_EQ(FParse::Value(Case.Input, Case.Key, Again, Case.bStopOnSeparator), Case.bFound);
    }
}

TEST(ParseTest, ValueStartsAtTheStreamItWasGiven)
{
    // The character before the stream is never looked at: text before the cursor does not exist.
    const TCHAR* Line = TEXT("xSub=Abcd");
    FString Value;
    EXPECT_FALSE(FParse::Value(Line, TEXT("Sub="), Value));
    // The stream now begins at 'S', so the key is at the start of the text even though an 'x' sits
    // just before it in memory.
    EXPECT_TRUE(FParse::Value(Line + 1, TEXT("Sub="), Value));
    EXPECT_EQ(Narrow(Value), "Abcd");
    EXPECT_FALSE(FParse::Value(nullptr, TEXT("Sub="), Value));
    EXPECT_FALSE(FParse::Value(Line, nullptr, Value));
}

TEST(ParseTest, TypedValues)
{
    int32 Count = -1;
    EXPECT_TRUE(FParse::Value(TEXT("Count=42"), TEXT("Count="), Count));
    EXPECT_EQ(Count, 42);
    // The key is matched without regard to case, and the comma ends the number.
    EXPECT_TRUE(FParse::Value(TEXT("x Count=-7, y"), TEXT("count="), Count));
    EXPECT_EQ(Count, -7);
    // Too large for 32 bits: the call still succeeds and the value is held at the maximum.
    EXPECT_TRUE(FParse::Value(TEXT("Count=99999999999"), TEXT("Count="), Count));
    EXPECT_EQ(Count, INT32_MAX);
    // A key without a number behind it counts as not found, just like a missing key, and the
    // variable keeps its 5.
    Count = 5;
    EXPECT_FALSE(FParse::Value(TEXT("Count=abc"), TEXT("Count="), Count));
    EXPECT_FALSE(FParse::Value(TEXT("Count="), TEXT("Count="), Count));
    EXPECT_FALSE(FParse::Value(TEXT("Other=1"), TEXT("Count="), Count));
    EXPECT_EQ(Count, 5);

    float Rate = -1.0f;
    EXPECT_TRUE(FParse::Value(TEXT("Rate=0.25"), TEXT("Rate="), Rate));
    EXPECT_EQ(Rate, 0.25f);
    // The quotes are taken off before the number is read.
    EXPECT_TRUE(FParse::Value(TEXT("Rate=\"-1.5\""), TEXT("Rate="), Rate));
    EXPECT_EQ(Rate, -1.5f);
    EXPECT_FALSE(FParse::Value(TEXT("Rate=x"), TEXT("Rate="), Rate));
    EXPECT_EQ(Rate, -1.5f);

    bool bOn = false;
    EXPECT_TRUE(FParse::Value(TEXT("On=yes"), TEXT("On="), bOn));
    EXPECT_TRUE(bOn);
    EXPECT_TRUE(FParse::Value(TEXT("On=0"), TEXT("On="), bOn));
    EXPECT_FALSE(bOn);
    // Set to true first, so that a miss which wrote false would be noticed.
    bOn = true;
    EXPECT_FALSE(FParse::Value(TEXT("Off=1"), TEXT("On="), bOn));
    EXPECT_TRUE(bOn);
}

TEST(ParseTest, TokenTable)
{
    // One expected call: the token it yields and where the cursor stands afterwards. A call that
    // finds no token still moves past trailing blanks, so "   " ends at 3.
    struct FStep
    {
        const char* Token; // null: the call answers false (end of text)
        int32 CursorOffset;
    };
    const struct
    {
        const TCHAR* Input;
        // With escapes on, a backslash inside quotes makes a following quote or backslash literal.
        // Before any other character it is kept, so \n stays two characters, and outside quotes it
        // has no special meaning.
        bool bUseEscape;
        // Unused steps are zero-initialized and so have a null token, but the loop already stops
        // at the first null.
        FStep Steps[4];
    } Cases[] = {
        {TEXT("0 true 90"), false, {{"0", 1}, {"true", 6}, {"90", 9}, {nullptr, 9}}},
        {TEXT("  a\t\tb  "), false, {{"a", 3}, {"b", 6}, {nullptr, 8}}},
        {TEXT(""), false, {{nullptr, 0}}},
        {TEXT("   "), false, {{nullptr, 3}}},
        {TEXT("a\r\nb"), false, {{"a", 1}, {"b", 4}, {nullptr, 4}}},
        {TEXT("Sub=Abcd"), false, {{"Sub=Abcd", 8}, {nullptr, 8}}},
        {TEXT("\"a b\" c"), false, {{"a b", 5}, {"c", 7}, {nullptr, 7}}},
        {TEXT("\"unterminated"), false, {{"unterminated", 13}, {nullptr, 13}}},
        {TEXT("\""), false, {{"", 1}, {nullptr, 1}}},
        {TEXT("\"\" x"), false, {{"", 2}, {"x", 4}, {nullptr, 4}}},
        {TEXT("x\"y z\""), false, {{"x\"y", 3}, {"z\"", 6}, {nullptr, 6}}},
        // Escapes inside quotes.
        {TEXT("\"a\\\"b\""), true, {{"a\"b", 6}, {nullptr, 6}}},
        {TEXT("\"a\\\"b\""), false, {{"a\\", 4}, {"b\"", 6}, {nullptr, 6}}},
        {TEXT("\"a\\\\\" b"), true, {{"a\\", 5}, {"b", 7}, {nullptr, 7}}},
        {TEXT("\"a\\nb\""), true, {{"a\\nb", 6}, {nullptr, 6}}},
        {TEXT("\"abc\\"), true, {{"abc\\", 5}, {nullptr, 5}}},
        {TEXT("\"\\\""), true, {{"\"", 3}, {nullptr, 3}}},
        {TEXT("plain\\\"word"), true, {{"plain\\\"word", 11}, {nullptr, 11}}},
    };
    for (const auto& Case : Cases)
    {
        const TCHAR* Cursor = Case.Input;
        for (const FStep& Step : Case.Steps)
        {
            // Old content has to be replaced in every case: a call that finds no token must leave
            // the string empty.
            FString Token(TEXT("stale"));
            const bool bRead = FParse::Token(Cursor, Token, Case.bUseEscape);
            EXPECT_EQ(bRead, Step.Token != nullptr) << Narrow(Case.Input);
            EXPECT_EQ(Narrow(Token), Step.Token ? Step.Token : "") << Narrow(Case.Input);
            EXPECT_EQ(Cursor - Case.Input, Step.CursorOffset) << Narrow(Case.Input);
            if (!Step.Token)
            {
                break;
            }
        }
    }
    // A null cursor is answered like the end of the text, and the token is cleared as well.
    const TCHAR* Null = nullptr;
    FString Token(TEXT("stale"));
    EXPECT_FALSE(FParse::Token(Null, Token, false));
    EXPECT_TRUE(Token.IsEmpty());
}

TEST(ParseTest, LineTable)
{
    const struct
    {
        const TCHAR* Input;
        // The rest of the array is null, so the loop below always meets an end mark.
        const char* Lines[4]; // up to the first null
    } Cases[] = {
        {TEXT(""), {nullptr}},
        {TEXT("a"), {"a", nullptr}},
        {TEXT("a\n"), {"a", nullptr}},
        {TEXT("a\nb"), {"a", "b", nullptr}},
        {TEXT("a\r\nb\r\n"), {"a", "b", nullptr}},
        {TEXT("a\rb"), {"a", "b", nullptr}},
        {TEXT("\n\n"), {"", "", nullptr}},
        {TEXT("a\n\r\nb"), {"a", "", "b", nullptr}},
        {TEXT(" x \r\n"), {" x ", nullptr}},
    };
    // \n, \r and the pair \r\n each end one line, so "a\n\r\nb" gives "a", an empty line and "b".
    // A line end at the very end of the text starts no further line, and blanks within a line are
    // kept.
    for (const auto& Case : Cases)
    {
        const TCHAR* Cursor = Case.Input;
        FString Line;
        int32 Index = 0;
        for (; Case.Lines[Index]; ++Index)
        {
            ASSERT_TRUE(FParse::Line(Cursor, Line)) << Narrow(Case.Input) << " line " << Index;
            EXPECT_EQ(Narrow(Line), Case.Lines[Index]) << Narrow(Case.Input) << " line " << Index;
        }
        // After the last line the call answers false, clears the string and leaves the cursor on
        // the terminator.
        EXPECT_FALSE(FParse::Line(Cursor, Line)) << Narrow(Case.Input);
        EXPECT_TRUE(Line.IsEmpty());
        EXPECT_EQ(*Cursor, 0);
    }
}

// The console handler's walk over "<Command> SETUSERLIMITS [Sub=<Name>] <User> <Flag> <Number>": the
// pair is found without moving the cursor, which is then advanced by hand by the key's length plus the
// value's length.
namespace
{
// What one walk over a console line produced, so that tests can compare the pair, the cursor and
// the words separately.
struct FLimitsLine
{
    FString Subsystem;
    // The three tokens read after the cursor was advanced, in order. Those beyond the end of the
    // text are empty.
    FString Words[3];
    int32 CursorAfterPair = 0; // offset from the start of the line
};

FLimitsLine WalkLimitsLine(const TCHAR* Line)
{
    FLimitsLine Result;
    const TCHAR* Cursor = Line;
    // Expects the line to begin with both command words. A line without them fails the test, but
    // the walk still runs to its end.
    EXPECT_TRUE(FParse::Command(Cursor, TEXT("PlayTimeLimit"), true));
    EXPECT_TRUE(FParse::Command(Cursor, TEXT("SETUSERLIMITS"), true));
    // The result is not checked: a missing key and a key with an empty value both leave Subsystem
    // empty, and both lead to the search for the longer key.
    FParse::Value(Cursor, TEXT("Sub="), Result.Subsystem, true, nullptr);
    if (Result.Subsystem.Len() > 0)
    {
        // 4 is the length of "Sub=". The step is taken from the cursor and not from where the pair
        // was found, so it lands just after the pair only when the pair comes directly after the
        // commands.
        Cursor += 4 + Result.Subsystem.Len();
    }
    else
    {
        FParse::Value(Cursor, TEXT("Subsystem="), Result.Subsystem, true, nullptr);
        if (Result.Subsystem.Len() > 0)
        {
            // 10 is the length of "Subsystem=", counted from the cursor in the same way.
            Cursor += 10 + Result.Subsystem.Len();
        }
    }
    Result.CursorAfterPair = static_cast<int32>(Cursor - Line);
    for (FString& Word : Result.Words)
    {
        FParse::Token(Cursor, Word, false);
    }
    return Result;
}
} // namespace

TEST(ParseTest, LimitsLineWithThePairFirst)
{
    const TCHAR* Line = TEXT("PlayTimeLimit SETUSERLIMITS Sub=Abcd 0 true 90");
    const TCHAR* Cursor = Line;
    ASSERT_TRUE(FParse::Command(Cursor, TEXT("PlayTimeLimit")));
    ASSERT_TRUE(FParse::Command(Cursor, TEXT("SETUSERLIMITS")));
    // 13 letters and a blank, twice: 14 + 14 = 28, which is the first character of the pair.
    EXPECT_EQ(Cursor - Line, 28);
    EXPECT_EQ(*Cursor, TEXT('S'));

    const FLimitsLine Walk = WalkLimitsLine(Line);
    EXPECT_EQ(Narrow(Walk.Subsystem), "Abcd");
    // "Sub=" and "Abcd" take 8 characters, so the cursor stands on the blank, which the first
    // Token call then skips.
    EXPECT_EQ(Walk.CursorAfterPair, 28 + 8);
    EXPECT_EQ(Line[Walk.CursorAfterPair], TEXT(' ')); // the blank before 0
    EXPECT_EQ(Line[Walk.CursorAfterPair + 1], TEXT('0'));
    EXPECT_EQ(Narrow(Walk.Words[0]), "0");
    EXPECT_EQ(Narrow(Walk.Words[1]), "true");
    EXPECT_EQ(Narrow(Walk.Words[2]), "90");
    // The words as values: a base 10 integer, a flag and a floating-point number.
    EXPECT_EQ(FGenericWidePlatformString::Strtoi(*Walk.Words[0], nullptr, 10), 0);
    EXPECT_TRUE(FToBoolHelper::FromCStringWide(*Walk.Words[1]));
    EXPECT_EQ(FGenericWidePlatformString::Atof(*Walk.Words[2]), 90.0);
}

TEST(ParseTest, LimitsLineWithThePairLast)
{
    const TCHAR* Line = TEXT("PlayTimeLimit SETUSERLIMITS 0 true 90 Sub=Abcd");
    const FLimitsLine Walk = WalkLimitsLine(Line);
    EXPECT_EQ(Narrow(Walk.Subsystem), "Abcd");
    // 8 characters from the 0 is the last digit of 90.
    EXPECT_EQ(Walk.CursorAfterPair, 28 + 8);
    EXPECT_EQ(Line[Walk.CursorAfterPair], TEXT('0'));
    EXPECT_EQ(Line[Walk.CursorAfterPair - 1], TEXT('9'));
    // This zero is the last digit of 90, not the 0 at the start of the arguments. The next token
    // is the pair itself, and then the text is used up.
    EXPECT_EQ(Narrow(Walk.Words[0]), "0");
    EXPECT_EQ(Narrow(Walk.Words[1]), "Sub=Abcd");
    EXPECT_EQ(Narrow(Walk.Words[2]), "");
}

TEST(ParseTest, LimitsLineVariants)
{
    const struct
    {
        const TCHAR* Line;
        const char* Subsystem;
        // Offset from the start of the line. The arguments begin at 28 when one blank follows the
        // commands; without it the cursor stops at 27, and with three blanks at 30.
        // "Subsystem=Local" adds 10 + 5 = 15.
        int32 CursorAfterPair;
        const char* Words[3];
    } Cases[] = {
        {TEXT("PlayTimeLimit SETUSERLIMITS"), "", 27, {"", "", ""}},
        {TEXT("PlayTimeLimit SETUSERLIMITS   "), "", 30, {"", "", ""}},
        {TEXT("PlayTimeLimit SETUSERLIMITS 1 on 2.5"), "", 28, {"1", "on", "2.5"}},
        {TEXT("PlayTimeLimit SETUSERLIMITS Subsystem=Local 1 on 2.5"), "Local", 28 + 15, {"1", "on", "2.5"}},
        {TEXT("PlayTimeLimit SETUSERLIMITS Sub=Abcd Subsystem=Other 0 true 90"),
         "Abcd",
         28 + 8,
         {"Subsystem=Other", "0", "true"}},
        // "Sub=" with no value falls through to "Subsystem=".
        {TEXT("PlayTimeLimit SETUSERLIMITS Sub= Subsystem=Name"), "Name", 28 + 14, {"=Name", "", ""}},
        // The quotes are not counted, so a quoted value leaves the cursor inside the pair.
        {TEXT("PlayTimeLimit SETUSERLIMITS Sub=\"A b\" 3"), "A b", 28 + 7, {"b\"", "3", ""}},
        {TEXT("playtimelimit setuserlimits sub=Abcd 0 true 90"), "Abcd", 28 + 8, {"0", "true", "90"}},
    };
    // When "Sub=" is empty, the step is 10 + 4 = 14 for the name found by the longer key. Counted
    // from the empty pair, this ends on the '=' of "Subsystem=Name", so the first word is "=Name".
    // With the quoted value the step is 4 + 3 = 7, which ends on the b before the closing quote.
    for (const auto& Case : Cases)
    {
        const FLimitsLine Walk = WalkLimitsLine(Case.Line);
        EXPECT_EQ(Narrow(Walk.Subsystem), Case.Subsystem) << Narrow(Case.Line);
        EXPECT_EQ(Walk.CursorAfterPair, Case.CursorAfterPair) << Narrow(Case.Line);
        for (int32 Index = 0; Index < 3; ++Index)
        {
            EXPECT_EQ(Narrow(Walk.Words[Index]), Case.Words[Index]) << Narrow(Case.Line) << " word " << Index;
        }
    }
}

// Every function on text built to trip a parser up, each in an exactly sized buffer. Besides the
// sanitizers' verdict, cursors must stay inside the text and results must fit in it.
TEST(ParseTest, HostileInputsStayInsideTheText)
{
    // UTF-16 surrogates without their partner: 0xD800 to 0xDBFF should be followed by a second
    // half, and 0xDC00 to 0xDFFF should follow a first one. They stand alone, after a key, after
    // an opening quote and right after a word.
    const TCHAR LoneHigh[] = {0xD800, 0};
    const TCHAR LoneLow[] = {0xDC00, 0};
    const TCHAR KeyThenHigh[] = {TEXT('S'), TEXT('u'), TEXT('b'), TEXT('='), 0xDBFF, 0};
    const TCHAR QuoteThenLow[] = {TEXT('"'), 0xDFFF, 0};
    const TCHAR WordThenHigh[] = {TEXT('D'), TEXT('U'), TEXT('M'), TEXT('P'), 0xD83D, 0};
    // A backslash as the last character inside an open quote, where looking for the escaped
    // character must not step over the terminator.
    const TCHAR BackslashEnd[] = {TEXT('"'), TEXT('\\'), 0};

    FString Inputs[] = {
        FString(),
        FString(TEXT(" ")),
        FString(TEXT("\t\r\n\v\f")),
        FString(TEXT("\"")),
        FString(TEXT("\"\"\"")),
        FString(TEXT("\\")),
        FString(BackslashEnd),
        FString(TEXT("Sub=")),
        FString(TEXT("Sub=\"")),
        FString(TEXT("=")),
        FString(TEXT("Sub=Sub=Sub=")),
        FString(LoneHigh),
        FString(LoneLow),
        FString(KeyThenHigh),
        FString(QuoteThenLow),
        FString(WordThenHigh),
        Repeat(TEXT('a'), 100000),
        Repeat(TEXT(' '), 100000),
        Repeat(TEXT('"'), 100000),
        Repeat(TEXT('\\'), 100000),
        Repeat(TEXT('9'), 100000),
        Repeat(0xD800, 100000),
        FString(TEXT("Sub=")) + Repeat(TEXT('x'), 100000),
        FString(TEXT("Sub=\"")) + Repeat(TEXT('x'), 100000),
        Repeat(TEXT(' '), 100000) + TEXT("DUMP"),
        FString(TEXT("\"")) + Repeat(TEXT(' '), 100000),
    };
    for (const FString& Input : Inputs)
    {
        // The copy has no spare room, so reading even one character past the terminator leaves the
        // allocation.
        const std::unique_ptr<TCHAR[]> Buffer = ExactCopy(Input);
        const TCHAR* const Text = Buffer.get();
        const TCHAR* const End = Text + Input.Len();
        // Names the input by its length only, since some inputs are over 100000 characters long
        // and others are not valid text.
        const std::string Label = "input of length " + std::to_string(Input.Len());

        for (const TCHAR* Word : {TEXT("DUMP"), TEXT("a"), TEXT("Sub=")})
        {
            const TCHAR* Cursor = Text;
            FParse::Command(Cursor, Word);
            // Whether the command matched does not matter here, only that the cursor still points
            // into the text or at its terminator.
            EXPECT_TRUE(Cursor >= Text && Cursor <= End) << Label;
        }

        for (const bool bStop : {true, false})
        {
            FString Value;
            const TCHAR* GotTo = nullptr;
            if (FParse::Value(Text, TEXT("Sub="), Value, bStop, &GotTo))
            {
                // A value that was found lies behind a key of 4 characters, so its end cannot come
                // before offset 4, and key and value together cannot be longer than the input.
                EXPECT_TRUE(GotTo >= Text + 4 && GotTo <= End) << Label;
                EXPECT_LE(4 + Value.Len(), Input.Len()) << Label;
            }
        }

        for (const bool bUseEscape : {true, false})
        {
            const TCHAR* Cursor = Text;
            FString Token;
            int32 Tokens = 0;
            while (FParse::Token(Cursor, Token, bUseEscape))
            {
                // Also the guard against an endless loop: a call that answered true without moving
                // would soon exceed the input's length and end the test.
                ASSERT_LE(++Tokens, Input.Len()) << Label; // every token consumes at least one character
                EXPECT_TRUE(Cursor > Text && Cursor <= End) << Label;
                EXPECT_LE(Token.Len(), Input.Len()) << Label;
            }
            EXPECT_EQ(Cursor, End) << Label; // only blanks can remain after the last token
        }

        const TCHAR* LineCursor = Text;
        FString Line;
        int32 Lines = 0;
        while (FParse::Line(LineCursor, Line))
        {
            // Each line read must use up at least one character, so there cannot be more lines
            // than characters. The limit also stops a reader that does not advance.
            ASSERT_LE(++Lines, Input.Len()) << Label;
        }
        EXPECT_EQ(LineCursor, End) << Label;

        TCHAR* NumberEnd = nullptr;
        // Base 0 follows the C convention of taking the base from the number's prefix. Only the
        // end pointer is checked, so 100000 nines may overflow as long as it stays inside the
        // text.
        FGenericWidePlatformString::Strtoi(Text, &NumberEnd, 0);
        EXPECT_TRUE(NumberEnd >= Text && NumberEnd <= End) << Label;
        FGenericWidePlatformString::Strtod(Text, &NumberEnd);
        EXPECT_TRUE(NumberEnd >= Text && NumberEnd <= End) << Label;
        // The answer is ignored: the call is here for the sanitizer to watch what it reads.
        FToBoolHelper::FromCStringWide(Text);
    }
}

TEST(ParseTest, LongLinesGiveWholeResults)
{
    const FString Long = Repeat(TEXT('a'), 100000);
    const std::unique_ptr<TCHAR[]> Buffer = ExactCopy(Long);
    const TCHAR* Cursor = Buffer.get();
    // The text does begin with "a", but the next character belongs to the same word, so there is
    // no match. The cursor has not moved, which lets Token read all 100000 characters from the
    // start.
    EXPECT_FALSE(FParse::Command(Cursor, TEXT("a")));
    FString Token;
    EXPECT_TRUE(FParse::Token(Cursor, Token, false));
    EXPECT_EQ(Token.Len(), 100000);

    // The key stands behind 100000 blanks and its value is as long again, so neither the search
    // nor the value may be cut short.
    const FString Pair = Repeat(TEXT(' '), 100000) + TEXT("Sub=") + Long;
    const std::unique_ptr<TCHAR[]> PairBuffer = ExactCopy(Pair);
    FString Value;
    const TCHAR* GotTo = nullptr;
    EXPECT_TRUE(FParse::Value(PairBuffer.get(), TEXT("Sub="), Value, true, &GotTo));
    EXPECT_EQ(Value, Long);
    // The value runs to the end of the text, so the reported end is the terminator itself.
    EXPECT_EQ(GotTo, PairBuffer.get() + Pair.Len());
}

TEST(ParseTest, SurrogatesAreWordCharacters)
{
    const TCHAR Text[] = {TEXT('K'), TEXT('='), 0xDC00, TEXT(' '), 0xD800, TEXT(' '), 0xDBFF, 0};
    FString Value;
    ASSERT_TRUE(FParse::Value(Text, TEXT("K="), Value));
    // The value is the single lone surrogate at index 2. It is neither dropped nor taken for a
    // blank, and the blank after it ends the value.
    EXPECT_EQ(Value, FString(Text + 2, 1));

    // Starts on the blank after the value. The two tokens are the surrogates at 4 and 6, the
    // second ended by the terminator, and then nothing is left to read.
    const TCHAR* Cursor = Text + 3;
    FString Token;
    ASSERT_TRUE(FParse::Token(Cursor, Token, false));
    EXPECT_EQ(Token, FString(Text + 4, 1));
    ASSERT_TRUE(FParse::Token(Cursor, Token, false));
    EXPECT_EQ(Token, FString(Text + 6, 1));
    EXPECT_FALSE(FParse::Token(Cursor, Token, false));
}
