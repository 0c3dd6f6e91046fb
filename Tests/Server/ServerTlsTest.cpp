// ptl-server over HTTPS: a throwaway self-signed certificate made by the openssl command at test time
// (skipped without it); the API answers over TLS and the session cookie is Secure.
#include "Server/Support/ServerProcess.h"
#include "Support/TestProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
TEST(ServerTlsTest, HttpsAnswersAndTheCookieIsSecure)
{
    int Status = -1;
    // Probing with a harmless command first lets the test skip on a machine without openssl, so
    // that a failure further down concerns the certificate or the server.
    RunCommand("openssl version >/dev/null 2>&1", &Status);
    if (Status != 0)
    {
        GTEST_SKIP() << "no openssl command to make a test certificate with";
    }
    std::string Folder = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/ptl-tls.XXXXXX";
    // mkdtemp overwrites the X's inside Folder itself, so from here on the string holds the real
    // path.
    ASSERT_NE(mkdtemp(Folder.data()), nullptr);
    RunCommand("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -keyout '" + Folder +
                   "/key.pem' -out '" + Folder + "/cert.pem' >/dev/null 2>&1",
               &Status);
    ASSERT_EQ(Status, 0);
    {
        // The inner block ends the server before the folder holding its certificate and key is
        // removed.
        FServerProcess Server({}, {"--tls-cert", Folder + "/cert.pem", "--tls-key", Folder + "/key.pem"});
        ASSERT_TRUE(Server.IsRunning()) << Server.ReadLog();
        FApiClient Parent("127.0.0.1", Server.GetPort(), true);
        const FAnswer SignedUp = Parent.Post("/v1/signup", {{"invite", Server.MakeInvite()},
                                                            {"family", "Smiths"},
                                                            {"email", "ann@example.org"},
                                                            {"password", "a long secret here"}});
        ASSERT_EQ(SignedUp.Status, 201) << SignedUp.Text << Server.ReadLog();
        const std::string Cookie = SignedUp.Header("Set-Cookie");
        EXPECT_NE(Cookie.find("; Secure"), std::string::npos) << Cookie;
        EXPECT_NE(Cookie.find("HttpOnly"), std::string::npos) << Cookie;
        // Skips the 12 characters of "ptl_session=" and keeps the 64 of the token, because Call
        // puts the name back.
        Parent.Cookie = Cookie.substr(12, 64);
        EXPECT_EQ(Parent.Get("/v1/session").Status, 200);

        FApiClient Plain(Server);
        // Status 0 is what Call leaves when no HTTP answer came back at all, so this differs from
        // a refusal with a status.
        EXPECT_EQ(Plain.Get("/v1/session").Status, 0) << "no plain HTTP on the TLS port";
    }
    RunCommand("rm -rf '" + Folder + "'");

    // `init` gets only the store options and can succeed; `serve` then ends without printing an
    // address, and Start clears Child.
    FServerProcess Missing({}, {"--tls-cert", "/nonexistent/cert.pem", "--tls-key", "/nonexistent/key.pem"});
    EXPECT_FALSE(Missing.IsRunning());
    EXPECT_NE(Missing.ReadLog().find("cannot read the TLS certificate"), std::string::npos) << Missing.ReadLog();
}
} // namespace
