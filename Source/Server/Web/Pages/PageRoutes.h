// The parents' page: its route table with the guard of each route, in one place, as the API's:
//
//   Open          anyone; a POST needs the form token of the browser's ptl_form cookie
//   Parent        a parent's session cookie; without one the browser is sent to the sign-in page
//   ParentChange  Parent, and the session's CSRF token in the form's "csrf" field (403 without it)
//
// Every answer is HTML (or a redirect) with the page's security headers; a handler sees the
// caller's family only, and changes go through the API's own handlers, their checks and audit.
#pragma once

#include "Http/RouteTable.h"
#include "Web/Catalog/PageTexts.h"
#include "Web/Forms/FormFields.h"

#include <string>
#include <utility>
#include <vector>

namespace httplib
{
class Server;
}

enum class EPageGuard
{
    Open,
    Parent,
    ParentChange,
};

struct FPageCall
{
    FPageCall(const httplib::Request& Request, const FPageTexts& InTexts) : Api(Request), Texts(&InTexts) {}

    // The caller as the API sees it; the page calls API handlers with it.
    FCall Api;
    FFormFields Form;
    const FPageTexts* Texts;
    // The token the page's forms carry: the session's CSRF token, or before sign-in the ptl_form cookie's.
    std::string FormToken;
};

struct FPageAnswer
{
    int Status = 200;
    std::string Html;
    std::vector<std::pair<std::string, std::string>> Headers;

    // 303 See Other, so the browser follows with a GET.
    static FPageAnswer Redirect(const std::string& Location);
};

using FPageHandler = FPageAnswer (*)(FServerContext& Context, FPageCall& Call);

struct FPageRoute
{
    const char* Method;
    const char* Pattern;
    EPageGuard Guard;
    FPageHandler Handler;
};

const std::vector<FPageRoute>& PageRoutes();

// Mounts the page's routes and its static files (/static/...) on the server.
void MountParentsPage(httplib::Server& Server, FServerContext& Context);
