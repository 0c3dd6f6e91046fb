// A child's page: where it stands now, the chart, "Add minutes" and the weekly schedule; the
// sections below them are in ChildSections.cpp.
#include "Routes/Handlers.h"
#include "Web/Pages/ChildFigures.h"
#include "Web/Pages/ChildPageView.h"
#include "Web/Pages/HistoryChart.h"
#include "Web/Pages/PageHandlers.h"

namespace
{
// Absent, null or not a number gives "", which leaves the input blank, while a stored 0 gives "0".
// The two must stay apart, since SaveSchedule sends a blank day not at all and a 0 as a number.
std::string NumberText(const nlohmann::json& Object, const std::string& Key)
{
    const auto Found = Object.find(Key);
    return Found != Object.end() && Found->is_number() ? std::to_string(Found->get<int64_t>()) : std::string();
}

std::string StringText(const nlohmann::json& Object, const std::string& Key)
{
    const auto Found = Object.find(Key);
    return Found != Object.end() && Found->is_string() ? Found->get<std::string>() : std::string();
}

void Summary(FHtmlWriter& Html, const FPageTexts& Texts, const FChildFigures& Figures)
{
    Html.Open("section", {{"id", "live-summary"}, {"data-live", ""}, {"aria-label", Texts.Get("Today")}});
    Html.Open("dl", {{"class", "figures"}});
    // Writes one term and its value in a div of their own, which HTML allows inside a dl. It
    // closes what it opens, so the dl is again the innermost open element after each call.
    auto Figure = [&](const char* Term, const std::string& Value, const char* Id) {
        Html.Open("div").Element("dt", Texts.Get(Term)).Element("dd", {{"id", Id}}, Value).Close();
    };
    Figure("PlayedToday", MinutesText(Texts, Figures.PlayedTodayMinutes), "played-today");
    Figure("LeftToday", LeftText(Texts, Figures), "left-today");
    Figure("BonusToday", MinutesText(Texts, Figures.BonusToday), "bonus-today");
    // An unset budget reads as no budget, one of 0 as 0 minutes.
    Figure("BudgetToday", Figures.BudgetToday ? MinutesText(Texts, *Figures.BudgetToday) : Texts.Get("NoBudget"),
           "budget-today");
    Figure("ThisWeek", MinutesText(Texts, Figures.WeekMinutes), "this-week");
    Figure("PlayingNow", PlayingText(Texts, Figures), "playing-now");
    Html.Close();
    Html.Close();
}

void ChartSection(FHtmlWriter& Html, const FPageCall& Call, const std::string& ChildKey, const nlohmann::json& History,
                  const nlohmann::json& Child)
{
    const FPageTexts& Texts = *Call.Texts;
    // Anything but "30", or no value at all, counts as 7 days. The forms post to addresses without
    // a query, so a page drawn again after a refusal marks 7 days as well.
    const bool bMonth = Call.Api.Request.get_param_value("days") == "30";
    Html.Open("section", {{"id", "history"}, {"class", "card"}, {"aria-labelledby", "history-title"}});
    Html.Element("h2", {{"id", "history-title"}}, Texts.Get("History"));
    Html.Open("p", {{"class", "switch"}});
    for (const bool bThirty : {false, true})
    {
        const char* Label = bThirty ? "Last30Days" : "Last7Days";
        // The unset value leaves aria-current out, so just one of the two links carries it. The
        // link for 30 days is "/children/KEY?days=30#history", whose fragment is this section's
        // id.
        Html.Element("a",
                     {{"href", "/children/" + ChildKey + "?days=" + (bThirty ? "30" : "7") + "#history"},
                      {"aria-current", bThirty == bMonth ? std::optional<std::string>("page") : std::nullopt}},
                     Texts.Get(Label));
        // The writer puts nothing between elements, so without this space the two links would
        // touch.
        Html.Text(" ");
    }
    Html.Close();
    HistoryChart(Html, Texts, History, Child);
    Html.Close();
}

void MinutesSection(FHtmlWriter& Html, const FPageCall& Call, const std::string& ChildKey,
                    const std::optional<FPageError>& Error)
{
    const FPageTexts& Texts = *Call.Texts;
    // The form that answers a request also posts "minutes" and "note". What was sent is therefore
    // filled in again only when this very form was refused, or a refused answer to a request would
    // show up in these fields.
    const bool bOwnError = Error && Error->Form == ChildForms::Minutes;
    Html.Open("section", {{"id", "minutes"}, {"class", "card"}, {"aria-labelledby", "minutes-title"}});
    Html.Element("h2", {{"id", "minutes-title"}}, Texts.Get("AddMinutes"));
    Html.Element("p", {{"class", "hint"}}, Texts.Get("AddMinutesHint"));
    OpenForm(Html, Call, "/children/" + ChildKey + "/minutes");
    Html.Open("div", {{"class", "quick"}, {"role", "group"}, {"aria-label", Texts.Get("QuickMinutes")}});
    // The browser sends the name and value of the pressed button only, so "+30" posts quick=30.
    for (const char* Quick : {"15", "30", "60"})
    {
        Html.Element("button", {{"type", "submit"}, {"name", "quick"}, {"value", Quick}, {"class", "secondary"}},
                     std::string("+") + Quick);
    }
    Html.Close();
    // Not marked as required, unlike the zone further down: the browser would otherwise hold back
    // a quick button while this field is blank. The upper limit of 1440 is 24 * 60, a full day.
    Field(Html,
          {.Name = "minutes",
           .Label = Texts.Get("MinutesField"),
           .Value = bOwnError ? Call.Form.Get("minutes") : "",
           .Type = "number",
           .Min = "1",
           .Max = "1440"},
          ChildForms::Minutes, Error);
    Field(Html, {.Name = "note", .Label = Texts.Get("NoteOptional"), .Value = bOwnError ? Call.Form.Get("note") : ""},
          ChildForms::Minutes, Error);
    Html.Open("div", {{"class", "actions"}});
    // Both buttons send the same fields. AddMinutes looks for "cut" and takes anything else as
    // adding.
    Html.Element("button", {{"type", "submit"}, {"name", "do"}, {"value", "add"}}, Texts.Get("AddMinutes"));
    Html.Element("button", {{"type", "submit"}, {"name", "do"}, {"value", "cut"}, {"class", "secondary"}},
                 Texts.Get("CutMinutes"));
    // These end the actions div, the form that OpenForm left open, and the section, in that order.
    // Close takes no name, so one call too many or too few shifts the end of everything that
    // follows.
    Html.Close();
    Html.Close();
    Html.Close();
}

// Draws the schedule as a single form: a table row for each of ScheduleKeys, then the caps and
// settings. SaveSchedule reads the same names back and sends them in one call, so a field added
// here needs its counterpart there, and a label in ScheduleLabel.
void ScheduleSection(FHtmlWriter& Html, const FPageCall& Call, const std::string& ChildKey, const nlohmann::json& Child,
                     const std::optional<FPageError>& Error)
{
    const FPageTexts& Texts = *Call.Texts;
    const bool bOwnError = Error && Error->Form == ChildForms::Schedule;
    // After a refusal the fields show what was sent, so nothing typed is lost.
    auto Value = [&](const std::string& Name, std::string Stored) { return bOwnError ? Call.Form.Get(Name) : Stored; };
    // A child without budgets or windows gets empty objects, so the lookups below give blank
    // fields.
    const nlohmann::json Budgets = Child.value("budgets", nlohmann::json::object());
    const nlohmann::json Windows = Child.value("windows", nlohmann::json::object());
    Html.Open("section", {{"id", "schedule"}, {"class", "card"}, {"aria-labelledby", "schedule-title"}});
    Html.Element("h2", {{"id", "schedule-title"}}, Texts.Get("WeeklySchedule"));
    OpenForm(Html, Call, "/children/" + ChildKey + "/schedule");
    Html.Element("p", {{"class", "hint"}, {"id", "schedule-hint"}}, Texts.Get("ScheduleHint"));
    Html.Open("div", {{"class", "table-scroll"}});
    Html.Open("table", {{"class", "schedule"}});
    Html.Open("thead").Open("tr");
    Html.Element("th", {{"scope", "col"}}, Texts.Get("Weekday"));
    Html.Element("th", {{"scope", "col"}}, Texts.Get("BudgetMinutes"));
    Html.Element("th", {{"scope", "col"}}, Texts.Get("AllowedHours"));
    Html.Close().Close();
    Html.Open("tbody");
    for (const char* Key : ScheduleKeys)
    {
        // The dotted name serves three times: as the input's name, as the key SaveSchedule reads
        // and as the field a refusal is compared with. All three must agree, as in
        // "budgets.every_day".
        const std::string Budget = std::string("budgets.") + Key;
        const std::string Hours = std::string("windows.") + Key;
        const std::string Label = WeekdayLabel(Texts, Key);
        const bool bBudgetFailed = bOwnError && Error->Field == Budget;
        const bool bHoursFailed = bOwnError && Error->Field == Hours;
        // Unset rather than "false", so that the attribute is written only on the field that was
        // refused.
        auto Invalid = [](bool bFailed) { return bFailed ? std::optional<std::string>("true") : std::nullopt; };
        Html.Open("tr");
        Html.Open("th", {{"scope", "row"}})
            .Element("label", {{"for", FieldId(ChildForms::Schedule, Budget)}}, Label)
            .Close();
        Html.Open("td");
        Html.Void("input", {{"type", "number"},
                            {"id", FieldId(ChildForms::Schedule, Budget)},
                            {"name", Budget},
                            {"min", "0"},
                            {"max", "1440"},
                            {"value", Value(Budget, NumberText(Budgets, Key))},
                            {"aria-invalid", Invalid(bBudgetFailed)}});
        if (bBudgetFailed)
        {
            Html.Element("span", {{"class", "field-error"}}, Error->Message);
        }
        Html.Close();
        Html.Open("td");
        // The row's visible label belongs to the budget input, so the hours input needs one of its
        // own, such as for a screen reader.
        Html.Element("label", {{"for", FieldId(ChildForms::Schedule, Hours)}, {"class", "visually-hidden"}},
                     Texts.Format("HoursOn", {{"day", Label}}));
        // The sample hours stand in the every_day row only. The input is plain text because the
        // hours go to the API as they were typed.
        Html.Void("input", {{"type", "text"},
                            {"id", FieldId(ChildForms::Schedule, Hours)},
                            {"name", Hours},
                            {"placeholder", std::string(Key) == "every_day" ? "07:00-20:00" : ""},
                            {"value", Value(Hours, StringText(Windows, Key))},
                            {"aria-invalid", Invalid(bHoursFailed)},
                            {"aria-describedby", "schedule-hint"}});
        if (bHoursFailed)
        {
            Html.Element("span", {{"class", "field-error"}}, Error->Message);
        }
        Html.Close();
        Html.Close();
    }
    // Ends the tbody, the table and the scrolling div.
    Html.Close().Close().Close();
    Html.Open("div", {{"class", "fields"}});
    // 10080 is 7 * 1440, all the minutes of a week.
    Field(Html,
          {.Name = "weekly_minutes",
           .Label = Texts.Get("WeeklyCap"),
           .Value = Value("weekly_minutes", NumberText(Child, "weekly_minutes")),
           .Type = "number",
           .Min = "0",
           .Max = "10080",
           .Hint = Texts.Get("CapHint")},
          ChildForms::Schedule, Error);
    // 44640 is 31 * 1440, all the minutes of the longest month.
    Field(Html,
          {.Name = "monthly_minutes",
           .Label = Texts.Get("MonthlyCap"),
           .Value = Value("monthly_minutes", NumberText(Child, "monthly_minutes")),
           .Type = "number",
           .Min = "0",
           .Max = "44640",
           .Hint = Texts.Get("CapHint")},
          ChildForms::Schedule, Error);
    // Zone, language and start of day are required, since a blank one would be sent as an empty
    // string and not left out.
    Field(Html,
          {.Name = "zone",
           .Label = Texts.Get("Zone"),
           .Value = Value("zone", StringText(Child, "zone")),
           .Hint = Texts.Get("ZoneHint"),
           .bRequired = true},
          ChildForms::Schedule, Error);
    Field(Html,
          {.Name = "language",
           .Label = Texts.Get("GameLanguage"),
           .Value = Value("language", StringText(Child, "language")),
           .Hint = Texts.Get("GameLanguageHint"),
           .bRequired = true},
          ChildForms::Schedule, Error);
    Field(Html,
          {.Name = "day_starts_at",
           .Label = Texts.Get("DayStartsAt"),
           .Value = Value("day_starts_at", StringText(Child, "day_starts_at")),
           .Type = "time",
           .bRequired = true},
          ChildForms::Schedule, Error);
    Html.Close();
    Html.Element("button", {{"type", "submit"}}, Texts.Get("Save"));
    Html.Close();
    Html.Close();
}
} // namespace

