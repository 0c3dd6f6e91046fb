// The family server's device API as the ledger writes and reads it, without a network: what a flush
// sends (never a bonus or settings), and how an answer becomes the snapshots a record follows.
#include "Store/Server/ServerMessages.h"
#include "Platform/Core/Strings/StringPrinters.h"
#include "PlayTimeLedgerSettings.h"
#include "Store/Server/ServerTimeRequests.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace
{
using FJson = nlohmann::json;

FCalendarDay Day(const TCHAR* Text)
{
    FCalendarDay Parsed;
    FCalendarDay::Parse(Text, Parsed);
    return Parsed;
}

// The example answer of Docs/api.md.
const char* const ExampleAnswer = R"({"now": 1798899060,
 "users": [{"account": "Local:Ann", "known": true,
            "settings": {"limited": true, "budget_minutes": 60, "weekly_minutes": 600, "monthly_minutes": null,
                         "zone": "Europe/Berlin",
                         "windows": {"every_day": "07:00-20:00", "Saturday": "08:00-21:00"}},
            "day": {"day": "2027-01-02", "seconds": 1800, "bonus": 15}, "title_seconds": 1200,
            "latest": {"day": "2027-01-02", "seconds": 1800, "bonus": 15},
            "recent": [{"day": "2027-01-02", "seconds": 1800, "bonus": 15,
                        "titles": [{"title": "Puzzle", "seconds": 600}, {"title": "Racing", "seconds": 1200}]},
                       {"day": "2027-01-01", "seconds": 3600, "bonus": 0}],
            "requests": [{"id": 7, "minutes": 20, "note": "one more match", "status": "granted",
                          "granted_minutes": 20, "answer_note": ""}]}]})";

// Reads keeps a pointer to Ann, not a copy of the key, so the strings have to live as long as the
// reads do. As members of the fixture they outlast each test's calls. A test that adds a read
// should point it at a member such as Ben, not at a temporary.
class FServerMessagesTest : public ::testing::Test
{
protected:
    // The constructor body runs after all members are built, so Ann is ready when its address is
    // taken. This first read fixes what Snapshots[0] means in the tests: Ann on 2027-01-02.
    FServerMessagesTest() { Reads.Add(FLedgerReadRequest{&Ann, Day(TEXT("2027-01-02"))}); }

    const FString Ann = FString(TEXT("Local:Ann"));
    const FString Ben = FString(TEXT("Local:Ben"));
    const FString Racing = FString(TEXT("Racing"));
    TArray<FLedgerReadRequest> Reads;
};
} // namespace

