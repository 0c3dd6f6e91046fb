/*
 * Checks a store of ini settings held in memory and addressed by logical file name, section and
 * key. Values go in as text, from files or through setters, and the typed getters convert them
 * when they are read. Loading under a name that is already present merges into it, so the order of
 * calls decides the result. Whole contents are compared through a dump or the text the store
 * writes back, and captured log lines show which problems earn a warning.
 */
#include "Config/ConfigCacheIni.h"

#include "Logging/OutputDeviceMemory.h"
#include "Platform/Core/Config/ConfigTestDump.h"
#include "Platform/Core/Strings/StringPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
// A logical name, not a path: nothing on disk is opened for it.
const FString TestFile(TEXT("Test"));

// GoogleTest builds a new fixture for each test, so every test starts with an empty store.
class ConfigCacheIniTest : public ::testing::Test
{
protected:
    // Adds to whatever TestFile already holds; a second call does not start afresh.
    void Load(const TCHAR* Text) { Config.LoadFromText(TestFile, FString(Text)); }

    FConfigCacheIni Config;
};
} // namespace

TEST_F(ConfigCacheIniTest, AbsentFileSectionOrKeyLeavesValuesUntouched)
{
    Load(TEXT("[Present]\nKey=1\n"));
    // The rows fail at different levels: key, section, file, a file name in the wrong case, null
    // names and empty names.
    const struct
    {
        const TCHAR* Section;
        const TCHAR* Key;
        // Some rows bind this reference to a temporary string. Brace initialisation of the
        // aggregate extends the life of those temporaries to that of the table, so they are still
        // valid in the loop.
        const FString& File;
    } Cases[] = {
        {TEXT("Present"), TEXT("Missing"), TestFile},
        {TEXT("Missing"), TEXT("Key"), TestFile},
        {TEXT("Present"), TEXT("Key"), FString(TEXT("OtherFile"))},
        {TEXT("Present"), TEXT("Key"), FString(TEXT("test"))}, // file names match exactly
        {nullptr, TEXT("Key"), TestFile},
        {TEXT("Present"), nullptr, TestFile},
        {TEXT(""), TEXT(""), TestFile},
    };
    for (const auto& Case : Cases)
    {
        // None of the starting values is false, zero or empty, so a getter that resets its output
        // on failure would be noticed.
        bool bValue = true;
        int32 IntValue = 77;
        double DoubleValue = 1.25;
        FString StringValue(TEXT("untouched"));
        // The array differs from the scalars: GetArray empties its output even when it finds
        // nothing, so this entry has to be gone afterwards.
        TArray<FString> Values{FString(TEXT("stale"))};
        EXPECT_FALSE(Config.GetBool(Case.Section, Case.Key, bValue, Case.File));
        EXPECT_FALSE(Config.GetInt(Case.Section, Case.Key, IntValue, Case.File));
        EXPECT_FALSE(Config.GetDouble(Case.Section, Case.Key, DoubleValue, Case.File));
        EXPECT_FALSE(Config.GetString(Case.Section, Case.Key, StringValue, Case.File));
        EXPECT_EQ(Config.GetArray(Case.Section, Case.Key, Values, Case.File), 0);
        EXPECT_TRUE(bValue);
        EXPECT_EQ(IntValue, 77);
        EXPECT_EQ(DoubleValue, 1.25);
        EXPECT_EQ(StringValue, FString(TEXT("untouched")));
        EXPECT_TRUE(Values.IsEmpty());
    }
}

