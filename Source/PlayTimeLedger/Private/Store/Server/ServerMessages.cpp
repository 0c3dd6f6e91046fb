/*
 * Builds the JSON bodies for the server's device API and reads its answers into the ledger's own
 * types. The Build functions write text; the Read functions parse it without exceptions and pull
 * fields through one FAnswerReader, whose error text doubles as its state. After the first bad
 * field the remaining reads yield fallback values, so results count only once Ok has been checked
 * at the end. ReadFlush does that for a whole flush and empties its answer on any error, which
 * lets the helpers below it carry on without checking each field.
 */
#include "Store/Server/ServerMessages.h"

#include "PlayTimeLedgerSettings.h"
#include "Schedule/Weekday.h"
#include "Store/LedgerSettingFields.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace
{
using FJson = nlohmann::json;

// Bounds how much of a server's error text reaches messages and the log.
constexpr int32 MaxErrorChars = 200;

// Passes the byte count along instead of searching for a terminator, as FromStd does on the way
// back.
std::string ToStd(const FString& Text)
{
    const FUtf8String Bytes = Text.ToUtf8();
    return std::string(Bytes.Get(), static_cast<size_t>(Bytes.Len()));
}

FString FromStd(const std::string& Text)
{
    return FString::FromUtf8(Text.c_str(), static_cast<int32>(Text.size()));
}

// Invalid UTF-8 from the caller's text is replaced, never thrown over.
std::string Dump(const FJson& Value)
{
    return Value.dump(-1, ' ', false, FJson::error_handler_t::replace);
}

// With exceptions off, bad JSON gives a discarded value. It is not an object, so Member reports it
// like any other wrong type.
FJson Parse(const std::string& Text)
{
    return FJson::parse(Text, nullptr, false);
}

// Reads an answer's fields by name; the first that is missing or of the wrong type sets the error,
// naming where it is, and every later read fails quietly.
class FAnswerReader
{
public:
    // InError must be empty on entry, since an old text in it would count as a failure; callers
    // reset it first.
    explicit FAnswerReader(FString& InError) : Error(InError) {}

    bool Ok() const { return Error.IsEmpty(); }

    // The pointer leads into Object and lasts only as long as it does. Null means failure, or with
    // bNullable also a JSON null; Ok tells the two apart.
    const FJson* Member(const FJson& Object, const char* Name, const char* Where, bool bNullable = false)
    {
        if (!Ok())
        {
            return nullptr;
        }
        if (!Object.is_object())
        {
            return Fail(Where, "an object");
        }
        const auto Found = Object.find(Name);
        if (Found == Object.end())
        {
            return Fail(Where, (std::string("a field \"") + Name + "\"").c_str());
        }
        if (bNullable && Found->is_null())
        {
            return nullptr;
        }
        return &*Found;
    }
    const FJson* Optional(const FJson& Object, const char* Name)
    {
        const auto Found = Object.find(Name);
        // A missing field, a null and an Object of another type all give null without setting an
        // error. On a value that is not an object, find returns end.
        return Ok() && Object.is_object() && Found != Object.end() && !Found->is_null() ? &*Found : nullptr;
    }

    // Like the other typed reads it accepts null, so a failed Member can be passed straight in;
    // Fail then keeps the earlier error.
    bool Boolean(const FJson* Value, const char* Where)
    {
        if (Value && Value->is_boolean())
        {
            return Value->get<bool>();
        }
        Fail(Where, "true or false");
        return false;
    }
    double Number(const FJson* Value, const char* Where)
    {
        if (Value && Value->is_number() && std::isfinite(Value->get<double>()))
        {
            return Value->get<double>();
        }
        Fail(Where, "a number");
        return 0.0;
    }
    // A number written as 5.0 is refused, as the parser stores it as floating point. On failure
    // Min comes back, which looks like a real value, so Ok must be asked.
    int64 Whole(const FJson* Value, const char* Where, int64 Min, int64 Max)
    {
        if (Value && (Value->is_number_integer()) && Value->get<int64>() >= Min && Value->get<int64>() <= Max)
        {
            return Value->get<int64>();
        }
        Fail(Where, "a whole number in range");
        return Min;
    }
    FString Text(const FJson* Value, const char* Where)
    {
        if (Value && Value->is_string())
        {
            return FromStd(Value->get<std::string>());
        }
        Fail(Where, "a text");
        return FString();
    }
    const FJson* Array(const FJson* Value, const char* Where)
    {
        if (Value && Value->is_array())
        {
            return Value;
        }
        return Fail(Where, "a list");
    }
    FCalendarDay Day(const FJson* Value, const char* Where)
    {
        FCalendarDay Day;
        const FString Read = Text(Value, Where);
        // Ok is asked first so that the empty text of a failed read is not parsed as a day.
        if (Ok() && !FCalendarDay::Parse(*Read, Day))
        {
            Fail(Where, "a day YYYY-MM-DD");
        }
        return Day;
    }

    // Only the first error is written, as later ones mostly follow from it. The null result lets
    // callers return Fail directly.
    const FJson* Fail(const char* Where, const char* Expected)
    {
        if (Ok())
        {
            Error = FString::Printf(TEXT("the family server's answer has no %s at %s"), *FromStd(Expected),
                                    *FromStd(Where));
        }
        return nullptr;
    }

private:
    FString& Error;
};

// {"day": ..., "seconds": ..., "bonus": ...}
FPlayTimeLedgerDay ReadDay(FAnswerReader& Read, const FJson& Object, const char* Where)
{
    FPlayTimeLedgerDay Day;
    Day.Day = Read.Day(Read.Member(Object, "day", Where), Where);
    Day.PlayedSeconds = FPlayTimeLedgerDay::ClampPlayed(Read.Number(Read.Member(Object, "seconds", Where), Where));
    // Bonus may be negative, down to -MaxStoredMinutes; outside the range the answer is refused
    // rather than clamped, unlike the seconds.
    Day.BonusMinutes = FPlayTimeLedgerDay::ClampBonus(Read.Whole(Read.Member(Object, "bonus", Where), Where,
                                                                 -FPlayTimeLedgerDay::MaxStoredMinutes,
                                                                 FPlayTimeLedgerDay::MaxStoredMinutes));
    return Day;
}

// A limit the server leaves open (null) is the widest the ledger knows, not the INI's: the server decides.
TOptional<int32> ReadLimit(FAnswerReader& Read, const FJson& Settings, const char* Name, int32 Max)
{
    const FJson* Value = Read.Member(Settings, Name, "settings", true);
    if (!Value)
    {
        // Member gave null for two reasons: with Ok the field was null and the limit is Max,
        // otherwise it was missing or misplaced and no limit is returned.
        return Read.Ok() ? TOptional<int32>(Max) : TOptional<int32>();
    }
    return static_cast<int32>(Read.Whole(Value, Name, 0, Max));
}

// Every day first, then the weekdays with hours of their own; no every_day entry: any hour.
void ReadWindows(FAnswerReader& Read, const FJson* Windows, FPlayTimeLedgerWindowPlan& OutPlan)
{
    // Set before anything is read, so a missing or null windows object leaves any hour open.
    OutPlan.Set(FPlayTimeLedgerDayWindows::Any(), {});
    if (!Windows)
    {
        return;
    }
    if (!Windows->is_object())
    {
        Read.Fail("settings.windows", "an object");
        return;
    }
    const auto SetDay = [&](const std::string& Key, const FJson& Hours, const TOptional<EDayOfWeek>& Day) {
        const FPlayTimeLedgerDayWindowsParse Parsed =
            FPlayTimeLedgerDayWindows::Parse(Read.Text(&Hours, ("settings.windows." + Key).c_str()));
        if (Read.Ok() && !Parsed.Windows)
        {
            Read.Fail(("settings.windows." + Key).c_str(), "hours in the ledger's form");
            return;
        }
        if (Read.Ok())
        {
            OutPlan.Set(Parsed.Windows.GetValue(), Day);
        }
    };
    // Taken ahead of the loop because items() runs in key order, where "Friday" sorts before
    // "every_day"; inside it the general entry would be applied after the weekdays.
    if (const FJson* EveryDay = Read.Optional(*Windows, "every_day"))
    {
        SetDay("every_day", *EveryDay, {});
    }
    for (const auto& [Key, Hours] : Windows->items())
    {
        if (Key == "every_day")
        {
            continue;
        }
        const TOptional<EDayOfWeek> Day = ParseDayOfWeek(*FromStd(Key));
        // The name is written back and compared, so only DayOfWeekName's exact spelling passes,
        // even if the parser takes others.
        if (!Day || FString(DayOfWeekName(Day.GetValue())) != FromStd(Key))
        {
            Read.Fail(("settings.windows." + Key).c_str(), "every_day or a weekday Monday ... Sunday");
            return;
        }
        SetDay(Key, Hours, Day);
    }
}

FLedgerSettingValue ReadSetting(FAnswerReader& Read, const FJson& Settings, const FLedgerSettingField& Field)
{
    const std::string Where = std::string("settings.") + Field.JsonName;
    switch (Field.Type)
    {
    case ELedgerSettingType::Minutes:
    {
        const TOptional<int32> Limit = ReadLimit(Read, Settings, Field.JsonName, Field.MaxMinutes);
        // Null stands for a failed read here; a limit the server left open has already become
        // MaxMinutes.
        return Limit ? FLedgerSettingValue::OfNumber(Limit.GetValue()) : FLedgerSettingValue::Null();
    }
    case ELedgerSettingType::Flag:
        return FLedgerSettingValue::OfNumber(
            Read.Boolean(Read.Member(Settings, Field.JsonName, "settings"), Where.c_str()) ? 1 : 0);
    // Any type without a case of its own is read as text, so a new kind of setting needs its case
    // above.
    default:
        return FLedgerSettingValue::OfText(Read.Text(Read.Member(Settings, Field.JsonName, "settings"), Where.c_str()));
    }
}

// The described settings the server sends, and the windows.
FPlayTimeLedgerUserSettings ReadSettings(FAnswerReader& Read, const FJson& Settings)
{
    FPlayTimeLedgerUserSettings Out;
    for (const FLedgerSettingField& Field : LedgerSettingFields)
    {
        // A field without a JsonName is not part of the server's answer and keeps its default.
        if (Field.JsonName)
        {
            Field.Set(Out, ReadSetting(Read, Settings, Field));
        }
    }
    ReadWindows(Read, Read.Optional(Settings, "windows"), Out.Windows);
    return Out;
}

// ReadIndex records which read, and so which user, a request belongs to, since all users' requests
// share one list.
void ReadRequests(FAnswerReader& Read, const FJson* Requests, int32 ReadIndex, TArray<FServerTimeRequest>& Out)
{
    if (!Requests)
    {
        return;
    }
    if (!Read.Array(Requests, "requests"))
    {
        return;
    }
    for (const FJson& Entry : *Requests)
    {
        FServerTimeRequest Request;
        Request.ReadIndex = ReadIndex;
        Request.Id = Read.Whole(Read.Member(Entry, "id", "requests"), "requests.id", 0, INT64_MAX);
        Request.Minutes = static_cast<int32>(Read.Whole(Read.Member(Entry, "minutes", "requests"), "requests.minutes",
                                                        0, FPlayTimeLedgerDay::MaxBonusMinutes));
        // A failed read gives an empty status, which falls through to the last branch; Fail there
        // keeps the first error.
        const FString Status = Read.Text(Read.Member(Entry, "status", "requests"), "requests.status");
        if (Status == TEXT("granted"))
        {
            Request.Status = EServerRequestStatus::Granted;
            Request.GrantedMinutes =
                static_cast<int32>(Read.Whole(Read.Member(Entry, "granted_minutes", "requests"),
                                              "requests.granted_minutes", 0, FPlayTimeLedgerDay::MaxBonusMinutes));
        }
        else if (Status == TEXT("declined"))
        {
            Request.Status = EServerRequestStatus::Declined;
        }
        else if (Status != TEXT("pending"))
        {
            Read.Fail("requests.status", "pending, granted or declined");
        }
        if (const FJson* Note = Read.Optional(Entry, "answer_note"))
        {
            Request.AnswerNote = Read.Text(Note, "requests.answer_note");
        }
        // Stops before adding, so Out receives only entries that were read in full.
        if (!Read.Ok())
        {
            return;
        }
        Out.Add(Request);
    }
}

// A recent day's "titles": [{"title": ..., "seconds": ...}], when the flush asked for them.
void ReadTitles(FAnswerReader& Read, const FJson& Day, const FCalendarDay& Date, TArray<FPlayTimeLedgerTitleDay>& Out)
{
    const FJson* Titles = Read.Optional(Day, "titles");
    if (!Titles || !Read.Array(Titles, "users.recent.titles"))
    {
        return;
    }
    for (const FJson& Entry : *Titles)
    {
        FPlayTimeLedgerTitleDay Share;
        Share.Day = Date;
        Share.Title = Read.Text(Read.Member(Entry, "title", "users.recent.titles"), "users.recent.titles.title");
        Share.PlayedSeconds = FPlayTimeLedgerDay::ClampPlayed(
            Read.Number(Read.Member(Entry, "seconds", "users.recent.titles"), "users.recent.titles.seconds"));
        if (Read.Ok())
        {
            Out.Add(Share);
        }
    }
}

// The snapshot is filled in place and may be left half done on an error; ReadFlush then throws the
// whole answer away.
void ReadUser(FAnswerReader& Read, const FJson& User, const FLedgerReadRequest& Request, int32 ReadIndex,
              FLedgerUserSnapshot& OutSnapshot, TArray<FServerTimeRequest>& OutRequests,
              TArray<FPlayTimeLedgerTitleDay>& OutTitles)
{
    // Set first, so a user the server does not know still gets a snapshot for the day asked.
    OutSnapshot.Requested.Day = Request.Day;
    const FString Account = Read.Text(Read.Member(User, "account", "users"), "users.account");
    // Answers are matched to reads by position; this check keeps one user's play and limits from
    // landing on another.
    if (Read.Ok() && Account != *Request.UserKey)
    {
        Read.Fail("users.account", "the account read, in the order of the reads");
        return;
    }
    // Not a child of this family: the game's own defaults apply, nothing counted.
    if (!Read.Boolean(Read.Member(User, "known", "users"), "users.known"))
    {
        // A missing or mistyped "known" also ends here, since Boolean returns false on failure,
        // but with the error set.
        return;
    }
    if (const FJson* Settings = Read.Member(User, "settings", "users"))
    {
        OutSnapshot.Settings = ReadSettings(Read, *Settings);
    }
    if (const FJson* Day = Read.Member(User, "day", "users"))
    {
        const FPlayTimeLedgerDay Requested = ReadDay(Read, *Day, "users.day");
        if (Read.Ok() && Requested.Day != Request.Day)
        {
            Read.Fail("users.day.day", "the day read");
        }
        OutSnapshot.Requested = Requested;
    }
    // Optional, so a server that sends no title seconds leaves the snapshot's default.
    if (const FJson* TitleSeconds = Read.Optional(User, "title_seconds"))
    {
        OutSnapshot.TitlePlayedSeconds =
            FPlayTimeLedgerDay::ClampPlayed(Read.Number(TitleSeconds, "users.title_seconds"));
    }
    if (const FJson* Latest = Read.Optional(User, "latest"))
    {
        OutSnapshot.Latest = ReadDay(Read, *Latest, "users.latest");
    }
    if (const FJson* Recent = Read.Array(Read.Member(User, "recent", "users"), "users.recent"))
    {
        for (const FJson& Day : *Recent)
        {
            // Days beyond NumRecentDays are skipped without an error, and their titles with them.
            if (OutSnapshot.Recent.Num() < FLedgerUserSnapshot::NumRecentDays)
            {
                OutSnapshot.Recent.Add(ReadDay(Read, Day, "users.recent"));
                ReadTitles(Read, Day, OutSnapshot.Recent.Last().Day, OutTitles);
            }
        }
    }
    ReadRequests(Read, Read.Optional(User, "requests"), ReadIndex, OutRequests);
}
} // namespace