// The batch mixes what a device may send with what it may not. The JSON is parsed again and
// compared as values, so key order and spacing don't matter, while the order of the increments
// does.
TEST_F(FServerMessagesTest, FlushSendsPlayUnderTheBatchIdAndLeavesBonusAndSettingsOut)
{
    FLedgerBatch Batch;
    // One increment is split here: its 60.5 seconds are sent, its 15 bonus minutes are only
    // counted as dropped.
    Batch.AddIncrement(FLedgerIncrement{&Ann, &Racing, FPlayTimeLedgerDay{Day(TEXT("2027-01-02")), 60.5, 15}});
    // Bonus alone is no play: nothing of it goes.
    Batch.AddIncrement(FLedgerIncrement{&Ben, nullptr, FPlayTimeLedgerDay{Day(TEXT("2027-01-02")), 0.0, -30}});
    // More than a day of seconds (merged from a long outbox) goes as the most one increment may carry.
    Batch.AddIncrement(FLedgerIncrement{&Ann, nullptr, FPlayTimeLedgerDay{Day(TEXT("2027-01-01")), 90000.0, 0}});
    FPlayTimeLedgerUserSettings Settings;
    Settings.BudgetMinutes = 1440;
    Batch.SetSettings(FLedgerSettingsChange{&Ann, Settings});
    // The session id is made anew on each run, so the check below compares with Id and not with a
    // fixed text. The sequence of 12 is a plain number and can be checked as such.
    const FLedgerBatchId Id{FLedgerBatchId::MakeSessionId(), 12};

    const FServerFlushBody Body = FServerMessages::BuildFlush(Batch, Id, 1798899060.5, Reads, FServerFlushAsk{Racing});

    const FJson Sent = FJson::parse(Body.Json);
    EXPECT_EQ(Sent["session"], std::string(Id.SessionId.Get()));
    EXPECT_EQ(Sent["sequence"], 12);
    EXPECT_EQ(Sent["clock"], 1798899060.5);
    // Two of the three increments are left. Ben's has 0.0 seconds and goes entirely, Ann's 90000
    // seconds are cut to 86400, and the null title pointer leaves the title field out rather than
    // sending an empty one.
    EXPECT_EQ(Sent["increments"],
              FJson::parse(R"([{"account": "Local:Ann", "day": "2027-01-02", "seconds": 60.5, "title": "Racing"},
                               {"account": "Local:Ann", "day": "2027-01-01", "seconds": 86400.0}])"));
    // The title of a read comes from the FServerFlushAsk, not from the increments: the read itself
    // holds only an account and a day.
    EXPECT_EQ(Sent["reads"], FJson::parse(R"([{"account": "Local:Ann", "day": "2027-01-02", "title": "Racing"}])"));
    // The five are session, sequence, clock, increments and reads. Counting them catches a field
    // that the checks above don't name.
    EXPECT_EQ(Sent.size(), 5u) << "a device sends no bonus and no settings field: " << Body.Json;
    EXPECT_EQ(Body.DroppedSettings, 1);
    // Sizes are added without their sign: 15 for Ann and 30 for Ben's -30 make 45. A signed sum
    // would give -15, and equal gifts and deductions would hide each other.
    EXPECT_EQ(Body.DroppedBonusMinutes, 45);
    EXPECT_TRUE(Body.bHasIncrements);
}

// Both flushes carry an empty batch, so only the ask differs. Whole read objects are compared,
// which also proves that fields are absent: an untitled device sends neither title nor titles.
TEST_F(FServerMessagesTest, AHistoryReadAsksForEveryTitlesShareAndAnUntitledDeviceForNone)
{
    const FServerFlushBody History =
        FServerMessages::BuildFlush(FLedgerBatch(), FLedgerBatchId{}, 0.0, Reads, FServerFlushAsk{Racing, true});
    EXPECT_EQ(FJson::parse(History.Json)["reads"],
              FJson::parse(R"([{"account": "Local:Ann", "day": "2027-01-02", "title": "Racing", "titles": true}])"));
    const FServerFlushBody Untitled =
        FServerMessages::BuildFlush(FLedgerBatch(), FLedgerBatchId{}, 0.0, Reads, FServerFlushAsk{});
    EXPECT_EQ(FJson::parse(Untitled.Json)["reads"], FJson::parse(R"([{"account": "Local:Ann", "day": "2027-01-02"}])"));
}

