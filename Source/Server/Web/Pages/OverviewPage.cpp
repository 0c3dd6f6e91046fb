// The family overview at /: each child's today (played, left), whether it plays now and where, its
// week, a link to its page; the requests that wait for an answer; a form to add a child. The live
// parts refresh every 5 s by the page's script.
#include "Routes/Handlers.h"
#include "Web/Pages/ChildFigures.h"
#include "Web/Pages/PageHandlers.h"
#include "Web/Pages/PageLayout.h"

namespace
{
// The fields and the error built in AddChild both use this id, which is how a refused child's
// error finds its way back to this form.
constexpr const char* AddChildFormId = "add-child";

// Draws one row per child. With no children the section is still written, with a message in place
// of the table, so the live part's id is on the page either way.
void ChildrenTable(FHtmlWriter& Html, const FPageTexts& Texts, const nlohmann::json& Children)
{
    Html.Open("section", {{"id", "live-children"}, {"data-live", ""}, {"aria-labelledby", "children-title"}});
    Html.Element("h2", {{"id", "children-title"}}, Texts.Get("Children"));
    if (Children.empty())
    {
        Html.Element("p", Texts.Get("NoChildren"));
        Html.Close();
        return;
    }
    Html.Open("div", {{"class", "table-scroll"}});
    Html.Open("table", {{"class", "children"}});
    Html.Open("thead").Open("tr");
    for (const char* Heading : {"Child", "PlayedToday", "LeftToday", "PlayingNow", "ThisWeek"})
    {
        Html.Element("th", {{"scope", "col"}}, Texts.Get(Heading));
    }
    Html.Close().Close();
    Html.Open("tbody");
    for (const nlohmann::json& Child : Children)
    {
        const FChildFigures Figures = FChildFigures::Of(Child);
        Html.Open("tr");
        // Element() writes a whole element with its end, so the Close() here ends the row's
        // heading and not the link.
        Html.Open("th", {{"scope", "row"}}).Element("a", {{"href", "/children/" + Figures.Id}}, Figures.Name).Close();
        Html.Element("td", {{"class", "num"}}, MinutesText(Texts, Figures.PlayedTodayMinutes));
        Html.Element("td", {{"class", "num"}}, LeftText(Texts, Figures));
        Html.Element("td", PlayingText(Texts, Figures));
        Html.Element("td", {{"class", "num"}}, MinutesText(Texts, Figures.WeekMinutes));
        Html.Close();
    }
    Html.Close().Close().Close();
    Html.Close();
}

// Lists the waiting requests of all children, each as a link to the requests section of that
// child's page, where it can be answered.
void PendingRequests(FHtmlWriter& Html, const FPageTexts& Texts, const nlohmann::json& Requests,
                     const nlohmann::json& Children)
{
    Html.Open("section", {{"id", "live-requests"}, {"data-live", ""}, {"aria-labelledby", "requests-title"}});
    Html.Element("h2", {{"id", "requests-title"}}, Texts.Get("RequestsWaiting"));
    size_t Shown = 0;
    Html.Open("ul", {{"class", "requests"}});
    for (const nlohmann::json& Request : Requests)
    {
        if (Request.value("status", "") != "pending")
        {
            continue;
        }
        const std::string ChildId = Request.value("child", "");
        // A request carries only the child's id; the name is looked up in the list of children. If
        // no child matches, the id itself is shown.
        std::string Name = ChildId;
        for (const nlohmann::json& Child : Children)
        {
            if (Child.value("id", "") == ChildId)
            {
                Name = Child.value("name", "");
            }
        }
        Html.Open("li");
        Html.Element("a", {{"href", "/children/" + ChildId + "#requests"}},
                     Texts.Format("ChildAsks", {{"name", Name}, {"minutes", Request.value("minutes", int64_t(0))}}));
        const std::string Note = Request.value("note", "");
        if (!Note.empty())
        {
            Html.Text(" ").Element("q", Note);
        }
        Html.Close();
        ++Shown;
    }
    Html.Close();
    if (Shown == 0)
    {
        Html.Element("p", Texts.Get("NoRequestsWaiting"));
    }
    Html.Close();
}

// Draws the page for both handlers: Show passes no error and 200, AddChild the error and status of
// a refused child. The lists come from the API's own handlers, called directly with this call's
// API request.
FPageAnswer Overview(FServerContext& Context, FPageCall& Call, const std::optional<FPageError>& Error, int Status)
{
    const FPageTexts& Texts = *Call.Texts;
    const FApiResponse Children = ChildRoutes::List(Context, Call.Api);
    const FApiResponse Requests = RequestRoutes::List(Context, Call.Api);
    const std::optional<FSignedIn> Who = SignedInParent(Context, Call);
    // Checked before any HTML is written, so a failure gives a whole error page and not half an
    // overview. It also makes sure that Who holds a value before it is dereferenced below.
    if (Children.Status != 200 || Requests.Status != 200 || !Who)
    {
        return ErrorPage(Call, 503, "StoreUnavailable");
    }
    FHtmlWriter Html;
    BeginPage(Html, Call, Texts.Get("Overview"), &*Who, true);
    Html.Element("h1", Texts.Format("FamilyOverview", {{"family", Who->Family}}));
    ErrorSummary(Html, Call, Error);
    // The bodies are const, and there operator[] does not add a missing key: an answer with status
    // 200 has to hold "children" and "requests".
    ChildrenTable(Html, Texts, Children.Body["children"]);
    PendingRequests(Html, Texts, Requests.Body["requests"], Children.Body["children"]);
    Html.Open("section", {{"class", "card"}, {"aria-labelledby", "add-child-title"}});
    Html.Element("h2", {{"id", "add-child-title"}}, Texts.Get("AddChild"));
    OpenForm(Html, Call, "/children");
    const FFormFields& Form = Call.Form;
    // The values come from the posted form, so after a refusal the parent finds what was typed and
    // need not start again.
    Field(Html, {.Name = "name", .Label = Texts.Get("ChildName"), .Value = Form.Get("name"), .bRequired = true},
          AddChildFormId, Error);
    Field(Html,
          {.Name = "account",
           .Label = Texts.Get("GameAccount"),
           .Value = Form.Get("account"),
           .Placeholder = "Local:Ann",
           .Hint = Texts.Get("GameAccountHint"),
           .bRequired = true},
          AddChildFormId, Error);
    // Asks whether the field was posted, not whether it has text: UTC is only the first
    // suggestion, and a zone the parent sent empty comes back empty beside its error.
    Field(Html,
          {.Name = "zone",
           .Label = Texts.Get("Zone"),
           .Value = Form.Has("zone") ? Form.Get("zone") : "UTC",
           .Hint = Texts.Get("ZoneHint"),
           .bRequired = true},
          AddChildFormId, Error);
    Html.Element("button", {{"type", "submit"}}, Texts.Get("AddChildButton"));
    Html.Close();
    Html.Close();
    return FinishPage(Html, Status);
}
} // namespace

