/*
 * Signs parents up, in and out and reports the current session. SignUp and SignIn both end in
 * StartSession, then Commit, then SignedIn, so a cookie goes out only for a session that was
 * stored. The client holds the plain token, the store sees only its hash, and the CSRF value is
 * derived from the token, so Session can give it again from the token in the call. Failures of the
 * store are told apart from refusals by asking the transaction.
 */
#include "Crypto/Secrets.h"
#include "Routes/AccountFields.h"
#include "Routes/Handlers.h"
#include "Routes/RouteSupport.h"
#include "Store/AccountRows.h"
#include "Store/AuditLog.h"

namespace
{
// 12 hours, 43200 seconds. It sets both the stored expiry and the cookie's lifetime, so change
// them together through this one value.
constexpr int SessionSeconds = 12 * 60 * 60;

nlohmann::json SessionJson(int64_t ParentId, const std::string& Email, int64_t FamilyId, const std::string& Family,
                           const std::string& Token)
{
    return {{"parent", {{"id", "p_" + std::to_string(ParentId)}, {"email", Email}}},
            {"family", {{"id", "f_" + std::to_string(FamilyId)}, {"name", Family}}},
            {"csrf", CsrfTokenOf(Token)}};
}

// A new session of the parent in Tx; answers its token.
std::string StartSession(FTransaction& Tx, int64_t ParentId, double Now)
{
    // The plain token exists only in this return value, as the row keeps its hash. The caller must
    // commit Tx before handing the token out, or the cookie would name a session that was never
    // stored.
    const std::string Token = RandomToken();
    InsertSession(Tx, HashToken(Token), ParentId, Now + SessionSeconds);
    return Token;
}

FApiResponse SignedIn(const FServerContext& Context, nlohmann::json Body, const std::string& Token, int Status)
{
    FApiResponse Answer = FApiResponse::Json(std::move(Body), Status);
    Answer.Headers.emplace_back("Set-Cookie", SessionCookie(Token, Context.bTls, SessionSeconds));
    return Answer;
}

FApiResponse TooMany(int Wait)
{
    FApiResponse Answer = FApiResponse::Error(429, "too many sign-in tries: wait a minute");
    Answer.Headers.emplace_back("Retry-After", std::to_string(Wait));
    return Answer;
}
} // namespace