// Besides the JSON, Body tells the caller what was sent and what was left out. Settings and bonus
// minutes are only counted, not written.
FServerFlushBody FServerMessages::BuildFlush(const FLedgerBatch& Batch, const FLedgerBatchId& Id, double DeviceClock,
                                             const TArray<FLedgerReadRequest>& Reads, const FServerFlushAsk& Ask)
{
    FServerFlushBody Body;
    FJson Increments = FJson::array();
    for (const FLedgerIncrement& Increment : Batch.Increments)
    {
        // Sizes are added, not signs: +15 and -10 count as 25. Widening to int64 first keeps abs
        // from overflowing on the lowest int32.
        Body.DroppedBonusMinutes += std::abs(int64(Increment.Amount.BonusMinutes));
        const double Seconds =
            std::min(FPlayTimeLedgerDay::ClampPlayed(Increment.Amount.PlayedSeconds), MaxIncrementSeconds);
        // Entries with bonus but no play stop here, after their bonus was counted; if all do,
        // bHasIncrements stays false.
        if (Seconds <= 0.0)
        {
            continue;
        }
        Body.SentSeconds += Seconds;
        FJson Entry = {{"account", ToStd(*Increment.UserKey)},
                       {"day", ToStd(Increment.Amount.Day.ToString())},
                       {"seconds", Seconds}};
        if (Ask.bIncrementTitles && Increment.Title && !Increment.Title->IsEmpty())
        {
            // Cut to the same length as the title in the reads below, so that a long title stays
            // one name on both sides.
            Entry["title"] = ToStd(Increment.Title->Left(MaxTitleChars));
        }
        Increments.push_back(std::move(Entry));
    }
    Body.DroppedSettings = Batch.Settings.Num();
    // Must be asked before Increments is moved into Flush.
    Body.bHasIncrements = !Increments.empty();
    FJson ReadList = FJson::array();
    for (const FLedgerReadRequest& Read : Reads)
    {
        FJson Entry = {{"account", ToStd(*Read.UserKey)}, {"day", ToStd(Read.Day.ToString())}};
        if (!Ask.Title.IsEmpty())
        {
            Entry["title"] = ToStd(Ask.Title.Left(MaxTitleChars));
        }
        if (Ask.bTitleHistory)
        {
            Entry["titles"] = true;
        }
        ReadList.push_back(std::move(Entry));
    }
    // nlohmann turns a braced list of pairs that each start with a string into an object, so every
    // entry must keep that form.
    const FJson Flush = {{"session", std::string(Id.SessionId.Get(), static_cast<size_t>(Id.SessionId.Len()))},
                         {"sequence", Id.Sequence},
                         {"clock", DeviceClock},
                         {"increments", std::move(Increments)},
                         {"reads", std::move(ReadList)}};
    Body.Json = Dump(Flush);
    return Body;
}

