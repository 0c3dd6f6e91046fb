/*
 * Checks how a script becomes numbered lines, first by splitting text in memory and then by
 * loading real files. Splitting drops comments and blank lines but counts them, so error messages
 * can point at the right place. Loading decodes UTF-8 and gives a reason when it refuses a path.
 */
#include "ScriptFile.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{
std::string Describe(const TArray<FScriptLine>& Lines)
{
    std::string Text;
    for (const FScriptLine& Line : Lines)
    {
        Text += std::to_string(Line.LineNumber) + ":" + Line.Text.ToUtf8().Get() + "\n";
    }
    return Text;
}

// A file that removes itself.
class FTemporaryFile
{
public:
    explicit FTemporaryFile(const std::string& Contents)
    {
        // A writable array, because mkstemp replaces the X characters in place; only afterwards
        // does it hold the real path.
        char Template[] = "/tmp/ptl-host-script-XXXXXX";
        const int Descriptor = mkstemp(Template);
        Path = Template;
        if (Descriptor >= 0)
        {
            const ssize_t Written = write(Descriptor, Contents.data(), Contents.size());
            (void)Written;
            close(Descriptor);
        }
    }
    ~FTemporaryFile() { std::remove(Path.c_str()); }
    FString GetPath() const { return Utf16(Path.c_str()); }

private:
    std::string Path;
};
} // namespace

TEST(ScriptFileTest, CommentsAndBlankLinesAreLeftOutAndLinesKeepTheirNumbers)
{
    // In the fourth row the comment, the empty line and the line of blanks use up numbers 1, 2 and
    // 4, so users is 3 and wait is 5. A lone CR ends a line here too.
    const struct
    {
        const char* Text;
        const char* Expected;
    } Cases[] = {
        {"", ""},
        {"users\n", "1:users\n"},
        {"users", "1:users\n"},
        {"# intro\n\nusers\n   \n  wait 5  \n", "3:users\n5:wait 5\n"},
        {"a\r\nb\rc\n", "1:a\n2:b\n3:c\n"},
        {"\t# indented comment\necho # not a comment here\n", "2:echo # not a comment here\n"},
        {"\n\n\nlast", "4:last\n"},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(Describe(FScriptFile::Split(Utf16(Case.Text))), Case.Expected) << Case.Text;
    }
}

TEST(ScriptFileTest, LoadReadsUtf8AndSkipsAByteOrderMark)
{
    // The first three bytes are the byte order mark; left in, they would become part of the first
    // command.
    const FTemporaryFile File("\xEF\xBB\xBFlogin 0 Z\xC3\xBC"
                              "e\nquit\n");
    TArray<FScriptLine> Lines;
    FString Error;
    ASSERT_TRUE(FScriptFile::Load(File.GetPath(), Lines, Error)) << Error.ToUtf8().Get();
    ASSERT_EQ(Lines.Num(), 2);
    EXPECT_EQ(Lines[0].Text, FString(TEXT("login 0 Z\u00FCe")));
    EXPECT_EQ(Lines[1].LineNumber, 2);
}

TEST(ScriptFileTest, AMissingFileOrADirectoryIsRefusedWithAReason)
{
    TArray<FScriptLine> Lines;
    FString Error;
    EXPECT_FALSE(FScriptFile::Load(FString(TEXT("/nonexistent/ptl-host.script")), Lines, Error));
    EXPECT_EQ(Error, FString(TEXT("No such file or directory")));
    // A directory exists, so this needs a check of its own, with a different reason than a missing
    // file.
    EXPECT_FALSE(FScriptFile::Load(FString(TEXT("/tmp")), Lines, Error));
    EXPECT_EQ(Error, FString(TEXT("not a regular file")));
    EXPECT_TRUE(Lines.IsEmpty());
}
