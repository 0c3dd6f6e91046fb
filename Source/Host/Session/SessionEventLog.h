// FSessionEventLog: the session as JSON Lines (ptl-host --events FILE), one object per event, written
// as the event happens and flushed at each line, so a reader following the file sees every event at
// once and a run that is killed loses none it wrote. The README's "Event log" section has the schema.
//
//   FSessionEventLog Log;
//   if (!Log.Open(Path, Error)) { ... }     // "-": standard output
//   Log.Attach(*Game);                      // logins, registrations, warnings, the exit request, and
//                                           // each registered user once per game minute
//   Log.WriteConsoleLine(Line, bHandled);   // from the console, once the line has run
//   Log.StopSampling();                     // before the game goes
//
// Game thread only. The first write that fails is reported on stderr; nothing is written after it and
// HasFailed answers true.
#pragma once

#include "CoreTypes.h"
#include "DemoGameEvents.h"
#include "Strings/String.h"
#include "Ticker/Ticker.h"

#include <cstdio>

class FJsonWriter;
class IDemoGame;
struct FDemoUserInfo;

class FSessionEventLog : public IDemoGameEvents
{
public:
    FSessionEventLog() = default;
    ~FSessionEventLog() override;
    FSessionEventLog(const FSessionEventLog&) = delete;
    FSessionEventLog& operator=(const FSessionEventLog&) = delete;

    // Creates or empties the file; "-" writes to standard output. False, with OutError saying why,
    // when the file cannot be made.
    bool Open(const FString& Path, FString& OutError);
    // Stops sampling and closes the file (standard output stays open).
    void Close();
    bool IsOpen() const { return File != nullptr; }
    bool HasFailed() const { return bFailed; }

    // Makes the log the game's event listener and starts sampling it; nothing while the log is closed.
    // Again after the game was loaded anew (restart).
    void Attach(IDemoGame& InGame);
    // The next frame, and then the first frame of each game minute, writes a sample of every user the
    // game reports as registered. Game must outlive the sampling.
    void StartSampling(IDemoGame& InGame);
    void StopSampling();

    // Handled: a host command or an engine console command took the line and its arguments.
    void WriteConsoleLine(const FString& Line, bool bHandled);

    void OnLogin(const FDemoEventUser& User) override;
    void OnLogout(const FDemoEventUser& User) override;
    void OnRegister(const FDemoEventUser& User, const TArray<FDemoTier>& Tiers) override;
    void OnUnregister(const FDemoEventUser& User) override;
    void OnWarning(const FDemoEventUser& User, const FDemoWarningEvent& Warning) override;
    void OnGameExitRequest() override;

private:
    // Opens the line's object with the fields every event has; the kind's own fields follow.
    static FJsonWriter BeginEvent(const TCHAR* Kind, const FDemoEventUser* User);
    // Closes the object and writes it as one flushed line.
    void WriteEvent(FJsonWriter& Json);
    void WriteUserEvent(const TCHAR* Kind, const FDemoEventUser& User);
    void WriteSample(const FDemoUserInfo& User);
    bool SampleIfDue(float DeltaTime);

    FString Path;
    FILE* File = nullptr;
    bool bOwnsFile = false;
    bool bFailed = false;
    IDemoGame* Game = nullptr;
    FTSTicker::FDelegateHandle SampleTicker;
    // Game seconds at which the next minute starts.
    double NextSampleSeconds = 0.0;
};
