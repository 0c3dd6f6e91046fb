// The INI grammar, seen through FConfigCacheIni::LoadFromText and LoadFile: what each kind of line
// yields, which lines are bad and what is said about them.
#include "Config/ConfigCacheIni.h"

#include "Logging/OutputDeviceMemory.h"
#include "Platform/Core/Config/ConfigTestDump.h"
#include "Platform/Core/Strings/StringPrinters.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace std::string_view_literals;

namespace
{
// Logical name under which the tests load and query content. It is not a path: LoadFile takes the
// path to read as a separate argument.
const FString TestFile(TEXT("Test"));

FString MakeText(std::u16string_view Text)
{
    // The length is passed explicitly because some rows hold NUL characters. In "[S]\nK=a\0b\nJ=c"
    // a terminator-based copy would stop after "K=a" and lose both the rest of the value and the J
    // line.
    return FString(Text.data(), static_cast<int32>(Text.size()));
}

// Fixtures are found relative to this source file, so __FILE__ must use '/' and still be reachable
// from the working directory when the test runs. With no '/' in it, rfind gives npos, npos + 1
// wraps to 0, and the result is the relative path "Fixtures/" plus Name.
std::string FixturePath(const char* Name)
{
    std::string Path = __FILE__;
    Path.resize(Path.rfind('/') + 1);
    return Path + "Fixtures/" + Name;
}

// Returns the raw bytes of a fixture. Binary mode keeps line ends as stored, so an .expected file
// needs plain LF to match the dump. A file that can't be opened gives an empty string, which
// FixtureFiles turns into a failure.
std::string ReadFixture(const char* Name)
{
    std::string Bytes;
    if (FILE* Stream = std::fopen(FixturePath(Name).c_str(), "rb"))
    {
        char Buffer[512];
        SIZE_T Read;
        while ((Read = std::fread(Buffer, 1, sizeof(Buffer), Stream)) > 0)
        {
            // The last read is usually shorter than Buffer, so only the Read bytes just delivered
            // are appended.
            Bytes.append(Buffer, Read);
        }
        std::fclose(Stream);
    }
    return Bytes;
}
} // namespace

