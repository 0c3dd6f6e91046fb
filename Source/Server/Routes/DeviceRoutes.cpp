/*
 * Serves the calls a device makes: it trades a pairing code for a token, lists the family's
 * children, reports counted seconds along with the standings it wants back, and asks for more
 * minutes. Bodies are read through FJsonFields, which gathers what is wrong until Finish, so a
 * required value is dereferenced only after Finish has passed. Pairing, listing and asking each
 * open their own transaction and answer StoreUnavailable when it fails. A flush opens none here:
 * ReadFlush turns the body into an FFlush, and Context.Flushes runs it as a job that carries its
 * answer back.
 */
#include "Crypto/Secrets.h"
#include "Log/ServerLog.h"
#include "Routes/FlushBatch.h"
#include "Routes/Handlers.h"
#include "Routes/RouteSupport.h"
#include "Rules/ChildDay.h"
#include "Store/AccountRows.h"
#include "Store/RequestRows.h"

namespace
{
// Bounds increments and reads separately, so one flush may carry up to 256 of each.
constexpr size_t MaxEntries = 256;
// As the ledger cuts a longer TitleId (FServerMessages::MaxTitleChars).
constexpr size_t MaxTitleChars = 100;
// Requests of one device for one child that may wait for an answer at once.
constexpr size_t MaxPendingRequests = 5;
constexpr double SecondsPerDay = 86400.0;

// An empty text passes as well; the length is held by the caller's Text bounds.
bool IsHex(const std::string& Text)
{
    return Text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// Reads one entry's account and day into Account and Day; false (recorded in Fields) when wrong.
bool ReadAccountDay(FJsonFields& Entry, std::string& Account, std::string& Day)
{
    const auto AccountText = Entry.Text("account", 1, 200);
    const auto DayField = Entry.Text("day", 10, 10);
    // FlushBatch.cpp dereferences ParseDayText of this day unchecked, so ten characters that form
    // no day have to be stopped here.
    if (DayField && !ParseDayText(*DayField))
    {
        Entry.Fail("day", "must be a day as YYYY-MM-DD");
    }
    // HasFailed and not Finish, since the caller still has fields of this entry to read.
    if (Entry.HasFailed())
    {
        return false;
    }
    Account = *AccountText;
    Day = *DayField;
    return true;
}

// Checks the top-level fields first and walks the entries only when those are right. The first bad
// entry ends the walk, and its error moves into Fields, where Flush finds it for the refusal.
std::optional<FFlush> ReadFlush(FJsonFields& Fields)
{
    FFlush Flush;
    const auto Session = Fields.Text("session", 32, 32);
    if (Session && !IsHex(*Session))
    {
        Fields.Fail("session", "must be 32 hex digits");
    }
    // Up to 2^53 a double still holds every whole number exactly, so a JSON writer that keeps
    // numbers as doubles can count this far without skipping one.
    const auto Sequence = Fields.Int("sequence", 0, int64_t(1) << 53);
    Flush.Clock = Fields.Number("clock", 0.0, 1e11, EPresence::Optional);
    Fields.Forbid("settings", "cannot be changed by a device");
    const nlohmann::json* Increments = Fields.Array("increments", MaxEntries, EPresence::Optional);
    const nlohmann::json* Reads = Fields.Array("reads", MaxEntries, EPresence::Optional);
    if (!Fields.Finish())
    {
        return std::nullopt;
    }
    Flush.Session = *Session;
    Flush.Sequence = *Sequence;
    // Increments is null when the optional array is absent; testing it before the size makes that
    // an empty loop.
    for (size_t Index = 0; Increments && Index < Increments->size(); ++Index)
    {
        // The path names the entry in an error: the third one is increments[2].
        FJsonFields Entry((*Increments)[Index], "increments[" + std::to_string(Index) + "]");
        FFlushIncrement Increment;
        const bool bRead = ReadAccountDay(Entry, Increment.Account, Increment.Day);
        const auto Seconds = Entry.Number("seconds", 0.0, SecondsPerDay);
        (void)Entry.Int("bonus", 0, 0, EPresence::Optional);
        const auto Title = Entry.Text("title", 0, MaxTitleChars, EPresence::Optional);
        if (!Entry.Finish() || !bRead)
        {
            Fields.TakeError(Entry.GetError());
            return std::nullopt;
        }
        Increment.Seconds = *Seconds;
        Increment.Title = Title.value_or("");
        Flush.Increments.push_back(std::move(Increment));
    }
    for (size_t Index = 0; Reads && Index < Reads->size(); ++Index)
    {
        FJsonFields Entry((*Reads)[Index], "reads[" + std::to_string(Index) + "]");
        FFlushRead Read;
        const bool bRead = ReadAccountDay(Entry, Read.Account, Read.Day);
        // Stays optional, unlike an increment's title, which falls back to "": UserJson adds
        // title_seconds whenever a title was sent, even an empty one.
        Read.Title = Entry.Text("title", 0, MaxTitleChars, EPresence::Optional);
        Read.bTitleHistory = Entry.Bool("titles", EPresence::Optional).value_or(false);
        if (!Entry.Finish() || !bRead)
        {
            Fields.TakeError(Entry.GetError());
            return std::nullopt;
        }
        Flush.Reads.push_back(std::move(Read));
    }
    return Flush;
}

} // namespace

namespace DeviceRoutes
{
FApiResponse Pair(FServerContext& Context, FCall& Call)
{
    FJsonFields Fields(Call.Body);
    const auto CodeText = Fields.Text("code", 1, 20);
    const auto Name = Fields.Text("name", 1, 80);
    if (!Fields.Finish())
    {
        return Refused(Fields);
    }
    const std::string& Address = Call.Request.remote_addr;
    // Asked before the store is opened, so an address that has to wait costs no transaction, and
    // even a right code is turned away until the wait is over.
    if (const auto Wait = Context.PairingsByAddress.RetryAfter(Address, Call.Now))
    {
        FApiResponse Answer = FApiResponse::Error(429, "too many wrong pairing codes: wait a minute");
        Answer.Headers.emplace_back("Retry-After", std::to_string(*Wait));
        return Answer;
    }
    const std::string Code = NormalizePairingCode(*CodeText);
    const std::string Token = RandomToken();
    FTransaction Tx(Context.Pool);
    // Looked up by hash, since MakePairingCode stores nothing else. A code that normalizes to
    // nothing skips the lookup and is treated as a wrong one.
    const std::optional<int64_t> Family = Code.empty() ? std::nullopt : UsePairingCode(Tx, HashToken(Code), Call.Now);
    if (!Family)
    {
        // No family can also mean a failed store, which must not count as a wrong code against the
        // address.
        if (Tx.HasFailed())
        {
            return FApiResponse::StoreUnavailable();
        }
        Context.PairingsByAddress.RecordFailure(Address, Call.Now);
        return FApiResponse::Error(403, "pairing code unknown, used or expired", "code");
    }
    // Shares the transaction with UsePairingCode, so a code is not spent without its device being
    // kept. The store gets the token's hash only; the token itself goes out in the answer.
    const int64_t Device = InsertDevice(Tx, *Family, *Name, HashToken(Token), Call.Now);
    const std::optional<std::string> FamilyTitle = FamilyName(Tx, *Family);
    if (!Tx.Commit())
    {
        return FApiResponse::StoreUnavailable();
    }
    ServerLog(ELogLevel::Info, "paired device " + DeviceKey(Device) + " to family " + std::to_string(*Family));
    return FApiResponse::Json({{"token", Token}, {"device", DeviceKey(Device)}, {"family", FamilyTitle.value_or("")}});
}

FApiResponse Children(FServerContext& Context, FCall& Call)
{
    FTransaction Tx(Context.Pool);
    nlohmann::json Children = nlohmann::json::array();
    for (const FChild& Child : FamilyChildren(Tx, Call.FamilyId))
    {
        Children.push_back({{"id", ChildKey(Child.Id)},
                            {"name", Child.Name},
                            {"account", Child.Account},
                            {"zone", Child.Limits.Zone},
                            {"language", Child.Language}});
    }
    // The only check on the read above: without it a failed store could pass for a family with no
    // children.
    if (!Tx.Commit())
    {
        return FApiResponse::StoreUnavailable();
    }
    return FApiResponse::Json({{"children", Children}});
}

FApiResponse Flush(FServerContext& Context, FCall& Call)
{
    FJsonFields Fields(Call.Body);
    std::optional<FFlush> Flush = ReadFlush(Fields);
    if (!Flush)
    {
        return Refused(Fields);
    }
    // The report comes before Now is read again, so the job is dated by the clock as it stands
    // after the report and not by the time set when the call came in.
    if (Flush->Clock)
    {
        Context.Clock.Report(*Flush->Clock);
        Call.Now = Context.Clock.Now();
    }
    // Job lives on this stack while another caller's thread may be applying it; Run returns only
    // once it is done, with Answer set.
    FFlushJob Job{std::move(*Flush), Call.FamilyId, Call.DeviceId, Call.Now, {}};
    Context.Flushes.Run(Job);
    return Job.Answer;
}

FApiResponse AskForTime(FServerContext& Context, FCall& Call)
{
    FJsonFields Fields(Call.Body);
    const auto Account = Fields.Text("account", 1, 200);
    const auto Minutes = Fields.Int("minutes", 1, 240);
    const auto Note = Fields.Text("note", 0, 200, EPresence::Optional);
    if (!Fields.Finish())
    {
        return Refused(Fields);
    }
    FTransaction Tx(Context.Pool);
    const std::optional<FChild> Child = FindChildByAccount(Tx, Call.FamilyId, *Account);
    if (!Child)
    {
        return Tx.HasFailed() ? FApiResponse::StoreUnavailable()
                              : FApiResponse::Error(404, "account is no child of this family", "account");
    }
    // Answered since Now: none, so these are the pending ones.
    if (DeviceRequests(Tx, Call.DeviceId, Child->Id, Call.Now).size() >= MaxPendingRequests)
    {
        return Tx.HasFailed() ? FApiResponse::StoreUnavailable()
                              : FApiResponse::Error(429, "five requests wait for an answer already");
    }
    // Filed under the child's own today, by the zone and day start in its limits. Minutes was held
    // to 1 to 240 above, so the cast to int loses nothing.
    const int64_t Id =
        InsertRequest(Tx, Call.FamilyId, Child->Id, Call.DeviceId, DayText(TodayOf(Child->Limits, Call.Now)),
                      static_cast<int>(*Minutes), Note.value_or(""), Call.Now);
    if (!Tx.Commit())
    {
        return FApiResponse::StoreUnavailable();
    }
    return FApiResponse::Json({{"id", Id}, {"status", "pending"}}, 201);
}
} // namespace DeviceRoutes
