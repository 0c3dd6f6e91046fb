// Signing in and out, and the first parent's sign-up through the link of `ptl-server init`: the
// API's sign-in with its rate limit, its one answer for a wrong password and an unknown email, and
// its session cookie. A refusal is shown on the form, the rate limit's included.
#include "Routes/Handlers.h"
#include "Web/Pages/PageHandlers.h"
#include "Web/Pages/PageLayout.h"

namespace
{
constexpr const char* SignInFormId = "signin";
constexpr const char* SignUpFormId = "signup";

FPageAnswer SignInPage(const FPageCall& Call, const std::optional<FPageError>& Error, const std::string& Email,
                       int Status)
{
    const FPageTexts& Texts = *Call.Texts;
    FHtmlWriter Html;
    BeginPage(Html, Call, Texts.Get("SignIn"), nullptr);
    Html.Open("section", {{"class", "card narrow"}});
    Html.Element("h1", Texts.Get("SignIn"));
    ErrorSummary(Html, Call, Error);
    OpenForm(Html, Call, "/signin");
    Field(Html,
          {.Name = "email",
           .Label = Texts.Get("Email"),
           .Value = Email,
           .Type = "email",
           .bRequired = true,
           .Autocomplete = "username"},
          SignInFormId, Error);
    Field(Html,
          {.Name = "password",
           .Label = Texts.Get("Password"),
           .Type = "password",
           .bRequired = true,
           .Autocomplete = "current-password"},
          SignInFormId, Error);
    Html.Element("button", {{"type", "submit"}}, Texts.Get("SignIn"));
    Html.Close();
    Html.Close();
    return FinishPage(Html, Status);
}

FPageAnswer SignUpPage(const FPageCall& Call, const std::optional<FPageError>& Error, int Status)
{
    const FPageTexts& Texts = *Call.Texts;
    const FFormFields& Form = Call.Form;
    const std::string Invite =
        Call.Api.Request.method == "GET" ? Call.Api.Request.get_param_value("invite") : Form.Get("invite");
    FHtmlWriter Html;
    BeginPage(Html, Call, Texts.Get("SignUp"), nullptr);
    Html.Open("section", {{"class", "card narrow"}});
    Html.Element("h1", Texts.Get("SignUp"));
    Html.Element("p", Texts.Get("SignUpIntro"));
    ErrorSummary(Html, Call, Error);
    OpenForm(Html, Call, "/signup");
    Html.Void("input", {{"type", "hidden"}, {"name", "invite"}, {"value", Invite}});
    Field(Html, {.Name = "family", .Label = Texts.Get("FamilyName"), .Value = Form.Get("family"), .bRequired = true},
          SignUpFormId, Error);
    Field(Html,
          {.Name = "email",
           .Label = Texts.Get("Email"),
           .Value = Form.Get("email"),
           .Type = "email",
           .bRequired = true,
           .Autocomplete = "username"},
          SignUpFormId, Error);
    Field(Html,
          {.Name = "password",
           .Label = Texts.Get("Password"),
           .Type = "password",
           .Hint = Texts.Get("PasswordHint"),
           .bRequired = true,
           .Autocomplete = "new-password"},
          SignUpFormId, Error);
    Html.Element("button", {{"type", "submit"}}, Texts.Get("SignUpButton"));
    Html.Close();
    Html.Close();
    return FinishPage(Html, Status);
}

std::string LabelOf(const FPageTexts& Texts, const std::string& Field)
{
    if (Field == "email")
    {
        return Texts.Get("Email");
    }
    if (Field == "password")
    {
        return Texts.Get("Password");
    }
    if (Field == "family")
    {
        return Texts.Get("FamilyName");
    }
    return {};
}

FPageAnswer SignedIn(const FApiResponse& Answer)
{
    FPageAnswer Page = FPageAnswer::Redirect("/");
    TakeCookies(Answer, Page);
    return Page;
}
} // namespace

namespace SignInPages
{
FPageAnswer SignInForm(FServerContext&, FPageCall& Call)
{
    return SignInPage(Call, std::nullopt, "", 200);
}

FPageAnswer SignIn(FServerContext& Context, FPageCall& Call)
{
    const FPageTexts& Texts = *Call.Texts;
    const std::string& Email = Call.Form.Get("email");
    const FApiResponse Answer =
        CallApi(Context, Call, &SignInRoutes::SignIn, {{"email", Email}, {"password", Call.Form.Get("password")}});
    if (Answer.Status == 200)
    {
        return SignedIn(Answer);
    }
    FPageError Error{SignInFormId, "", "", Texts.Get("SignInWrong")};
    if (Answer.Status == 429)
    {
        int64_t Wait = 60;
        for (const auto& Header : Answer.Headers)
        {
            if (Header.first == "Retry-After")
            {
                Wait = std::atoll(Header.second.c_str());
            }
        }
        Error.Message = Texts.Format("SignInTooMany", {{"seconds", Wait}});
        FPageAnswer Page = SignInPage(Call, Error, Email, 429);
        Page.Headers.emplace_back("Retry-After", std::to_string(Wait));
        return Page;
    }
    if (Answer.Status == 400)
    {
        Error = ErrorOfAnswer(Answer, SignInFormId, LabelOf(Texts, Answer.Body.value("field", "")));
    }
    else if (Answer.Status != 401)
    {
        Error.Message = Texts.Get("StoreUnavailable");
    }
    return SignInPage(Call, Error, Email, Answer.Status);
}

FPageAnswer SignUpForm(FServerContext&, FPageCall& Call)
{
    return SignUpPage(Call, std::nullopt, 200);
}

FPageAnswer SignUp(FServerContext& Context, FPageCall& Call)
{
    const FPageTexts& Texts = *Call.Texts;
    const FFormFields& Form = Call.Form;
    const FApiResponse Answer = CallApi(Context, Call, &SignInRoutes::SignUp,
                                        {{"invite", Form.Get("invite")},
                                         {"family", Form.Get("family")},
                                         {"email", Form.Get("email")},
                                         {"password", Form.Get("password")}});
    if (Answer.Status == 201)
    {
        return SignedIn(Answer);
    }
    const std::string Field = Answer.Body.value("field", "");
    FPageError Error = ErrorOfAnswer(Answer, SignUpFormId, LabelOf(Texts, Field));
    if (Field == "invite")
    {
        Error = FPageError{SignUpFormId, "", "", Texts.Get("SignUpLinkWrong")};
    }
    else if (Answer.Status == 409)
    {
        Error.Message = Texts.Get("EmailTaken");
    }
    return SignUpPage(Call, Error, Answer.Status);
}

FPageAnswer SignOut(FServerContext& Context, FPageCall& Call)
{
    const FApiResponse Answer = CallApi(Context, Call, &SignInRoutes::SignOut, nlohmann::json::object());
    FPageAnswer Page = FPageAnswer::Redirect("/signin");
    TakeCookies(Answer, Page);
    return Page;
}
} // namespace SignInPages
