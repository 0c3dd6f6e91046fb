// The handlers of the route table (ApiRoutes.cpp), by area. Each reads its body strictly, works in
// one transaction on the caller's family only, and writes the audit row of a parent's change in it.
#pragma once

#include "Http/RouteTable.h"

namespace DeviceRoutes
{
FApiResponse Pair(FServerContext& Context, FCall& Call);
FApiResponse Children(FServerContext& Context, FCall& Call);
FApiResponse Flush(FServerContext& Context, FCall& Call);
FApiResponse AskForTime(FServerContext& Context, FCall& Call);
} // namespace DeviceRoutes

namespace SignInRoutes
{
FApiResponse SignUp(FServerContext& Context, FCall& Call);
FApiResponse SignIn(FServerContext& Context, FCall& Call);
FApiResponse Session(FServerContext& Context, FCall& Call);
FApiResponse SignOut(FServerContext& Context, FCall& Call);
} // namespace SignInRoutes

namespace ChildRoutes
{
FApiResponse List(FServerContext& Context, FCall& Call);
FApiResponse Get(FServerContext& Context, FCall& Call);
FApiResponse Create(FServerContext& Context, FCall& Call);
FApiResponse Edit(FServerContext& Context, FCall& Call);
FApiResponse GrantMinutes(FServerContext& Context, FCall& Call);
FApiResponse History(FServerContext& Context, FCall& Call);
} // namespace ChildRoutes

namespace RequestRoutes
{
FApiResponse List(FServerContext& Context, FCall& Call);
FApiResponse Answer(FServerContext& Context, FCall& Call);
} // namespace RequestRoutes

namespace FamilyDeviceRoutes
{
FApiResponse MakePairingCode(FServerContext& Context, FCall& Call);
FApiResponse List(FServerContext& Context, FCall& Call);
FApiResponse Rename(FServerContext& Context, FCall& Call);
FApiResponse Revoke(FServerContext& Context, FCall& Call);
} // namespace FamilyDeviceRoutes

namespace AuditRoutes
{
FApiResponse List(FServerContext& Context, FCall& Call);
} // namespace AuditRoutes
