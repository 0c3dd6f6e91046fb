// Twenty-four hours of game time in the host, with eight users logging in and out every hour
// (SoakHour.script, run 24 times in a row): the FMemory bytes in use at the end of every game hour
// after the first are the same, so nothing the host, the demo game or the service does grows
// without bound.
#include "HAL/Memory.h"
#include "HostApplication.h"
#include "HostExitStatus.h"
#include "HostOptions.h"
#include "Ticker/Ticker.h"
#include "Time/PlatformTime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::string ReadFile(const std::string& Path)
{
    std::ifstream Stream(Path, std::ios::binary);
    std::stringstream Text;
    Text << Stream.rdbuf();
    return Text.str();
}

void WriteFile(const std::string& Path, const std::string& Text)
{
    std::ofstream Stream(Path, std::ios::binary);
    Stream << Text;
}

// Sends what the host prints to a file for its lifetime (the host writes its log to stdout).
class FScopedStdoutToFile
{
public:
    explicit FScopedStdoutToFile(const std::string& Path)
    {
        std::fflush(stdout);
        Saved = dup(STDOUT_FILENO);
        const int File = open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(File, STDOUT_FILENO);
        close(File);
    }
    ~FScopedStdoutToFile()
    {
        std::fflush(stdout);
        dup2(Saved, STDOUT_FILENO);
        close(Saved);
    }

private:
    int Saved = -1;
};
} // namespace

TEST(HostSoakTest, TwentyFourGameHoursWithEightUsersKeepTheMemoryInUseFlat)
{
    constexpr int32 Hours = 24;
    const std::string Folder = ::testing::TempDir() + "HostSoakTest-" + std::to_string(getpid());
    const std::string Hour = ReadFile(std::string(PTL_ROBUSTNESS_SOURCE_DIR) + "/Host/SoakHour.script");
    ASSERT_FALSE(Hour.empty());
    std::string Day;
    for (int32 Index = 0; Index < Hours; ++Index)
    {
        Day += Hour;
    }
    WriteFile(Folder + ".script", Day);
    // No users from the configuration: the script logs every one of them in itself.
    WriteFile(Folder + ".ini", "[PlayTimeLimit]\nbEnabled=True\n");

    // Read at the first frame of each new game hour, when the last hour's users are all gone.
    std::vector<int64> LiveBytes;
    double NextHour = 3600.0;
    const FTSTicker::FDelegateHandle Sampler =
        FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateLambda([&](float) {
            if (FPlatformTime::Seconds() >= NextHour)
            {
                LiveBytes.push_back(FMemory::GetCounters().LiveBytes);
                NextHour += 3600.0;
            }
            return true;
        }));

    FHostOptions Options;
    Options.IniPath = FString::FromUtf8((Folder + ".ini").c_str());
    Options.ScriptPath = FString::FromUtf8((Folder + ".script").c_str());
    Options.FramesPerSecond = 10;
    int32 Status = -1;
    {
        FScopedStdoutToFile Quiet(Folder + ".out");
        FHostApplication Application(Options);
        Status = Application.RunUntilShutdown();
    }
    FTSTicker::RemoveTicker(Sampler);
    const std::string Output = ReadFile(Folder + ".out");
    EXPECT_EQ(Status, EHostExitStatus::Success);
    EXPECT_NE(Output.find("ptl-host: shut down"), std::string::npos);
    int32 Dumps = 0;
    for (size_t At = Output.find("DumpState: Begin"); At != std::string::npos;
         At = Output.find("DumpState: Begin", At + 1))
    {
        ++Dumps;
    }
    EXPECT_EQ(Dumps, Hours) << "every hour of the script ran";

    // The script's last frame lands exactly on hour 24, so that hour is sampled too. The first hour
    // may keep what lives for the process (interned names, registry storage).
    ASSERT_EQ(LiveBytes.size(), size_t(Hours));
    for (size_t Index = 2; Index < LiveBytes.size(); ++Index)
    {
        EXPECT_EQ(LiveBytes[Index], LiveBytes[1]) << "at the end of game hour " << Index + 1;
    }
    std::remove((Folder + ".script").c_str());
    std::remove((Folder + ".ini").c_str());
    std::remove((Folder + ".out").c_str());
}
