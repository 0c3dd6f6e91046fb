// The whole surface of the API, one line per route with who may call it.
#include "Routes/Handlers.h"

// Mount registers one httplib handler per entry and keeps a reference to it, so the vector must
// stay static and unchanged after its first use. In the parents' part, routes that only read are
// GET with Parent, and those that change something take ParentChange, which also asks for the CSRF
// token; a new route should follow the same split.
const std::vector<FRoute>& ApiRoutes()
{
    // Each ([^/]+) captures exactly one path segment for FCall::Args. As it cannot cross a slash,
    // "/v1/children/abc/history" does not match "/v1/children/([^/]+)", and the order of the
    // entries does not decide between them.
    static const std::vector<FRoute> Routes = {
        // Devices.
        {"POST", "/v1/devices/pair", EGuard::Open, &DeviceRoutes::Pair},
        {"GET", "/v1/device/children", EGuard::Device, &DeviceRoutes::Children},
        {"POST", "/v1/device/flush", EGuard::Device, &DeviceRoutes::Flush},
        {"POST", "/v1/device/requests", EGuard::Device, &DeviceRoutes::AskForTime},
        // Signing in.
        {"POST", "/v1/signup", EGuard::Open, &SignInRoutes::SignUp},
        {"POST", "/v1/session", EGuard::Open, &SignInRoutes::SignIn},
        {"GET", "/v1/session", EGuard::Parent, &SignInRoutes::Session},
        {"DELETE", "/v1/session", EGuard::ParentChange, &SignInRoutes::SignOut},
        // Parents: children.
        {"GET", "/v1/children", EGuard::Parent, &ChildRoutes::List},
        {"POST", "/v1/children", EGuard::ParentChange, &ChildRoutes::Create},
        {"GET", "/v1/children/([^/]+)", EGuard::Parent, &ChildRoutes::Get},
        {"PATCH", "/v1/children/([^/]+)", EGuard::ParentChange, &ChildRoutes::Edit},
        {"POST", "/v1/children/([^/]+)/bonus", EGuard::ParentChange, &ChildRoutes::GrantMinutes},
        {"GET", "/v1/children/([^/]+)/history", EGuard::Parent, &ChildRoutes::History},
        // Parents: requests for more time.
        {"GET", "/v1/requests", EGuard::Parent, &RequestRoutes::List},
        {"POST", "/v1/requests/([^/]+)/answer", EGuard::ParentChange, &RequestRoutes::Answer},
        // Parents: devices.
        {"POST", "/v1/pairing-codes", EGuard::ParentChange, &FamilyDeviceRoutes::MakePairingCode},
        {"GET", "/v1/devices", EGuard::Parent, &FamilyDeviceRoutes::List},
        {"PATCH", "/v1/devices/([^/]+)", EGuard::ParentChange, &FamilyDeviceRoutes::Rename},
        {"POST", "/v1/devices/([^/]+)/revoke", EGuard::ParentChange, &FamilyDeviceRoutes::Revoke},
        // Parents: the audit log.
        {"GET", "/v1/audit", EGuard::Parent, &AuditRoutes::List},
    };
    return Routes;
}