// ExampleAnswer is read as the reply to the fixture's single read. The device clock passed in is
// 60 seconds behind the server's now, so that the offset has a value worth checking.
TEST_F(FServerMessagesTest, AnswerBecomesTheSnapshotOfEachReadWithTheServersClock)
{
    FServerFlushAnswer Answer;
    FString Error;
    ASSERT_TRUE(FServerMessages::ReadFlush(ExampleAnswer, Reads, 1798899000.0, Answer, Error)) << Error.ToUtf8().Get();

    // These are ASSERTs because the lines below index the array and dereference the optional. With
    // an EXPECT a failure would go on into an empty one.
    ASSERT_EQ(Answer.Snapshots.Num(), 1);
    const FLedgerUserSnapshot& Snapshot = Answer.Snapshots[0];
    ASSERT_TRUE(Snapshot.Settings.IsSet());
    EXPECT_TRUE(Snapshot.Settings->bLimited);
    EXPECT_EQ(Snapshot.Settings->BudgetMinutes, TOptional<int32>(60));
    EXPECT_EQ(Snapshot.Settings->WeeklyMinutes, TOptional<int32>(600));
    // Null is no cap, which the INI must not fill in: the widest the ledger knows.
    EXPECT_EQ(Snapshot.Settings->MonthlyMinutes, TOptional<int32>(FPlayTimeLedgerSettings::MaxMonthlyMinutes));
    EXPECT_EQ(Snapshot.Settings->TimeZone, FString(TEXT("Europe/Berlin")));
    EXPECT_EQ(Snapshot.Settings->Windows.ForEveryDay()->ToString(), FString(TEXT("07:00-20:00")));
    EXPECT_EQ(Snapshot.Settings->Windows.ForDay(EDayOfWeek::Saturday)->ToString(), FString(TEXT("08:00-21:00")));
    // Sunday has no entry of its own in the answer, so it gets the hours of every_day. Saturday's
    // own entry replaces those hours and is not added to them.
    EXPECT_EQ(Snapshot.Settings->Windows.ForDay(EDayOfWeek::Sunday)->ToString(), FString(TEXT("07:00-20:00")));
    // The extra parentheses are needed: the preprocessor splits macro arguments at commas inside
    // braces, though not inside parentheses.
    EXPECT_EQ(Snapshot.Requested, (FPlayTimeLedgerDay{Day(TEXT("2027-01-02")), 1800.0, 15}));
    EXPECT_EQ(Snapshot.TitlePlayedSeconds, 1200.0);
    // The titles nested in the recent days come out as one flat list, each with its day, in the
    // order of the answer. The entry for 2027-01-01 has no titles and adds nothing.
    const TArray<FPlayTimeLedgerTitleDay> Titles = {{Day(TEXT("2027-01-02")), FString(TEXT("Puzzle")), 600.0},
                                                    {Day(TEXT("2027-01-02")), Racing, 1200.0}};
    EXPECT_EQ(Answer.Titles, Titles);
    EXPECT_EQ(Snapshot.Latest, TOptional<FPlayTimeLedgerDay>(FPlayTimeLedgerDay{Day(TEXT("2027-01-02")), 1800.0, 15}));
    ASSERT_EQ(Snapshot.Recent.Num(), 2);
    EXPECT_EQ(Snapshot.Recent[1], (FPlayTimeLedgerDay{Day(TEXT("2027-01-01")), 3600.0, 0}));
    // Server now minus device clock: 1798899060 - 1798899000 = 60. A positive offset means that
    // the device is behind.
    EXPECT_EQ(Snapshot.ClockOffsetSeconds, TOptional<double>(60.0));
    EXPECT_EQ(Answer.Now, 1798899060.0);
    ASSERT_EQ(Answer.Requests.Num(), 1);
    EXPECT_EQ(Answer.Requests[0].Id, 7);
    EXPECT_EQ(Answer.Requests[0].Status, EServerRequestStatus::Granted);
    EXPECT_EQ(Answer.Requests[0].GrantedMinutes, 20);
}

