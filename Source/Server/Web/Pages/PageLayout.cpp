#include "Web/Pages/PageLayout.h"

#include "Routes/Handlers.h"
#include "Time/TimeZone.h"

#include <httplib.h>

#include <cmath>
#include <ctime>

FApiResponse CallApi(FServerContext& Context, FPageCall& Call, FRouteHandler Handler, nlohmann::json Body,
                     std::vector<std::string> Args)
{
    Call.Api.Body = std::move(Body);
    if (!Args.empty())
    {
        Call.Api.Args = std::move(Args);
    }
    return Handler(Context, Call.Api);
}

void TakeCookies(const FApiResponse& From, FPageAnswer& To)
{
    for (const auto& Header : From.Headers)
    {
        if (Header.first == "Set-Cookie")
        {
            To.Headers.push_back(Header);
        }
    }
}

std::optional<FSignedIn> SignedInParent(FServerContext& Context, FPageCall& Call)
{
    const FApiResponse Session = SignInRoutes::Session(Context, Call.Api);
    if (Session.Status != 200)
    {
        return std::nullopt;
    }
    return FSignedIn{Session.Body["parent"].value("email", ""), Session.Body["family"].value("name", "")};
}

namespace
{
// This page again in another language: a GET keeps its address and query (a sign-up link's invite);
// after a form's POST, whose address answers no GET, the overview.
std::string LanguageLink(const httplib::Request& Request, const std::string& Language)
{
    if (Request.method != "GET")
    {
        return "/?lang=" + Language;
    }
    std::string Link = Request.path + "?";
    for (const auto& Param : Request.params)
    {
        if (Param.first != "lang")
        {
            Link += httplib::detail::encode_query_param(Param.first) + "=" +
                    httplib::detail::encode_query_param(Param.second) + "&";
        }
    }
    return Link + "lang=" + Language;
}
} // namespace

void BeginPage(FHtmlWriter& Html, const FPageCall& Call, const std::string& Title, const FSignedIn* Who, bool bLive)
{
    const FPageTexts& Texts = *Call.Texts;
    Html.Doctype();
    Html.Open("html", {{"lang", Texts.Language()}});
    Html.Open("head");
    Html.Void("meta", {{"charset", "utf-8"}});
    Html.Void("meta", {{"name", "viewport"}, {"content", "width=device-width, initial-scale=1"}});
    Html.Element("title", Title + " · " + Texts.Get("ProductName"));
    Html.Void("link", {{"rel", "stylesheet"}, {"href", "/static/parents.css"}});
    if (bLive)
    {
        Html.Open("script", {{"src", "/static/parents.js"}, {"defer", ""}}).Close();
    }
    Html.Close();
    Html.Open("body");
    Html.Element("a", {{"class", "skip"}, {"href", "#main"}}, Texts.Get("SkipToContent"));
    Html.Open("header", {{"class", "top"}});
    Html.Element("a", {{"class", "brand"}, {"href", "/"}}, Texts.Get("ProductName"));
    Html.Open("nav", {{"class", "top-actions"}, {"aria-label", Texts.Get("LanguageAndAccount")}});
    Html.Open("ul", {{"class", "languages"}});
    for (const std::string& Language : FPageTexts::Languages())
    {
        const bool bCurrent = Language == Texts.Language();
        Html.Open("li").Element("a",
                                {{"href", LanguageLink(Call.Api.Request, Language)},
                                 {"hreflang", Language},
                                 {"lang", Language},
                                 {"aria-current", bCurrent ? std::optional<std::string>("true") : std::nullopt}},
                                FPageTexts::Choose(Language, "").Get("LanguageName"));
        Html.Close();
    }
    Html.Close();
    if (Who)
    {
        Html.Element("span", {{"class", "who"}},
                     Texts.Format("SignedInAs", {{"email", Who->Email}, {"family", Who->Family}}));
        OpenForm(Html, Call, "/signout", "inline");
        Html.Element("button", {{"type", "submit"}, {"class", "link"}}, Texts.Get("SignOut"));
        Html.Close();
    }
    Html.Close();
    Html.Close();
    Html.Open("main", {{"id", "main"}, {"tabindex", "-1"}});
}

FPageAnswer FinishPage(FHtmlWriter& Html, int Status)
{
    FPageAnswer Answer;
    Answer.Status = Status;
    Answer.Html = Html.Finish();
    return Answer;
}

FPageAnswer ErrorPage(const FPageCall& Call, int Status, const char* MessageId)
{
    const FPageTexts& Texts = *Call.Texts;
    FHtmlWriter Html;
    BeginPage(Html, Call, Texts.Get("ErrorTitle"), nullptr);
    Html.Element("h1", Texts.Get("ErrorTitle"));
    Html.Element("p", {{"class", "message error"}, {"role", "alert"}}, Texts.Get(MessageId));
    Html.Open("p").Element("a", {{"href", "/"}}, Texts.Get("BackToOverview")).Close();
    return FinishPage(Html, Status);
}