TEST(IniParserTest, TextTable)
{
    const struct
    {
        const char* What;
        std::u16string_view Text;
        const char* Expected; // DumpLoadResult + DumpConfigFile
    } Cases[] = {
        {"plain", u"[S]\nK=V"sv, "found=1 lines=2 bad=0 first=0\n[S]\nK = \"V\"\n"},
        {"blanks trimmed", u"  [ S ]  \n \t K \t = \t V \t \n"sv, "found=1 lines=2 bad=0 first=0\n[S]\nK = \"V\"\n"},
        {"empty value", u"[S]\nK=\nJ=   "sv, "found=1 lines=3 bad=0 first=0\n[S]\nK = \"\"\nJ = \"\"\n"},
        {"value keeps later '='", u"[S]\nK=a=b"sv, "found=1 lines=2 bad=0 first=0\n[S]\nK = \"a=b\"\n"},
        {"no trailing comments", u"[S]\nK = a ; b # c"sv, "found=1 lines=2 bad=0 first=0\n[S]\nK = \"a ; b # c\"\n"},
        {"comments and blank lines", u"; one\n# two\n\n[S]\n  ; three\nK=V\n\n"sv,
         "found=1 lines=7 bad=0 first=0\n[S]\nK = \"V\"\n"},
        {"last scalar wins", u"[S]\nK=1\nK=2\nK=3"sv, "found=1 lines=4 bad=0 first=0\n[S]\nK = \"3\"\n"},
        {"first spelling kept", u"[Sec]\nKey=1\n[SEC]\nKEY=2\nkey2=3"sv,
         "found=1 lines=5 bad=0 first=0\n[Sec]\nKey = \"2\"\nkey2 = \"3\"\n"},
        {"list", u"[S]\n+L=a\n+l=b\n+L=a"sv, "found=1 lines=4 bad=0 first=0\n[S]\nL = \"a\" \"b\" \"a\"\n"},
        {"scalar then list", u"[S]\nL=a\n+L=b"sv, "found=1 lines=3 bad=0 first=0\n[S]\nL = \"a\" \"b\"\n"},
        {"list then scalar", u"[S]\n+L=a\n+L=b\nL=c"sv, "found=1 lines=4 bad=0 first=0\n[S]\nL = \"c\"\n"},
        {"'+' with blanks", u"[S]\n +  L = a "sv, "found=1 lines=2 bad=0 first=0\n[S]\nL = \"a\"\n"},
        {"double '+'", u"[S]\n++L=a"sv, "found=1 lines=2 bad=0 first=0\n[S]\n+L = \"a\"\n"},
        {"quoted blanks", u"[S]\nK=\"  a  \""sv, "found=1 lines=2 bad=0 first=0\n[S]\nK = \"  a  \"\n"},
        {"quoted escapes", u"[S]\nK=\"\\\"\\\\\\n\\r\\t\\x\""sv,
         "found=1 lines=2 bad=0 first=0\n[S]\nK = \"\\\"\\\\\\n\\r\\t\\\\x\"\n"},
        {"escaped quote at end is no close", u"[S]\nK=\"a\\\""sv,
         "found=1 lines=2 bad=0 first=0\n[S]\nK = \"\\\"a\\\\\\\"\"\n"},
        {"unterminated quote kept as written", u"[S]\nK=\"abc"sv,
         "found=1 lines=2 bad=0 first=0\n[S]\nK = \"\\\"abc\"\n"},
        {"text after closing quote", u"[S]\nK=\"a\"b"sv, "found=1 lines=2 bad=0 first=0\n[S]\nK = \"\\\"a\\\"b\"\n"},
        {"quotes inside a value", u"[S]\nK=say \"hi\""sv,
         "found=1 lines=2 bad=0 first=0\n[S]\nK = \"say \\\"hi\\\"\"\n"},
        {"section reopened", u"[A]\nX=1\n[B]\nY=2\n[a]\nZ=3"sv,
         "found=1 lines=6 bad=0 first=0\n[A]\nX = \"1\"\nZ = \"3\"\n[B]\nY = \"2\"\n"},
        {"empty section kept", u"[Empty]\n[Full]\nK=V"sv,
         "found=1 lines=3 bad=0 first=0\n[Empty]\n[Full]\nK = \"V\"\n"},
        {"section name with brackets", u"[[Odd]\nK=V"sv, "found=1 lines=2 bad=0 first=0\n[[Odd]\nK = \"V\"\n"},
        {"CRLF", u"[S]\r\nK=V\r\nJ=W\r\n"sv, "found=1 lines=3 bad=0 first=0\n[S]\nK = \"V\"\nJ = \"W\"\n"},
        {"lone CR", u"[S]\rK=V\r\rJ=W"sv, "found=1 lines=4 bad=0 first=0\n[S]\nK = \"V\"\nJ = \"W\"\n"},
        {"LF CR is two line ends", u"[S]\n\rK=V"sv, "found=1 lines=3 bad=0 first=0\n[S]\nK = \"V\"\n"},
        {"leading byte-order mark", u"\uFEFF[S]\nK=V"sv, "found=1 lines=2 bad=0 first=0\n[S]\nK = \"V\"\n"},
        {"only a leading mark is skipped", u"[S]\n\uFEFFK=V"sv,
         "found=1 lines=2 bad=0 first=0\n[S]\n\\u{FEFF}K = \"V\"\n"},
        {"embedded NUL is text", u"[S]\nK=a\0b\nJ=c"sv,
         "found=1 lines=3 bad=0 first=0\n[S]\nK = \"a\\u{0000}b\"\nJ = \"c\"\n"},
        {"empty text", u""sv, "found=1 lines=0 bad=0 first=0\n"},
        {"only a mark", u"\uFEFF"sv, "found=1 lines=0 bad=0 first=0\n"},

        {"key before any section", u"K=V\n[S]\nJ=W"sv, "found=1 lines=3 bad=1 first=1\n[S]\nJ = \"W\"\n"},
        {"no '='", u"[S]\nwords only\nK=V"sv, "found=1 lines=3 bad=1 first=2\n[S]\nK = \"V\"\n"},
        {"empty key", u"[S]\n=V\n  = V\n+=V"sv, "found=1 lines=4 bad=3 first=2\n[S]\n"},
        {"unterminated header", u"[S\nK=V"sv, "found=1 lines=2 bad=2 first=1\n"},
        {"text after header", u"[S] ; note\nK=V"sv, "found=1 lines=2 bad=2 first=1\n"},
        {"empty header", u"[]\n[  ]\nK=V"sv, "found=1 lines=3 bad=3 first=1\n"},
        {"bad header keeps keys out of the section before it", u"[A]\nX=1\n[B\nY=2\n[C]\nZ=3"sv,
         "found=1 lines=6 bad=2 first=3\n[A]\nX = \"1\"\n[C]\nZ = \"3\"\n"},
        {"NUL in a bad line", u"\0\0\0"sv, "found=1 lines=1 bad=1 first=1\n"},
    };
    for (const auto& Case : Cases)
    {
        // A new config per row, so no result depends on what an earlier row loaded.
        FConfigCacheIni Config;
        const FConfigLoadResult Result = Config.LoadFromText(TestFile, MakeText(Case.Text));
        EXPECT_EQ(DumpLoadResult(Result) + DumpConfigFile(Config, TestFile), Case.Expected) << Case.What;
        // Checked separately because the dump can't show it: for empty text the file counts as
        // loaded although it has no sections to print.
        EXPECT_TRUE(Config.HasFile(TestFile)) << Case.What;
    }
}

