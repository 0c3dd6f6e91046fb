/*
 * Decides whether a call may go on to its route, by device token or by parent session. GuardCall
 * picks the check: a returned response is the refusal, and an unset result means the call may
 * proceed, with its family and caller filled in from the store's row. The token's form is checked
 * before a transaction is opened, so malformed text costs no query. A caller with only the other
 * kind of credential gets 403, one with none gets 401.
 */
#include "Crypto/Secrets.h"
#include "Http/RouteTable.h"
#include "Store/AccountRows.h"
#include "Store/DeviceRows.h"

namespace
{
constexpr const char* SessionCookieName = "ptl_session";

std::string BearerTokenOf(const httplib::Request& Request)
{
    const std::string Header = Request.get_header_value("Authorization");
    static constexpr char Prefix[] = "Bearer ";
    // The match is exact, including case and the single space; any other scheme counts as no
    // token.
    return Header.rfind(Prefix, 0) == 0 ? Header.substr(sizeof(Prefix) - 1) : std::string();
}

std::optional<FApiResponse> GuardDevice(FServerContext& Context, FCall& Call)
{
    const std::string Token = BearerTokenOf(Call.Request);
    if (Token.empty())
    {
        if (!SessionTokenOf(Call.Request).empty())
        {
            return FApiResponse::Error(403, "a parent's session cannot call a device route");
        }
        return FApiResponse::Error(401, "a device token is needed (Authorization: Bearer)");
    }
    if (!IsTokenText(Token))
    {
        return FApiResponse::Error(401, "device token unknown or revoked");
    }
    FTransaction Tx(Context.Pool);
    const std::string Hash = HashToken(Token);
    const std::optional<FDeviceRow> Device = FindDeviceByToken(Tx, Hash);
    // Asked before the row is looked at: a failed query also finds no device, and a 401 would tell
    // a valid device that its token was revoked when the store was merely unavailable.
    if (Tx.HasFailed())
    {
        return FApiResponse::StoreUnavailable();
    }
    if (!Device)
    {
        return FApiResponse::Error(401, "device token unknown or revoked");
    }
    // Set only once the token is accepted, so a refused call never carries a family.
    Call.FamilyId = Device->FamilyId;
    Call.DeviceId = Device->Id;
    return std::nullopt;
}

std::optional<FApiResponse> GuardParent(FServerContext& Context, FCall& Call, bool bChange)
{
    const std::string Token = SessionTokenOf(Call.Request);
    if (Token.empty() || !IsTokenText(Token))
    {
        if (!BearerTokenOf(Call.Request).empty())
        {
            return FApiResponse::Error(403, "a device token cannot call a parent route");
        }
        return FApiResponse::Error(401, "sign in first");
    }
    FTransaction Tx(Context.Pool);
    const std::optional<FParentRow> Parent = FindSession(Tx, HashToken(Token), Call.Now);
    if (Tx.HasFailed())
    {
        return FApiResponse::StoreUnavailable();
    }
    if (!Parent)
    {
        return FApiResponse::Error(401, "the session has expired: sign in again");
    }
    // A browser sends the cookie by itself but not this header, so a change must prove that its
    // sender knows the session's CSRF token. It is recomputed from the session token, as none is
    // stored.
    if (bChange && !SameSecret(Call.Request.get_header_value("X-CSRF-Token"), CsrfTokenOf(Token)))
    {
        return FApiResponse::Error(403, "the CSRF token is missing or wrong (X-CSRF-Token)");
    }
    Call.FamilyId = Parent->FamilyId;
    Call.ParentId = Parent->Id;
    Call.ParentEmail = Parent->Email;
    Call.SessionToken = Token;
    return std::nullopt;
}
} // namespace

// Walks the Cookie header pair by pair and answers the first value under Name, or an empty string.
// For "a=1; ptl_session=ab" the first pair ends at 3, the separators are skipped to 5, and the 12
// characters of "ptl_session=" leave "ab".
std::string CookieValueOf(const httplib::Request& Request, std::string_view Name)
{
    const std::string Cookies = Request.get_header_value("Cookie");
    const std::string Key = std::string(Name) + "=";
    size_t At = 0;
    while (At < Cookies.size())
    {
        while (At < Cookies.size() && (Cookies[At] == ' ' || Cookies[At] == ';'))
        {
            ++At;
        }
        // The last pair has no semicolon after it; find then answers npos, and the minimum turns
        // that into the end of the text.
        const size_t End = std::min(Cookies.find(';', At), Cookies.size());
        // Key includes the equals sign, so a longer name such as "ptl_session2" does not match.
        if (Cookies.compare(At, Key.size(), Key) == 0)
        {
            return Cookies.substr(At + Key.size(), End - At - Key.size());
        }
        At = End;
    }
    return {};
}

std::string SessionTokenOf(const httplib::Request& Request)
{
    return CookieValueOf(Request, SessionCookieName);
}

std::string SessionCookie(const std::string& Token, bool bTls, int MaxAgeSeconds)
{
    // Secure is added only under TLS, since browsers may withhold such a cookie over plain HTTP
    // and the sign-in would not last.
    return std::string(SessionCookieName) + "=" + Token + "; Path=/; Max-Age=" + std::to_string(MaxAgeSeconds) +
           "; HttpOnly; SameSite=Strict" + (bTls ? "; Secure" : "");
}

std::optional<FApiResponse> GuardCall(FServerContext& Context, EGuard Guard, FCall& Call)
{
    switch (Guard)
    {
    case EGuard::Device:
        return GuardDevice(Context, Call);
    case EGuard::Parent:
        return GuardParent(Context, Call, false);
    case EGuard::ParentChange:
        return GuardParent(Context, Call, true);
    // Open routes pass unchecked, so Call's family and caller fields are not filled in for them
    // here.
    case EGuard::Open:
        break;
    }
    return std::nullopt;
}
