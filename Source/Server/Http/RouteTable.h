// The route table: every route of the API with the guard that says who may call it, so a route
// without a guard cannot be written. The guard runs before the handler:
//
//   Open          anyone (sign-in, sign-up, pairing)
//   Device        a device's bearer token: none 401, unknown or revoked 401, a parent's session 403
//   Parent        a parent's session cookie: none or expired 401, a device's bearer token 403
//   ParentChange  Parent, and the session's CSRF token in X-CSRF-Token (403 without it)
//
// A handler reads the body's fields strictly and answers; it sees the caller's family only.
#pragma once

#include "Http/ApiResponse.h"
#include "Http/ServerContext.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

enum class EGuard
{
    Open,
    Device,
    Parent,
    ParentChange,
};

struct FCall
{
    explicit FCall(const httplib::Request& InRequest) : Request(InRequest) {}

    const httplib::Request& Request;
    // The parts the route's pattern captured, in order.
    std::vector<std::string> Args;
    // The body as one JSON object ({} for a call without one).
    nlohmann::json Body = nlohmann::json::object();
    double Now = 0.0;
    int64_t FamilyId = 0;
    int64_t ParentId = 0;
    int64_t DeviceId = 0;
    std::string ParentEmail;
    // The session's token, for sign-out and the CSRF token; only ever compared and hashed.
    std::string SessionToken;
};

using FRouteHandler = FApiResponse (*)(FServerContext& Context, FCall& Call);

struct FRoute
{
    const char* Method;
    // A regular expression over the path; groups become FCall::Args.
    const char* Pattern;
    EGuard Guard;
    FRouteHandler Handler;
};

// The whole API (Routes/ApiRoutes.cpp).
const std::vector<FRoute>& ApiRoutes();

// Runs the route's guard; on success fills the caller's fields of Call and answers nothing.
std::optional<FApiResponse> GuardCall(FServerContext& Context, EGuard Guard, FCall& Call);
// A cookie's value in the request ("" when it has none of that name); the session cookie's token.
std::string CookieValueOf(const httplib::Request& Request, std::string_view Name);
std::string SessionTokenOf(const httplib::Request& Request);
// Set-Cookie values for a new session and for signing out.
std::string SessionCookie(const std::string& Token, bool bTls, int MaxAgeSeconds);