TEST_F(ConfigCacheIniTest, GetBoolTable)
{
    // Words match in any case but only as a whole, so "tru" and "yes please" fail. Among numbers
    // only 1 and 0 are read; 2, -1 and 01 are not. When bReads is false, bValue is not used.
    const struct
    {
        const TCHAR* Text;
        bool bReads;
        bool bValue;
    } Cases[] = {
        {TEXT("true"), true, true},         {TEXT("True"), true, true},    {TEXT("TRUE"), true, true},
        {TEXT("yes"), true, true},          {TEXT("YeS"), true, true},     {TEXT("on"), true, true},
        {TEXT("ON"), true, true},           {TEXT("1"), true, true},       {TEXT("false"), true, false},
        {TEXT("False"), true, false},       {TEXT("no"), true, false},     {TEXT("NO"), true, false},
        {TEXT("off"), true, false},         {TEXT("Off"), true, false},    {TEXT("0"), true, false},
        {TEXT("\" yes \""), true, true}, // quoted blanks around a word still read
        {TEXT(""), false, false},           {TEXT("2"), false, false},     {TEXT("-1"), false, false},
        {TEXT("01"), false, false},         {TEXT("truth"), false, false}, {TEXT("tru"), false, false},
        {TEXT("y"), false, false},          {TEXT("n"), false, false},     {TEXT("enabled"), false, false},
        {TEXT("yes please"), false, false},
    };
    for (const auto& Case : Cases)
    {
        // A plain "Flag=" line replaces the value from the previous row, so the store need not be
        // cleared between rows.
        Config.LoadFromText(TestFile, FString(TEXT("[S]\nFlag=")) + Case.Text);
        // With one starting value, a failed read that wrote the same value would go unseen, so
        // both are tried.
        for (const bool bStart : {false, true})
        {
            bool bValue = bStart;
            EXPECT_EQ(Config.GetBool(TEXT("S"), TEXT("flag"), bValue, TestFile), Case.bReads)
                << FString(Case.Text).ToUtf8().Get();
            EXPECT_EQ(bValue, Case.bReads ? Case.bValue : bStart) << FString(Case.Text).ToUtf8().Get();
        }
    }
}

// Whole numbers may be decimal or hexadecimal with 0x, with at most one sign and any leading
// zeros. Text after the number, a fraction or a result outside int32 makes the read fail.
TEST_F(ConfigCacheIniTest, GetIntTable)
{
    // 0x1F is 16 + 15 = 31, and -0x10 is -16. 0x80000000 is 2147483648, one above the largest
    // int32, and must be refused rather than wrapped to a negative number. The blanks in the
    // quoted row belong to the value and are skipped when the number is read.
    const struct
    {
        const TCHAR* Text;
        bool bReads;
        // The smallest value is spelled -2147483647 - 1 in the table because 2147483648 on its own
        // does not fit an int.
        int32 Value;
    } Cases[] = {
        {TEXT("0"), true, 0},
        {TEXT("42"), true, 42},
        {TEXT("-7"), true, -7},
        {TEXT("+7"), true, 7},
        {TEXT("007"), true, 7},
        {TEXT("0x1F"), true, 31},
        {TEXT("0XfF"), true, 255},
        {TEXT("-0x10"), true, -16},
        {TEXT("2147483647"), true, 2147483647},
        {TEXT("-2147483648"), true, -2147483647 - 1},
        {TEXT("0x7FFFFFFF"), true, 2147483647},
        {TEXT("\" 5 \""), true, 5},
        {TEXT("2147483648"), false, 0},
        {TEXT("-2147483649"), false, 0},
        {TEXT("0x80000000"), false, 0},
        {TEXT("99999999999999999999999"), false, 0},
        {TEXT(""), false, 0},
        {TEXT("-"), false, 0},
        {TEXT("+"), false, 0},
        {TEXT("0x"), false, 0},
        {TEXT("0xG"), false, 0},
        {TEXT("12abc"), false, 0},
        {TEXT("1.5"), false, 0},
        {TEXT("1 2"), false, 0},
        {TEXT("--1"), false, 0},
        {TEXT("ten"), false, 0},
    };
    for (const auto& Case : Cases)
    {
        Config.LoadFromText(TestFile, FString(TEXT("[S]\nNumber=")) + Case.Text);
        // 123 is not an expected value in any row, so finding it afterwards proves that nothing
        // was written.
        int32 Value = 123;
        EXPECT_EQ(Config.GetInt(TEXT("S"), TEXT("Number"), Value, TestFile), Case.bReads)
            << FString(Case.Text).ToUtf8().Get();
        EXPECT_EQ(Value, Case.bReads ? Case.Value : 123) << FString(Case.Text).ToUtf8().Get();
    }
}