// All or nothing: on success OutAnswer has one snapshot per read, in the order of Reads; on
// failure it is empty and OutError is set.
bool FServerMessages::ReadFlush(const std::string& Text, const TArray<FLedgerReadRequest>& Reads, double DeviceClock,
                                FServerFlushAnswer& OutAnswer, FString& OutError)
{
    OutAnswer = FServerFlushAnswer();
    OutError.Reset();
    const FJson Answer = Parse(Text);
    FAnswerReader Read(OutError);
    // Asked separately so that the error speaks of JSON instead of a missing object.
    if (Answer.is_discarded())
    {
        Read.Fail("the top", "JSON");
        return false;
    }
    OutAnswer.Now = Read.Number(Read.Member(Answer, "now", "the top"), "now");
    const FJson* Users = Read.Array(Read.Member(Answer, "users", "the top"), "users");
    // Too few users would make the loop index past the list; the error set here keeps it from
    // starting.
    if (Users && static_cast<int32>(Users->size()) != Reads.Num())
    {
        Read.Fail("users", "one entry per read");
    }
    for (int32 Index = 0; Read.Ok() && Index < Reads.Num(); ++Index)
    {
        // The reference holds for this pass only, as the next Emplace may move the array.
        FLedgerUserSnapshot& Snapshot = OutAnswer.Snapshots[OutAnswer.Snapshots.Emplace()];
        ReadUser(Read, (*Users)[static_cast<size_t>(Index)], Reads[Index], Index, Snapshot, OutAnswer.Requests,
                 OutAnswer.Titles);
        // Positive when the server's clock is ahead: Now 1000 and DeviceClock 990 give 10.
        Snapshot.ClockOffsetSeconds = OutAnswer.Now - DeviceClock;
    }
    if (!Read.Ok())
    {
        OutAnswer = FServerFlushAnswer();
        return false;
    }
    return true;
}

