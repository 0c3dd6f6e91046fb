// The family server's guards against a real ptl-server process: who may call each route, signing in,
// cookies, bad input, hostile names and secrets kept out of the log.
#include "Server/Support/ServerProcess.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Sends a real server the calls it has to refuse and checks both the answer and that nothing
// changed. The fixture gives each test a family with one child and one paired device. The table of
// routes is run with callers of the wrong kind and then with a parent of another family, and
// tables of bad bodies go to the parent's and the device's routes. The server goes by the time a
// flush carries, so limits and sessions run out when the device posts a later one. The fixture's
// flush takes sequence 1, so flushes in the tests go on from 2.
const std::string AnnSession = "0123456789abcdef0123456789abcdef";

// The members are built in the order they are declared, and Smiths signs up with Server, so Server
// must stay first. Device is a pointer because it can be paired only once SetUp knows that the
// server runs.
class ServerSecurityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Server.IsRunning()) << Server.ReadLog();
        ChildId = AddChild(
            Smiths.Parent,
            {{"name", "Ann"}, {"account", "Local:Ann"}, {"zone", "Europe/Berlin"}, {"budgets", {{"every_day", 60}}}});
        // An empty id must not get further: it would turn the paths of the route table into other
        // routes, and a search for it would succeed in every path.
        ASSERT_FALSE(ChildId.empty());
        Device = std::make_unique<FApiClient>(PairDevice(Server, Smiths.Parent, "Living room"));
        ASSERT_FALSE(Device->DeviceToken.empty());
        // Sets the server's clock to TestNow, so that the times in the tests, given as offsets
        // from TestNow, count from a known start.
        ASSERT_EQ(Device->Post("/v1/device/flush", FlushBody(AnnSession, 1, TestNow, {}, {})).Status, 200);
        DeviceId = Smiths.Parent.Get("/v1/devices").Body["devices"][0].value("id", "");
    }

    FServerProcess Server;
    FFamily Smiths = SignUpFamily(Server, "Smiths", "ann.parent@example.org");
    std::string ChildId;
    std::string DeviceId;
    std::unique_ptr<FApiClient> Device;
};

// One call the server must guard: how to send it, with a body the route can read, and which kind
// of caller it belongs to.
struct FRouteCase
{
    const char* Method;
    const char* Path; // {c} the family's child, {d} its device
    const char* Body;
    bool bDevice; // a device route, else a parent's
};

// A new route that needs a caller belongs in this table, as two tests below walk it. The bodies
// are well formed on purpose: a refusal then has to come from who is calling, and a call let
// through by mistake would leave a trace, such as a second child or the name Annie.
const FRouteCase ProtectedRoutes[] = {
    {"GET", "/v1/device/children", "", true},
    {"POST", "/v1/device/flush", R"({"session": "0123456789abcdef0123456789abcdef", "sequence": 9})", true},
    {"POST", "/v1/device/requests", R"({"account": "Local:Ann", "minutes": 5})", true},
    {"GET", "/v1/session", "", false},
    {"DELETE", "/v1/session", "{}", false},
    {"GET", "/v1/children", "", false},
    {"POST", "/v1/children", R"({"name": "Bob", "account": "Local:Bob"})", false},
    {"GET", "/v1/children/{c}", "", false},
    {"PATCH", "/v1/children/{c}", R"({"name": "Annie"})", false},
    {"POST", "/v1/children/{c}/bonus", R"({"minutes": 10})", false},
    {"GET", "/v1/children/{c}/history?days=7", "", false},
    {"GET", "/v1/requests", "", false},
    {"POST", "/v1/requests/1/answer", R"({"decision": "decline"})", false},
    {"POST", "/v1/pairing-codes", "{}", false},
    {"GET", "/v1/devices", "", false},
    {"PATCH", "/v1/devices/{d}", R"({"name": "Kitchen"})", false},
    {"POST", "/v1/devices/{d}/revoke", "{}", false},
    {"GET", "/v1/audit", "", false},
};

