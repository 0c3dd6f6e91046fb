// The parents' page's route table against a real ptl-server, asked as each kind of caller: no
// credential, a device's token, a parent without the form's token, a parent of another family and
// the right parent; and the page's security headers on every answer.
#include "Server/Support/ServerProcess.h"
#include "Web/Pages/PageRoutes.h"

#include <gtest/gtest.h>

#include <regex>

namespace
{
// Each test gets its own server and store with two families, so what one test posts cannot disturb
// another's counts.
class PageGuardTest : public ::testing::Test
{
protected:
    // The families are already signed up by the member initialisers when this runs. The child and
    // the device belong to the Smiths only, and the audit count checked later depends on exactly
    // these steps.
    void SetUp() override
    {
        ASSERT_TRUE(Server.IsRunning()) << Server.ReadLog();
        ChildId = AddChild(Smiths.Parent, {{"name", "Ann"}, {"account", "Local:Ann"}});
        DeviceToken = PairDevice(Server, Smiths.Parent, "Living room").DeviceToken;
        // The list can only be asked for after pairing; the one device just paired is its first
        // entry.
        DeviceId = Smiths.Parent.Get("/v1/devices").Body["devices"][0].value("id", "");
        ASSERT_FALSE(DeviceToken.empty());
    }

    // A route's pattern with the family's own ids in it.
    std::string PathOf(const FPageRoute& Route, const std::string& Child) const
    {
        // The route's pattern is itself a regular expression, so its group is matched here as
        // plain text, with each special character escaped. With child c_1, a pattern ending in
        // "/(c_[0-9]+)" becomes a path ending in "/c_1".
        std::string Path = std::regex_replace(Route.Pattern, std::regex("\\(c_\\[0-9\\]\\+\\)"), Child);
        Path = std::regex_replace(Path, std::regex("\\(d_\\[0-9\\]\\+\\)"), DeviceId);
        // A bare number group becomes 1. It cannot match inside the two groups above, where
        // letters follow the opening bracket.
        return std::regex_replace(Path, std::regex("\\(\\[0-9\\]\\+\\)"), "1");
    }

    httplib::Result Ask(const FPageRoute& Route, const std::string& Path, const httplib::Headers& Headers,
                        const std::string& Form)
    {
        // A new client for each request carries nothing over from the caller before. It does not
        // follow redirects by default, so the tests see the 303 itself.
        httplib::Client Client("127.0.0.1", Server.GetPort());
        if (std::string(Route.Method) == "GET")
        {
            return Client.Get(Path, Headers);
        }
        return Client.Post(Path, Headers, Form, "application/x-www-form-urlencoded");
    }

    // Must stay declared before the families: members are initialised in this order, and signing
    // up needs a running server.
    FServerProcess Server;
    FFamily Smiths = SignUpFamily(Server, "Smiths", "ann.parent@example.org");
    FFamily Joneses = SignUpFamily(Server, "Joneses", "jo@example.org");
    std::string ChildId;
    std::string DeviceId;
    std::string DeviceToken;
};

// Answer is dereferenced without a check, so callers first assert that a response arrived.
void ExpectPageHeaders(const httplib::Result& Answer, const std::string& Where)
{
    EXPECT_EQ(Answer->get_header_value("Content-Security-Policy"),
              "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
              "form-action 'self'; base-uri 'none'; frame-ancestors 'none'")
        << Where;
    EXPECT_EQ(Answer->get_header_value("X-Content-Type-Options"), "nosniff") << Where;
    EXPECT_EQ(Answer->get_header_value("Referrer-Policy"), "same-origin") << Where;
}
} // namespace

