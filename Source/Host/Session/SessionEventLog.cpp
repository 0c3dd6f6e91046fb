/*
 * Writes what happens in a session as JSON Lines, to a file or to standard output. Open must
 * succeed before Attach, which registers the log as the game's listener and starts a ticker for
 * periodic samples. Callbacks, console lines and samples take the same path: BeginEvent opens an
 * object with the common fields, the caller adds its own, and WriteEvent closes the object and
 * writes the line. After one failed write, further events are dropped until the log is opened
 * again.
 */
#include "SessionEventLog.h"

#include "DemoGame.h"
#include "HostReport.h"
#include "JsonWriter.h"
#include "Time/PlatformTime.h"
#include "Time/UtcTimeText.h"
#include "Time/WallClock.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace
{
constexpr double SampleIntervalSeconds = 60.0;
// Game time to the millisecond; rates as the records give them, to six places.
constexpr int32 TimeDecimals = 3;
constexpr int32 RateDecimals = 6;

void WriteOptionalInt(FJsonWriter& Json, const TOptional<int32>& Value)
{
    if (Value.IsSet())
    {
        Json.Int(Value.GetValue());
    }
    else
    {
        Json.Null();
    }
}

void WriteUser(FJsonWriter& Json, const FDemoEventUser& User)
{
    Json.BeginObject();
    // Without a local user number both number and name are null, but the keys stay, so readers
    // find the same fields in each user object.
    if (User.LocalUserNum == INDEX_NONE)
    {
        Json.Key(TEXT("num")).Null().Key(TEXT("name")).Null();
    }
    else
    {
        Json.Key(TEXT("num")).Int(User.LocalUserNum).Key(TEXT("name")).String(User.Name);
    }
    Json.Key(TEXT("id")).String(User.UserIdText);
    Json.EndObject();
}

// Call it straight after the failing call, since later library calls may change errno.
FString DescribeErrno()
{
    return FString::FromUtf8(std::strerror(errno));
}
} // namespace

FSessionEventLog::~FSessionEventLog()
{
    Close();
}

// Closes an earlier log first and clears the failed state, so the object can be reused. On failure
// File stays null and IsOpen's callers must not expect events to be kept.
bool FSessionEventLog::Open(const FString& InPath, FString& OutError)
{
    Close();
    Path = InPath;
    bFailed = false;
    if (Path == TEXT("-"))
    {
        // Standard output belongs to the process, so bOwnsFile stays false and Close leaves the
        // stream open.
        File = stdout;
        bOwnsFile = false;
        return true;
    }
    // "w" empties an existing file; "e" is the glibc flag that closes the descriptor on exec, so
    // started programs do not inherit it.
    File = std::fopen(Path.ToUtf8().Get(), "we");
    if (!File)
    {
        OutError = FString::Printf(TEXT("cannot write the event log '%s': %s"), *Path, *DescribeErrno());
        return false;
    }
    bOwnsFile = true;
    return true;
}

// May be called repeatedly, and the destructor relies on that. Events that arrive afterwards are
// dropped by WriteEvent, because File is null.
void FSessionEventLog::Close()
{
    StopSampling();
    if (File && bOwnsFile)
    {
        std::fclose(File);
    }
    File = nullptr;
    bOwnsFile = false;
}

void FSessionEventLog::Attach(IDemoGame& InGame)
{
    if (!IsOpen())
    {
        return;
    }
    InGame.SetEventListener(this);
    StartSampling(InGame);
}

void FSessionEventLog::StartSampling(IDemoGame& InGame)
{
    // Removes an earlier ticker, so attaching to another game does not leave two of them sampling.
    StopSampling();
    Game = &InGame;
    // Rounds down to a whole interval, which makes the first tick sample at once: started at 125 s
    // this is 120, and the sample taken then moves the next one to 180.
    NextSampleSeconds = std::floor(FPlatformTime::Seconds() / SampleIntervalSeconds) * SampleIntervalSeconds;
    // The delegate holds a bare pointer to this object, so the ticker must be removed before the
    // object goes away; the destructor does so through Close.
    SampleTicker =
        FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateRaw(this, &FSessionEventLog::SampleIfDue));
}

