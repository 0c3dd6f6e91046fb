// What devices and parents do through a real ptl-server: pairing, flushes counted exactly once across a
// restart, one budget shared by two devices, grants and answered requests in the next flush's answer,
// history per device and the audit log.
#include "Server/Support/ServerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace
{
// Runs a real server for every test and plays both sides against it: a parent's client changes
// children, devices and requests, a paired device's client posts flushes, and the tests read the
// effect of one in the answers to the other. The fixture signs up a family and adds Ann, and
// FlushAnn sends a flush and hands back her entry of the answer. Each flush also carries the time
// the server is to go by, so time passes when a test says so. Sequence numbers must rise within a
// device's session, or a flush is taken for a retry and adds nothing.
const std::string SessionA = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
const std::string SessionB = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
// The day of TestNow, a Saturday in the week that begins on Monday 2026-12-28. Expected numbers
// further down rest on that weekday, such as a budget of 90 minutes instead of 60.
const nlohmann::json AnnToday = {{"account", "Local:Ann"}, {"day", "2027-01-02"}};

// Builds one increment without a title, so its seconds count for the device and the child but for
// no game. A test that wants a game's share sets "title" on the result.
nlohmann::json Played(double Seconds, const char* Day = "2027-01-02")
{
    return {{"account", "Local:Ann"}, {"day", Day}, {"seconds", Seconds}};
}

class ServerFlowTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests may take a running
    // server and a valid ChildId for granted.
    void SetUp() override
    {
        ASSERT_TRUE(Server.IsRunning()) << Server.ReadLog();
        // The limits differ on purpose: 60 minutes on other days, 90 on Saturday and 600 for the
        // week, so a number in an answer tells which of them was applied.
        ChildId = AddChild(Smiths.Parent, {{"name", "Ann"},
                                           {"account", "Local:Ann"},
                                           {"zone", "Europe/Berlin"},
                                           {"budgets", {{"every_day", 60}, {"Saturday", 90}}},
                                           {"windows", {{"every_day", "07:00-20:00"}}},
                                           {"weekly_minutes", 600}});
        ASSERT_FALSE(ChildId.empty());
    }

    // Ann's entry of a flush's answer.
    nlohmann::json FlushAnn(FApiClient& Device, const std::string& Session, int64_t Sequence, double Seconds,
                            double Clock = TestNow)
    {
        // Zero seconds send no increment at all: such a flush reads the totals without changing
        // them, yet it still uses up its sequence number and sets the clock.
        const std::vector<nlohmann::json> Increments =
            Seconds > 0 ? std::vector{Played(Seconds)} : std::vector<nlohmann::json>{};
        const FAnswer Answer =
            Device.Post("/v1/device/flush", FlushBody(Session, Sequence, Clock, Increments, {AnnToday}));
        // Not an ASSERT: that would return without a value, which does not compile in a function
        // that returns one.
        EXPECT_EQ(Answer.Status, 200) << Answer.Text;
        // One user was asked about, so the entry is the first. An answer that is no JSON object
        // gives null, and the caller's own comparison then fails.
        return Answer.Body.is_object() ? Answer.Body["users"][0] : nlohmann::json();
    }

    // The order of these members matters: SignUpFamily needs the server while the fixture is being
    // built, before SetUp runs, so Server has to be declared ahead of Smiths.
    FServerProcess Server;
    FFamily Smiths = SignUpFamily(Server, "Smiths", "ann.parent@example.org");
    std::string ChildId;
};

