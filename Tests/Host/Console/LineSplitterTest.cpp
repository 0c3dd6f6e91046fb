/*
 * Feeds bytes in arbitrary pieces to a line splitter and checks the lines that come out. Feed
 * appends finished lines to the caller's array and holds back the rest; Finish releases that rest
 * and so belongs after the last Feed.
 */
#include "LineSplitter.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
std::string Split(std::initializer_list<const char*> Pieces, bool bFinish = true)
{
    FLineSplitter Splitter;
    TArray<FString> Lines;
    for (const char* Piece : Pieces)
    {
        Splitter.Feed(Piece, static_cast<int32>(std::strlen(Piece)), Lines);
    }
    if (bFinish)
    {
        Splitter.Finish(Lines);
    }
    return JoinLines(Lines);
}
} // namespace

TEST(LineSplitterTest, LinesAreCutAtLineFeedsWhateverThePieces)
{
    EXPECT_EQ(Split({"quit\n"}), "quit\n");
    EXPECT_EQ(Split({"wa", "it 5\nus", "ers\n"}), "wait 5\nusers\n");
    EXPECT_EQ(Split({"a\r\nb\r\n"}), "a\nb\n");
    EXPECT_EQ(Split({"\n\n"}), "\n\n") << "empty lines are lines";
    EXPECT_EQ(Split({"a\rb\n"}), "a\rb\n") << "only a CR right before the LF goes";
}

TEST(LineSplitterTest, AnUnfinishedLineWaitsUntilTheEnd)
{
    EXPECT_EQ(Split({"one\ntwo"}, false), "one\n");
    EXPECT_EQ(Split({"one\ntwo"}, true), "one\ntwo\n");
    EXPECT_EQ(Split({""}, true), "") << "no bytes give no line";
}

TEST(LineSplitterTest, TextIsDecodedAsUtf8)
{
    FLineSplitter Splitter;
    TArray<FString> Lines;
    // The literal is broken before the "e" because it is a hex digit and would be read as part of
    // the escape \xBC.
    const char Bytes[] = "login 0 Z\xC3\xBC"
                         "e\n\xFF\n";
    Splitter.Feed(Bytes, static_cast<int32>(sizeof(Bytes) - 1), Lines);
    ASSERT_EQ(Lines.Num(), 2);
    EXPECT_EQ(Lines[0], FString(TEXT("login 0 Z\u00FCe")));
    // The byte 0xFF never occurs in valid UTF-8, so it becomes one replacement character.
    EXPECT_EQ(Lines[1], FString(TEXT("\uFFFD")));
}

TEST(LineSplitterTest, AnOverlongLineIsCutAndTheNextLineIsWhole)
{
    FLineSplitter Splitter;
    TArray<FString> Lines;
    const std::string Long(FLineSplitter::MaxLineBytes + 1000, 'x');
    Splitter.Feed(Long.data(), static_cast<int32>(Long.size()), Lines);
    Splitter.Feed("\nquit\n", 6, Lines);
    ASSERT_EQ(Lines.Num(), 2);
    // The 1000 bytes beyond the limit are dropped, not turned into a second line. Each x is one
    // byte, so length and byte limit agree.
    EXPECT_EQ(Lines[0].Len(), FLineSplitter::MaxLineBytes);
    EXPECT_EQ(Lines[1], FString(TEXT("quit")));
}