TEST_F(ConfigCacheIniTest, GetDoubleTable)
{
    // The decimal separator is a point, so "1,5" fails, and a second sign is refused. 1e400 is
    // beyond the range of a double and fails instead of giving infinity. The one-half character is
    // not a digit.
    const struct
    {
        const TCHAR* Text;
        bool bReads;
        double Value;
    } Cases[] = {
        {TEXT("1.5"), true, 1.5},     {TEXT("-2e3"), true, -2000.0}, {TEXT("+0.25"), true, 0.25},
        {TEXT("7"), true, 7.0},       {TEXT(".5"), true, 0.5},       {TEXT("1E-2"), true, 0.01},
        {TEXT("\" 3 \""), true, 3.0}, {TEXT(""), false, 0.0},        {TEXT("abc"), false, 0.0},
        {TEXT("1.5x"), false, 0.0},   {TEXT("1,5"), false, 0.0},     {TEXT("+-1"), false, 0.0},
        {TEXT("++1"), false, 0.0},    {TEXT("1e400"), false, 0.0},   {TEXT("\u00BD"), false, 0.0},
    };
    for (const auto& Case : Cases)
    {
        Config.LoadFromText(TestFile, FString(TEXT("[S]\nNumber=")) + Case.Text);
        double Value = 9.75;
        EXPECT_EQ(Config.GetDouble(TEXT("S"), TEXT("Number"), Value, TestFile), Case.bReads)
            << FString(Case.Text).ToUtf8().Get();
        // The comparison is exact: "1E-2" has to give the same double as the literal 0.01, not
        // merely one close to it.
        EXPECT_EQ(Value, Case.bReads ? Case.Value : 9.75) << FString(Case.Text).ToUtf8().Get();
    }
}

TEST_F(ConfigCacheIniTest, ListsGiveTheirLastValueToScalarGetters)
{
    // A leading + adds an entry to the key's list instead of replacing it, so Flags and Numbers
    // hold two values each.
    Load(TEXT("[S]\n+Flags=yes\n+Flags=off\n+Numbers=1\n+Numbers=2\n"));
    FString Text;
    EXPECT_TRUE(Config.GetString(TEXT("S"), TEXT("Flags"), Text, TestFile));
    EXPECT_EQ(Text, FString(TEXT("off")));
    // Starts as true so that reading the last entry, "off", can be told from reading nothing.
    bool bFlag = true;
    EXPECT_TRUE(Config.GetBool(TEXT("S"), TEXT("Flags"), bFlag, TestFile));
    EXPECT_FALSE(bFlag);
    int32 Number = 0;
    EXPECT_TRUE(Config.GetInt(TEXT("S"), TEXT("Numbers"), Number, TestFile));
    EXPECT_EQ(Number, 2);
    TArray<FString> Values;
    // Only the array getter sees the whole list, in the order the lines were loaded.
    EXPECT_EQ(Config.GetArray(TEXT("S"), TEXT("Numbers"), Values, TestFile), 2);
    EXPECT_EQ(Values, (TArray<FString>{FString(TEXT("1")), FString(TEXT("2"))}));
}

TEST_F(ConfigCacheIniTest, SettersCreateReplaceAndKeepTheFirstSpelling)
{
    EXPECT_FALSE(Config.HasFile(TestFile));
    // The first successful set creates the file entry and the section; no load is needed before
    // it.
    EXPECT_TRUE(Config.SetBool(TEXT("Game"), TEXT("bEnabled"), true, TestFile));
    EXPECT_TRUE(Config.HasFile(TestFile));
    bool bEnabled = false;
    EXPECT_TRUE(Config.GetBool(TEXT("game"), TEXT("BENABLED"), bEnabled, TestFile));
    EXPECT_TRUE(bEnabled);

    // Section and key match in any case. The value is replaced, but the first spelling stays, so
    // the dump below still shows Game and bEnabled.
    EXPECT_TRUE(Config.SetBool(TEXT("GAME"), TEXT("benabled"), false, TestFile));
    EXPECT_TRUE(Config.SetInt(TEXT("Game"), TEXT("Lives"), -3, TestFile));
    // 0.1 is stored with 17 significant digits, as 0.10000000000000001, enough to read back
    // exactly the same double.
    EXPECT_TRUE(Config.SetDouble(TEXT("Game"), TEXT("Speed"), 0.1, TestFile));
    EXPECT_TRUE(Config.SetString(TEXT("Game"), TEXT("Title"), TEXT("  padded  "), TestFile));
    // A null value is stored as an empty string, and the key does exist afterwards.
    EXPECT_TRUE(Config.SetString(TEXT("Game"), TEXT("Nothing"), nullptr, TestFile));
    EXPECT_TRUE(Config.SetArray(TEXT("Game"), TEXT("Maps"),
                                TArray<FString>{FString(TEXT("Forest")), FString(TEXT("Desert"))}, TestFile));
    // Keys appear in the order they were first set, and replacing bEnabled did not move it.
    EXPECT_EQ(DumpConfigFile(Config, TestFile), "[Game]\n"
                                                "bEnabled = \"False\"\n"
                                                "Lives = \"-3\"\n"
                                                "Speed = \"0.10000000000000001\"\n"
                                                "Title = \"  padded  \"\n"
                                                "Nothing = \"\"\n"
                                                "Maps = \"Forest\" \"Desert\"\n");
    double Speed = 0.0;
    EXPECT_TRUE(Config.GetDouble(TEXT("Game"), TEXT("Speed"), Speed, TestFile));
    EXPECT_EQ(Speed, 0.1);

    // An empty array removes the key.
    EXPECT_TRUE(Config.SetArray(TEXT("Game"), TEXT("Maps"), TArray<FString>(), TestFile));
    TArray<FString> Maps;
    EXPECT_EQ(Config.GetArray(TEXT("Game"), TEXT("Maps"), Maps, TestFile), 0);
}

