// The device token's file: owner-only whatever the umask, replaced whole, read back without blanks.
#include "Store/Server/DeviceTokenFile.h"
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"

#include <dirent.h>
#include <fstream>
#include <sys/stat.h>

namespace
{
// Counts the names in Folder that don't start with a dot, which leaves out "." and ".."; a folder
// that can't be opened counts as 0.
int32 CountEntries(const std::string& Folder)
{
    int32 Count = 0;
    if (DIR* Directory = opendir(Folder.c_str()))
    {
        while (const dirent* Entry = readdir(Directory))
        {
            Count += Entry->d_name[0] != '.' ? 1 : 0;
        }
        closedir(Directory);
    }
    return Count;
}
} // namespace

TEST(FDeviceTokenFileTest, WrittenOwnerOnlyAndWholeReadBackWithoutBlanks)
{
    FTempFolder Folder;
    const FString Path = Folder.FileText("Saved/Device/device.token");
    // With no umask the mode checked below comes from Write alone; under a mask of 077, a file
    // created with 0666 would end up 0600 as well.
    const mode_t Previous = umask(0);
    FString Error;
    const bool bWritten = FDeviceTokenFile::Write(Path, FUtf8String("first", 5), Error);
    // The umask belongs to the whole process, so it is put back before the first ASSERT, which
    // leaves the test on failure.
    umask(Previous);
    ASSERT_TRUE(bWritten) << Error.ToUtf8().Get();
    struct stat Status;
    ASSERT_EQ(stat(Folder.File("Saved/Device/device.token").c_str(), &Status), 0);
    EXPECT_EQ(Status.st_mode & 0777, 0600u);

    ASSERT_TRUE(FDeviceTokenFile::Write(Path, FUtf8String("second", 6), Error));
    FUtf8String Token;
    ASSERT_TRUE(FDeviceTokenFile::Read(Path, Token, Error));
    EXPECT_STREQ(Token.Get(), "second");
    EXPECT_EQ(CountEntries(Folder.File("Saved/Device")), 1) << "no temporary file is left beside it";

    // The unnamed stream is destroyed at the end of this statement, so the text is flushed and
    // closed before Read opens the file.
    std::ofstream(Folder.File("Saved/Device/device.token")) << "  \t third \r\n";
    ASSERT_TRUE(FDeviceTokenFile::Read(Path, Token, Error));
    EXPECT_STREQ(Token.Get(), "third");

    EXPECT_FALSE(FDeviceTokenFile::Read(Folder.FileText("none.token"), Token, Error));
    EXPECT_TRUE(Error.IsEmpty()) << "a missing file is no device paired, not a fault";
    // Unlike a missing file, one holding only blanks fails with Error set.
    std::ofstream(Folder.File("blank.token")) << " \n";
    EXPECT_FALSE(FDeviceTokenFile::Read(Folder.FileText("blank.token"), Token, Error));
    EXPECT_FALSE(Error.IsEmpty());
}
