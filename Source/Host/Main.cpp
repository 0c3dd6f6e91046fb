// ptl-host: the engine loop with a console, the PlayTimeLimit module and a demo game. See
// HostApplication.h for what a run does and HostOptions.cpp (or --help) for the command line.
#include "HostApplication.h"
#include "HostExitStatus.h"
#include "HostOptions.h"
#include "HostReport.h"

int main(int ArgCount, char** Args)
{
    FHostOptions Options;
    FString Error;
    switch (FHostOptionsParser::Parse(ArgCount, Args, Options, Error))
    {
    case EHostOptionsAction::PrintHelp:
        FHostReport::Print(FHostOptionsParser::GetHelpText());
        return EHostExitStatus::Success;
    case EHostOptionsAction::PrintVersion:
        FHostReport::Print(FHostOptionsParser::GetVersionText() + TEXT("\n"));
        return EHostExitStatus::Success;
    case EHostOptionsAction::Fail:
        FHostReport::Error(Error);
        return EHostExitStatus::BadUsage;
    case EHostOptionsAction::Run:
        break;
    }
    FHostApplication Application(Options);
    return Application.RunUntilShutdown();
}
