// What every page of the parents' page shares: the frame (head, header with sign-out and the
// language switch, main), the form token field, labelled fields that show their error, the error
// summary that names the field, and times in a child's zone.
//
//   FHtmlWriter Html;
//   BeginPage(Html, Call, Texts.Get("Overview"), &Who);
//   ...
//   return FinishPage(Html);
#pragma once

#include "Web/Html/HtmlWriter.h"
#include "Web/Pages/PageRoutes.h"

#include <optional>
#include <string>

// The signed-in parent, for the header.
struct FSignedIn
{
    std::string Email;
    std::string Family;
};

// A form's field the server refused: which form, the field's name in it, its label and why.
struct FPageError
{
    std::string Form;
    std::string Field;
    std::string Label;
    std::string Message;
};

struct FFieldInput
{
    std::string Name = {};
    std::string Label = {};
    std::string Value = {};
    const char* Type = "text";
    std::optional<std::string> Min = std::nullopt;
    std::optional<std::string> Max = std::nullopt;
    std::optional<std::string> Placeholder = std::nullopt;
    std::optional<std::string> Hint = std::nullopt;
    bool bRequired = false;
    const char* Autocomplete = nullptr;
};

// Runs an API handler for the page's caller with Body (the API's JSON form of the form's fields), so
// a page's change is checked, stored and audited exactly as the API's.
FApiResponse CallApi(FServerContext& Context, FPageCall& Call, FRouteHandler Handler, nlohmann::json Body,
                     std::vector<std::string> Args = {});
// The API answer's Set-Cookie headers onto the page's answer.
void TakeCookies(const FApiResponse& From, FPageAnswer& To);

// Who is signed in (for the header); unset when the store cannot say.
std::optional<FSignedIn> SignedInParent(FServerContext& Context, FPageCall& Call);

// Opens the document up to <main>; bLive adds the script that refreshes the page's live parts.
void BeginPage(FHtmlWriter& Html, const FPageCall& Call, const std::string& Title, const FSignedIn* Who,
               bool bLive = false);
FPageAnswer FinishPage(FHtmlWriter& Html, int Status = 200);
// A page with a heading and one message of the catalog, and a way back.
FPageAnswer ErrorPage(const FPageCall& Call, int Status, const char* MessageId);

// <form method="post" action=...> with its token field; Close() it.
void OpenForm(FHtmlWriter& Html, const FPageCall& Call, const std::string& Action, const char* Class = nullptr);
// Label and input; the error, when it is this form's and field's, is shown and tied to the input.
void Field(FHtmlWriter& Html, const FFieldInput& Input, const std::string& Form,
           const std::optional<FPageError>& Error);
// "There is a problem" with a link to the field, at the top of the page.
void ErrorSummary(FHtmlWriter& Html, const FPageCall& Call, const std::optional<FPageError>& Error);
// The id of a form's field in the document.
std::string FieldId(const std::string& Form, const std::string& Name);

// The refused answer of an API handler as a page error of Form; the field's label from LabelOf.
FPageError ErrorOfAnswer(const FApiResponse& Answer, const std::string& Form, const std::string& Label);

// "2027-01-02 16:40" in the IANA zone (UTC when unknown).
std::string LocalTimeText(double UtcSeconds, const std::string& Zone);
// Whole minutes of counted seconds, rounded down.
int64_t WholeMinutes(double Seconds);
