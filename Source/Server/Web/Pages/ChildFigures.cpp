/*
 * Turns the API's JSON of a child into plain figures, and the figures into the page's words. Of
 * reads each key with a default, so an absent one does not stop the page. LeftText and PlayingText
 * choose their wording by which figures are set, and MinutesText is the common form of a number of
 * minutes.
 */
#include "Web/Pages/ChildFigures.h"

#include "Web/Pages/PageLayout.h"

namespace
{
// Unset stands for absent, null or not a number, which keeps these apart from a real 0: a budget
// of 0 is still a budget.
std::optional<int64_t> OptionalNumber(const nlohmann::json& Object, const char* Key)
{
    const auto Found = Object.find(Key);
    return Found != Object.end() && Found->is_number() ? std::optional<int64_t>(Found->get<int64_t>()) : std::nullopt;
}

double Seconds(const nlohmann::json& Object, const char* Key)
{
    const auto Found = Object.find(Key);
    return Found != Object.end() && Found->is_number() ? Found->get<double>() : 0.0;
}
} // namespace

FChildFigures FChildFigures::Of(const nlohmann::json& Child)
{
    FChildFigures Figures;
    Figures.Id = Child.value("id", "");
    Figures.Name = Child.value("name", "");
    Figures.Zone = Child.value("zone", "UTC");
    const nlohmann::json Today = Child.value("today", nlohmann::json::object());
    Figures.PlayedTodayMinutes = WholeMinutes(Seconds(Today, "seconds"));
    Figures.BonusToday = OptionalNumber(Today, "bonus").value_or(0);
    Figures.BudgetToday = OptionalNumber(Today, "budget_minutes");
    Figures.MinutesLeft = OptionalNumber(Child, "minutes_left");
    Figures.bLimited = Child.value("limited", true);
    // The inner value call needs an object, hence the empty one as default; a child without a
    // window then counts as not closed.
    Figures.bWindowClosed = Child.value("window", nlohmann::json::object()).value("state", "") == "closed";
    Figures.WeekMinutes = WholeMinutes(Seconds(Child.value("week", nlohmann::json::object()), "seconds"));
    const nlohmann::json Playing = Child.value("playing", nlohmann::json::array());
    if (Playing.is_array() && !Playing.empty())
    {
        // Only the first device is named, even when the list holds more.
        Figures.PlayingOn = Playing.front().value("name", "");
    }
    return Figures;
}

std::string MinutesText(const FPageTexts& Texts, int64_t Minutes)
{
    return Texts.Format("Minutes", {{"minutes", Minutes}});
}

std::string LeftText(const FPageTexts& Texts, const FChildFigures& Figures)
{
    // Must come first: the lines below dereference MinutesLeft, which this test has then found
    // set.
    if (!Figures.bLimited || !Figures.MinutesLeft)
    {
        return Texts.Get("NoLimit");
    }
    if (Figures.bWindowClosed)
    {
        return Texts.Format("LeftButNotNow", {{"minutes", *Figures.MinutesLeft}});
    }
    return MinutesText(Texts, *Figures.MinutesLeft);
}

std::string PlayingText(const FPageTexts& Texts, const FChildFigures& Figures)
{
    return Figures.PlayingOn ? Texts.Format("PlayingOn", {{"device", *Figures.PlayingOn}}) : Texts.Get("NotPlaying");
}