TEST_F(FServerMessagesTest, OpenLimitsAndNoWindowsAreOpenNotTheIniOnesAndAnUnknownAccountHasNoSettings)
{
    // Snapshots are looked up by the position of their read, so this second read makes
    // Snapshots[1] Ben's.
    Reads.Add(FLedgerReadRequest{&Ben, Day(TEXT("2027-01-02"))});
    // The settings have no windows at all, a null and a zero among the caps, and a bonus far below
    // zero. Ben's entry has nothing but his account and known.
    const char* const Open = R"({"now": 100, "users": [
        {"account": "Local:Ann", "known": true,
         "settings": {"limited": false, "budget_minutes": null, "weekly_minutes": null, "monthly_minutes": 0, "zone": "UTC"},
         "day": {"day": "2027-01-02", "seconds": 0, "bonus": -2000}, "latest": null, "recent": []},
        {"account": "Local:Ben", "known": false}]})";
    FServerFlushAnswer Answer;
    FString Error;
    ASSERT_TRUE(FServerMessages::ReadFlush(Open, Reads, 40.0, Answer, Error)) << Error.ToUtf8().Get();
    const FPlayTimeLedgerUserSettings& Settings = Answer.Snapshots[0].Settings.GetValue();
    EXPECT_FALSE(Settings.bLimited);
    EXPECT_EQ(Settings.BudgetMinutes, TOptional<int32>(FPlayTimeLedgerSettings::MaxBudgetMinutes));
    EXPECT_EQ(Settings.WeeklyMinutes, TOptional<int32>(FPlayTimeLedgerSettings::MaxWeeklyMinutes));
    // Zero is a real cap of no minutes and must stay zero. Only null is widened to the maximum, as
    // the two caps above show.
    EXPECT_EQ(Settings.MonthlyMinutes, TOptional<int32>(0));
    // The window has to be set and open, not left unset, since an unset one would leave room for
    // the INI's hours.
    ASSERT_TRUE(Settings.Windows.ForDay(EDayOfWeek::Monday).IsSet()) << "no windows from the server: any hour";
    EXPECT_EQ(Settings.Windows.ForDay(EDayOfWeek::Monday)->ToString(), FPlayTimeLedgerDayWindows::Any().ToString());
    // The -2000 of the answer is brought to the limit and the answer still accepted. A
    // budget_minutes out of range is treated otherwise: the next test expects 1441 to refuse the
    // whole answer.
    EXPECT_EQ(Answer.Snapshots[0].Requested.BonusMinutes, -FPlayTimeLedgerDay::MaxBonusMinutes);
    EXPECT_FALSE(Answer.Snapshots[0].Latest.IsSet());
    EXPECT_FALSE(Answer.Snapshots[1].Settings.IsSet());
    // An unknown account still gets a snapshot, with the day taken from the read and nothing
    // played. That keeps snapshots and reads in step.
    EXPECT_EQ(Answer.Snapshots[1].Requested, (FPlayTimeLedgerDay{Day(TEXT("2027-01-02")), 0.0, 0}));
    // The offset belongs to the answer and not to the account, so Ben has it too: 100 - 40 = 60.
    EXPECT_EQ(Answer.Snapshots[1].ClockOffsetSeconds, TOptional<double>(60.0));
}