namespace OverviewPage
{
FPageAnswer Show(FServerContext& Context, FPageCall& Call)
{
    return Overview(Context, Call, std::nullopt, 200);
}

// Creates the child through the API, which does the checking. Success redirects to the new child's
// page, so a reload there does not send the form again; a refusal draws the overview with the
// error.
FPageAnswer AddChild(FServerContext& Context, FPageCall& Call)
{
    const FFormFields& Form = Call.Form;
    // The form does not ask for a language: the child gets the one the parent's page is shown in.
    const FApiResponse Answer = CallApi(Context, Call, &ChildRoutes::Create,
                                        {{"name", Form.Get("name")},
                                         {"account", Form.Get("account")},
                                         {"zone", Form.Get("zone")},
                                         {"language", Call.Texts->Language()}});
    if (Answer.Status == 201)
    {
        return FPageAnswer::Redirect("/children/" + Answer.Body.value("id", ""));
    }
    // The API names the field it refused by its JSON key; this finds the label the parent sees on
    // the form. An answer that names none of the three leaves the label empty.
    const std::string Field = Answer.Body.value("field", "");
    const FPageTexts& Texts = *Call.Texts;
    const std::string Label = Field == "name"      ? Texts.Get("ChildName")
                              : Field == "account" ? Texts.Get("GameAccount")
                              : Field == "zone"    ? Texts.Get("Zone")
                                                   : std::string();
    FPageError Error = ErrorOfAnswer(Answer, AddChildFormId, Label);
    // A conflict gets the page's own message about the account in place of the one from
    // ErrorOfAnswer. This must come after that call, which builds the whole error.
    if (Answer.Status == 409)
    {
        Error.Message = Texts.Get("AccountTaken");
    }
    // Passes on the API's status, so a refused form does not answer 200: a taken account, for one,
    // gives 409 with the page.
    return Overview(Context, Call, Error, Answer.Status);
}
} // namespace OverviewPage