// Puts the ids into a path of the table. Every search starts from the front again, so an id must
// not contain its own placeholder, or the loop would not end. A path without placeholders comes
// back as it was.
std::string Fill(std::string Path, const std::string& Child, const std::string& Device)
{
    for (size_t At = Path.find("{c}"); At != std::string::npos; At = Path.find("{c}"))
    {
        Path.replace(At, 3, Child);
    }
    for (size_t At = Path.find("{d}"); At != std::string::npos; At = Path.find("{d}"))
    {
        Path.replace(At, 3, Device);
    }
    return Path;
}

TEST_F(ServerSecurityTest, EveryRouteRefusesTheWrongCaller)
{
    // Four wrong callers: one without any credentials gets 401, as nobody is known to be calling.
    // The parent on a device's route, the device on a parent's route and the parent without the
    // CSRF token are known but not allowed, and get 403.
    FApiClient Nobody(Server);
    FApiClient CookieAsDevice(Server);
    CookieAsDevice.Cookie = Smiths.Parent.Cookie;
    // The CSRF token goes along too, so the 403 on a device's route cannot be put down to its
    // absence.
    CookieAsDevice.Csrf = Smiths.Parent.Csrf;
    FApiClient NoCsrf(Server);
    NoCsrf.Cookie = Smiths.Parent.Cookie;
    for (const FRouteCase& Route : ProtectedRoutes)
    {
        const std::string Path = Fill(Route.Path, ChildId, DeviceId);
        SCOPED_TRACE(std::string(Route.Method) + " " + Path);
        EXPECT_EQ(Nobody.Call(Route.Method, Path, Route.Body).Status, 401);
        if (Route.bDevice)
        {
            EXPECT_EQ(CookieAsDevice.Call(Route.Method, Path, Route.Body).Status, 403);
        }
        else
        {
            EXPECT_EQ(Device->Call(Route.Method, Path, Route.Body).Status, 403);
            // A GET changes nothing and needs no CSRF token, so it is left out: with the cookie
            // alone it would be answered.
            if (std::string(Route.Method) != "GET")
            {
                EXPECT_EQ(NoCsrf.Call(Route.Method, Path, Route.Body).Status, 403);
            }
        }
    }
    // Nothing the refused calls asked for happened.
    EXPECT_EQ(Smiths.Parent.Get("/v1/children").Body["children"].size(), 1u);
    // The PATCH of the table would have made her Annie. That the parent can read at all also shows
    // that the refused DELETE of the session did not end it.
    EXPECT_EQ(Smiths.Parent.Get("/v1/children/" + ChildId).Body.value("name", ""), "Ann");
    // Still null after the refused calls to revoke it.
    EXPECT_EQ(Smiths.Parent.Get("/v1/devices").Body["devices"][0]["revoked_at"], nullptr);
}

TEST_F(ServerSecurityTest, AnotherFamilysChildAndDeviceAreNotFound)
{
    // A parent with a valid session of her own, so what is refused below is the id in the path and
    // not the caller.
    FFamily Joneses = SignUpFamily(Server, "Joneses", "jo@example.org");
    ASSERT_FALSE(Joneses.Parent.Cookie.empty());
    for (const FRouteCase& Route : ProtectedRoutes)
    {
        const std::string Path = Fill(Route.Path, ChildId, DeviceId);
        // Routes without a child or a device in the path answer for the caller's own family and
        // would rightly succeed here. The answer to a request names neither id and gets its own
        // check at the end.
        if (Route.bDevice || (Path.find(ChildId) == std::string::npos && Path.find(DeviceId) == std::string::npos))
        {
            continue;
        }
        SCOPED_TRACE(std::string(Route.Method) + " " + Path);
        // The answer is 404 where a 403 would tell the other family that such a child or device
        // exists.
        EXPECT_EQ(Joneses.Parent.Call(Route.Method, Path, Route.Body).Status, 404);
    }
    EXPECT_EQ(Joneses.Parent.Get("/v1/children").Body["children"].size(), 0u);
    EXPECT_EQ(Joneses.Parent.Get("/v1/devices").Body["devices"].size(), 0u);
    // A device of the Joneses neither counts for nor reads the Smiths' Ann.
    FApiClient JonesDevice = PairDevice(Server, Joneses.Parent, "Jones PC");
    // Uses the same account name, session id and sequence as the Smiths' side. An account unknown
    // to the device's family is no error: the flush gets 200 and the entry says that the user is
    // not known.
    const FAnswer Flush = JonesDevice.Post(
        "/v1/device/flush",
        FlushBody(AnnSession, 1, TestNow, {{{"account", "Local:Ann"}, {"day", "2027-01-02"}, {"seconds", 60}}},
                  {{{"account", "Local:Ann"}, {"day", "2027-01-02"}}}));
    ASSERT_EQ(Flush.Status, 200) << Flush.Text;
    EXPECT_EQ(Flush.Body["users"][0]["known"], false);
    // Had the account name alone decided, the 60 seconds would have landed here.
    EXPECT_EQ(Smiths.Parent.Get("/v1/children/" + ChildId).Body["today"]["seconds"], 0.0);
    // Their request for the Smiths' request id is not found either.
    EXPECT_EQ(Device->Post("/v1/device/requests", {{"account", "Local:Ann"}, {"minutes", 5}}).Status, 201);
    // The path takes the request just posted, the first on this server, to have id 1.
    EXPECT_EQ(Joneses.Parent.Post("/v1/requests/1/answer", {{"decision", "grant"}}).Status, 404);
}