std::string WeekdayLabel(const FPageTexts& Texts, const std::string& Key)
{
    // Only every_day has a text id that differs from its key; other keys serve as ids themselves.
    // An id without a text comes back unchanged, so an unknown key shows as it is.
    return Texts.Get(Key == "every_day" ? "EveryDay" : Key);
}

// Draws the page for a plain view and after a form alike. Everything is read through the API's
// handlers before any HTML is written, so a failed read can still give an error page instead of
// half a page, and a refused form is shown beside the state stored now.
FPageAnswer RenderChildPage(FServerContext& Context, FPageCall& Call, const std::string& ChildKey,
                            const FChildPageExtras& Extras, int Status)
{
    const FPageTexts& Texts = *Call.Texts;
    // Puts the child's key where the handlers below look for it. A second key from the form's path
    // is lost here, so callers copy what they still need beforehand.
    Call.Api.Args = {ChildKey};
    const FApiResponse Child = ChildRoutes::Get(Context, Call.Api);
    // Tested before the other reads, so an unknown child costs one call and gets its own text.
    if (Child.Status == 404)
    {
        return ErrorPage(Call, 404, "NoSuchChild");
    }
    const FApiResponse History = ChildRoutes::History(Context, Call.Api);
    const FApiResponse Requests = RequestRoutes::List(Context, Call.Api);
    const FApiResponse Devices = FamilyDeviceRoutes::List(Context, Call.Api);
    const FApiResponse Audit = AuditRoutes::List(Context, Call.Api);
    const std::optional<FSignedIn> Who = SignedInParent(Context, Call);
    if (Child.Status != 200 || History.Status != 200 || Requests.Status != 200 || Devices.Status != 200 ||
        Audit.Status != 200 || !Who)
    {
        // When the child was read but another part failed, or no parent is found signed in, the
        // page answers 503 whatever status that part had; otherwise the child's own status is
        // kept.
        return ErrorPage(Call, Child.Status == 200 ? 503 : Child.Status, "StoreUnavailable");
    }
    const FChildFigures Figures = FChildFigures::Of(Child.Body);
    nlohmann::json ChildRequests = nlohmann::json::array();
    // The list can hold requests of other children, which are dropped here. Requests is const, and
    // nlohmann's const operator[] needs the key to exist, so this relies on a 200 answer having
    // "requests".
    for (const nlohmann::json& Request : Requests.Body["requests"])
    {
        if (Request.value("child", "") == ChildKey)
        {
            ChildRequests.push_back(Request);
        }
    }
    FHtmlWriter Html;
    BeginPage(Html, Call, Figures.Name, &*Who, true);
    Html.Open("p", {{"class", "breadcrumb"}}).Element("a", {{"href", "/"}}, Texts.Get("BackToOverview")).Close();
    Html.Element("h1", Figures.Name);
    ErrorSummary(Html, Call, Extras.Error);
    Summary(Html, Texts, Figures);
    Html.Open("div", {{"class", "columns"}});
    MinutesSection(Html, Call, ChildKey, Extras.Error);
    RequestsSection(Html, Call, ChildKey, ChildRequests, Figures.Zone, Extras.Error);
    Html.Close();
    ChartSection(Html, Call, ChildKey, History.Body, Child.Body);
    ScheduleSection(Html, Call, ChildKey, Child.Body, Extras.Error);
    DevicesSection(Html, Call, ChildKey, Devices.Body["devices"], Figures.Zone, Extras);
    AuditSection(Html, Call, Audit.Body["audit"], Figures.Zone);
    // Status is the caller's: 200 for a plain view, the API's own after a refusal.
    return FinishPage(Html, Status);
}

namespace ChildPage
{
FPageAnswer Show(FServerContext& Context, FPageCall& Call)
{
    const std::string ChildKey = Call.Api.Args.at(0);
    return RenderChildPage(Context, Call, ChildKey, {}, 200);
}
} // namespace ChildPage
