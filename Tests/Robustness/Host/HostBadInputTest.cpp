// Hostile console lines and INI files end to end: the real ptl-host runs a script (or reads an
// engine configuration) made of them, writes the documented message for each, keeps running to the
// script's last line and shuts down with success.
#include "Support/TestProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// Binary mode keeps carriage returns and NUL bytes as given. The stream closes on return, so the
// file is complete before the host is started.
void WriteFile(const std::string& Path, const std::string& Bytes)
{
    std::ofstream Stream(Path, std::ios::binary);
    Stream << Bytes;
}

// What one host process left behind: its status and its combined output. The status stays at -1
// unless RunCommand stores one.
struct FHostRun
{
    int Status = -1;
    std::string Output;
};

FHostRun RunHost(const std::string& Ini, const std::string& Script)
{
    // The single quotes let the paths hold blanks, but a path with a single quote in it would end
    // the quoting early. Standard error is merged into the output because the expected messages
    // are searched for in one text.
    const std::string Command = "'" + BinFolder() + "/ptl-host' --ini '" + Ini + "' --script '" + Script + "' 2>&1";
    FHostRun Run;
    Run.Output = RunCommand(Command, &Run.Status);
    return Run;
}

const std::string EnabledIni = "[PlayTimeLimit]\nbEnabled=True\n\n[DemoGame]\n+User=Ann,limited,170\n";
// The leading newline ends the line under test, so the echo is a command of its own and appears
// only if the host got past that line.
const std::string StillRunning = "\necho still running\n";

std::string Garbage(int Count, unsigned Seed)
{
    std::string Bytes;
    for (int Index = 0; Index < Count; ++Index)
    {
        // Unsigned arithmetic wraps, so the same seed gives the same bytes on each run. The top
        // byte is used because the low bits of such a generator repeat after a short period.
        Seed = Seed * 1664525u + 1013904223u;
        Bytes += static_cast<char>(Seed >> 24);
    }
    return Bytes;
}

class HostBadInputTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        std::remove(IniPath.c_str());
        std::remove(ScriptPath.c_str());
    }

    FHostRun Run(const std::string& Ini, const std::string& Script)
    {
        WriteFile(IniPath, Ini);
        WriteFile(ScriptPath, Script);
        return RunHost(IniPath, ScriptPath);
    }

    // The process id keeps test processes that run side by side from overwriting each other's
    // files. Base must stay declared before the two paths, since members are initialised in
    // declaration order.
    const std::string Base = ::testing::TempDir() + "HostBadInputTest-" + std::to_string(getpid());
    const std::string IniPath = Base + ".ini";
    const std::string ScriptPath = Base + ".script";
};
} // namespace

TEST_F(HostBadInputTest, HostileConsoleLinesGetTheirMessageAndTheHostRunsOn)
{
    // The cases append the number and a comma. The comma makes sure the number ends there, so
    // 2147483647 cannot match as the start of a longer one.
    const std::string NotLoggedIn = "Could not get player id from user num=";
    const struct
    {
        const char* Name;
        std::string Line;
        std::vector<std::string> Expected; // each must appear in the output
    } Cases[] = {
        {"only blanks", " \t \v\f ", {}},
        {"100,000 characters nobody handles", std::string(100000, 'x'), {"Unknown command: xxxxxxxx"}},
        {"a user number of 100,000 digits",
         "PlayTimeLimit SETUSERLIMITS " + std::string(100000, '9'),
         {NotLoggedIn + "2147483647,"}},
        {"an unpaired quote in the pair",
         "PlayTimeLimit SETUSERLIMITS Sub=\"Local 0 true 90",
         {"SETUSERLIMITS: Missing OnlineSubsystem"}},
        {"an unpaired quote before a sub-command", "PlayTimeLimit \"DUMP", {"Unknown command: PlayTimeLimit \"DUMP"}},
        {"a lone surrogate, as bytes the decoder replaces",
         "PlayTimeLimit SETUSERLIMITS Sub=\xed\xa0\x80 0 true 90",
         {"SETUSERLIMITS: Missing OnlineSubsystem"}},
        {"bytes that are no UTF-8 at all", "PlayTimeLimit \xff\xfe DUMP", {"Unknown command: PlayTimeLimit"}},
        {"Sub= with a 10,000-character name",
         "PlayTimeLimit SETUSERLIMITS Sub=" + std::string(10000, 'N') + " 0 1 1",
         {"SETUSERLIMITS: Missing OnlineSubsystem"}},
        {"a user number above the int32 range",
         "PlayTimeLimit SETUSERLIMITS 99999999999999999999 true 1e99999",
         {NotLoggedIn + "2147483647,"}},
        {"a user number below the int32 range",
         "PlayTimeLimit SETUSERLIMITS -99999999999 true -1e99999",
         {NotLoggedIn + "-2147483648,"}},
        {"a login with a name of 10,000 characters",
         "login 2 " + std::string(10000, 'L') + " 10 limited",
         {"still running"}},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Each case gets a fresh host process, so nothing a line does can carry over into the next
        // case.
        const FHostRun Result = Run(EnabledIni, Case.Line + StillRunning);
        EXPECT_EQ(Result.Status, 0);
        for (const std::string& Expected : Case.Expected)
        {
            // Cut to 80 characters so that a failure does not print a very long expected text.
            EXPECT_NE(Result.Output.find(Expected), std::string::npos) << "missing: " << Expected.substr(0, 80);
        }
        EXPECT_NE(Result.Output.find("still running"), std::string::npos) << "the host stopped early";
        EXPECT_NE(Result.Output.find("ptl-host: shut down"), std::string::npos);
    }
}