TEST_F(ServerFlowTest, APairingCodeWorksOnceAndExpiresAfterTenMinutes)
{
    // This device serves to move the server's clock through its flushes. The first one sets it to
    // TestNow before any code is made.
    FApiClient Clock = PairDevice(Server, Smiths.Parent, "Clock");
    ASSERT_EQ(FlushAnn(Clock, SessionA, 1, 0)["known"], true);

    const std::string Code = MakePairingCode(Smiths.Parent);
    FApiClient First(Server);
    const FAnswer Paired = First.Post("/v1/devices/pair", {{"code", Code}, {"name", "Tablet"}});
    ASSERT_EQ(Paired.Status, 200) << Paired.Text;
    EXPECT_EQ(Paired.Body.value("family", ""), "Smiths");
    EXPECT_EQ(Paired.Body.value("token", "").size(), 64u);
    EXPECT_EQ(First.Post("/v1/devices/pair", {{"code", Code}, {"name", "Again"}}).Status, 403);

    // Lowercase and without the dash reads as the same code.
    std::string Loose = MakePairingCode(Smiths.Parent);
    // Takes out the fifth character, the dash behind the first four.
    Loose.erase(4, 1);
    for (char& Character : Loose)
    {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char may hold.
        Character = static_cast<char>(std::tolower(static_cast<unsigned char>(Character)));
    }
    EXPECT_EQ(First.Post("/v1/devices/pair", {{"code", Loose}, {"name", "Loose"}}).Status, 200);

    // One second to either side of the ten minutes, 600 seconds: a code 599 seconds old still
    // pairs, one of 601 does not.
    const struct
    {
        double After;
        int Status;
    } Ages[] = {{599, 200}, {601, 403}};
    for (const auto& Age : Ages)
    {
        SCOPED_TRACE(Age.After);
        // Sets the clock back to TestNow, as the round before left it 599 seconds ahead. Adding
        // the age keeps the sequences rising: 601 and 602 in the first round, 603 and 604 in the
        // second. A fixed pair would repeat in the second round and be an old sequence.
        FlushAnn(Clock, SessionA, 2 + static_cast<int64_t>(Age.After), 0, TestNow);
        const std::string Fresh = MakePairingCode(Smiths.Parent);
        FlushAnn(Clock, SessionA, 3 + static_cast<int64_t>(Age.After), 0, TestNow + Age.After);
        FApiClient Late(Server);
        EXPECT_EQ(Late.Post("/v1/devices/pair", {{"code", Fresh}, {"name", "Late"}}).Status, Age.Status);
    }
    // The token of the first pairing still works although the same client has paired once more
    // since.
    First.DeviceToken = Paired.Body.value("token", "");
    const FAnswer Children = First.Get("/v1/device/children");
    ASSERT_EQ(Children.Body["children"].size(), 1u);
    EXPECT_EQ(Children.Body["children"][0].value("account", ""), "Local:Ann");
    EXPECT_EQ(Children.Body["children"][0].value("zone", ""), "Europe/Berlin");
}

TEST_F(ServerFlowTest, FlushesCountOnceAcrossARestart)
{
    // The total is followed step by step: 60 counted once, then 30 makes 90, 10 from another
    // session 100, and 10 more 110. A retry has to answer with the total as it stands, not with an
    // error, since a device that lost the answer sends the same flush again.
    FApiClient Device = PairDevice(Server, Smiths.Parent, "PC");
    EXPECT_EQ(FlushAnn(Device, SessionA, 1, 60)["day"]["seconds"], 60.0);
    EXPECT_EQ(FlushAnn(Device, SessionA, 1, 60)["day"]["seconds"], 60.0) << "a retry";
    ASSERT_TRUE(Server.Restart()) << Server.ReadLog();
    FApiClient After(Server);
    // The new client takes over the old token, so this also shows that the pairing itself outlives
    // the restart. Had only the totals been kept, the next flush would be refused.
    After.DeviceToken = Device.DeviceToken;
    EXPECT_EQ(FlushAnn(After, SessionA, 1, 60)["day"]["seconds"], 60.0) << "a retry after the restart";
    EXPECT_EQ(FlushAnn(After, SessionA, 2, 30)["day"]["seconds"], 90.0);
    EXPECT_EQ(FlushAnn(After, SessionA, 2, 30)["day"]["seconds"], 90.0);
    EXPECT_EQ(FlushAnn(After, SessionB, 1, 10)["day"]["seconds"], 100.0) << "another session's first flush";
    EXPECT_EQ(FlushAnn(After, SessionA, 5, 10)["day"]["seconds"], 110.0) << "sequences may skip";
    // Sequence 4 was never sent before, but 5 has been taken, so the highest sequence of the
    // session decides, not a list of those seen.
    EXPECT_EQ(FlushAnn(After, SessionA, 4, 10)["day"]["seconds"], 110.0) << "an older one is a retry";
}