std::string FServerMessages::BuildPair(const FString& Code, const FString& DeviceName)
{
    return Dump(FJson{{"code", ToStd(Code)}, {"name", ToStd(DeviceName)}});
}

bool FServerMessages::ReadPair(const std::string& Text, FString& OutToken, FString& OutFamily, FString& OutError)
{
    OutError.Reset();
    const FJson Answer = Parse(Text);
    FAnswerReader Read(OutError);
    OutToken = Read.Text(Read.Member(Answer, "token", "the top"), "token");
    OutFamily = Read.Text(Read.Member(Answer, "family", "the top"), "family");
    // The token must be exactly 64 hex digits of either case. With a wrong length the loop does
    // not run and bHex stays false.
    bool bHex = OutToken.Len() == 64;
    for (int32 Index = 0; bHex && Index < OutToken.Len(); ++Index)
    {
        const TCHAR Digit = OutToken[Index];
        bHex = (Digit >= TEXT('0') && Digit <= TEXT('9')) || (Digit >= TEXT('a') && Digit <= TEXT('f')) ||
               (Digit >= TEXT('A') && Digit <= TEXT('F'));
    }
    if (Read.Ok() && !bHex)
    {
        Read.Fail("token", "64 hex digits");
    }
    if (!Read.Ok())
    {
        // Keeps a malformed token from reaching a caller that goes on to store it.
        OutToken.Reset();
        return false;
    }
    return true;
}