void OpenForm(FHtmlWriter& Html, const FPageCall& Call, const std::string& Action, const char* Class)
{
    Html.Open(
        "form",
        {{"method", "post"}, {"action", Action}, {"class", Class ? std::optional<std::string>(Class) : std::nullopt}});
    Html.Void("input", {{"type", "hidden"}, {"name", "csrf"}, {"value", Call.FormToken}});
}

std::string FieldId(const std::string& Form, const std::string& Name)
{
    std::string Id = Form + "-" + Name;
    for (char& Character : Id)
    {
        if (!std::isalnum(static_cast<unsigned char>(Character)))
        {
            Character = '-';
        }
    }
    return Id;
}

void Field(FHtmlWriter& Html, const FFieldInput& Input, const std::string& Form, const std::optional<FPageError>& Error)
{
    const std::string Id = FieldId(Form, Input.Name);
    const bool bFailed = Error && Error->Form == Form && Error->Field == Input.Name;
    std::string DescribedBy;
    if (Input.Hint)
    {
        DescribedBy = Id + "-hint";
    }
    if (bFailed)
    {
        DescribedBy += (DescribedBy.empty() ? "" : " ") + Id + "-error";
    }
    auto Maybe = [](bool bWhen, std::string Value) {
        return bWhen ? std::optional<std::string>(std::move(Value)) : std::nullopt;
    };
    Html.Open("div", {{"class", bFailed ? "field failed" : "field"}});
    Html.Element("label", {{"for", Id}}, Input.Label);
    if (Input.Hint)
    {
        Html.Element("span", {{"class", "hint"}, {"id", Id + "-hint"}}, *Input.Hint);
    }
    if (bFailed)
    {
        Html.Element("span", {{"class", "field-error"}, {"id", Id + "-error"}}, Error->Message);
    }
    Html.Void("input",
              {{"type", Input.Type},
               {"id", Id},
               {"name", Input.Name},
               {"value", Maybe(std::string_view(Input.Type) != "password", Input.Value)},
               {"min", Input.Min},
               {"max", Input.Max},
               {"placeholder", Input.Placeholder},
               {"autocomplete", Input.Autocomplete ? std::optional<std::string>(Input.Autocomplete) : std::nullopt},
               {"required", Maybe(Input.bRequired, "")},
               {"aria-invalid", Maybe(bFailed, "true")},
               {"aria-describedby", Maybe(!DescribedBy.empty(), DescribedBy)}});
    Html.Close();
}

void ErrorSummary(FHtmlWriter& Html, const FPageCall& Call, const std::optional<FPageError>& Error)
{
    if (!Error)
    {
        return;
    }
    Html.Open("div", {{"class", "error-summary"}, {"role", "alert"}, {"aria-labelledby", "error-summary-title"}});
    Html.Element("h2", {{"id", "error-summary-title"}}, Call.Texts->Get("ThereIsAProblem"));
    const std::string Text = Error->Label.empty() ? Error->Message : Error->Label + ": " + Error->Message;
    if (Error->Field.empty())
    {
        Html.Element("p", Text);
    }
    else
    {
        Html.Open("p").Element("a", {{"href", "#" + FieldId(Error->Form, Error->Field)}}, Text).Close();
    }
    Html.Close();
}

FPageError ErrorOfAnswer(const FApiResponse& Answer, const std::string& Form, const std::string& Label)
{
    FPageError Error{Form, Answer.Body.value("field", ""), Label, Answer.Body.value("error", "")};
    // "budgets.Monday must be 0 to 1440" reads "Monday: must be 0 to 1440" beside its label.
    if (!Error.Field.empty() && Error.Message.rfind(Error.Field + " ", 0) == 0)
    {
        Error.Message.erase(0, Error.Field.size() + 1);
    }
    return Error;
}

std::string LocalTimeText(double UtcSeconds, const std::string& Zone)
{
    FTimeZone TimeZone = FTimeZone::FixedOffset(0);
    FTimeZone::FromName(FString::FromUtf8(Zone.c_str(), static_cast<int32>(Zone.size())), TimeZone);
    const std::time_t Local =
        static_cast<std::time_t>(std::floor(UtcSeconds)) + TimeZone.GetUtcOffsetSeconds(UtcSeconds);
    std::tm Parts{};
    gmtime_r(&Local, &Parts);
    char Text[32];
    std::strftime(Text, sizeof(Text), "%Y-%m-%d %H:%M", &Parts);
    return Text;
}

int64_t WholeMinutes(double Seconds)
{
    return static_cast<int64_t>(std::floor(std::max(0.0, Seconds) / 60.0));
}