TEST_F(ServerFlowTest, TwoDevicesShareOneBudget)
{
    FApiClient Pc = PairDevice(Server, Smiths.Parent, "PC");
    FApiClient Tablet = PairDevice(Server, Smiths.Parent, "Tablet");
    FlushAnn(Pc, SessionA, 1, 1200);
    // 1200 and 600 seconds make 1800, or 30 minutes, which leaves 60 of Saturday's 90. The week
    // would still allow 570, so the day's budget is the one that binds.
    const nlohmann::json Ann = FlushAnn(Tablet, SessionA, 1, 600);
    EXPECT_EQ(Ann["day"]["seconds"], 1800.0) << "same session id on two devices: each its own";
    EXPECT_EQ(Ann["settings"]["budget_minutes"], 90) << "Saturday's own budget";
    EXPECT_EQ(Ann["settings"]["weekly_minutes"], 600);
    EXPECT_EQ(Ann["settings"]["zone"], "Europe/Berlin");
    EXPECT_EQ(Ann["settings"]["windows"]["every_day"], "07:00-20:00");
    EXPECT_EQ(Ann["minutes_left"], 60);
    EXPECT_EQ(Ann["latest"]["seconds"], 1800.0);
    EXPECT_EQ(Ann["window"]["state"], "open");
    EXPECT_EQ(FlushAnn(Pc, SessionA, 2, 0)["day"]["seconds"], 1800.0) << "the first device reads the second's";

    const FAnswer History = Smiths.Parent.Get("/v1/children/" + ChildId + "/history?days=7");
    ASSERT_EQ(History.Status, 200);
    ASSERT_EQ(History.Body["days"].size(), 1u);
    const nlohmann::json& Day = History.Body["days"][0];
    EXPECT_EQ(Day["seconds"], 1800.0);
    ASSERT_EQ(Day["devices"].size(), 2u);
    EXPECT_EQ(Day["devices"][0]["name"], "PC");
    EXPECT_EQ(Day["devices"][0]["seconds"], 1200.0);
    EXPECT_EQ(Day["devices"][1]["seconds"], 600.0);
    EXPECT_FALSE(Day.contains("titles")) << "no device named its game";
    // Seven days are accepted above and eight are refused, not cut down to what is allowed.
    EXPECT_EQ(Smiths.Parent.Get("/v1/children/" + ChildId + "/history?days=8").Status, 400);

    const FAnswer Listed = Smiths.Parent.Get("/v1/children");
    const nlohmann::json& Child = Listed.Body["children"][0];
    EXPECT_EQ(Child["today"]["seconds"], 1800.0);
    EXPECT_EQ(Child["week"]["seconds"], 1800.0);
    // The Monday before Saturday 2027-01-02, though it lies in the year before.
    EXPECT_EQ(Child["week"]["from"], "2026-12-28");

    // Games the devices name: each game's seconds of the day, the devices' totals as they were.
    nlohmann::json Raced = Played(300);
    Raced["title"] = "Racing";
    nlohmann::json Puzzled = Played(120);
    Puzzled["title"] = "Puzzle";
    ASSERT_EQ(Pc.Post("/v1/device/flush", FlushBody(SessionA, 3, TestNow, {Raced}, {})).Status, 200);
    ASSERT_EQ(Tablet.Post("/v1/device/flush", FlushBody(SessionA, 2, TestNow, {Raced, Puzzled}, {})).Status, 200);
    // Copied, not bound by reference like Day above: the answer is a temporary here and is gone at
    // the end of the statement.
    const nlohmann::json Titled = Smiths.Parent.Get("/v1/children/" + ChildId + "/history?days=7").Body["days"][0];
    // PC goes from 1200 to 1500, Tablet from 600 by 300 and 120 to 1020. The titles hold 720 of
    // these 2520 seconds, Racing 300 from both devices; the first 1800 stay without a title.
    // Titles come back in the order of their names, not of their arrival.
    EXPECT_EQ(Titled["devices"][0]["seconds"], 1500.0);
    EXPECT_EQ(Titled["devices"][1]["seconds"], 1020.0);
    EXPECT_EQ(Titled["titles"], nlohmann::json::parse(R"([{"title": "Puzzle", "seconds": 120.0},
                                                          {"title": "Racing", "seconds": 600.0}])"));
}