// Each case spoils one thing in an answer, and the error must contain the text in Where. Reading
// is all or nothing: no snapshot may be left behind, so a caller can't follow half an answer.
TEST_F(FServerMessagesTest, AnAnswerOfAnotherShapeIsRefusedWholeNamingWhere)
{
    // Puts the fields of one user into an otherwise valid answer. The prefix ends in a comma and
    // the suffix closes user, list and top object, so Fields must not be empty or end in a comma.
    const auto User = [](const std::string& Fields) {
        return R"({"now": 100, "users": [{"account": "Local:Ann", "known": true, )" + Fields + "}]}";
    };
    // Settings and Days are the valid halves of a user. A case replaces one of them with a broken
    // version and keeps the other, so that the error can come only from the broken half.
    const std::string Settings = R"("settings": {"limited": true, "budget_minutes": 60, "weekly_minutes": null,
                                    "monthly_minutes": null, "zone": "UTC"})";
    const std::string Days = R"("day": {"day": "2027-01-02", "seconds": 10, "bonus": 0}, "recent": [])";
    // The first four cases are written out because they break the answer outside a user's fields.
    // The last is valid up to its requests, which shows that a fault so late still leaves no
    // snapshots.
    const struct
    {
        std::string Answer;
        const TCHAR* Where;
    } Cases[] = {
        {"not json", TEXT("JSON at the top")},
        {R"({"users": []})", TEXT("a field \"now\" at the top")},
        {R"({"now": 100, "users": []})", TEXT("one entry per read at users")},
        {R"({"now": 100, "users": [{"account": "Local:Ben", "known": false}]})", TEXT("the account read")},
        {User(Settings + ", " + R"("day": {"day": "2027-01-03", "seconds": 10, "bonus": 0}, "recent": [])"),
         TEXT("the day read at users.day.day")},
        {User(R"("settings": {"limited": "yes", "budget_minutes": 60, "weekly_minutes": null, "monthly_minutes": null,
              "zone": "UTC"}, )" +
              Days),
         TEXT("true or false at settings.limited")},
        {User(R"("settings": {"limited": true, "budget_minutes": 1441, "weekly_minutes": null, "monthly_minutes": null,
              "zone": "UTC"}, )" +
              Days),
         TEXT("budget_minutes")},
        {User(R"("settings": {"limited": true, "budget_minutes": 60, "weekly_minutes": null, "monthly_minutes": null,
              "zone": "UTC", "windows": {"Funday": "any"}}, )" +
              Days),
         TEXT("settings.windows.Funday")},
        {User(R"("settings": {"limited": true, "budget_minutes": 60, "weekly_minutes": null, "monthly_minutes": null,
              "zone": "UTC", "windows": {"every_day": "7 to 9"}}, )" +
              Days),
         TEXT("settings.windows.every_day")},
        {User(Settings + R"(, "day": {"day": "2027-01-02", "seconds": "ten", "bonus": 0}, "recent": [])"),
         TEXT("a number at users.day")},
        {User(Settings + ", " + Days + R"(, "requests": [{"id": 1, "minutes": 5, "status": "maybe"}])"),
         TEXT("pending, granted or declined")},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Answer);
        // Made anew for each case, so that an empty Snapshots says something about this call
        // alone.
        FServerFlushAnswer Answer;
        FString Error;
        EXPECT_FALSE(FServerMessages::ReadFlush(Case.Answer, Reads, 0.0, Answer, Error));
        EXPECT_TRUE(Error.Contains(Case.Where)) << Error.ToUtf8().Get();
        EXPECT_TRUE(Answer.Snapshots.IsEmpty());
    }
}

TEST_F(FServerMessagesTest, PairAnswerNeedsATokenOfSixtyFourHexDigits)
{
    // Round brackets matter here: with braces, 64 and 'a' would be taken as a list of two
    // characters.
    const std::string Token(64, 'a');
    // Length and alphabet are tried apart. Token.substr(1) has 63 digits and is too short; with a
    // g added it is 64 long again, but g is no hex digit.
    const struct
    {
        std::string Answer;
        bool bOk;
    } Cases[] = {
        {R"({"token": ")" + Token + R"(", "device": "d_1", "family": "Hill"})", true},
        {R"({"token": ")" + Token.substr(1) + R"(", "device": "d_1", "family": "Hill"})", false},
        {R"({"token": ")" + Token.substr(1) + R"(g", "device": "d_1", "family": "Hill"})", false},
        {R"({"device": "d_1", "family": "Hill"})", false},
    };
    for (const auto& Case : Cases)
    {
        FString Read;
        FString Family;
        FString Error;
        EXPECT_EQ(FServerMessages::ReadPair(Case.Answer, Read, Family, Error), Case.bOk) << Case.Answer;
        // On a refusal the token stays empty, so a half-valid one can't be stored by mistake.
        EXPECT_EQ(Read.Len(), Case.bOk ? 64 : 0);
        // Each token in the table has a long run of a, so four of them are enough to notice an
        // error that quotes even part of it.
        EXPECT_FALSE(Error.Contains(TEXT("aaaa"))) << "an error never repeats a token";
    }
    EXPECT_EQ(FJson::parse(FServerMessages::BuildPair(TEXT("K7Q2-9XPM"), TEXT("Living room"))),
              FJson::parse(R"({"code": "K7Q2-9XPM", "name": "Living room"})"));
    // The quotes inside the note must be escaped on the way out. Parsing the body again shows that
    // the note arrives unchanged.
    EXPECT_EQ(FJson::parse(FServerMessages::BuildTimeRequest(TEXT("Local:Ann"), 20, TEXT("one \"more\""))),
              FJson::parse(R"({"account": "Local:Ann", "minutes": 20, "note": "one \"more\""})"));
    EXPECT_EQ(FServerMessages::ReadError(R"({"error": "pairing code unknown, used or expired"})"),
              FString(TEXT("pairing code unknown, used or expired")));
    // A body that isn't JSON, such as a proxy's HTML page, gives an empty text and not a failure.
    EXPECT_EQ(FServerMessages::ReadError("<html>"), FString());
}