namespace SignInRoutes
{
FApiResponse SignUp(FServerContext& Context, FCall& Call)
{
    FJsonFields Fields(Call.Body);
    // Equal bounds: an invite must be exactly 64 long, whatever it holds. Its form as a token is
    // checked later by IsTokenText.
    const auto Invite = Fields.Text("invite", 64, 64);
    const auto Family = Fields.Text("family", 1, 80);
    const auto EmailText = Fields.Text("email", 3, 254);
    const auto Password = Fields.Text("password", 1, 200);
    // The fields may be unset until Finish succeeds, so nothing above this dereferences them and
    // everything below may.
    if (!Fields.Finish())
    {
        return Refused(Fields);
    }
    const std::optional<std::string> Email = NormalizeEmail(*EmailText);
    if (!Email)
    {
        return FApiResponse::Error(400, "email is not an address", "email");
    }
    if (const auto Problem = PasswordProblem(*Password))
    {
        return FApiResponse::Error(400, "password " + *Problem, "password");
    }
    // Hashing is slow by design, so it is done before the transaction opens rather than while one
    // is held.
    const std::string Hash = HashPassword(*Password);
    if (Hash.empty())
    {
        return FApiResponse::Error(503, "the server is short of memory, try again");
    }
    FTransaction Tx(Context.Pool);
    // Text that is not a token is refused without asking the store. UseInvite marks the invite in
    // the same transaction as the inserts below, so a return before Commit, such as for a taken
    // email, does not commit the mark.
    if (!IsTokenText(*Invite) || !UseInvite(Tx, HashToken(*Invite), Call.Now))
    {
        // UseInvite is false both for an invite that does not match and for a failed query;
        // HasFailed separates the 503 kind of answer from the 403.
        return Tx.HasFailed() ? FApiResponse::StoreUnavailable()
                              : FApiResponse::Error(403, "sign-up link unknown, used or expired", "invite");
    }
    const int64_t FamilyId = InsertFamily(Tx, *Family, Call.Now);
    const std::optional<int64_t> Parent = InsertParent(Tx, FamilyId, *Email, Hash, Call.Now);
    // Unset means either that the email conflicted with an existing parent or that the query
    // failed.
    if (!Parent)
    {
        return Tx.HasFailed() ? FApiResponse::StoreUnavailable()
                              : FApiResponse::Error(409, "email already has an account", "email");
    }
    WriteAudit(Tx, {FamilyId,
                    *Parent,
                    Call.Now,
                    "family.create",
                    "f_" + std::to_string(FamilyId),
                    nullptr,
                    {{"family", *Family}, {"parent", *Email}}});
    const std::string Token = StartSession(Tx, *Parent, Call.Now);
    // Family, parent, used invite, audit entry and session become lasting together here, or the
    // sign-up is answered as a store failure.
    if (!Tx.Commit())
    {
        return FApiResponse::StoreUnavailable();
    }
    return SignedIn(Context, SessionJson(*Parent, *Email, FamilyId, *Family, Token), Token, 201);
}

FApiResponse SignIn(FServerContext& Context, FCall& Call)
{
    FJsonFields Fields(Call.Body);
    const auto EmailText = Fields.Text("email", 1, 254);
    const auto Password = Fields.Text("password", 1, 200);
    if (!Fields.Finish())
    {
        return Refused(Fields);
    }
    // Text that does not normalize is kept as typed, so it still counts against a limit and ends
    // in the same 401 as any unknown email.
    const std::string Account = NormalizeEmail(*EmailText).value_or(*EmailText);
    const std::string& Address = Call.Request.remote_addr;
    const auto AccountWait = Context.SignInsByAccount.RetryAfter(Account, Call.Now);
    const auto AddressWait = Context.SignInsByAddress.RetryAfter(Address, Call.Now);
    // Either limit alone is enough to refuse, and the longer wait is told: 20 for the account and
    // 45 for the address answers 45. This comes before the lookup and the password check, so a
    // refused try costs neither.
    if (AccountWait || AddressWait)
    {
        return TooMany(std::max(AccountWait.value_or(0), AddressWait.value_or(0)));
    }
    std::optional<FParentRow> Parent;
    {
        // The inner scope ends this transaction before the password is verified, so the slow check
        // holds none open.
        FTransaction Tx(Context.Pool);
        Parent = FindParentByEmail(Tx, Account);
        if (!Tx.Commit())
        {
            return FApiResponse::StoreUnavailable();
        }
    }
    // An unknown email costs what a wrong password costs and answers the same.
    const bool bRight =
        Parent ? VerifyPassword(Parent->PasswordHash, *Password) : (VerifyAgainstNothing(*Password), false);
    if (!bRight)
    {
        // A failure counts against both keys: the account's count grows across addresses, and the
        // address's count grows across accounts.
        Context.SignInsByAccount.RecordFailure(Account, Call.Now);
        Context.SignInsByAddress.RecordFailure(Address, Call.Now);
        return FApiResponse::Error(401, "email or password wrong");
    }
    // A second transaction, as the first one ended with the lookup. Parent is set here, since
    // bRight is false without it.
    FTransaction Tx(Context.Pool);
    const std::string Token = StartSession(Tx, Parent->Id, Call.Now);
    if (!Tx.Commit())
    {
        return FApiResponse::StoreUnavailable();
    }
    return SignedIn(Context, SessionJson(Parent->Id, Parent->Email, Parent->FamilyId, Parent->FamilyName, Token), Token,
                    200);
}

FApiResponse Session(FServerContext& Context, FCall& Call)
{
    FTransaction Tx(Context.Pool);
    // Only the family's name is read; the parent, email and token must already be in Call. A
    // family without a row gives an empty name, not an error.
    const std::optional<std::string> Family = FamilyName(Tx, Call.FamilyId);
    if (!Tx.Commit())
    {
        return FApiResponse::StoreUnavailable();
    }
    return FApiResponse::Json(
        SessionJson(Call.ParentId, Call.ParentEmail, Call.FamilyId, Family.value_or(""), Call.SessionToken));
}

FApiResponse SignOut(FServerContext& Context, FCall& Call)
{
    FJsonFields Fields(Call.Body);
    if (!Fields.Finish())
    {
        return Refused(Fields);
    }
    FTransaction Tx(Context.Pool);
    // The row is keyed by the token's hash, so the token from the call is hashed again to find it.
    DeleteSession(Tx, HashToken(Call.SessionToken));
    if (!Tx.Commit())
    {
        return FApiResponse::StoreUnavailable();
    }
    FApiResponse Answer;
    Answer.Status = 204;
    // A lifetime of zero makes the browser drop the cookie. It is sent only after the commit, so a
    // store failure leaves the client its cookie to try again with.
    Answer.Headers.emplace_back("Set-Cookie", SessionCookie("", Context.bTls, 0));
    return Answer;
}
} // namespace SignInRoutes