void FSessionEventLog::StopSampling()
{
    FTSTicker::RemoveTicker(SampleTicker);
    SampleTicker.Reset();
    Game = nullptr;
}

// Samples sit on multiples of the interval and do not drift with frame times: a tick at 310 s sets
// the next one to 360. Returning true keeps the ticker registered.
bool FSessionEventLog::SampleIfDue(float /*DeltaTime*/)
{
    const double Now = FPlatformTime::Seconds();
    if (Now < NextSampleSeconds)
    {
        return true;
    }
    // After a long frame, one sample for the minutes it spanned.
    NextSampleSeconds = (std::floor(Now / SampleIntervalSeconds) + 1.0) * SampleIntervalSeconds;
    for (const FDemoUserInfo& User : Game->GetUsers())
    {
        // Users who are logged in but not registered get no samples.
        if (User.bRegistered)
        {
            WriteSample(User);
        }
    }
    return true;
}

void FSessionEventLog::WriteConsoleLine(const FString& Line, bool bHandled)
{
    FJsonWriter Json = BeginEvent(TEXT("console"), nullptr);
    Json.Key(TEXT("line")).String(Line);
    Json.Key(TEXT("handled")).Bool(bHandled);
    WriteEvent(Json);
}

void FSessionEventLog::OnLogin(const FDemoEventUser& User)
{
    WriteUserEvent(TEXT("login"), User);
}

void FSessionEventLog::OnLogout(const FDemoEventUser& User)
{
    WriteUserEvent(TEXT("logout"), User);
}

// An empty tier list still writes "tiers" as an empty array.
void FSessionEventLog::OnRegister(const FDemoEventUser& User, const TArray<FDemoTier>& Tiers)
{
    FJsonWriter Json = BeginEvent(TEXT("register"), &User);
    Json.Key(TEXT("tiers")).BeginArray();
    for (const FDemoTier& Tier : Tiers)
    {
        Json.BeginObject();
        Json.Key(TEXT("from")).Int(Tier.FromMinutes);
        Json.Key(TEXT("every")).Int(Tier.ReminderMinutes);
        Json.Key(TEXT("rate")).Number(Tier.RewardRate, RateDecimals);
        Json.EndObject();
    }
    Json.EndArray();
    WriteEvent(Json);
}

void FSessionEventLog::OnUnregister(const FDemoEventUser& User)
{
    WriteUserEvent(TEXT("unregister"), User);
}

void FSessionEventLog::OnWarning(const FDemoEventUser& User, const FDemoWarningEvent& Warning)
{
    FJsonWriter Json = BeginEvent(TEXT("warning"), &User);
    Json.Key(TEXT("minutes")).Int(Warning.PlayTimeMinutes);
    Json.Key(TEXT("rate")).Number(Warning.RewardRate, RateDecimals);
    Json.Key(TEXT("reason")).String(FString(Warning.bRateChanged ? TEXT("rate-change") : TEXT("reminder")));
    Json.Key(TEXT("texts")).BeginArray().String(Warning.Text1).String(Warning.Text2).String(Warning.Text3).EndArray();
    // Without a notice the whole key is left out, unlike the single fields below, which are
    // written as null.
    if (Warning.Notice)
    {
        const FDemoNoticeEvent& Notice = Warning.Notice.GetValue();
        const auto TimeOrNull = [&Json](const TCHAR* Key, const FString& Time) {
            if (Time.IsEmpty())
            {
                Json.Key(Key).Null();
            }
            else
            {
                Json.Key(Key).String(Time);
            }
        };
        Json.Key(TEXT("notice")).BeginObject();
        Json.Key(TEXT("reason")).String(Notice.Reason);
        Json.Key(TEXT("played")).Int(Notice.PlayedMinutes);
        // Key returns the writer itself, so the helper supplies the value that belongs to this
        // key.
        WriteOptionalInt(Json.Key(TEXT("left")), Notice.MinutesLeft);
        Json.Key(TEXT("binding")).String(Notice.Binding);
        Json.Key(TEXT("allowed")).Bool(Notice.bPlayAllowed);
        TimeOrNull(TEXT("opens"), Notice.NextOpens);
        TimeOrNull(TEXT("closes"), Notice.WindowCloses);
        Json.EndObject();
    }
    WriteEvent(Json);
}