TEST_F(ServerFlowTest, TheWeeksCapBindsWhateverTodaysBonus)
{
    FApiClient Device = PairDevice(Server, Smiths.Parent, "PC");
    // Monday to Friday of this week: 580 of the week's 600 minutes; last Sunday is last week's.
    const FAnswer Earlier =
        Device.Post("/v1/device/flush", FlushBody(SessionA, 1, TestNow,
                                                  {Played(7200, "2026-12-31"), Played(27600, "2027-01-01"),
                                                   Played(3600, "2027-01-01"), Played(86400, "2026-12-27")},
                                                  {}));
    // One bad day refuses the whole flush, its good increments too. The week's total at the end
    // proves it, as nothing of this flush is in it.
    ASSERT_EQ(Earlier.Status, 400) << "a day more than two days back";
    FlushAnn(Device, SessionA, 2, 0);
    // The same two good increments under a new sequence: 2026-12-31 is exactly two days back and
    // still accepted. They come to 120 and 460 minutes.
    Device.Post("/v1/device/flush",
                FlushBody(SessionA, 3, TestNow, {Played(7200, "2026-12-31"), Played(27600, "2027-01-01")}, {}));
    const nlohmann::json Ann = FlushAnn(Device, SessionA, 4, 60);
    // 19 minutes are left of the week, while Saturday's budget alone would leave 89. The smaller
    // one is the answer.
    EXPECT_EQ(Ann["minutes_left"], 600 - 120 - 460 - 1);
    // Raises what today allows from 89 to 119 minutes, so an answer other than 19 would mean that
    // the bonus had leaked into the week.
    Smiths.Parent.Post("/v1/children/" + ChildId + "/bonus", {{"minutes", 30}});
    const FAnswer Child = Smiths.Parent.Get("/v1/children/" + ChildId);
    EXPECT_EQ(Child.Body["minutes_left"], 19) << "a bonus is today's, not the week's";
    EXPECT_EQ(Child.Body["binding"], "week");
    EXPECT_EQ(Child.Body["week"]["seconds"], 7200 + 27600 + 60.0);
}

