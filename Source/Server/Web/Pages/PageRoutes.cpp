// The whole surface of the parents' page, one line per route with who may call it.
#include "Web/Pages/PageHandlers.h"

const std::vector<FPageRoute>& PageRoutes()
{
    static const std::vector<FPageRoute> Routes = {
        {"GET", "/signin", EPageGuard::Open, &SignInPages::SignInForm},
        {"POST", "/signin", EPageGuard::Open, &SignInPages::SignIn},
        {"GET", "/signup", EPageGuard::Open, &SignInPages::SignUpForm},
        {"POST", "/signup", EPageGuard::Open, &SignInPages::SignUp},
        {"POST", "/signout", EPageGuard::ParentChange, &SignInPages::SignOut},
        {"GET", "/", EPageGuard::Parent, &OverviewPage::Show},
        {"POST", "/children", EPageGuard::ParentChange, &OverviewPage::AddChild},
        {"GET", "/children/(c_[0-9]+)", EPageGuard::Parent, &ChildPage::Show},
        {"POST", "/children/(c_[0-9]+)/minutes", EPageGuard::ParentChange, &ChildPage::AddMinutes},
        {"POST", "/children/(c_[0-9]+)/schedule", EPageGuard::ParentChange, &ChildPage::SaveSchedule},
        {"POST", "/children/(c_[0-9]+)/requests/([0-9]+)", EPageGuard::ParentChange, &ChildPage::AnswerRequest},
        {"POST", "/children/(c_[0-9]+)/pairing-code", EPageGuard::ParentChange, &ChildPage::PairDevice},
        {"POST", "/children/(c_[0-9]+)/devices/(d_[0-9]+)/name", EPageGuard::ParentChange, &ChildPage::RenameDevice},
        {"POST", "/children/(c_[0-9]+)/devices/(d_[0-9]+)/revoke", EPageGuard::ParentChange, &ChildPage::RevokeDevice},
    };
    return Routes;
}