// Walks the whole route table, so a route added there is checked without a change here. Each
// caller's expected answer depends only on the route's guard, its method and whether its path
// names the child.
TEST_F(PageGuardTest, EveryRouteRefusesWhoMayNotCallIt)
{
    const httplib::Headers Smith = {{"Cookie", "ptl_session=" + Smiths.Parent.Cookie}};
    const httplib::Headers Jones = {{"Cookie", "ptl_session=" + Joneses.Parent.Cookie}};
    const httplib::Headers Device = {{"Authorization", "Bearer " + DeviceToken}};
    for (const FPageRoute& Route : PageRoutes())
    {
        const std::string Path = PathOf(Route, ChildId);
        const std::string Where = std::string(Route.Method) + " " + Path;
        if (Route.Guard == EPageGuard::Open)
        {
            if (std::string(Route.Method) == "POST")
            {
                // Without the browser's form cookie and its token in the form, nothing is tried.
                const auto Answer = Ask(Route, Path, {}, "email=ann.parent%40example.org&password=x");
                ASSERT_TRUE(Answer) << Where;
                EXPECT_EQ(Answer->status, 403) << Where;
                ExpectPageHeaders(Answer, Where);
            }
            // Open routes need no session, so the refusals below do not apply to them.
            continue;
        }
        // Without a credential the answer leads to the sign-in page, whatever the method.
        const auto Nobody = Ask(Route, Path, {}, "");
        ASSERT_TRUE(Nobody) << Where;
        EXPECT_EQ(Nobody->status, 303) << Where;
        EXPECT_EQ(Nobody->get_header_value("Location"), "/signin") << Where;
        ExpectPageHeaders(Nobody, Where);

        // A device's token is valid for the API but not for the page, and gets a plain 403 instead
        // of the way to sign in.
        const auto FromDevice = Ask(Route, Path, Device, "");
        ASSERT_TRUE(FromDevice) << Where;
        EXPECT_EQ(FromDevice->status, 403) << Where;

        if (Route.Guard == EPageGuard::ParentChange)
        {
            // The session is right in all three tries and only the form's token is wrong: left
            // out, made up, or belonging to the other family. The last one shows that a token
            // counts only with its own session.
            for (const std::string& Form :
                 {std::string(), "csrf=" + std::string(64, '0'), "csrf=" + Joneses.Parent.Csrf})
            {
                const auto Answer = Ask(Route, Path, Smith, Form + "&quick=15&name=x");
                ASSERT_TRUE(Answer) << Where;
                EXPECT_EQ(Answer->status, 403) << Where << " with " << Form;
                ExpectPageHeaders(Answer, Where);
            }
        }
        // The token fits the session here, so the refusal has to come from the child's family, and
        // it is 404 where a bad token gives 403.
        if (Path.find(ChildId) != std::string::npos)
        {
            // Another family's parent, with a right token of its own: the child is not theirs.
            const auto Answer =
                Ask(Route, Path, Jones, "csrf=" + Joneses.Parent.Csrf + "&quick=15&name=x&decision=grant");
            ASSERT_TRUE(Answer) << Where;
            EXPECT_EQ(Answer->status, 404) << Where;
        }
    }
    // Nothing any of them posted reached the store.
    const FAnswer Ann = Smiths.Parent.Get("/v1/children/" + ChildId);
    // The default of -1 makes a missing bonus fail the test instead of passing for 0.
    EXPECT_EQ(Ann.Body["today"].value("bonus", -1), 0);
    // The three entries come from the fixture's own setup, so one more would mean that a refused
    // request had left a trace.
    EXPECT_EQ(Smiths.Parent.Get("/v1/audit").Body["audit"].size(), 3u)
        << "family, child, pairing code and nothing more";
}

// The counterpart to the refusals: with the right session, each GET route, open ones included,
// must answer with a full page.
TEST_F(PageGuardTest, TheRightParentSeesThePagesWithTheirHeaders)
{
    const httplib::Headers Smith = {{"Cookie", "ptl_session=" + Smiths.Parent.Cookie}};
    for (const FPageRoute& Route : PageRoutes())
    {
        if (std::string(Route.Method) != "GET")
        {
            continue;
        }
        const std::string Path = PathOf(Route, ChildId);
        const auto Answer = Ask(Route, Path, Smith, "");
        ASSERT_TRUE(Answer) << Path;
        EXPECT_EQ(Answer->status, 200) << Path;
        EXPECT_EQ(Answer->get_header_value("Content-Type"), "text/html; charset=utf-8") << Path;
        ExpectPageHeaders(Answer, Path);
        // Only the bare tag is looked for, so a script element with a src attribute passes. The
        // policy's script-src 'self' would block inline code anyway.
        EXPECT_EQ(Answer->body.find("<script>"), std::string::npos) << Path << ": no inline script";
        EXPECT_EQ(Answer->body.find("style="), std::string::npos) << Path << ": no inline style";
    }
    httplib::Client Client("127.0.0.1", Server.GetPort());
    // The style sheet and script are asked for by name and without a cookie, since they must load
    // on the sign-in page too. Of the headers only nosniff is checked for them.
    for (const char* File : {"/static/parents.css", "/static/parents.js"})
    {
        const auto Answer = Client.Get(File);
        ASSERT_TRUE(Answer) << File;
        EXPECT_EQ(Answer->status, 200) << File;
        EXPECT_EQ(Answer->get_header_value("X-Content-Type-Options"), "nosniff") << File;
    }
    EXPECT_EQ(Client.Get("/static/missing.css")->status, 404);
}