TEST_F(ServerFlowTest, AParentsGrantAndAnswersReachTheNextFlush)
{
    FApiClient Device = PairDevice(Server, Smiths.Parent, "PC");
    // 5400 seconds are the whole 90 minutes of Saturday, so any minutes left later on come from
    // the bonus.
    FlushAnn(Device, SessionA, 1, 5400);
    EXPECT_EQ(FlushAnn(Device, SessionA, 2, 0)["minutes_left"], 0);

    const FAnswer Asked =
        Device.Post("/v1/device/requests", {{"account", "Local:Ann"}, {"minutes", 20}, {"note", "one more match"}});
    ASSERT_EQ(Asked.Status, 201) << Asked.Text;
    const FAnswer Declinable = Device.Post("/v1/device/requests", {{"account", "Local:Ann"}, {"minutes", 30}});
    const nlohmann::json Pending = FlushAnn(Device, SessionA, 3, 0)["requests"];
    ASSERT_EQ(Pending.size(), 2u);
    EXPECT_EQ(Pending[0]["status"], "pending");
    EXPECT_EQ(Pending[0]["note"], "one more match");
    EXPECT_EQ(Smiths.Parent.Get("/v1/requests?status=pending").Body["requests"].size(), 2u);

    const std::string Granted = "/v1/requests/" + std::to_string(Asked.Body.value("id", 0)) + "/answer";
    // Grants 15 of the 20 minutes asked for, so the bonus below shows whether the parent's number
    // or the child's was used.
    const FAnswer Answer = Smiths.Parent.Post(Granted, {{"decision", "grant"}, {"minutes", 15}, {"note", "ok"}});
    ASSERT_EQ(Answer.Status, 200) << Answer.Text;
    EXPECT_EQ(Smiths.Parent.Post(Granted, {{"decision", "decline"}}).Status, 409) << "answered once";
    const std::string Declined = "/v1/requests/" + std::to_string(Declinable.Body.value("id", 0)) + "/answer";
    EXPECT_EQ(Smiths.Parent.Post(Declined, {{"decision", "decline"}, {"note", "bed time"}}).Status, 200);
    // This request has been answered already, yet the error names the field: the body is checked
    // before the state of the request.
    EXPECT_EQ(Smiths.Parent.Post(Declined, {{"decision", "maybe"}}).Body.value("field", ""), "decision");

    const nlohmann::json Ann = FlushAnn(Device, SessionA, 4, 0);
    ASSERT_EQ(Ann["requests"].size(), 2u);
    EXPECT_EQ(Ann["requests"][0]["status"], "granted");
    EXPECT_EQ(Ann["requests"][0]["granted_minutes"], 15);
    EXPECT_EQ(Ann["requests"][0]["answer_note"], "ok");
    EXPECT_EQ(Ann["requests"][1]["status"], "declined");
    EXPECT_EQ(Ann["requests"][1]["answer_note"], "bed time");
    EXPECT_EQ(Ann["day"]["bonus"], 15);
    EXPECT_EQ(Ann["minutes_left"], 15);

    // A parent's own grant and cut, kept within a day's minutes.
    ASSERT_EQ(Smiths.Parent.Post("/v1/children/" + ChildId + "/bonus", {{"minutes", 10}}).Status, 200);
    EXPECT_EQ(FlushAnn(Device, SessionA, 5, 0)["day"]["bonus"], 25);
    Smiths.Parent.Post("/v1/children/" + ChildId + "/bonus", {{"minutes", -1440}});
    EXPECT_EQ(FlushAnn(Device, SessionA, 6, 0)["day"]["bonus"], -1415);
    // From 25 the first cut leads to -1415. The second would make -2855 and stops at -1440, a
    // whole day's minutes.
    Smiths.Parent.Post("/v1/children/" + ChildId + "/bonus", {{"minutes", -1440}});
    EXPECT_EQ(FlushAnn(Device, SessionA, 7, 0)["day"]["bonus"], -1440);

    // Five may wait at once per device and child.
    for (int Index = 0; Index < 5; ++Index)
    {
        EXPECT_EQ(Device.Post("/v1/device/requests", {{"account", "Local:Ann"}, {"minutes", 5}}).Status, 201);
    }
    // The two answered requests do not take up a place: five new ones were accepted after them,
    // and the sixth is turned away.
    EXPECT_EQ(Device.Post("/v1/device/requests", {{"account", "Local:Ann"}, {"minutes", 5}}).Status, 429);

    // Answers older than a day leave the flush's list; pending ones stay.
    EXPECT_EQ(FlushAnn(Device, SessionA, 8, 0, TestNow + 90000)["requests"].size(), 5u);
}

TEST_F(ServerFlowTest, EveryParentChangeIsAudited)
{
    FApiClient Device = PairDevice(Server, Smiths.Parent, "PC");
    // The family has one device, so the first entry is it. Its id goes into the paths below as
    // text.
    const std::string DeviceId = Smiths.Parent.Get("/v1/devices").Body["devices"][0].value("id", "");
    // A null takes the weekly cap away, and the budgets are replaced as a whole: Saturday's 90 is
    // gone from the new value checked below, not merged into it.
    Smiths.Parent.Patch("/v1/children/" + ChildId, {{"budgets", {{"every_day", 45}}}, {"weekly_minutes", nullptr}});
    Smiths.Parent.Post("/v1/children/" + ChildId + "/bonus", {{"minutes", 10}, {"note", "chores"}});
    Smiths.Parent.Patch("/v1/devices/" + DeviceId, {{"name", "Kitchen"}});
    Smiths.Parent.Post("/v1/devices/" + DeviceId + "/revoke", nlohmann::json::object());
    const nlohmann::json Audit = Smiths.Parent.Get("/v1/audit").Body["audit"];
    // The list runs from newest to oldest, so the indices below mirror the order of the four calls
    // above. The entries behind them come from setting up the family.
    ASSERT_GE(Audit.size(), 6u);
    EXPECT_EQ(Audit[0]["action"], "device.revoke");
    EXPECT_EQ(Audit[1]["action"], "device.rename");
    EXPECT_EQ(Audit[1]["old"]["name"], "PC");
    EXPECT_EQ(Audit[1]["new"]["name"], "Kitchen");
    EXPECT_EQ(Audit[2]["action"], "child.grant");
    EXPECT_EQ(Audit[2]["new"]["bonus"], 10);
    EXPECT_EQ(Audit[3]["action"], "child.edit");
    EXPECT_EQ(Audit[3]["old"]["weekly_minutes"], 600);
    EXPECT_EQ(Audit[3]["new"]["weekly_minutes"], nullptr);
    EXPECT_EQ(Audit[3]["new"]["budgets"], nlohmann::json({{"every_day", 45}}));
    EXPECT_FALSE(Audit[3]["new"].contains("name")) << "only what changed";
    EXPECT_EQ(Audit[3]["parent"], "ann.parent@example.org");
    EXPECT_EQ(Smiths.Parent.Get("/v1/audit?limit=1").Body["audit"].size(), 1u);
    EXPECT_EQ(Smiths.Parent.Get("/v1/audit?limit=0").Status, 400);
}

