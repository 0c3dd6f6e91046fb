// Mounting the parents' page: the guard of each route, the language, the page's security headers
// and its static files.
#include "Crypto/Secrets.h"
#include "Log/ServerLog.h"
#include "Web/Assets/EmbeddedFiles.h"
#include "Web/Pages/PageLayout.h"
#include "Web/Pages/PageRoutes.h"

#include <httplib.h>

namespace
{
constexpr const char* FormCookieName = "ptl_form";
constexpr const char* LanguageCookieName = "ptl_lang";
constexpr std::string_view StaticPrefix = "static/";

// No inline script or style anywhere: the page's own files only, and no framing.
constexpr const char* ContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
    "form-action 'self'; base-uri 'none'; frame-ancestors 'none'";

void SetSecurityHeaders(httplib::Response& Response)
{
    Response.set_header("Content-Security-Policy", ContentSecurityPolicy);
    Response.set_header("X-Content-Type-Options", "nosniff");
    Response.set_header("Referrer-Policy", "same-origin");
    Response.set_header("X-Frame-Options", "DENY");
}

void Send(httplib::Response& Response, const FPageAnswer& Answer)
{
    Response.status = Answer.Status;
    SetSecurityHeaders(Response);
    Response.set_header("Cache-Control", "no-store");
    for (const auto& Header : Answer.Headers)
    {
        Response.set_header(Header.first, Header.second);
    }
    Response.set_content(Answer.Html, "text/html; charset=utf-8");
}

std::string PlainCookie(const char* Name, const std::string& Value, bool bTls, int MaxAgeSeconds)
{
    return std::string(Name) + "=" + Value + "; Path=/; Max-Age=" + std::to_string(MaxAgeSeconds) +
           "; HttpOnly; SameSite=Strict" + (bTls ? "; Secure" : "");
}

bool IsFormPost(const httplib::Request& Request)
{
    return Request.method == "POST" &&
           Request.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0;
}

// The form token before sign-in: the browser's ptl_form cookie, or a new one it is given.
std::optional<FPageAnswer> GuardOpen(FServerContext& Context, FPageCall& Call, std::string& OutNewCookie)
{
    const std::string Cookie = CookieValueOf(Call.Api.Request, FormCookieName);
    if (Call.Api.Request.method == "POST")
    {
        if (!IsTokenText(Cookie) || !SameSecret(Call.Form.Get("csrf"), Cookie))
        {
            return ErrorPage(Call, 403, "FormTokenWrong");
        }
        Call.FormToken = Cookie;
        return std::nullopt;
    }
    Call.FormToken = IsTokenText(Cookie) ? Cookie : RandomToken();
    if (Call.FormToken != Cookie)
    {
        OutNewCookie = PlainCookie(FormCookieName, Call.FormToken, Context.bTls, 12 * 60 * 60);
    }
    return std::nullopt;
}

std::optional<FPageAnswer> GuardParentPage(FServerContext& Context, FPageCall& Call, bool bChange)
{
    if (std::optional<FApiResponse> Refused = GuardCall(Context, EGuard::Parent, Call.Api))
    {
        if (Refused->Status == 401)
        {
            return FPageAnswer::Redirect("/signin");
        }
        return ErrorPage(Call, Refused->Status, Refused->Status == 403 ? "NotForDevices" : "StoreUnavailable");
    }
    Call.FormToken = CsrfTokenOf(Call.Api.SessionToken);
    if (bChange && !SameSecret(Call.Form.Get("csrf"), Call.FormToken))
    {
        return ErrorPage(Call, 403, "FormTokenWrong");
    }
    return std::nullopt;
}

FPageAnswer Handle(FServerContext& Context, const FPageRoute& Route, const httplib::Request& Request)
{
    const std::string Chosen =
        Request.has_param("lang") ? Request.get_param_value("lang") : CookieValueOf(Request, LanguageCookieName);
    const FPageTexts& Texts = FPageTexts::Choose(Chosen, Request.get_header_value("Accept-Language"));
    FPageCall Call(Request, Texts);
    Call.Api.Now = Context.Clock.Now();
    for (size_t Index = 1; Index < Request.matches.size(); ++Index)
    {
        Call.Api.Args.push_back(Request.matches[Index].str());
    }
    if (IsFormPost(Request))
    {
        Call.Form = FFormFields::Parse(Request.body);
    }
    std::string NewFormCookie;
    std::optional<FPageAnswer> Refused = Route.Guard == EPageGuard::Open
                                             ? GuardOpen(Context, Call, NewFormCookie)
                                             : GuardParentPage(Context, Call, Route.Guard == EPageGuard::ParentChange);
    FPageAnswer Answer = Refused ? std::move(*Refused) : Route.Handler(Context, Call);
    if (!NewFormCookie.empty())
    {
        Answer.Headers.emplace_back("Set-Cookie", NewFormCookie);
    }
    if (Request.has_param("lang") && Texts.Language() != CookieValueOf(Request, LanguageCookieName))
    {
        Answer.Headers.emplace_back(
            "Set-Cookie", PlainCookie(LanguageCookieName, Texts.Language(), Context.bTls, 365 * 24 * 60 * 60));
    }
    return Answer;
}

void SendStatic(const httplib::Request& Request, httplib::Response& Response)
{
    const std::string Name = std::string(StaticPrefix) + Request.matches[1].str();
    for (const FEmbeddedFile& File : EmbeddedWebFiles())
    {
        if (File.Name == Name)
        {
            const bool bScript = Name.size() > 3 && Name.compare(Name.size() - 3, 3, ".js") == 0;
            SetSecurityHeaders(Response);
            Response.set_header("Cache-Control", "no-cache");
            Response.set_content(std::string(File.Bytes),
                                 bScript ? "text/javascript; charset=utf-8" : "text/css; charset=utf-8");
            return;
        }
    }
    Response.status = 404;
    SetSecurityHeaders(Response);
    Response.set_content("no such file", "text/plain; charset=utf-8");
}

void LogPage(const httplib::Request& Request, int Status)
{
    ServerLog(Status >= 500 ? ELogLevel::Error : ELogLevel::Info,
              "page " + Request.method + " " + Request.path + " " + std::to_string(Status));
}
} // namespace

FPageAnswer FPageAnswer::Redirect(const std::string& Location)
{
    FPageAnswer Answer;
    Answer.Status = 303;
    Answer.Headers.emplace_back("Location", Location);
    return Answer;
}

void MountParentsPage(httplib::Server& Server, FServerContext& Context)
{
    for (const FPageRoute& Route : PageRoutes())
    {
        auto Handler = [&Context, &Route](const httplib::Request& Request, httplib::Response& Response) {
            Send(Response, Handle(Context, Route, Request));
            LogPage(Request, Response.status);
        };
        if (std::string_view(Route.Method) == "GET")
        {
            Server.Get(Route.Pattern, Handler);
        }
        else
        {
            Server.Post(Route.Pattern, Handler);
        }
    }
    Server.Get("/static/([a-z0-9-]+\\.(?:css|js))", SendStatic);
}
