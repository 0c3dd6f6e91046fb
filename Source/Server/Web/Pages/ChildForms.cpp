// The forms of a child's page: each turns its fields into the API's JSON, runs the API's handler
// (its checks, its transaction, its audit row) and sends the browser back to the page, or draws
// the page again with the refusal beside the field it names.
#include "Routes/Handlers.h"
#include "Strings/StrictValueParse.h"
#include "Web/Pages/ChildPageView.h"
#include "Web/Pages/PageHandlers.h"

#include <limits>

namespace
{
// A whole number as a JSON number; any other text as it is, for the API to refuse naming the field.
nlohmann::json NumberOrText(const std::string& Text)
{
    int64_t Value = 0;
    // The whole int64_t range passes here, so limits stay the API's to check: "2000" goes out as
    // the number 2000, "abc" as the string "abc".
    if (FStrictValueParse::Int64(Text, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), Value))
    {
        return Value;
    }
    return Text;
}

// An empty cap is no cap.
nlohmann::json CapOf(const std::string& Text)
{
    return Text.empty() ? nlohmann::json(nullptr) : NumberOrText(Text);
}

// The fragment is the id of a section, so the browser lands there: KEY and "minutes" give
// "/children/KEY#minutes".
std::string BackTo(const std::string& ChildKey, const char* Section)
{
    return "/children/" + ChildKey + "#" + Section;
}

// The common end of the forms that change something. Form and Label say which form a refusal
// belongs to and what the page calls the refused field; they matter only when the page is drawn
// again.
FPageAnswer Done(FServerContext& Context, FPageCall& Call, const std::string& ChildKey, const FApiResponse& Answer,
                 const char* Section, const std::string& Form, const std::string& Label)
{
    if (Answer.Status >= 200 && Answer.Status < 300)
    {
        // A redirect rather than a page, so that reloading the result does not post the form a
        // second time.
        return FPageAnswer::Redirect(BackTo(ChildKey, Section));
    }
    // A 404 that names no field means the thing itself is not there, so there is no field to mark.
    // One that names a field goes on below like any other refusal.
    if (Answer.Status == 404 && Answer.Body.value("field", "").empty())
    {
        return ErrorPage(Call, 404, "NoSuchThing");
    }
    FChildPageExtras Extras;
    Extras.Error = ErrorOfAnswer(Answer, Form, Label);
    // For a conflict, and for a store that fails, the message from the answer gives way to the
    // page's own text in the reader's language.
    if (Answer.Status == 409)
    {
        Extras.Error->Message = Call.Texts->Get("AnsweredAlready");
    }
    if (Answer.Status == 503)
    {
        Extras.Error->Message = Call.Texts->Get("StoreUnavailable");
    }
    // The API's status goes out with the page, so a refusal does not look like a success to the
    // browser.
    return RenderChildPage(Context, Call, ChildKey, Extras, Answer.Status);
}

// A 404 page unless the path's child is the caller's: the forms that change a request or a device
// check the child first, so a path of another family's child changes nothing.
std::optional<FPageAnswer> UnlessCallersChild(FServerContext& Context, FPageCall& Call, const std::string& ChildKey)
{
    // Works on a copy, so that Call's own path arguments, which may hold a second key, stay as
    // they are.
    FCall Check = Call.Api;
    Check.Args = {ChildKey};
    const FApiResponse Child = ChildRoutes::Get(Context, Check);
    if (Child.Status == 200)
    {
        return std::nullopt;
    }
    return ErrorPage(Call, Child.Status, Child.Status == 404 ? "NoSuchChild" : "StoreUnavailable");
}