TEST_F(ConfigCacheIniTest, SettersRefuseNamesThatCannotBeWrittenBack)
{
    // A name is refused when its line would read back as something else. A ] would end the section
    // header early and an = would start the value. At the front of a key, + marks a list, ; and #
    // a comment and [ a section. Blanks at the ends would be trimmed, and a line break would split
    // the line.
    const struct
    {
        const TCHAR* Section;
        const TCHAR* Key;
    } Cases[] = {
        {TEXT(""), TEXT("Key")},        {nullptr, TEXT("Key")},     {TEXT(" Padded"), TEXT("Key")},
        {TEXT("Padded "), TEXT("Key")}, {TEXT("A]B"), TEXT("Key")}, {TEXT("Line\nBreak"), TEXT("Key")},
        {TEXT("S"), TEXT("")},          {TEXT("S"), nullptr},       {TEXT("S"), TEXT("a=b")},
        {TEXT("S"), TEXT("+Key")},      {TEXT("S"), TEXT(";Key")},  {TEXT("S"), TEXT("#Key")},
        {TEXT("S"), TEXT("[Key")},      {TEXT("S"), TEXT(" Key")},  {TEXT("S"), TEXT("Key\t")},
        {TEXT("S"), TEXT("Ke\ry")},
    };
    for (const auto& Case : Cases)
    {
        // A new capture for each row, so the single warning counted below belongs to this call
        // alone.
        FScopedLogCapture Capture(FName(TEXT("LogConfig")));
        EXPECT_FALSE(Config.SetString(Case.Section, Case.Key, TEXT("v"), TestFile));
        EXPECT_EQ(Capture.Lines().Num(), 1);
        EXPECT_EQ(Capture.Lines()[0].Verbosity, ELogVerbosity::Warning);
    }
    EXPECT_FALSE(Config.HasFile(TestFile)); // nothing was made on the way
    // Names that merely look odd are fine.
    EXPECT_TRUE(Config.SetString(TEXT("[Odd"), TEXT("Key+;#["), TEXT("v"), TestFile));
    // Blanks inside a name are kept; only those at its ends are a problem.
    EXPECT_TRUE(Config.SetString(TEXT("Has Space"), TEXT("Has Space"), TEXT("v"), TestFile));
}

TEST_F(ConfigCacheIniTest, RemoveKey)
{
    Load(TEXT("[S]\nA=1\nB=2\n+C=3\n+C=4\n"));
    // Removal finds names in any case, as the getters do, and the result tells whether there was
    // something to remove.
    EXPECT_TRUE(Config.RemoveKey(TEXT("s"), TEXT("b"), TestFile));
    EXPECT_FALSE(Config.RemoveKey(TEXT("S"), TEXT("B"), TestFile));
    EXPECT_TRUE(Config.RemoveKey(TEXT("S"), TEXT("C"), TestFile)); // a whole list
    EXPECT_FALSE(Config.RemoveKey(TEXT("Missing"), TEXT("A"), TestFile));
    EXPECT_FALSE(Config.RemoveKey(TEXT("S"), TEXT("A"), FString(TEXT("Missing"))));
    // Null names are answered with false, like names that do not exist.
    EXPECT_FALSE(Config.RemoveKey(nullptr, nullptr, TestFile));
    EXPECT_EQ(DumpConfigFile(Config, TestFile), "[S]\nA = \"1\"\n");
    EXPECT_TRUE(Config.RemoveKey(TEXT("S"), TEXT("A"), TestFile));
    EXPECT_EQ(DumpConfigFile(Config, TestFile), "[S]\n"); // the section stays
}

