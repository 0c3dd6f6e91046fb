// What the ledger's tests share: both clocks under the test's hand, a temporary folder that goes
// away with the test, and a fixture that runs the play-time service with a ledger on a real SQLite
// file in that folder, leaving the ticker, the service and the clocks as it found them.
#pragma once

#include "Config/ConfigCacheIni.h"
#include "Logging/OutputDeviceMemory.h"
#include "Logging/OutputDeviceRedirector.h"
#include "Misc/CoreLifecycle.h"
#include "Online/UniqueNetIdString.h"
#include "Platform/Core/Strings/StringPrinters.h"
#include "PlayTimeLedger.h"
#include "PlayTimeLimitImpl.h"
#include "Store/LedgerStoreSeam.h"
#include "Support/ScopedTestClock.h"
#include "Ticker/Ticker.h"
#include "Time/PlatformTime.h"
#include "Time/UtcTimeText.h"
#include "Time/WallClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

// Replaces the platform seconds (a test clock at 1000.0) and the wall clock for its lifetime. Advance
// moves both, as time passing does; SetWall moves the wall clock alone, as a clock fix does.
class FScopedLedgerClocks
{
public:
    explicit FScopedLedgerClocks(const TCHAR* StartUtc = TEXT("2026-12-31T18:00:00Z"))
    {
        SetWall(StartUtc);
        PreviousWall = FWallClock::SetUtcSecondsSource(&ReadWall);
    }
    ~FScopedLedgerClocks() { FWallClock::SetUtcSecondsSource(PreviousWall); }
    FScopedLedgerClocks(const FScopedLedgerClocks&) = delete;
    FScopedLedgerClocks& operator=(const FScopedLedgerClocks&) = delete;

    void Advance(double Delta)
    {
        Seconds.Advance(Delta);
        Wall = Wall + Delta;
    }
    void SetWall(const TCHAR* Utc)
    {
        double Parsed = 0.0;
        FUtcTimeText::Parse(Utc, Parsed);
        Wall = Parsed;
    }

private:
    static double ReadWall() { return Wall; }

    FScopedTestClock Seconds{1000.0};
    // Atomic, as any clock source must be: the writer thread reads the wall clock too.
    static inline std::atomic<double> Wall = 0.0;
    FWallClock::FUtcSecondsSource PreviousWall = nullptr;
};

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class FTempFolder
{
public:
    FTempFolder()
    {
        std::string Template = "/tmp/PlayTimeLedgerTest-XXXXXX";
        Path = mkdtemp(Template.data()) ? Template : std::string();
    }
    ~FTempFolder()
    {
        if (!Path.empty())
        {
            std::system(("chmod -R u+w '" + Path + "' 2>/dev/null; rm -rf '" + Path + "'").c_str());
        }
    }
    FTempFolder(const FTempFolder&) = delete;
    FTempFolder& operator=(const FTempFolder&) = delete;

    std::string File(const char* Name) const { return Path + "/" + Name; }
    FString FileText(const char* Name) const
    {
        const std::string Full = File(Name);
        return FString::FromUtf8(Full.c_str(), static_cast<int32>(Full.size()));
    }
    const std::string& Get() const { return Path; }

private:
    std::string Path;
};

inline FUniqueNetIdRef MakeLedgerId(const TCHAR* Name)
{
    return FUniqueNetIdString::Create(FString(Name));
}

// Settings the tests start from: a fixed zone (UTC+01:00) and British English texts (times as 21:00),
// so days and texts do not depend on the machine.
inline FPlayTimeLedgerSettings MakeTestSettings(const FString& Database)
{
    FPlayTimeLedgerSettings Settings;
    Settings.bEnabled = true;
    Settings.Database = Database;
    Settings.UtcOffsetMinutes = 60;
    Settings.Notices.Language = FString(TEXT("en-GB"));
    return Settings;
}

// The service with a ledger bound to its factory, on ledger.db in a temporary folder. Ticks run the
// frame: the core ticker with the clocks moved first.
class FPlayTimeLedgerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FCoreLifecycle::Init();
        Settings = MakeTestSettings(Folder.FileText("ledger.db"));
    }

    void TearDown() override
    {
        Ledger.reset();
        Service().Shutdown();
        Service().OnRequestCreateUser.Unbind();
        Service().OnGameExitByRequest.Clear();
        // A test's warning subscriber would otherwise outlive it and write into the next test's stack.
        Service().GetWarnUserPlayTimeDelegate().Clear();
        Service().ConfigEntries.Empty();
        Service().LastTickTime = 0.0;
        FCoreLifecycle::Exit();
    }

    static FPlayTimeLimitImpl& Service() { return FPlayTimeLimitImpl::Get(); }

    // Starts the service (default tiers) and a ledger on Settings, or on Store when given.
    void StartLedger(const TSharedPtr<ILedgerStore>& Store = TSharedPtr<ILedgerStore>())
    {
        if (Service().ConfigEntries.IsEmpty())
        {
            Service().Initialize();
        }
        if (Store.IsValid())
        {
            FLedgerStoreSeam::UseForNextLedger(Store.ToSharedRef());
        }
        Ledger = std::make_unique<FPlayTimeLedger>(Service(), Settings);
        Service().OnRequestCreateUser.BindRaw(Ledger.get(), &FPlayTimeLedger::CreateUserRecord);
    }
    // Ends the ledger (which writes what is left) as a process that ends would.
    void StopLedger() { Ledger.reset(); }

    FPlayTimeLedgerUser& Register(const FUniqueNetIdRef& Id)
    {
        Service().RegisterUser(*Id);
        FPlayTimeLedgerUser* Record = Ledger->FindUser(*Id);
        EXPECT_NE(Record, nullptr);
        return *Record;
    }

    // Seconds of frames of FrameSeconds each, the user active throughout unless told otherwise.
    void Play(double Seconds, const FUniqueNetId* ActiveUser = nullptr, double FrameSeconds = 1.0)
    {
        for (double Done = 0.0; Done < Seconds; Done += FrameSeconds)
        {
            Clocks.Advance(FrameSeconds);
            if (ActiveUser)
            {
                Ledger->NotifyActivity(*ActiveUser);
            }
            FTSTicker::GetCoreTicker().Tick(static_cast<float>(FrameSeconds));
        }
    }

    FScopedLedgerClocks Clocks;
    FTempFolder Folder;
    FPlayTimeLedgerSettings Settings;
    std::unique_ptr<FPlayTimeLedger> Ledger;
};
