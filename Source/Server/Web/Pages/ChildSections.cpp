// The lower sections of a child's page: its requests for more time, the family's devices and the
// audit log of what parents changed.
#include "Web/Pages/ChildPageView.h"

namespace
{
// Rows of the audit table at most. They are the first ones of the list as it comes: nothing here
// sorts it, so which changes are shown depends on the order of the answer.
constexpr size_t AuditRowsShown = 30;

// Gives an empty string when the key is absent, null or not a number, so a caller can pass an
// optional time without a check of its own. Device tells "never seen" from a time by that empty
// string.
std::string TimeOf(const nlohmann::json& Object, const char* Key, const std::string& Zone)
{
    const auto Found = Object.find(Key);
    return Found != Object.end() && Found->is_number() ? LocalTimeText(Found->get<double>(), Zone) : std::string();
}

// The text of an audit cell: null and {} give an empty cell, anything else its JSON on one line,
// such as {"minutes":30}. An empty array is not caught by the test and prints as [].
std::string Compact(const nlohmann::json& Value)
{
    if (Value.is_null() || (Value.is_object() && Value.empty()))
    {
        return "";
    }
    // Indent -1 keeps the JSON on one line. The replace handler writes a substitute character for
    // bytes that are not valid UTF-8; the default handler would throw, and one bad row would stop
    // the whole section.
    return Value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Draws one waiting request as a list item with two forms, one to approve with a number of minutes
// and one to decline with a note. Both post to the same address; the hidden "decision" field tells
// the handler which one was sent.
void PendingRequest(FHtmlWriter& Html, const FPageCall& Call, const std::string& ChildKey,
                    const nlohmann::json& Request, const std::string& Zone, const std::optional<FPageError>& Error)
{
    const FPageTexts& Texts = *Call.Texts;
    // The API's id is a number, but the page needs it as text three times: in the item's id, in
    // the form ids and in the address the forms post to.
    const std::string Id = std::to_string(Request.value("id", int64_t(0)));
    const std::string Form = ChildForms::RequestForm(Id);
    const bool bOwnError = Error && Error->Form.rfind(Form, 0) == 0;
    const int64_t Asked = Request.value("minutes", int64_t(0));
    Html.Open("li", {{"class", "request pending"}, {"id", "request-" + Id}});
    Html.Element("p", {{"class", "asks"}},
                 Texts.Format("AsksFor", {{"minutes", Asked}, {"time", TimeOf(Request, "created_at", Zone)}}));
    const std::string Note = Request.value("note", "");
    if (!Note.empty())
    {
        Html.Open("p", {{"class", "note"}}).Text(Texts.Get("ChildsNote") + " ").Element("q", Note).Close();
    }
    Html.Open("div", {{"class", "answer"}});
    OpenForm(Html, Call, "/children/" + ChildKey + "/requests/" + Id, "inline-form");
    Html.Void("input", {{"type", "hidden"}, {"name", "decision"}, {"value", "grant"}});
    // Without an error the field starts at the minutes the child asked for, so approving unchanged
    // grants just that. The suffixes "-grant" and "-decline" give the request's two forms
    // different ids, so an error can name one of them.
    Field(Html,
          {.Name = "minutes",
           .Label = Texts.Get("MinutesField"),
           .Value = bOwnError ? Call.Form.Get("minutes") : std::to_string(Asked),
           .Type = "number",
           .Min = "1",
           .Max = "240"},
          Form + "-grant", Error);
    Html.Element("button", {{"type", "submit"}}, Texts.Get("Approve"));
    Html.Close();
    OpenForm(Html, Call, "/children/" + ChildKey + "/requests/" + Id, "inline-form");
    Html.Void("input", {{"type", "hidden"}, {"name", "decision"}, {"value", "decline"}});
    Field(Html, {.Name = "note", .Label = Texts.Get("NoteOptional"), .Value = bOwnError ? Call.Form.Get("note") : ""},
          Form + "-decline", Error);
    Html.Element("button", {{"type", "submit"}, {"class", "secondary"}}, Texts.Get("Decline"));
    // Close() takes no name and ends the innermost open element, so the order counts: the decline
    // form, the "answer" div, then the list item.
    Html.Close();
    Html.Close();
    Html.Close();
}

// Draws a request that has its answer, without forms. Every status but "granted" gets the declined
// text and class, so a new kind of answer needs a case of its own here.
void AnsweredRequest(FHtmlWriter& Html, const FPageTexts& Texts, const nlohmann::json& Request, const std::string& Zone)
{
    const bool bGranted = Request.value("status", "") == "granted";
    // Read as raw JSON and tested below, because value() with an integer default throws when the
    // key is there but holds null. Without a number, 0 is passed to the text.
    const nlohmann::json Granted = Request.value("granted_minutes", nlohmann::json());
    Html.Open("li", {{"class", bGranted ? "request granted" : "request declined"}});
    Html.Element("p", Texts.Format(bGranted ? "RequestGranted" : "RequestDeclined",
                                   {{"asked", Request.value("minutes", int64_t(0))},
                                    {"granted", Granted.is_number() ? Granted.get<int64_t>() : int64_t(0)},
                                    {"time", TimeOf(Request, "answered_at", Zone)}}));
    const std::string Note = Request.value("note", "");
    if (!Note.empty())
    {
        Html.Open("p", {{"class", "note"}}).Text(Texts.Get("ChildsNote") + " ").Element("q", Note).Close();
    }
    // Two notes can stand on one request: "note" is the child's, "answer_note" the parent's. Each
    // gets its paragraph only when it has text.
    const std::string Answer = Request.value("answer_note", "");
    if (!Answer.empty())
    {
        Html.Open("p", {{"class", "note"}}).Text(Texts.Get("YourNote") + " ").Element("q", Answer).Close();
    }
    Html.Close();
}

// Draws one device with its times and, while it is in use, the forms to rename and to revoke it.
// The form id serves as the list item's id too, so a link can lead to the device.
void Device(FHtmlWriter& Html, const FPageCall& Call, const std::string& ChildKey, const nlohmann::json& Device,
            const std::string& Zone, const std::optional<FPageError>& Error)
{
    const FPageTexts& Texts = *Call.Texts;
    const std::string Id = Device.value("id", "");
    const std::string Name = Device.value("name", "");
    // A number is the time of the revocation; null or no key means the device is still in use. The
    // JSON default lets null through, where a numeric default would make value() throw.
    const bool bRevoked = Device.value("revoked_at", nlohmann::json()).is_number();
    const std::string Form = ChildForms::DeviceForm(Id);
    Html.Open("li", {{"class", bRevoked ? "device revoked" : "device"}, {"id", Form}});
    Html.Element("h3", Name);
    const std::string Seen = TimeOf(Device, "last_seen", Zone);
    Html.Element("p", {{"class", "meta"}},
                 Texts.Format("DevicePaired", {{"paired", TimeOf(Device, "paired_at", Zone)},
                                               {"seen", Seen.empty() ? Texts.Get("Never") : Seen}}));
    if (bRevoked)
    {
        Html.Element("p", {{"class", "meta"}},
                     Texts.Format("DeviceRevoked", {{"time", TimeOf(Device, "revoked_at", Zone)}}));
        // This early way out has to end the list item itself, or the next device would be nested
        // in this one. A revoked device stays in the list, but with no forms.
        Html.Close();
        return;
    }
    OpenForm(Html, Call, "/children/" + ChildKey + "/devices/" + Id + "/name", "inline-form");
    Field(Html,
          {.Name = "name", .Label = Texts.Format("RenameDevice", {{"device", Name}}), .Value = Name, .bRequired = true},
          Form, Error);
    Html.Element("button", {{"type", "submit"}, {"class", "secondary"}}, Texts.Get("Rename"));
    Html.Close();
    OpenForm(Html, Call, "/children/" + ChildKey + "/devices/" + Id + "/revoke", "inline-form");
    // The visible word is the same on each device's button, so the aria-label adds the device's
    // name for screen readers, which read it in place of the button's text.
    Html.Element(
        "button",
        {{"type", "submit"}, {"class", "danger"}, {"aria-label", Texts.Format("RevokeDevice", {{"device", Name}})}},
        Texts.Get("Revoke"));
    Html.Close();
    Html.Close();
}
} // namespace

// Goes through the requests twice, so those that wait come first whatever the order of the answer;
// within each list that order is kept. The section's id is the target of the overview's links to
// "#requests".
void RequestsSection(FHtmlWriter& Html, const FPageCall& Call, const std::string& ChildKey,
                     const nlohmann::json& Requests, const std::string& Zone, const std::optional<FPageError>& Error)
{
    const FPageTexts& Texts = *Call.Texts;
    Html.Open("section",
              {{"id", "requests"}, {"class", "card"}, {"data-live", ""}, {"aria-labelledby", "requests-title"}});
    Html.Element("h2", {{"id", "requests-title"}}, Texts.Get("Requests"));
    bool bAnyPending = false;
    Html.Open("ul", {{"class", "requests"}, {"aria-label", Texts.Get("PendingRequests")}});
    for (const nlohmann::json& Request : Requests)
    {
        if (Request.value("status", "") == "pending")
        {
            PendingRequest(Html, Call, ChildKey, Request, Zone, Error);
            bAnyPending = true;
        }
    }
    Html.Close();
    // Known only after the loop, when the list has been written. The message therefore follows the
    // closed list, since a paragraph may not be a direct child of a ul.
    if (!bAnyPending)
    {
        Html.Element("p", Texts.Get("NoRequestsWaiting"));
    }
    Html.Element("h3", Texts.Get("AnsweredRequests"));
    Html.Open("ul", {{"class", "requests answered"}});
    for (const nlohmann::json& Request : Requests)
    {
        // The exact opposite of the first loop's test, so each request lands in one list and none
        // in both. A request without a status reads as "" and counts as answered.
        if (Request.value("status", "") != "pending")
        {
            AnsweredRequest(Html, Texts, Request, Zone);
        }
    }
    Html.Close();
    Html.Close();
}

// Draws a new pairing code when there is one, then the button that makes a code, then the devices.
// The code comes in through Extras and not from the devices' list, so a plain view of the page
// shows none.
void DevicesSection(FHtmlWriter& Html, const FPageCall& Call, const std::string& ChildKey,
                    const nlohmann::json& Devices, const std::string& Zone, const FChildPageExtras& Extras)
{
    const FPageTexts& Texts = *Call.Texts;
    Html.Open("section", {{"id", "devices"}, {"class", "card"}, {"aria-labelledby", "devices-title"}});
    Html.Element("h2", {{"id", "devices-title"}}, Texts.Get("Devices"));
    if (Extras.PairingCode)
    {
        Html.Open("div", {{"class", "pairing"}, {"role", "status"}});
        Html.Element("p", Texts.Get("PairingCodeIs"));
        Html.Element("p", {{"class", "code"}, {"id", "pairing-code"}}, Extras.PairingCode->value("code", ""));
        // The time is read from expires_at, but the 10 minutes are written here and not worked out
        // from it: if the code's lifetime changes, this number has to change too.
        Html.Element("p", Texts.Format("PairingCodeValid", {{"time", TimeOf(*Extras.PairingCode, "expires_at", Zone)},
                                                            {"minutes", int64_t(10)}}));
        Html.Element("p", {{"class", "hint"}},
                     Texts.Format("PairingHowTo", {{"code", Extras.PairingCode->value("code", "")}}));
        Html.Close();
    }
    OpenForm(Html, Call, "/children/" + ChildKey + "/pairing-code");
    Html.Element("button", {{"type", "submit"}}, Texts.Get("PairDevice"));
    Html.Close();
    Html.Open("ul", {{"class", "devices"}});
    for (const nlohmann::json& Entry : Devices)
    {
        // Each device gets the same error and passes it to its field together with its own form
        // id.
        Device(Html, Call, ChildKey, Entry, Zone, Extras.Error);
    }
    Html.Close();
    if (Devices.empty())
    {
        Html.Element("p", Texts.Get("NoDevices"));
    }
    Html.Close();
}

// Draws what parents changed as a table, one row per change, with the old and the new value as
// JSON.
void AuditSection(FHtmlWriter& Html, const FPageCall& Call, const nlohmann::json& Audit, const std::string& Zone)
{
    const FPageTexts& Texts = *Call.Texts;
    Html.Open("section", {{"id", "audit"}, {"class", "card"}, {"aria-labelledby", "audit-title"}});
    Html.Element("h2", {{"id", "audit-title"}}, Texts.Get("AuditLog"));
    Html.Open("div", {{"class", "table-scroll"}});
    Html.Open("table", {{"class", "audit"}});
    Html.Open("thead").Open("tr");
    for (const char* Heading : {"When", "Who", "What", "OldValue", "NewValue"})
    {
        Html.Element("th", {{"scope", "col"}}, Texts.Get(Heading));
    }
    Html.Close().Close();
    Html.Open("tbody");
    size_t Shown = 0;
    for (const nlohmann::json& Row : Audit)
    {
        // Shown counts the rows already drawn, as it is compared before it is raised: 30 rows are
        // all drawn, and a 31st meets Shown == 30 and ends the loop.
        if (Shown++ == AuditRowsShown)
        {
            break;
        }
        const std::string Action = Row.value("action", "");
        Html.Open("tr");
        Html.Element("td", TimeOf(Row, "at", Zone));
        // A row whose parent is null or absent is put down to the command line. Row["parent"] is
        // reached only after the test: on a const object, operator[] needs the key to exist.
        Html.Element("td", Row.value("parent", nlohmann::json()).is_string() ? Row["parent"].get<std::string>()
                                                                             : Texts.Get("CommandLine"));
        // The action is part of the text's key, so each action the log can hold needs a page text
        // named "Action." and the action.
        Html.Element("td", Texts.Get("Action." + Action) + " (" + Row.value("target", "") + ")");
        Html.Element("td", {{"class", "json"}}, Compact(Row.value("old", nlohmann::json())));
        Html.Element("td", {{"class", "json"}}, Compact(Row.value("new", nlohmann::json())));
        Html.Close();
    }
    // Ends the tbody, the table and the scrolling div; the Close() after it ends the section.
    Html.Close().Close().Close();
    Html.Close();
}