// Take is called four times, as if after successive flushes: while pending, once decided, with the
// same answer repeated, and with an empty list. Requests carries what is followed from one call to
// the next.
TEST_F(FServerMessagesTest, EachDecisionOfAFollowedRequestIsHandedOnOnce)
{
    FServerTimeRequests Requests;
    Requests.Asked(7, Ann, 20);
    // Grants 15 of the 20 minutes asked, so that a mix-up of Minutes and GrantedMinutes would show
    // in the check further down.
    const auto Listed = [](int64 Id, EServerRequestStatus Status) {
        FServerTimeRequest Request;
        Request.Id = Id;
        Request.Minutes = 20;
        Request.Status = Status;
        Request.GrantedMinutes = Status == EServerRequestStatus::Granted ? 15 : 0;
        Request.AnswerNote = FString(TEXT("after dinner"));
        return Request;
    };
    TArray<FServerTimeRequest> Answer;
    Answer.Add(Listed(7, EServerRequestStatus::Pending));
    // Asked by an earlier run: followed from here on.
    Answer.Add(Listed(5, EServerRequestStatus::Pending));
    // Decided before this run looked: not this run's to hand on.
    Answer.Add(Listed(3, EServerRequestStatus::Declined));
    TArray<FLedgerTimeRequestAnswer> Decided;
    Requests.Take(Answer, Reads, Decided);
    EXPECT_TRUE(Decided.IsEmpty());
    // Requests 7 and 5 are followed, 3 is not. It came already decided and was never seen pending
    // here.
    EXPECT_EQ(Requests.NumPending(), 2);

    // Only the first two entries change. Request 3 stays in the list as declined and must still
    // not be handed on, hence two decisions and not three.
    Answer[0] = Listed(7, EServerRequestStatus::Granted);
    Answer[1] = Listed(5, EServerRequestStatus::Declined);
    Requests.Take(Answer, Reads, Decided);
    ASSERT_EQ(Decided.Num(), 2);
    // Listed names no account, so the user of a decision has to come from what was asked or read.
    EXPECT_EQ(Decided[0].UserKey, Ann);
    EXPECT_TRUE(Decided[0].bGranted);
    EXPECT_EQ(Decided[0].GrantedMinutes, 15);
    EXPECT_FALSE(Decided[1].bGranted);
    EXPECT_EQ(Decided[1].Note, FString(TEXT("after dinner")));
    EXPECT_EQ(Requests.NumPending(), 0);

    // Emptied first, so that anything found afterwards can come only from the repeated answer.
    Decided.Reset();
    Requests.Take(Answer, Reads, Decided);
    EXPECT_TRUE(Decided.IsEmpty()) << "an answer already handed on comes once";

    // One the server no longer lists for a user it read is forgotten, not waited for forever.
    Requests.Asked(9, Ann, 10);
    // Reads still names Ann, and that is what gives the empty list its meaning: her requests were
    // looked up and 9 is not among them.
    Requests.Take(TArray<FServerTimeRequest>(), Reads, Decided);
    EXPECT_EQ(Requests.NumPending(), 0);
}