TEST_F(ServerSecurityTest, ARevokedDeviceIsRefused)
{
    // The same token worked in SetUp, so the 401s that follow come from the revocation alone.
    ASSERT_EQ(Smiths.Parent.Post("/v1/devices/" + DeviceId + "/revoke", nlohmann::json::object()).Status, 200);
    EXPECT_EQ(Device->Get("/v1/device/children").Status, 401);
    EXPECT_EQ(Device->Post("/v1/device/flush", FlushBody(AnnSession, 2, TestNow, {}, {})).Status, 401);
    FApiClient Forged(Server);
    // As long as a real token, so it is turned down for being unknown and not for its shape.
    Forged.DeviceToken = std::string(64, 'a');
    EXPECT_EQ(Forged.Get("/v1/device/children").Status, 401);
}

TEST_F(ServerSecurityTest, SignInAnswersAlikeAndLimitsTries)
{
    FApiClient Caller(Server);
    // A known address with a wrong password, then an unknown one. Status and text have to be equal
    // to the letter, or the answer would tell which addresses have an account.
    const FAnswer Wrong = Caller.Post("/v1/session", {{"email", Smiths.Email}, {"password", "not the password"}});
    const FAnswer Unknown =
        Caller.Post("/v1/session", {{"email", "nobody@example.org"}, {"password", "not the password"}});
    EXPECT_EQ(Wrong.Status, 401);
    EXPECT_EQ(Wrong.Status, Unknown.Status);
    EXPECT_EQ(Wrong.Text, Unknown.Text);

    // Three more wrong tries make five for the address; the sixth, even right, waits.
    for (int Try = 0; Try < 3; ++Try)
    {
        EXPECT_EQ(Caller.Post("/v1/session", {{"email", Smiths.Email}, {"password", "still wrong!"}}).Status, 401);
    }
    // The right password on purpose: the limit is checked ahead of it. The account has seen four
    // wrong tries and the caller's network address five, so it is the latter that waits.
    const FAnswer Limited = Caller.Post("/v1/session", {{"email", Smiths.Email}, {"password", Smiths.Password}});
    EXPECT_EQ(Limited.Status, 429);
    // A missing header reads as 0 and fails here, so this also checks that the header is there.
    EXPECT_GE(std::atoi(Limited.Header("Retry-After").c_str()), 1);
    EXPECT_LE(std::atoi(Limited.Header("Retry-After").c_str()), 60);

    // A minute later by the server's clock the right password signs in, with the session's cookie.
    ASSERT_EQ(Device->Post("/v1/device/flush", FlushBody(AnnSession, 2, TestNow + 61, {}, {})).Status, 200);
    const FAnswer Right =
        Caller.Post("/v1/session", {{"email", "ANN.Parent@example.org"}, {"password", Smiths.Password}});
    // The address is written with other capitals than at sign-up and still finds the account.
    ASSERT_EQ(Right.Status, 200) << Right.Text;
    const std::string Cookie = Right.Header("Set-Cookie");
    EXPECT_NE(Cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(Cookie.find("SameSite=Strict"), std::string::npos);
    EXPECT_NE(Cookie.find("Max-Age="), std::string::npos);
    EXPECT_EQ(Cookie.find("Secure"), std::string::npos) << "plain HTTP";
}

// A sign-in from another loopback address (the whole of 127/8 is this machine): the status only.
int SignInFrom(const char* Address, int Port, const std::string& Email, const std::string& Password)
{
    // Written with plain sockets because the caller's own address has to be chosen, which is what
    // the server counts tries by. It returns the HTTP status, or -1 when there was no usable
    // answer, which equals none of the expected values.
    const int Socket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in Source{};
    // The port stays zero from the initializer, so the system picks a free one and repeated calls
    // do not clash.
    Source.sin_family = AF_INET;
    inet_pton(AF_INET, Address, &Source.sin_addr);
    sockaddr_in Target{};
    Target.sin_family = AF_INET;
    Target.sin_port = htons(static_cast<uint16_t>(Port));
    inet_pton(AF_INET, "127.0.0.1", &Target.sin_addr);
    // Without a limit on the wait, a server that never answers would hang the whole run. After 30
    // seconds recv fails and the result is -1.
    const timeval Timeout{30, 0};
    setsockopt(Socket, SOL_SOCKET, SO_RCVTIMEO, &Timeout, sizeof(Timeout));
    // Binding before connecting is what makes the call come from Address. The other way round, the
    // system would have picked the source already.
    if (bind(Socket, reinterpret_cast<sockaddr*>(&Source), sizeof(Source)) != 0 ||
        connect(Socket, reinterpret_cast<sockaddr*>(&Target), sizeof(Target)) != 0)
    {
        close(Socket);
        return -1;
    }
    const std::string Body = nlohmann::json{{"email", Email}, {"password", Password}}.dump();
    const std::string Request = "POST /v1/session HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                "Content-Type: application/json\r\nContent-Length: " +
                                std::to_string(Body.size()) + "\r\n\r\n" + Body;
    (void)send(Socket, Request.data(), Request.size(), 0);
    // Zeroed, and read one byte short of its size, so the text always ends in a zero byte for
    // atoi.
    char Answer[64] = {};
    const ssize_t Read = recv(Socket, Answer, sizeof(Answer) - 1, 0);
    close(Socket);
    // The status line starts with "HTTP/1.1 ", nine characters, so the three digits stand at 9 to
    // 11 and more than twelve bytes mean that they are complete. For "HTTP/1.1 401 Unauthorized"
    // atoi reads from the 4 and stops at the space.
    return Read > 12 ? std::atoi(Answer + 9) : -1;
}

TEST_F(ServerSecurityTest, TheLimitsArePerAddressAndPerAccount)
{
    const int Port = Server.GetPort();
    // Five wrong tries from one address on five accounts: that address waits, another does not.
    for (int Try = 0; Try < 5; ++Try)
    {
        // A different account each time, so none of them has more than one wrong try and only the
        // address reaches five.
        EXPECT_EQ(SignInFrom("127.0.0.3", Port, "nobody" + std::to_string(Try) + "@example.org", "wrong wrong"), 401);
    }
    EXPECT_EQ(SignInFrom("127.0.0.3", Port, Smiths.Email, Smiths.Password), 429);
    EXPECT_EQ(SignInFrom("127.0.0.4", Port, Smiths.Email, Smiths.Password), 200);
    // Five wrong tries on one account from five addresses: that account waits, from anywhere.
    for (int Try = 0; Try < 5; ++Try)
    {
        const std::string Address = "127.0.1." + std::to_string(Try + 1);
        EXPECT_EQ(SignInFrom(Address.c_str(), Port, Smiths.Email, "wrong wrong"), 401);
    }
    EXPECT_EQ(SignInFrom("127.0.0.5", Port, Smiths.Email, Smiths.Password), 429);
    EXPECT_EQ(SignInFrom("127.0.0.5", Port, "nobody@example.org", "wrong wrong"), 401) << "the address may still try";
}

TEST_F(ServerSecurityTest, SessionsExpireAndSignOutEndsThem)
{
    EXPECT_EQ(Smiths.Parent.Get("/v1/session").Status, 200);
    const FAnswer Out = Smiths.Parent.Call("DELETE", "/v1/session", "{}");
    EXPECT_EQ(Out.Status, 204);
    // A Max-Age of zero tells the browser to drop the cookie at once.
    EXPECT_NE(Out.Header("Set-Cookie").find("Max-Age=0"), std::string::npos);
    EXPECT_EQ(Smiths.Parent.Get("/v1/children").Status, 401);

    FApiClient Again(Server);
    const FAnswer In = Again.Post("/v1/session", {{"email", Smiths.Email}, {"password", Smiths.Password}});
    // Has to stop the test: without the cookie in the answer, the substr below would throw.
    ASSERT_EQ(In.Status, 200);
    // The cookie's name and its equals sign take up the first 12 characters, the session's value
    // the next 64. The attributes behind it are not part of what a client sends back.
    Again.Cookie = In.Header("Set-Cookie").substr(12, 64);
    Again.Csrf = In.Body.value("csrf", "");
    EXPECT_EQ(Again.Get("/v1/children").Status, 200);
    // Moves the clock by 13 hours, one more than a session lasts. The session worked a moment ago,
    // so nothing but its age can end it. The device's token is not bound by this and still
    // flushes.
    ASSERT_EQ(Device->Post("/v1/device/flush", FlushBody(AnnSession, 2, TestNow + 13 * 3600, {}, {})).Status, 200);
    EXPECT_EQ(Again.Get("/v1/children").Status, 401) << "twelve hours later";
}

// One body that must be refused and the field the answer has to blame. Body is a string of its
// own, not a pointer as the others are, because one of the bodies is put together at run time.
struct FBadBody
{
    const char* Why;
    const char* Path; // {c} the child
    std::string Body;
    const char* Field;
};

TEST_F(ServerSecurityTest, BadBodiesAreRefusedNamingTheFieldAndChangeNothing)
{
    // 71680 characters in the name alone, against a limit of 65536 bytes for the whole body.
    const std::string Big = "{\"name\": \"" + std::string(70 * 1024, 'x') + "\"}";
    const FBadBody Cases[] = {
        {"malformed JSON", "/v1/children/{c}", "{\"name\": ", "body"},
        {"not an object", "/v1/children/{c}", "[1, 2]", "body"},
        {"invalid UTF-8", "/v1/children/{c}", "{\"name\": \"Ann\xff\xfe\"}", "body"},
        {"over 64 KiB", "/v1/children/{c}", Big, "body"},
        {"unknown field", "/v1/children/{c}", R"({"name": "Ann", "owner": 1})", "owner"},
        {"wrong type", "/v1/children/{c}", R"({"name": 12})", "name"},
        {"control character", "/v1/children/{c}", R"({"name": "A\u0007nn"})", "name"},
        {"budget out of range", "/v1/children/{c}", R"({"budgets": {"every_day": 1441}})", "budgets.every_day"},
        {"budget below zero", "/v1/children/{c}", R"({"budgets": {"Monday": -1}})", "budgets.Monday"},
        {"unknown weekday", "/v1/children/{c}", R"({"budgets": {"Caturday": 5}})", "budgets.Caturday"},
        {"bad hours", "/v1/children/{c}", R"({"windows": {"Friday": "25:00-26:00"}})", "windows.Friday"},
        {"unknown zone", "/v1/children/{c}", R"({"zone": "../../etc/passwd"})", "zone"},
        {"weekly cap out of range", "/v1/children/{c}", R"({"weekly_minutes": 10081})", "weekly_minutes"},
        {"fractional minutes", "/v1/children/{c}/bonus", R"({"minutes": 1.5})", "minutes"},
        {"minutes out of range", "/v1/children/{c}/bonus", R"({"minutes": 1441})", "minutes"},
        {"minutes below range", "/v1/children/{c}/bonus", R"({"minutes": -1441})", "minutes"},
        {"minutes huge", "/v1/children/{c}/bonus", R"({"minutes": 18446744073709551615})", "minutes"},
        {"no minutes", "/v1/children/{c}/bonus", R"({"note": "x"})", "minutes"},
    };
    // The whole answer and the number of audit entries are kept from before, so a change to any
    // part of the child, or a mere trace of one, shows up after the loop.
    const FAnswer Before = Smiths.Parent.Get("/v1/children/" + ChildId);
    const size_t AuditBefore = Smiths.Parent.Get("/v1/audit").Body["audit"].size();
    for (const FBadBody& Case : Cases)
    {
        SCOPED_TRACE(Case.Why);
        const std::string Path = Fill(Case.Path, ChildId, DeviceId);
        const FAnswer Answer =
            Smiths.Parent.Call(Path.find("bonus") != std::string::npos ? "POST" : "PATCH", Path, Case.Body);
        EXPECT_EQ(Answer.Status, 400) << Answer.Text;
        EXPECT_EQ(Answer.Body.value("field", ""), Case.Field) << Answer.Text;
    }
    EXPECT_EQ(Smiths.Parent.Get("/v1/children/" + ChildId).Body, Before.Body);
    EXPECT_EQ(Smiths.Parent.Get("/v1/audit").Body["audit"].size(), AuditBefore);
}

TEST_F(ServerSecurityTest, DeviceBodiesAreCheckedAsStrictly)
{
    const nlohmann::json Increment = {{"account", "Local:Ann"}, {"day", "2027-01-02"}, {"seconds", 60}};
    // Copies the good increment and sets one key, so each case differs from a valid flush in a
    // single place. A key already there is replaced, a new one such as "bonus" is added. Sequence
    // 5 is new to the server, so a flush taken by mistake would count and not pass for a retry.
    auto With = [&](const char* Key, const nlohmann::json& Value) {
        nlohmann::json Changed = Increment;
        Changed[Key] = Value;
        return FlushBody(AnnSession, 5, TestNow, {Changed}, {});
    };
    struct FCase
    {
        const char* Why;
        nlohmann::json Body;
        const char* Field;
    };
    nlohmann::json WithSettings = FlushBody(AnnSession, 5, TestNow, {}, {});
    // A device reports seconds but may not set its own limits: with this field accepted it could
    // give itself the whole day.
    WithSettings["settings"] = {{"budget_minutes", 1440}};
    nlohmann::json ShortSession = FlushBody("abc", 5, TestNow, {}, {});
    // 86401 is a day's seconds plus one. 2027-13-01 has the shape of a date but no such month, and
    // 2027-01-05 is a real day, three days ahead of the clock. The index in the field tells which
    // increment was wrong.
    const FCase Cases[] = {
        {"seconds above a day", With("seconds", 86401), "increments[0].seconds"},
        {"negative seconds", With("seconds", -1), "increments[0].seconds"},
        {"seconds as text", With("seconds", "60"), "increments[0].seconds"},
        {"a device's bonus", With("bonus", 30), "increments[0].bonus"},
        {"not a day", With("day", "2027-13-01"), "increments[0].day"},
        {"a day too far", With("day", "2027-01-05"), "increments[0].day"},
        {"unknown field", With("extra", true), "increments[0].extra"},
        {"settings", WithSettings, "settings"},
        {"short session", ShortSession, "session"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Why);
        const FAnswer Answer = Device->Post("/v1/device/flush", Case.Body);
        EXPECT_EQ(Answer.Status, 400) << Answer.Text;
        EXPECT_EQ(Answer.Body.value("field", ""), Case.Field) << Answer.Text;
    }
    // Most of the cases carry 60 seconds or more for Ann, so zero shows that none was counted in
    // part.
    EXPECT_EQ(Smiths.Parent.Get("/v1/children/" + ChildId).Body["today"]["seconds"], 0.0);
    // A device may ask for far less than a parent may grant: 241 minutes are refused here, while
    // the parent's bonus takes up to 1440.
    EXPECT_EQ(Device->Post("/v1/device/requests", {{"account", "Local:Ann"}, {"minutes", 241}}).Body.value("field", ""),
              "minutes");
    EXPECT_EQ(Device->Post("/v1/device/requests", {{"account", "Local:Ann"}, {"minutes", 0}}).Status, 400);
    // The two refused requests were not stored either.
    EXPECT_EQ(Smiths.Parent.Get("/v1/requests").Body["requests"].size(), 0u);
}

TEST_F(ServerSecurityTest, HostileNamesAreKeptAsText)
{
    // Text that would end an SQL string, run in a page or break JSON if it were pasted in
    // anywhere, and letters of more than one byte, the last of them of four.
    const std::string Names[] = {
        "Robert'); DROP TABLE children;--",
        "<script>alert(\"x\")</script>",
        "\"quoted\" \\ back",
        "Zoë 🎮",
    };
    for (size_t Index = 0; Index < std::size(Names); ++Index)
    {
        SCOPED_TRACE(Names[Index]);
        // The name doubles as the account, so both go into the store and come back through the
        // same round trip.
        const std::string Id = AddChild(Smiths.Parent, {{"name", Names[Index]}, {"account", Names[Index]}});
        ASSERT_FALSE(Id.empty());
        const FAnswer Child = Smiths.Parent.Get("/v1/children/" + Id);
        // Compared after parsing, so the text has to come back exactly, neither escaped twice nor
        // stripped.
        EXPECT_EQ(Child.Body.value("name", ""), Names[Index]);
        EXPECT_EQ(Child.Body.value("account", ""), Names[Index]);
        // Declared as JSON, the script tag is data to a browser and not part of a page.
        EXPECT_EQ(Child.Header("Content-Type"), "application/json");
    }
    const FAnswer Renamed = Smiths.Parent.Patch("/v1/devices/" + DeviceId, {{"name", Names[0]}});
    EXPECT_EQ(Renamed.Body.value("name", ""), Names[0]);
    // Ann and the four added here. The count also shows that the table outlived the first name.
    EXPECT_EQ(Smiths.Parent.Get("/v1/children").Body["children"].size(), 1u + std::size(Names));
}

TEST_F(ServerSecurityTest, NoSecretReachesTheLogOrAnError)
{
    // Every secret this test saw: the password, the session, its CSRF token, the device's token,
    // a pairing code, and the invite of a family yet to sign up.
    const FAnswer Code = Smiths.Parent.Post("/v1/pairing-codes", nlohmann::json::object());
    const std::string PairingCode = Code.Body.value("code", "");
    FApiClient Second(Server);
    const FAnswer Paired = Second.Post("/v1/devices/pair", {{"code", PairingCode}, {"name", "Second"}});
    // The code is used up by now, so its refusal gives an error text that must not repeat it.
    const FAnswer Reused = Second.Post("/v1/devices/pair", {{"code", PairingCode}, {"name", "Third"}});
    EXPECT_EQ(Reused.Status, 403);
    const std::string Invite = Server.MakeInvite();
    FApiClient Stranger(Server);
    // The address is no valid one, so the sign-up fails with an unused invite and a password in
    // its body, two values an error might echo.
    const FAnswer BadSignUp = Stranger.Post(
        "/v1/signup", {{"invite", Invite}, {"family", "X"}, {"email", "bad"}, {"password", "secret password"}});
    EXPECT_EQ(BadSignUp.Status, 400);
    const FAnswer BadSignIn =
        Stranger.Post("/v1/session", {{"email", Smiths.Email}, {"password", Smiths.Password + "x"}});
    int Status = -1;
    // The password goes in through standard input, so the command line does not show it.
    Server.RunCommand({"add-parent", "second@example.org"}, "another long secret\n", &Status);
    EXPECT_EQ(Status, 0);

    const std::string Secrets[] = {Smiths.Password,
                                   Smiths.Password + "x",
                                   "another long secret",
                                   Smiths.Parent.Cookie,
                                   Smiths.Parent.Csrf,
                                   Device->DeviceToken,
                                   Paired.Body.value("token", ""),
                                   PairingCode,
                                   Invite,
                                   "secret password"};
    // Read after every call above, so that each had its chance to write to the log.
    const std::string Log = Server.ReadLog();
    const std::string Errors = Reused.Text + BadSignUp.Text + BadSignIn.Text;
    for (const std::string& Secret : Secrets)
    {
        // An empty text is found in any string, so a token missing from an answer would look like
        // a leak further down. Stopping here names the real cause.
        ASSERT_FALSE(Secret.empty());
        EXPECT_EQ(Log.find(Secret), std::string::npos) << Secret;
        EXPECT_EQ(Errors.find(Secret), std::string::npos) << Secret;
    }
    // Making a code may be audited, but the audit must not hold the code itself.
    EXPECT_EQ(Smiths.Parent.Get("/v1/audit").Text.find(PairingCode), std::string::npos);
}
} // namespace
