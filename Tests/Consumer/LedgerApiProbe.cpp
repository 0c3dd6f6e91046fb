// Compiled by check-headers against the installed headers alone: a call of every public method of the
// ledger, so a signature that names a type the install lacks fails here, as it would in a game.
#include "PlayTimeLedger.h"
#include "PlayTimeLedgerCommands.h"
#include "PlayTimeLedgerNotice.h"
#include "PlayTimeLimitImpl.h"

// Walks the ledger's interface in one straight run so that the compiler must resolve each
// signature. Settings come from the config, a ledger is built on the service from them, and one
// user's id then goes through the calls, the delegates and the record lookups. Results are cast to
// void because the types are what counts here, not the values.
void ProbeLedger(FPlayTimeLimitImpl& Service, const FUniqueNetId& UserId, FOutputDevice& Ar)
{
    const FPlayTimeLedgerSettings Settings = FPlayTimeLedgerSettings::ReadFromConfig(*GConfig, GEngineIni);
    (void)Settings.MakeCalendar();
    (void)Settings.ResolveOutboxPath();
    (void)Settings.GetConfiguredBudget(EDayOfWeek::Monday);
    FPlayTimeLedgerNoticeSettings Notices;
    FPlayTimeLedgerNoticeSettings::Read(*GConfig, GEngineIni, Notices);

    FPlayTimeLedger Ledger(Service, Settings);
    (void)FPlayTimeLedger::Get();
    // Naming the base type checks that the result converts to FPlayTimeLimitUser*, which a factory
    // bound to the service's OnRequestCreateUser has to return.
    FPlayTimeLimitUser* Created = Ledger.CreateUserRecord(UserId);
    (void)Created;
    Ledger.NotifyActivity(UserId);
    Ledger.SetPaused(UserId, true);
    (void)Ledger.GrantBonusMinutes(UserId, 5);
    (void)Ledger.Refresh(UserId);
    (void)Ledger.SetBudgetMinutes(UserId, TOptional<int32>(60));
    (void)Ledger.SetTimeLimited(UserId, true);
    (void)Ledger.SetWindows(UserId, FPlayTimeLedgerDayWindows::Any(), TOptional<EDayOfWeek>());
    (void)Ledger.SetWeeklyMinutes(UserId, TOptional<int32>());
    (void)Ledger.SetMonthlyMinutes(UserId, TOptional<int32>());
    (void)Ledger.SetTimeZone(UserId, FString(TEXT("Europe/Berlin")));
    (void)Ledger.SetLanguage(UserId, FString(TEXT("de")));
    (void)Ledger.RaiseRequestAnswered(UserId, 15, FString());
    (void)Ledger.GetMinutesLeftToday(UserId);
    TArray<FPlayTimeLedgerDay> Days;
    (void)Ledger.ReadHistory(UserId, 7, Days);
    Ledger.Flush();
    (void)Ledger.GetUsers();
    (void)Ledger.GetSettings();
    (void)Ledger.GetCalendar();
    (void)Ledger.GetService();
    // The parameter lists are spelled out, so a changed delegate signature stops the build here.
    // The texts arrive by non-const reference, so a handler can fill them in.
    Ledger.OnBuildTexts.BindLambda([](const FUniqueNetId&, const FPlayTimeLedgerNotice&, FPlayTimeLedgerTexts&) {});
    Ledger.OnNotice.AddLambda([](const FPlayTimeLedgerNotice& Notice) {
        (void)FPlayTimeLedgerNotice::ReasonName(Notice.Reason);
        (void)FPlayTimeLedgerNotice::LimitName(Notice.Left.Binding);
    });
    Ledger.OnExitRequest.AddLambda([](const FPlayTimeLedgerNotice&) {});
    FPlayTimeLedgerCommands::Run(Ledger, TEXT("STATUS"), Ar);
    (void)FPlayTimeLedgerCommands::GetTable();

    // The const reference picks the const overload of FindUser, so each getter called on this
    // record must itself be const.
    const FPlayTimeLedger& ConstLedger = Ledger;
    if (const FPlayTimeLedgerUser* Record = ConstLedger.FindUser(UserId))
    {
        (void)Record->HasTimeLimit();
        (void)Record->GetPlayTimeMinutes();
        (void)Record->GetRewardRate();
        (void)Record->GetUserKey();
        (void)Record->GetDay();
        (void)Record->GetPlayedSecondsToday();
        (void)Record->GetBonusMinutesToday();
        (void)Record->GetSettings();
        (void)Record->GetBudgetMinutes();
        (void)Record->GetWeeklyMinutes();
        (void)Record->GetMonthlyMinutes();
        (void)Record->GetMinutesLeftToday();
        // Spelling out the type makes its name part of the check, which a discarded result would
        // not do.
        const FPlayTimeLedgerMinutesLeft Left = Record->GetMinutesLeft();
        (void)Left;
        (void)Record->GetPlayedMinutesThisWeek();
        (void)Record->GetPlayedMinutesThisMonth();
        (void)Record->GetNotice();
        (void)Record->GetLanguage();
        (void)Record->IsIdle();
        (void)Record->IsPaused();
    }
    // The non-const overload is needed for Tick and OnWarned, which go through a mutable record.
    if (FPlayTimeLedgerUser* Record = Ledger.FindUser(UserId))
    {
        Record->Tick();
        Record->OnWarned();
    }
    // Shutdown stays last so that the calls above meet a running ledger.
    Ledger.Shutdown();
}