void FSessionEventLog::OnGameExitRequest()
{
    FJsonWriter Json = BeginEvent(TEXT("exit-request"), nullptr);
    WriteEvent(Json);
}

void FSessionEventLog::WriteSample(const FDemoUserInfo& User)
{
    // Copied into the event form so that samples and callbacks share one layout of the user
    // object.
    FDemoEventUser Who;
    Who.LocalUserNum = User.LocalUserNum;
    Who.Name = User.Name;
    Who.UserIdText = User.UserIdText;
    FJsonWriter Json = BeginEvent(TEXT("sample"), &Who);
    Json.Key(TEXT("minutes")).Int(User.PlayTimeMinutes);
    Json.Key(TEXT("rate")).Number(User.RewardRate, RateDecimals);
    Json.Key(TEXT("limited")).Bool(User.bLimited);
    // Null while the records keep no daily budget (the game's own, or the ledger's without one).
    WriteOptionalInt(Json.Key(TEXT("budget")), User.BudgetMinutes);
    WriteOptionalInt(Json.Key(TEXT("left")), User.MinutesLeft);
    // The ledger's day tells where its days change, which UTC midnight does not.
    if (User.LedgerDay.IsSet())
    {
        Json.Key(TEXT("day")).String(User.LedgerDay.GetValue().ToString());
    }
    else
    {
        Json.Key(TEXT("day")).Null();
    }
    WriteEvent(Json);
}

void FSessionEventLog::WriteUserEvent(const TCHAR* Kind, const FDemoEventUser& User)
{
    FJsonWriter Json = BeginEvent(Kind, &User);
    WriteEvent(Json);
}

// Returns the object still open, and WriteEvent must close it. The user is null for events that
// concern no single user, such as console lines.
FJsonWriter FSessionEventLog::BeginEvent(const TCHAR* Kind, const FDemoEventUser* User)
{
    FJsonWriter Json;
    Json.BeginObject();
    Json.Key(TEXT("time")).Number(FPlatformTime::Seconds(), TimeDecimals);
    Json.Key(TEXT("calendar")).String(FUtcTimeText::Format(FWallClock::UtcSeconds()));
    Json.Key(TEXT("kind")).String(FString(Kind));
    // This key needs exactly one value after it, and both branches below write one.
    Json.Key(TEXT("user"));
    if (User)
    {
        WriteUser(Json, *User);
    }
    else
    {
        Json.Null();
    }
    return Json;
}

void FSessionEventLog::WriteEvent(FJsonWriter& Json)
{
    if (!File || bFailed)
    {
        return;
    }
    Json.EndObject();
    const FUtf8String Line = Json.ToUtf8();
    const SIZE_T Length = static_cast<SIZE_T>(Line.Len());
    // Flushing each line lets a reader follow the log while the session runs, and brings a full
    // disk to light at the event that hit it. The tests stop at the first failure, so errno still
    // describes it.
    if (std::fwrite(Line.Get(), 1, Length, File) != Length || std::fputc('\n', File) == EOF || std::fflush(File) != 0)
    {
        // Set once, so the error is reported a single time and not for each later event.
        bFailed = true;
        FHostReport::Error(FString::Printf(TEXT("cannot write the event log '%s': %s; no more events are written"),
                                           *Path, *DescribeErrno()));
    }
}