TEST_F(ConfigCacheIniTest, LoadingMergesIntoTheNamedFile)
{
    Load(TEXT("[S]\nKept=1\nReplaced=old\n+List=a\n"));
    // The names in lower case meet the entries of the first load. Replaced takes the new value but
    // keeps its place and spelling, "+list" extends the list already there, and the new section
    // goes to the end.
    Load(TEXT("[s]\nreplaced=new\n+list=b\n[T]\nAdded=yes\n"));
    EXPECT_EQ(DumpConfigFile(Config, TestFile), "[S]\n"
                                                "Kept = \"1\"\n"
                                                "Replaced = \"new\"\n"
                                                "List = \"a\" \"b\"\n"
                                                "[T]\n"
                                                "Added = \"yes\"\n");
    // The same section and key under another logical name are separate, so Kept stays 1 in
    // TestFile.
    Config.LoadFromText(FString(TEXT("Other")), FString(TEXT("[S]\nKept=2\n")));
    int32 Kept = 0;
    EXPECT_TRUE(Config.GetInt(TEXT("S"), TEXT("Kept"), Kept, TestFile));
    EXPECT_EQ(Kept, 1);

    // Unloading drops this one name and reports whether it was known, so the second call returns
    // false and Other stays.
    EXPECT_TRUE(Config.UnloadFile(TestFile));
    EXPECT_FALSE(Config.UnloadFile(TestFile));
    EXPECT_FALSE(Config.HasFile(TestFile));
    EXPECT_TRUE(Config.HasFile(FString(TEXT("Other"))));
}

// Messages about a bad value name the layer it came from, not the merged file's logical name.
TEST_F(ConfigCacheIniTest, SourceNameIsTheLayerThatSetTheKeyLast)
{
    const auto WriteTemp = [](const char* Text) {
        // mkstemp writes the unique part over the six X characters, so this must be a writable
        // array and not a pointer to a literal.
        char Path[] = "/tmp/ConfigCacheIniTestXXXXXX";
        const int Descriptor = ::mkstemp(Path);
        // Without a descriptor there is no stream and nothing is written; the checks that both
        // files were found would then fail.
        FILE* Stream = Descriptor >= 0 ? ::fdopen(Descriptor, "wb") : nullptr;
        if (Stream)
        {
            std::fputs(Text, Stream);
            // Closes the descriptor as well, since fdopen handed it to the stream, and flushes the
            // text to disk before it is loaded.
            std::fclose(Stream);
        }
        return std::string(Path);
    };
    const std::string BasePath = WriteTemp("[S]\nBase=1\nOver=1\n+List=a\nSet=1\n");
    const std::string SavedPath = WriteTemp("[S]\nOver=2\n+List=b\n");
    const FString Engine(TEXT("Engine"));
    const FString Base = FString::FromUtf8(BasePath.c_str());
    const FString Saved = FString::FromUtf8(SavedPath.c_str());
    // The order sets the priority: Base is loaded first and Saved on top of it under the same
    // logical name.
    EXPECT_TRUE(Config.LoadFile(Engine, Base).bFileFound);
    EXPECT_TRUE(Config.LoadFile(Engine, Saved).bFileFound);
    // The files can go now, because the contents are in memory and the source names are kept as
    // text.
    std::remove(BasePath.c_str());
    std::remove(SavedPath.c_str());
    // A value set from code comes from no file, so its source becomes the logical name instead of
    // the base path.
    Config.SetString(TEXT("S"), TEXT("Set"), TEXT("2"), Engine);
    // Over stands in both layers and belongs to the later one. Saved only adds to List, yet the
    // whole list then counts as coming from Saved. A key that does not exist gives an empty name.
    const struct
    {
        const TCHAR* Key;
        FString Expected;
    } Cases[] = {
        {TEXT("Base"), Base}, {TEXT("Over"), Saved}, {TEXT("List"), Saved}, {TEXT("Set"), Engine}, {TEXT("Absent"), {}},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(Config.GetSourceName(TEXT("S"), Case.Key, Engine), Case.Expected) << FString(Case.Key).ToUtf8().Get();
    }
    Load(TEXT("[S]\nKey=1\n"));
    // Text loaded without a path has only its logical name as a source.
    EXPECT_EQ(Config.GetSourceName(TEXT("S"), TEXT("Key"), TestFile), TestFile);
}