// Finds the page's name for the field the API refused. "budgets.every_day" has its dot at 7: the
// part before it is "budgets", so the label is the day alone, while "windows.every_day" gives the
// hours text with that day put in. An unknown field, or none, gives an empty label.
std::string ScheduleLabel(const FPageTexts& Texts, const std::string& Field)
{
    const size_t Dot = Field.find('.');
    if (Dot != std::string::npos)
    {
        const std::string Day = WeekdayLabel(Texts, Field.substr(Dot + 1));
        return Field.compare(0, Dot, "budgets") == 0 ? Day : Texts.Format("HoursOn", {{"day", Day}});
    }
    // The first entry spells out its type because the list's element type is deduced from it; the
    // bare braces after it have no type of their own.
    for (const auto& [Name, Id] : {std::pair<const char*, const char*>{"weekly_minutes", "WeeklyCap"},
                                   {"monthly_minutes", "MonthlyCap"},
                                   {"zone", "Zone"},
                                   {"language", "GameLanguage"},
                                   {"day_starts_at", "DayStartsAt"}})
    {
        if (Field == Name)
        {
            return Texts.Get(Id);
        }
    }
    return {};
}
} // namespace

namespace ChildPage
{
FPageAnswer AddMinutes(FServerContext& Context, FPageCall& Call)
{
    // Copied, because RenderChildPage writes Call.Api.Args anew.
    const std::string ChildKey = Call.Api.Args.at(0);
    const FFormFields& Form = Call.Form;
    // The quick buttons share a form with the minutes field, so one post can carry both names;
    // quick is then the one that is read.
    const std::string Text = Form.Has("quick") ? Form.Get("quick") : Form.Get("minutes");
    nlohmann::json Minutes = NumberOrText(Text);
    // A cut of N is -N; a cut of 0 or less is no number of minutes to cut, which the API refuses.
    if (Form.Get("do") == "cut")
    {
        // "20" becomes -20. "0" and "-5" go out as strings; negating -5 as well would turn the cut
        // into 5 minutes more.
        Minutes = Minutes.is_number() && Minutes.get<int64_t>() > 0 ? nlohmann::json(-Minutes.get<int64_t>())
                                                                    : nlohmann::json(Text);
    }
    nlohmann::json Body = {{"minutes", Minutes}};
    if (!Form.Get("note").empty())
    {
        Body["note"] = Form.Get("note");
    }
    const FApiResponse Answer = CallApi(Context, Call, &ChildRoutes::GrantMinutes, std::move(Body), {ChildKey});
    // Empty when the answer names no field; the label is then that of the minutes.
    const std::string Field = Answer.Body.value("field", "");
    return Done(Context, Call, ChildKey, Answer, "minutes", ChildForms::Minutes,
                Call.Texts->Get(Field == "note" ? "NoteOptional" : "MinutesField"));
}

FPageAnswer SaveSchedule(FServerContext& Context, FPageCall& Call)
{
    const std::string ChildKey = Call.Api.Args.at(0);
    const FFormFields& Form = Call.Form;
    nlohmann::json Budgets = nlohmann::json::object();
    nlohmann::json Windows = nlohmann::json::object();
    // A blank day is left out rather than sent as 0, since 0 is a budget of its own. With 60 for
    // every_day and the rest blank, Budgets is {"every_day": 60}.
    for (const char* Key : ScheduleKeys)
    {
        if (const std::string& Budget = Form.Get(std::string("budgets.") + Key); !Budget.empty())
        {
            Budgets[Key] = NumberOrText(Budget);
        }
        if (const std::string& Hours = Form.Get(std::string("windows.") + Key); !Hours.empty())
        {
            Windows[Key] = Hours;
        }
    }
    // Unlike the days, the caps and settings are in the body even when blank: a blank cap as null,
    // a blank setting as an empty string for the API to judge.
    const nlohmann::json Body = {{"budgets", Budgets},
                                 {"windows", Windows},
                                 {"weekly_minutes", CapOf(Form.Get("weekly_minutes"))},
                                 {"monthly_minutes", CapOf(Form.Get("monthly_minutes"))},
                                 {"zone", Form.Get("zone")},
                                 {"language", Form.Get("language")},
                                 {"day_starts_at", Form.Get("day_starts_at")}};
    const FApiResponse Answer = CallApi(Context, Call, &ChildRoutes::Edit, Body, {ChildKey});
    return Done(Context, Call, ChildKey, Answer, "schedule", ChildForms::Schedule,
                ScheduleLabel(*Call.Texts, Answer.Body.value("field", "")));
}

FPageAnswer AnswerRequest(FServerContext& Context, FPageCall& Call)
{
    const std::string ChildKey = Call.Api.Args.at(0);
    const std::string RequestId = Call.Api.Args.at(1);
    if (std::optional<FPageAnswer> Refused = UnlessCallersChild(Context, Call, ChildKey))
    {
        return *Refused;
    }
    const FFormFields& Form = Call.Form;
    // Only the exact word "grant" grants; any other value, or none, declines.
    const bool bGrant = Form.Get("decision") == "grant";
    nlohmann::json Body = {{"decision", bGrant ? "grant" : "decline"}};
    // Minutes go along with a grant only, and a blank field leaves the key out instead of sending
    // empty text.
    if (bGrant && !Form.Get("minutes").empty())
    {
        Body["minutes"] = NumberOrText(Form.Get("minutes"));
    }
    if (!Form.Get("note").empty())
    {
        Body["note"] = Form.Get("note");
    }
    const FApiResponse Answer = CallApi(Context, Call, &RequestRoutes::Answer, std::move(Body), {RequestId});
    const std::string Field = Answer.Body.value("field", "");
    // The suffix tells which decision was sent, so the refusal is shown with that one.
    return Done(Context, Call, ChildKey, Answer, "requests",
                ChildForms::RequestForm(RequestId) + (bGrant ? "-grant" : "-decline"),
                Call.Texts->Get(Field == "note" ? "NoteOptional" : "MinutesField"));
}

FPageAnswer PairDevice(FServerContext& Context, FPageCall& Call)
{
    const std::string ChildKey = Call.Api.Args.at(0);
    if (std::optional<FPageAnswer> Refused = UnlessCallersChild(Context, Call, ChildKey))
    {
        return *Refused;
    }
    const FApiResponse Answer = CallApi(Context, Call, &FamilyDeviceRoutes::MakePairingCode, nlohmann::json::object());
    // Only a 201 is taken to bring a code; any other answer, even another 2xx, ends in the error
    // page.
    if (Answer.Status != 201)
    {
        return ErrorPage(Call, Answer.Status, "StoreUnavailable");
    }
    // The code is shown in this answer only: the server keeps nothing but its hash.
    FChildPageExtras Extras;
    Extras.PairingCode = Answer.Body;
    return RenderChildPage(Context, Call, ChildKey, Extras, 200);
}

FPageAnswer RenameDevice(FServerContext& Context, FPageCall& Call)
{
    const std::string ChildKey = Call.Api.Args.at(0);
    const std::string DeviceKey = Call.Api.Args.at(1);
    if (std::optional<FPageAnswer> Refused = UnlessCallersChild(Context, Call, ChildKey))
    {
        return *Refused;
    }
    // The name is not looked at here: an empty one goes out too, and a refusal comes back through
    // Done under the device's own form.
    const FApiResponse Answer =
        CallApi(Context, Call, &FamilyDeviceRoutes::Rename, {{"name", Call.Form.Get("name")}}, {DeviceKey});
    return Done(Context, Call, ChildKey, Answer, "devices", ChildForms::DeviceForm(DeviceKey),
                Call.Texts->Get("DeviceName"));
}

FPageAnswer RevokeDevice(FServerContext& Context, FPageCall& Call)
{
    const std::string ChildKey = Call.Api.Args.at(0);
    const std::string DeviceKey = Call.Api.Args.at(1);
    if (std::optional<FPageAnswer> Refused = UnlessCallersChild(Context, Call, ChildKey))
    {
        return *Refused;
    }
    const FApiResponse Answer =
        CallApi(Context, Call, &FamilyDeviceRoutes::Revoke, nlohmann::json::object(), {DeviceKey});
    // Nothing is typed in to revoke a device, so there is no field label to give.
    return Done(Context, Call, ChildKey, Answer, "devices", ChildForms::DeviceForm(DeviceKey), "");
}
} // namespace ChildPage
