// The demo game with the play-time ledger's records ([DemoGame] Records=Ledger): the service's
// factory bound to the ledger, the ledger told every frame which users play, away and pause, and the
// ledger's calendar and console words for the host.
#include "DemoGameLog.h"
#include "DemoGameModule.h"
#include "PlayTimeLedger.h"
#include "PlayTimeLedgerCommands.h"
#include "PlayTimeLimitImpl.h"

// Needs Service to be set already. On false nothing has been bound, and BindToService binds the
// game's own record factory instead.
bool FDemoGameModule::BindLedger()
{
    if (!ReadWantsLedgerRecords())
    {
        return false;
    }
    FPlayTimeLedger* Running = FPlayTimeLedger::Get();
    if (!Running)
    {
        CORE_LOG(LogDemoGame, Warning,
                 TEXT("[DemoGame] Records=Ledger: the play-time ledger is not running ([PlayTimeLedger] "
                      "bEnabled=True starts it); the game's own records count"));
        return false;
    }
    Ledger = Running;
    // The service keeps a raw pointer to the ledger here; UnbindFromService clears this factory
    // before it calls UnbindLedger.
    Service->OnRequestCreateUser.BindRaw(Ledger, &FPlayTimeLedger::CreateUserRecord);
    NoticeHandle = Ledger->OnNotice.AddRaw(this, &FDemoGameModule::OnLedgerNotice);
    LedgerExitHandle = Ledger->OnExitRequest.AddRaw(this, &FDemoGameModule::OnLedgerExitRequest);
    ActivityTickerHandle =
        FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateRaw(this, &FDemoGameModule::TickActivity));
    return true;
}

// Does nothing when the game keeps its own records, since Ledger is null then. The ticker and both
// handlers hold a raw pointer to this module, so they must be gone before the module is.
void FDemoGameModule::UnbindLedger()
{
    if (!Ledger)
    {
        return;
    }
    FTSTicker::RemoveTicker(ActivityTickerHandle);
    ActivityTickerHandle.Reset();
    Ledger->OnExitRequest.Remove(LedgerExitHandle);
    Ledger->OnNotice.Remove(NoticeHandle);
    LedgerExitHandle.Reset();
    NoticeHandle.Reset();
    // A held warning waits for a notice that can no longer arrive once the handler is removed.
    PendingWarning.Reset();
    Ledger = nullptr;
}

// Ledger needs no null check here: the ticker is added after Ledger is set and removed before it
// is cleared.
bool FDemoGameModule::TickActivity(float /*DeltaTime*/)
{
    // By index and by reference: nothing is copied or counted, and a roster changed by the ledger's
    // answer is read afresh.
    for (int32 Index = 0; Index < Players.Num(); ++Index)
    {
        const FDemoPlayer& Player = *Players[Index];
        if (!Player.bAway)
        {
            Ledger->NotifyActivity(*Player.UserId);
        }
    }
    // True keeps the ticker running for the next frame.
    return true;
}

// Null has two meanings: the game does not use the ledger, or the ledger has no record of this
// user. CheckLedgerRecord tells them apart for its messages.
const FPlayTimeLedgerUser* FDemoGameModule::FindLedgerRecord(const FDemoPlayer& Player) const
{
    return Ledger ? Ledger->FindUser(*Player.UserId) : nullptr;
}

bool FDemoGameModule::CheckLedgerRecord(const FDemoPlayer& Player, const TCHAR* Command) const
{
    if (!Ledger)
    {
        CORE_LOG(LogDemoGame, Warning,
                 TEXT("%s: the ledger does not keep %s's play time ([DemoGame] Records=Ledger); nothing changes"),
                 Command, *Player.Name);
        return false;
    }
    if (!FindLedgerRecord(Player))
    {
        CORE_LOG(LogDemoGame, Warning, TEXT("%s: %s is not registered with the play-time service; nothing changes"),
                 Command, *Player.Name);
        return false;
    }
    return true;
}

bool FDemoGameModule::SetUserAway(int32 LocalUserNum, bool bAway)
{
    const TCHAR* Command = bAway ? TEXT("Away") : TEXT("Back");
    const TSharedPtr<FDemoPlayer> Player = FindLoggedInPlayer(LocalUserNum);
    if (!Player || !CheckLedgerRecord(*Player, Command))
    {
        return false;
    }
    // The ledger is not told directly. TickActivity skips the player while the flag is set, so the
    // ledger merely stops hearing of activity.
    Player->bAway = bAway;
    CORE_LOG(LogDemoGame, Display, bAway ? TEXT("%s is away: no activity until back") : TEXT("%s is back and playing"),
             *Player->Name);
    return true;
}

bool FDemoGameModule::SetUserPaused(int32 LocalUserNum, bool bPaused)
{
    const TCHAR* Command = bPaused ? TEXT("Pause") : TEXT("Resume");
    const TSharedPtr<FDemoPlayer> Player = FindLoggedInPlayer(LocalUserNum);
    if (!Player || !CheckLedgerRecord(*Player, Command))
    {
        return false;
    }
    // Unlike being away, a pause is kept by the ledger itself, and TickActivity goes on reporting
    // activity for a paused user.
    Ledger->SetPaused(*Player->UserId, bPaused);
    CORE_LOG(LogDemoGame, Display, bPaused ? TEXT("%s's play time is paused") : TEXT("%s's play time counts again"),
             *Player->Name);
    return true;
}

// False covers a user who is not logged in, a missing ledger record and a refused grace; the log
// tells which.
bool FDemoGameModule::EndMatch(int32 LocalUserNum)
{
    const TSharedPtr<FDemoPlayer> Player = FindLoggedInPlayer(LocalUserNum);
    if (!Player || !CheckLedgerRecord(*Player, TEXT("Match end")))
    {
        return false;
    }
    const bool bGrace = Ledger->RequestGrace(*Player->UserId);
    CORE_LOG(LogDemoGame, Display,
             bGrace ? TEXT("[DemoGame] %s's match ends after the limit: grace to finish it and save")
                    : TEXT("[DemoGame] %s's match ends: no grace (no limit has ended, or today's was used)"),
             *Player->Name);
    return bGrace;
}

FLocalCalendar FDemoGameModule::GetCalendar() const
{
    // Asks for the running ledger and not the Ledger member, so the ledger's calendar is used even
    // when the game keeps its own records.
    const FPlayTimeLedger* Running = FPlayTimeLedger::Get();
    return Running ? Running->GetCalendar() : FLocalCalendar();
}