TEST_F(ConfigCacheIniTest, WriteToTextFormat)
{
    Load(TEXT("[Game]\nbEnabled=true\n+Maps=Forest\n+Maps=Desert\n[Empty]\n[Text]\nPadded=\"  x  \"\n"));
    // A blank line separates sections, and an empty section keeps its header. Quotes appear only
    // where they are needed: Padded would lose its outer blanks without them, while true stays
    // bare.
    EXPECT_EQ(Config.WriteToText(TestFile), FString(TEXT("[Game]\n"
                                                         "bEnabled=true\n"
                                                         "+Maps=Forest\n"
                                                         "+Maps=Desert\n"
                                                         "\n"
                                                         "[Empty]\n"
                                                         "\n"
                                                         "[Text]\n"
                                                         "Padded=\"  x  \"\n")));
    // An unknown file gives empty text.
    EXPECT_TRUE(Config.WriteToText(FString(TEXT("Unknown"))).IsEmpty());
}

TEST_F(ConfigCacheIniTest, WriteToTextReadsBackToTheSameContent)
{
    // Forest is listed twice on purpose, since a list must keep duplicates. In the last three
    // lines the + of the list is followed by a character that the setters refuse at the front of a
    // key, so these lines go in as text.
    Load(TEXT("[Game]\nbEnabled=true\n+Maps=Forest\n+Maps=Forest\n++Odd=plus\n+[Bracket=b\n+;Semi=s\n"));
    // The values hold what the ini format treats specially: blanks at the ends, quotes,
    // backslashes, line breaks, comment and section marks, an equals sign and a leading byte order
    // mark. Writing them bare could change or cut them.
    const TCHAR* const Values[] = {
        TEXT(""),
        TEXT("plain"),
        TEXT("  leading and trailing  "),
        TEXT("\tTab"),
        TEXT("\"starts with a quote"),
        TEXT("ends with a quote\""),
        TEXT("\"fully quoted\""),
        TEXT("back\\slash\\"),
        TEXT("line\nfeed"),
        TEXT("carriage\rreturn"),
        TEXT("\r\n"),
        TEXT("; not a comment"),
        TEXT("# not a comment"),
        TEXT("[not a section]"),
        TEXT("a=b=c"),
        TEXT("\\\""),
        TEXT("Gr\u00FC\u00DFe \U0001F600"),
        TEXT("\uFEFFmark"),
    };
    int32 Index = 0;
    for (const TCHAR* Value : Values)
    {
        // Numbers the keys from Key0 to Key17, so each value has a key of its own and none
        // replaces another.
        EXPECT_TRUE(Config.SetString(TEXT("Values"), *FString::Printf(TEXT("Key%d"), Index++), Value, TestFile));
    }
    // SetString takes a pointer to zero-terminated text and would stop after the "a", so a value
    // with a zero inside is loaded from a string built with its length.
    const TCHAR WithNul[] = {TEXT('a'), 0, TEXT('b')};
    Config.LoadFromText(TestFile, FString(TEXT("[Values]\nNul=")) + FString(WithNul, 3));

    const FString Written = Config.WriteToText(TestFile);
    FConfigCacheIni Reread;
    // The capture starts only here, so it holds what reading the written text logs and nothing
    // from the loads above.
    FScopedLogCapture Capture(FName(TEXT("LogConfig")));
    const FConfigLoadResult Result = Reread.LoadFromText(TestFile, Written);
    EXPECT_EQ(Result.NumBadLines, 0);
    EXPECT_TRUE(Capture.Lines().IsEmpty());
    // Comparing dumps checks the values, while the next comparison checks the text, which must not
    // change on a second round.
    EXPECT_EQ(DumpConfigFile(Reread, TestFile), DumpConfigFile(Config, TestFile));
    // And once more: writing what was read gives the same text.
    EXPECT_EQ(Reread.WriteToText(TestFile), Written);
}

