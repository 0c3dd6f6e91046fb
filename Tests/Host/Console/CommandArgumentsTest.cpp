/*
 * Checks how a command's text is taken apart from the front, as words, whole numbers and decimals.
 * Each read uses up a word, so the order of the calls decides what the later ones see.
 */
#include "CommandArguments.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>

TEST(CommandArgumentsTest, WordsAreSplitAtBlanksAndQuotesKeepBlanks)
{
    FCommandArguments Arguments(TEXT("  0 \"Ann Lee\"\t170  limited "));
    FString Word;
    int32 UserNum = -1;
    ASSERT_TRUE(Arguments.NextInt(0, 10, UserNum));
    EXPECT_EQ(UserNum, 0);
    ASSERT_TRUE(Arguments.NextWord(Word));
    EXPECT_EQ(Word, FString(TEXT("Ann Lee")));
    // Rest gives the unread text without its outer blanks but keeps the two inside.
    EXPECT_EQ(Arguments.Rest(), FString(TEXT("170  limited")));
    // The first read takes 170 and the second replaces it with the last word.
    ASSERT_TRUE(Arguments.NextWord(Word));
    ASSERT_TRUE(Arguments.NextWord(Word));
    EXPECT_EQ(Word, FString(TEXT("limited")));
    EXPECT_TRUE(Arguments.IsAtEnd());
    EXPECT_FALSE(Arguments.NextWord(Word));
}

TEST(CommandArgumentsTest, NumbersOutsideTheRangeOrNotNumbersAreRefused)
{
    // Both ends of the range 0 to 10 are accepted, and "5.0" is refused although its value would
    // fit.
    const struct
    {
        const TCHAR* Text;
        bool bAccepted;
    } Cases[] = {
        {TEXT("5"), true},   {TEXT("0"), true},     {TEXT("10"), true}, {TEXT("11"), false},
        {TEXT("-1"), false}, {TEXT("five"), false}, {TEXT(""), false},  {TEXT("5.0"), false},
    };
    for (const auto& Case : Cases)
    {
        FCommandArguments Arguments(Case.Text);
        int32 Value = -1;
        EXPECT_EQ(Arguments.NextInt(0, 10, Value), Case.bAccepted);
    }
    FCommandArguments Seconds(TEXT("1.5 x"));
    double Value = 0.0;
    EXPECT_TRUE(Seconds.NextDecimal(0.0, 10.0, Value));
    EXPECT_EQ(Value, 1.5);
    EXPECT_FALSE(Seconds.NextDecimal(0.0, 10.0, Value));
    EXPECT_TRUE(Seconds.IsAtEnd()) << "a refused word is used up";
}

TEST(CommandArgumentsTest, NullTextReadsAsNoWords)
{
    // A null pointer must behave like an empty line.
    FCommandArguments Arguments(nullptr);
    FString Word;
    EXPECT_TRUE(Arguments.IsAtEnd());
    EXPECT_FALSE(Arguments.NextWord(Word));
    EXPECT_TRUE(Arguments.Rest().IsEmpty());
}