std::string FServerMessages::BuildTimeRequest(const FString& UserKey, int32 Minutes, const FString& Note)
{
    return Dump(FJson{{"account", ToStd(UserKey)}, {"minutes", Minutes}, {"note", ToStd(Note)}});
}

bool FServerMessages::ReadTimeRequest(const std::string& Text, int64& OutId, FString& OutError)
{
    OutError.Reset();
    FAnswerReader Read(OutError);
    // The parsed value is a temporary that Member points into. It lives to the end of this
    // statement, so splitting the line would leave the pointer dangling.
    OutId = Read.Whole(Read.Member(Parse(Text), "id", "the top"), "id", 0, INT64_MAX);
    return Read.Ok();
}

FString FServerMessages::ReadError(const std::string& Text)
{
    return ReadErrorLine(Text, "error");
}

FString FServerMessages::ReadErrorField(const std::string& Text)
{
    return ReadErrorLine(Text, "field");
}

bool FServerMessages::IsTitleField(const FString& Field)
{
    // "increments[3].title" and "reads[0].titles" match; "increments[3].day" does not, nor does a
    // title outside the two lists.
    const bool bOfEntry = Field.StartsWith(TEXT("increments[")) || Field.StartsWith(TEXT("reads["));
    return bOfEntry && (Field.EndsWith(TEXT("].title")) || Field.EndsWith(TEXT("].titles")));
}

// Works on answers that already are errors, so anything unreadable gives an empty text instead of
// a second error.
FString FServerMessages::ReadErrorLine(const std::string& Text, const char* Name)
{
    const FJson Answer = Parse(Text);
    if (!Answer.is_object())
    {
        return FString();
    }
    const auto Found = Answer.find(Name);
    if (Found == Answer.end() || !Found->is_string())
    {
        return FString();
    }
    FString Message = FromStd(Found->get<std::string>()).Left(MaxErrorChars);
    for (int32 Index = 0; Index < Message.Len(); ++Index)
    {
        // Control characters become spaces, so a line break in the server's text cannot split a
        // log line: "bad", newline, "day" reads "bad day".
        if (Message[Index] < TEXT(' '))
        {
            Message[Index] = TEXT(' ');
        }
    }
    return Message;
}