TEST(IniParserTest, FixtureFiles)
{
    // Each name stands for a pair in Fixtures: the .ini that is loaded and the .expected dump,
    // which starts with the DumpLoadResult line. A new fixture needs both files and an entry here.
    const char* const Fixtures[] = {"bom", "crlf", "lone_cr", "bad_lines", "quotes", "lists", "invalid_utf8"};
    for (const char* Fixture : Fixtures)
    {
        const std::string Ini = FixturePath((std::string(Fixture) + ".ini").c_str());
        const std::string Expected = ReadFixture((std::string(Fixture) + ".expected").c_str());
        // Stops the whole test, so fixtures later in the list aren't run once one .expected file
        // is missing or empty.
        ASSERT_FALSE(Expected.empty()) << "missing fixture " << Fixture;

        FConfigCacheIni Config;
        FScopedLogCapture Quiet; // bad_lines warns; that is checked below
        const FConfigLoadResult Result = Config.LoadFile(TestFile, FString::FromUtf8(Ini.c_str()));
        EXPECT_EQ(DumpLoadResult(Result) + DumpConfigFile(Config, TestFile), Expected) << Fixture;
    }
}

TEST(IniParserTest, BadLinesAreReportedOnLogConfigWithFileAndLine)
{
    const std::string Path = FixturePath("bad_lines.ini");
    FConfigCacheIni Config;
    // Must exist before LoadFile runs, since the warnings are logged during the load. The category
    // name limits the capture to LogConfig.
    FScopedLogCapture Capture(FName(TEXT("LogConfig")));
    const FConfigLoadResult Result = Config.LoadFile(TestFile, FString::FromUtf8(Path.c_str()));

    const TArray<FLogLine> Lines = Capture.Lines();
    // One warning per bad line. Both size checks are ASSERTs because the loop and the two text
    // checks below index Lines and BadLineNumbers without further tests.
    ASSERT_EQ(Lines.Num(), Result.NumBadLines);
    // Line numbers in bad_lines.ini, counted from 1 and in file order. Editing that fixture means
    // updating this list along with the .expected file.
    const int BadLineNumbers[] = {1, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_EQ(Lines.Num(), static_cast<int32>(std::size(BadLineNumbers)));
    for (int32 Index = 0; Index < Lines.Num(); ++Index)
    {
        EXPECT_EQ(Lines[Index].Verbosity, ELogVerbosity::Warning);
        const std::string Expected = Path + ":" + std::to_string(BadLineNumbers[Index]) + ": ";
        // A prefix test: rfind with start position 0 can match only at index 0 and otherwise
        // returns npos.
        EXPECT_EQ(std::string(Lines[Index].Text.ToUtf8().Get()).rfind(Expected, 0), 0u)
            << Lines[Index].Text.ToUtf8().Get();
    }
    EXPECT_EQ(Lines[0].Text, FString::FromUtf8((Path + ":1: key before any section; line skipped: "
                                                       "\"Orphan=before any section\"")
                                                   .c_str()));
    EXPECT_EQ(Lines[1].Text, FString::FromUtf8((Path + ":4: no '=' after the key; line skipped: "
                                                       "\"just some words\"")
                                                   .c_str()));
}

TEST(IniParserTest, LoadFromTextNamesTheLogicalFileInWarnings)
{
    FConfigCacheIni Config;
    FScopedLogCapture Capture(FName(TEXT("LogConfig")));
    Config.LoadFromText(FString(TEXT("Game")), FString(TEXT("[S]\n\nbroken")));
    EXPECT_EQ(Capture.Texts(), TArray<FString>{FString(TEXT("Game:3: no '=' after the key; line skipped: "
                                                            "\"broken\""))});
}

TEST(IniParserTest, MegabyteLinesAreFine)
{
    constexpr int32 Size = 1024 * 1024;
    FString Long;
    Long.Reserve(Size);
    for (int32 Index = 0; Index < Size; ++Index)
    {
        // Cycles through 'a' to 'z', so the upper-case lookup below differs from the stored key in
        // every character, and nothing in the text has a meaning in the grammar.
        Long.AppendChar(static_cast<TCHAR>(TEXT('a') + Index % 26));
    }

    FConfigCacheIni Config;
    FScopedLogCapture Capture(FName(TEXT("LogConfig")));
    const FConfigLoadResult Result = Config.LoadFromText(TestFile, FString(TEXT("[S]\nValue=")) + Long + TEXT("\n") +
                                                                       Long + TEXT("=long key\n") + Long + TEXT("\n"));
    // The header, a long value, a long key, and a long line without '=' which is the bad one. The
    // final line end doesn't start a fifth line.
    EXPECT_EQ(Result.NumLines, 4);
    EXPECT_EQ(Result.NumBadLines, 1);
    EXPECT_EQ(Result.FirstBadLine, 4);

    FString Value;
    ASSERT_TRUE(Config.GetString(TEXT("S"), TEXT("Value"), Value, TestFile));
    EXPECT_EQ(Value, Long);
    // Section and key lookups both ignore case, here across the full length of a megabyte key.
    ASSERT_TRUE(Config.GetString(TEXT("s"), *Long.ToUpper(), Value, TestFile));
    EXPECT_EQ(Value, FString(TEXT("long key")));

    // The warning quotes only the start of the line.
    const TArray<FString> Warnings = Capture.Texts();
    ASSERT_EQ(Warnings.Num(), 1);
    EXPECT_LT(Warnings[0].Len(), 200);
    EXPECT_TRUE(Warnings[0].EndsWith(TEXT("...\"")));
}

TEST(IniParserTest, ManyKeysAndSectionsStayFindable)
{
    // Enough names to grow the hash index many times over.
    FString Text;
    for (int32 Section = 0; Section < 40; ++Section)
    {
        Text.Appendf(TEXT("[Section%d]\n"), Section);
        for (int32 Key = 0; Key < 500; ++Key)
        {
            // Key stays below 1000, so each section and key pair has its own number: section 7,
            // key 13 holds 7013. A lookup that lands in the wrong section or on the wrong key
            // therefore shows up as a wrong value.
            Text.Appendf(TEXT("Key%d=%d\n"), Key, Section * 1000 + Key);
        }
    }
    FConfigCacheIni Config;
    Config.LoadFromText(TestFile, Text);
    for (int32 Section = 0; Section < 40; Section += 7)
    {
        // Spelled differently from the "[Section%d]" and "Key%d" that were loaded, so the lookups
        // also depend on case being ignored.
        const FString SectionName = FString::Printf(TEXT("SECTION%d"), Section);
        for (int32 Key = 0; Key < 500; Key += 13)
        {
            int32 Value = -1;
            ASSERT_TRUE(Config.GetInt(*SectionName, *FString::Printf(TEXT("key%d"), Key), Value, TestFile));
            EXPECT_EQ(Value, Section * 1000 + Key);
        }
    }
    // Removing keys rebuilds the index; the rest stay findable and keep their order.
    for (int32 Key = 0; Key < 500; Key += 2)
    {
        // Removes the even keys Key0 to Key498 and leaves 250 odd ones.
        EXPECT_TRUE(Config.RemoveKey(TEXT("Section3"), *FString::Printf(TEXT("Key%d"), Key), TestFile));
    }
    TArray<FString> Keys;
    ASSERT_TRUE(Config.GetKeyNames(TEXT("Section3"), Keys, TestFile));
    ASSERT_EQ(Keys.Num(), 250);
    for (int32 Index = 0; Index < Keys.Num(); ++Index)
    {
        // The survivors keep file order: index 0 is Key1 and index 249 is Key499, with values 3001
        // to 3499.
        EXPECT_EQ(Keys[Index], FString::Printf(TEXT("Key%d"), Index * 2 + 1));
        int32 Value = -1;
        EXPECT_TRUE(Config.GetInt(TEXT("Section3"), *Keys[Index], Value, TestFile));
        EXPECT_EQ(Value, 3000 + Index * 2 + 1);
    }
    // A failed lookup must leave the output variable as it was, so it starts at a value that the
    // check can recognise.
    int32 Untouched = 7;
    EXPECT_FALSE(Config.GetInt(TEXT("Section3"), TEXT("Key0"), Untouched, TestFile));
    EXPECT_EQ(Untouched, 7);
}

TEST(IniParserTest, NoByteSequenceCrashesTheLoader)
{
    // A cheap deterministic shake of odd bytes; the fuzzer goes much further.
    uint32 State = 12345;
    // Characters the grammar treats specially, mixed with bytes that form broken UTF-8 or, as EF
    // BB BF, a byte-order mark. The array has no terminator, so sizeof is exactly the number of
    // choices.
    const char Alphabet[] = {'[',  ']', '=', '+',  '"',    '\\',   ';',    '#',    '\n',   '\r',   ' ',
                             '\t', 'a', 'B', '\0', '\x80', '\xC3', '\xED', '\xEF', '\xBB', '\xBF', '\xFF'};
    for (int32 Round = 0; Round < 300; ++Round)
    {
        char Bytes[200];
        // Between 0 and 199 bytes; the first round takes 12345 % 200 = 145.
        const int32 Count = static_cast<int32>(State % sizeof(Bytes));
        for (int32 Index = 0; Index < Count; ++Index)
        {
            State = State * 1664525u + 1013904223u;
            // Uses the upper half of State because the low bits of such a generator repeat after
            // short cycles.
            Bytes[Index] = Alphabet[(State >> 16) % sizeof(Alphabet)];
        }
        // Moves State on even when Count was 0. Without this step, an empty round would leave
        // State unchanged and every later round would be empty as well.
        State = State * 1664525u + 1013904223u;
        FConfigCacheIni Config;
        FScopedLogCapture Quiet;
        // Count is passed because Bytes isn't terminated and may contain NULs.
        const FConfigLoadResult Result = Config.LoadFromText(TestFile, FString::FromUtf8(Bytes, Count));
        EXPECT_LE(Result.NumBadLines, Result.NumLines);
        // Whatever it read, writing it back and reading that gives the same content.
        FConfigCacheIni Again;
        const FConfigLoadResult Reread = Again.LoadFromText(TestFile, Config.WriteToText(TestFile));
        // Written text must parse without a bad line, even when the input had many. Line counts
        // aren't compared, since skipped lines aren't written back.
        EXPECT_EQ(Reread.NumBadLines, 0);
        EXPECT_EQ(DumpConfigFile(Again, TestFile), DumpConfigFile(Config, TestFile));
    }
}