TEST_F(ConfigCacheIniTest, MissingFileIsNotAnError)
{
    FScopedLogCapture Capture(FName(TEXT("LogConfig")));
    // A missing file is a normal case: bFileFound is false, both counts are zero, and the caller's
    // own defaults stay in force.
    const FConfigLoadResult Result =
        Config.LoadFile(FString(TEXT("Engine")), FString(TEXT("/nonexistent/dir/for/config/Engine.ini")));
    EXPECT_FALSE(Result.bFileFound);
    EXPECT_EQ(Result.NumLines, 0);
    EXPECT_EQ(Result.NumBadLines, 0);
    // Not even an empty entry may be left behind for the name.
    EXPECT_FALSE(Config.HasFile(FString(TEXT("Engine"))));
    bool bEnabled = true;
    EXPECT_FALSE(Config.GetBool(TEXT("PlayTimeLimit"), TEXT("bEnabled"), bEnabled, FString(TEXT("Engine"))));
    EXPECT_TRUE(bEnabled);
    for (const FLogLine& Line : Capture.Lines())
    {
        // Higher verbosity numbers are less severe, so "greater than Warning" allows informational
        // lines but no warnings or errors.
        EXPECT_GT(Line.Verbosity, ELogVerbosity::Warning) << Line.Text.ToUtf8().Get(); // said, but not as a warning
    }
}

TEST_F(ConfigCacheIniTest, UnreadablePathIsReportedAndChangesNothing)
{
    Load(TEXT("[S]\nK=V\n"));
    FScopedLogCapture Capture(FName(TEXT("LogConfig")));
    // The path exists but cannot be read as a file. Unlike a missing file this earns a warning,
    // though bFileFound is false in both cases.
    const FConfigLoadResult Result = Config.LoadFile(TestFile, FString(TEXT("/"))); // a directory
    EXPECT_FALSE(Result.bFileFound);
    // Ends the test if the count is wrong, because the next line reads the first entry.
    ASSERT_EQ(Capture.Lines().Num(), 1);
    EXPECT_EQ(Capture.Lines()[0].Verbosity, ELogVerbosity::Warning);
    // The failed load must neither clear nor replace what TestFile held before.
    EXPECT_EQ(DumpConfigFile(Config, TestFile), "[S]\nK = \"V\"\n");
}

TEST_F(ConfigCacheIniTest, LoadFileReadsWhatWriteToTextWrote)
{
    // The padded title needs quotes and the list needs + lines, so both forms make the trip
    // through the disk.
    Load(TEXT("[Game]\nTitle=\"  spaced  \"\n+Maps=Forest\n+Maps=Desert\n"));
    char Path[] = "/tmp/ConfigCacheIniTestXXXXXX";
    const int Descriptor = ::mkstemp(Path);
    // Ends the test early, since the calls that follow need a valid descriptor and then a valid
    // stream.
    ASSERT_GE(Descriptor, 0);
    FILE* Stream = ::fdopen(Descriptor, "wb");
    ASSERT_NE(Stream, nullptr);
    // Kept in a variable because the pointer and the length passed to fwrite must come from the
    // same buffer, which has to live through the call.
    const FUtf8String Bytes = Config.WriteToText(TestFile).ToUtf8();
    std::fwrite(Bytes.Get(), 1, static_cast<SIZE_T>(Bytes.Len()), Stream);
    // Closing flushes the buffered bytes; without it the load below could find the file empty.
    std::fclose(Stream);

    FConfigCacheIni FromDisk;
    const FConfigLoadResult Result = FromDisk.LoadFile(FString(TEXT("Copy")), FString::FromUtf8(Path));
    std::remove(Path);
    EXPECT_TRUE(Result.bFileFound);
    EXPECT_EQ(Result.NumBadLines, 0);
    // The logical names differ, but a dump lists only sections, keys and values, so equal contents
    // compare equal.
    EXPECT_EQ(DumpConfigFile(FromDisk, FString(TEXT("Copy"))), DumpConfigFile(Config, TestFile));
}
