// The handlers of the page's route table (PageRoutes.cpp), by page.
#pragma once

#include "Web/Pages/PageRoutes.h"

namespace SignInPages
{
FPageAnswer SignInForm(FServerContext& Context, FPageCall& Call);
FPageAnswer SignIn(FServerContext& Context, FPageCall& Call);
FPageAnswer SignUpForm(FServerContext& Context, FPageCall& Call);
FPageAnswer SignUp(FServerContext& Context, FPageCall& Call);
FPageAnswer SignOut(FServerContext& Context, FPageCall& Call);
} // namespace SignInPages

namespace OverviewPage
{
FPageAnswer Show(FServerContext& Context, FPageCall& Call);
FPageAnswer AddChild(FServerContext& Context, FPageCall& Call);
} // namespace OverviewPage

namespace ChildPage
{
FPageAnswer Show(FServerContext& Context, FPageCall& Call);
FPageAnswer AddMinutes(FServerContext& Context, FPageCall& Call);
FPageAnswer SaveSchedule(FServerContext& Context, FPageCall& Call);
FPageAnswer AnswerRequest(FServerContext& Context, FPageCall& Call);
FPageAnswer PairDevice(FServerContext& Context, FPageCall& Call);
FPageAnswer RenameDevice(FServerContext& Context, FPageCall& Call);
FPageAnswer RevokeDevice(FServerContext& Context, FPageCall& Call);
} // namespace ChildPage