TEST_F(HostBadInputTest, HostileEngineConfigurationsGetTheirWarningsAndTheHostRunsOn)
{
    const std::string Megabyte(1 << 20, 'x');
    const std::string Disabled = "PlayTimeLimit is not enabled by config file";
    const std::string DumpBegins = "FPlayTimeLimitImpl::DumpState: Begin";
    // The outcome shows in the answer to DUMP: either the dump begins or the service is reported
    // as disabled. Section names match in any letter case and the last assignment wins. The NUL
    // case passes its length, 31, because a string built from the bare literal would end at the
    // NUL.
    const struct
    {
        const char* Name;
        std::string Ini;
        std::vector<std::string> Expected;
    } Cases[] = {
        {"binary garbage", Garbage(4096, 7), {"LogConfig: Warning: ", Disabled}},
        {"binary garbage, then the switch",
         Garbage(4096, 11) + "\n" + EnabledIni,
         {"LogConfig: Warning: ", DumpBegins}},
        {"a 1 MB line",
         EnabledIni + "Junk" + Megabyte + "\n",
         {":6: no '=' after the key; line skipped: \"Junkxxxx", "xxx...\"", DumpBegins}},
        {"a 1 MB value", EnabledIni + "[Big]\nValue=" + Megabyte + "\n", {DumpBegins}},
        {"no trailing newline", "[PlayTimeLimit]\nbEnabled=True", {DumpBegins}},
        {"duplicate sections, the last one off", EnabledIni + "[playtimelimit]\nbEnabled=False\n", {Disabled}},
        {"duplicate sections, the last one on",
         "[PlayTimeLimit]\nbEnabled=False\n[PLAYTIMELIMIT]\nbEnabled=yes\n",
         {DumpBegins}},
        {"a NUL inside the switch", std::string("[PlayTimeLimit]\nbEnabled=Tr\0ue\n", 31), {Disabled}},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const FHostRun Result = Run(Case.Ini, "PlayTimeLimit DUMP" + StillRunning);
        EXPECT_EQ(Result.Status, 0);
        for (const std::string& Expected : Case.Expected)
        {
            EXPECT_NE(Result.Output.find(Expected), std::string::npos) << "missing: " << Expected;
        }
        EXPECT_NE(Result.Output.find("still running"), std::string::npos) << "the host stopped early";
        EXPECT_NE(Result.Output.find("ptl-host: shut down"), std::string::npos);
    }
}

// Regression: the script split once read the decoded text as terminated, so a NUL byte anywhere in a
// script silently dropped every line after it.
// A NUL once cut the line, so "PlayTimeLimit DUMP\0..." ran as DUMP.
TEST_F(HostBadInputTest, ALineHoldingANulIsReportedAndNotRunAndTheScriptGoesOn)
{
    // The length covers 18 characters of command, the NUL and 10 characters after it, 29 in all.
    // Without it the string would stop at the NUL and the case would test a plain DUMP.
    const FHostRun Result = Run(EnabledIni, std::string("PlayTimeLimit DUMP\0 NOTIFYNOW", 29) + StillRunning);
    EXPECT_EQ(Result.Status, 0);
    EXPECT_NE(Result.Output.find("The line holds a NUL character after \"PlayTimeLimit DUMP\"; it was not run"),
              std::string::npos)
        << Result.Output;
    // The dump must be absent, since its presence would mean that the part before the NUL was run
    // as a command.
    EXPECT_EQ(Result.Output.find("FPlayTimeLimitImpl::DumpState: Begin"), std::string::npos);
    EXPECT_NE(Result.Output.find("still running"), std::string::npos) << "the lines after the NUL were dropped";
}
