// The host command restart: the game quits and starts again in the same process. Every module is
// unloaded, newest first, so their shut-down hooks run (the ledger writes what it counted), and
// loaded again from the same directory with the same configuration and clocks; the demo game then
// logs in the users of its configuration, whose records read what the store kept.
#include "CommandArguments.h"
#include "DemoGame.h"
#include "HostCommand.h"
#include "HostModules.h"
#include "Logging/OutputDevice.h"

EHostCommandResult HostCommands::Restart(FHostCommandContext& Context, const TCHAR* Arguments)
{
    if (!FCommandArguments(Arguments).IsAtEnd())
    {
        return EHostCommandResult::BadArguments;
    }
    if (!Context.Modules)
    {
        Context.Output->Log(TEXT("restart: this console loads no modules"));
        return EHostCommandResult::Done;
    }
    Context.Output->Log(TEXT("Restarting: every module is unloaded and loaded again"));
    Context.Game = nullptr;
    if (!Context.Modules->Restart())
    {
        // No game to run the next lines against: the run ends, with the status of a failed start-up.
        Context.Output->Log(TEXT("restart: the modules could not be loaded again; shutting down"));
        Context.bQuitRequested = true;
        return EHostCommandResult::Done;
    }
    Context.Game = Context.Modules->GetGame();
    Context.Game->LoginUsersFromConfig();
    return EHostCommandResult::Done;
}