TEST(ServerCommandTest, EveryCommandHasHelpAndAddParentSignsIn)
{
    FServerProcess Server;
    ASSERT_TRUE(Server.IsRunning());
    for (const char* Command : {"init", "add-parent", "serve", "hash-pin"})
    {
        // Starts at a value no check expects, so a command that never reports its status fails the
        // test.
        int Status = -1;
        const std::string Help = Server.RunCommand({Command, "--help"}, "", &Status, false);
        EXPECT_EQ(Status, 0) << Command;
        EXPECT_NE(Help.find(std::string("usage: ptl-server ") + Command), std::string::npos) << Help;
    }
    int Status = -1;
    // Added while the server runs, and Dad signs in further down without a restart. The line break
    // that ends the password is not part of it, as the sign-in goes without one.
    Server.RunCommand({"add-parent", "Dad@Example.org"}, "a long dad password\n", &Status);
    ASSERT_EQ(Status, 0) << Server.ReadLog();
    // Differs from the first address in case alone and is still the same account.
    Server.RunCommand({"add-parent", "dad@example.org"}, "a long dad password\n", &Status);
    EXPECT_EQ(Status, 1) << "taken";
    Server.RunCommand({"add-parent", "short@example.org"}, "short\n", &Status);
    EXPECT_EQ(Status, 1) << "too short a password";
    FApiClient Dad(Server);
    EXPECT_EQ(Dad.Post("/v1/session", {{"email", "dad@example.org"}, {"password", "a long dad password"}}).Status, 200);

    const std::string Hash = Server.RunCommand({"hash-pin"}, "2468\n", &Status, false);
    EXPECT_EQ(Status, 0);
    // Searching backwards from position 0 can match at the very start only, so this asks whether
    // the output begins with that text.
    EXPECT_EQ(Hash.rfind("$argon2id$", 0), 0u) << Hash;
    Server.RunCommand({"serve", "--listen", "192.0.2.1:8470"}, "", &Status, false);
    // A refused option ends with 2, unlike the 1 of a command that could not do its work.
    EXPECT_EQ(Status, 2) << "only loopback";
}
} // namespace

namespace
{
// Each open connection holds a thread of the server's pool: idle connections kept open by more devices
// than it has threads must not shut the next device out, nor hold up a stop.
TEST(ServerConnectionTest, DevicesThatKeepTheirConnectionsOpenDoNotShutOthersOut)
{
    FServerProcess Server;
    ASSERT_TRUE(Server.IsRunning()) << Server.ReadLog();
    std::vector<std::unique_ptr<httplib::Client>> Idle;
    for (int Device = 0; Device < 24; ++Device)
    {
        auto Client = std::make_unique<httplib::Client>("127.0.0.1", Server.GetPort());
        Client->set_keep_alive(true);
        // Bounds the wait: a device that finds no free thread gets an error after five seconds,
        // and the check below names it, where it would otherwise hang the test.
        Client->set_read_timeout(5, 0);
        const httplib::Result Result = Client->Get("/v1/device/children");
        ASSERT_TRUE(Result) << Device;
        EXPECT_EQ(Result->status, 401);
        // Keeps the client, and with it the connection, alive past the end of the round.
        // Destroying it would close the connection and leave nothing to test.
        Idle.push_back(std::move(Client));
    }
    // The steady clock is not moved by changes to the system time. All 24 clients are still in
    // Idle while the server stops.
    const auto Started = std::chrono::steady_clock::now();
    Server.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - Started, std::chrono::seconds(10)) << "a stop waits for idle connections";
}
} // namespace
