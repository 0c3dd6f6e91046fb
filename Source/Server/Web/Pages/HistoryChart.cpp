/*
 * Turns a child's history and budgets into an SVG bar chart, a legend and a table of the same
 * figures. DaysOf runs first and flattens the JSON into one record per calendar day plus a list of
 * devices; the drawing functions read only these two. A device's place in that list ties
 * everything together: it indexes each day's Minutes, picks the colour class and orders the legend
 * and the table's columns, so the list must not be reordered once the days are built. Minutes stay
 * fractional for the chart and become whole ones for the table.
 */
#include "Web/Pages/HistoryChart.h"

#include "Rules/ChildDay.h"
#include "Rules/ChildLimits.h"
#include "Web/Pages/PageLayout.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace
{
// The stylesheet's classes run from device-0 to device-5; DeviceClass starts over after that, so a
// seventh device shares the first one's colour.
constexpr int DeviceColours = 6;
// Sizes in the units of the SVG's viewBox, not in screen pixels. Left leaves room for the minute
// labels and Bottom for the day labels, so the plot itself is 660 wide and 202 high.
constexpr double Width = 720.0;
constexpr double Height = 240.0;
constexpr double Left = 60.0;
constexpr double Bottom = 28.0;
constexpr double Top = 10.0;

struct FChartDevice
{
    std::string Id;
    std::string Name;
};

struct FChartDay
{
    std::string Day;
    std::string Weekday;
    // Minutes per device, in the order of Devices.
    std::vector<double> Minutes;
    // Comes from the day's own "seconds", not from adding up Minutes.
    double Total = 0.0;
    int64_t Bonus = 0;
    std::optional<int64_t> Budget;
    // "Puzzle 10, Racing 20": each game's whole minutes, when devices named them.
    std::string Titles;
};

// The weekday's own budget goes before "every_day": with {"every_day": 60, "Saturday": 120},
// Saturday gets 120 and Monday 60. An entry that is null falls through to the next key, while 0 is
// a number and counts as a budget. With neither key there is no budget.
std::optional<int64_t> BudgetOf(const nlohmann::json& Budgets, const std::string& Weekday)
{
    for (const char* Key : {Weekday.c_str(), "every_day"})
    {
        const auto Found = Budgets.find(Key);
        if (Found != Budgets.end() && Found->is_number())
        {
            return Found->get<int64_t>();
        }
    }
    return std::nullopt;
}

// Every day from the history's first to its last, oldest first, days without play included.
std::vector<FChartDay> DaysOf(const nlohmann::json& History, const nlohmann::json& Budgets,
                              std::vector<FChartDevice>& OutDevices)
{
    // Held here: the map points into it.
    const nlohmann::json HistoryDays = History.value("days", nlohmann::json::array());
    std::map<std::string, const nlohmann::json*> ByDay;
    for (const nlohmann::json& Day : HistoryDays)
    {
        // Keyed by the day's text, which must match what DayText writes for the lookup below. Of
        // two rows for one day, the later one stays.
        ByDay[Day.value("day", "")] = &Day;
        for (const nlohmann::json& Device : Day.value("devices", nlohmann::json::array()))
        {
            const std::string Id = Device.value("device", "");
            // Adds each device once, in the order of first appearance and with the name it has
            // there. All rows are read before any day is built, because the length of this list
            // sets the size of each day's Minutes.
            if (std::none_of(OutDevices.begin(), OutDevices.end(), [&](const FChartDevice& D) { return D.Id == Id; }))
            {
                OutDevices.push_back({Id, Device.value("name", "")});
            }
        }
    }
    const std::optional<FCalendarDay> From = ParseDayText(History.value("from", ""));
    const std::optional<FCalendarDay> Until = ParseDayText(History.value("until", ""));
    std::vector<FChartDay> Days;
    // Without a readable first and last day no days are drawn, though OutDevices is already
    // filled; the drawing functions have to cope with an empty list of days.
    if (!From || !Until)
    {
        return Days;
    }
    // Counting in days since the epoch steps over the ends of months and years without special
    // cases. The last day is included, and the cap of 400 days bounds the page if the range is
    // very long.
    for (int64_t Index = From->ToDaysSinceEpoch(); Index <= Until->ToDaysSinceEpoch() && Days.size() < 400; ++Index)
    {
        const FCalendarDay Calendar = FCalendarDay::FromDaysSinceEpoch(Index);
        FChartDay Day;
        Day.Day = DayText(Calendar);
        Day.Weekday = WeekdayName(Calendar.GetDayOfWeek());
        // A zero for each device, so that Svg and Table can index Minutes on a day without play,
        // or on one where only some devices were used.
        Day.Minutes.assign(OutDevices.size(), 0.0);
        Day.Budget = BudgetOf(Budgets, Day.Weekday);
        if (const auto Found = ByDay.find(Day.Day); Found != ByDay.end())
        {
            const nlohmann::json& Row = *Found->second;
            Day.Total = Row.value("seconds", 0.0) / 60.0;
            Day.Bonus = Row.value("bonus", int64_t(0));
            for (const nlohmann::json& Title : Row.value("titles", nlohmann::json::array()))
            {
                // The separator goes before each title but the first, so nothing has to be cut off
                // at the end.
                Day.Titles += (Day.Titles.empty() ? "" : ", ") + Title.value("title", "") + " " +
                              std::to_string(WholeMinutes(Title.value("seconds", 0.0)));
            }
            for (const nlohmann::json& Device : Row.value("devices", nlohmann::json::array()))
            {
                for (size_t At = 0; At < OutDevices.size(); ++At)
                {
                    // Matched by id, since a day's row may list its devices in another order or
                    // leave some out. The += adds up a device that is listed twice.
                    if (OutDevices[At].Id == Device.value("device", ""))
                    {
                        Day.Minutes[At] += Device.value("seconds", 0.0) / 60.0;
                    }
                }
            }
        }
        Days.push_back(std::move(Day));
    }
    return Days;
}

// One decimal is fine enough for coordinates and keeps the SVG short: 94.2857 becomes "94.3",
// where std::to_string would write six decimals.
std::string Number(double Value)
{
    char Text[32];
    std::snprintf(Text, sizeof(Text), "%.1f", Value);
    return Text;
}

std::string DeviceClass(size_t Index)
{
    return "device-" + std::to_string(Index % DeviceColours);
}

// Draws grid, bars, budget lines and labels in that order; SVG paints later elements over earlier
// ones, so a budget stays visible across its bar.
void Svg(FHtmlWriter& Html, const FPageTexts& Texts, const std::vector<FChartDay>& Days, size_t NumDevices)
{
    // Starts at an hour, so a week without play still gets an axis and Scale cannot be 0. Budgets
    // count too, or a line above the tallest bar would leave the plot.
    double Peak = 60.0;
    for (const FChartDay& Day : Days)
    {
        Peak = std::max({Peak, Day.Total, static_cast<double>(Day.Budget.value_or(0))});
    }
    // Wider steps for longer days keep the number of grid lines small, and Scale is the peak
    // rounded up to a full step. A peak of 100 gives steps of 30 and a scale of 120; a peak of 130
    // gives 60 and 180.
    const double Step = Peak <= 120 ? 30.0 : Peak <= 360 ? 60.0 : 120.0;
    const double Scale = std::ceil(Peak / Step) * Step;
    const double PlotHeight = Height - Top - Bottom;
    // The width for one day: about 94 for 7 days, 22 for 30. The max avoids a division by zero
    // when there are no days.
    const double Slot = (Width - Left) / static_cast<double>(std::max<size_t>(Days.size(), 1));
    // SVG's y grows downwards, so the share of the scale is turned round: on a scale of 120, 0
    // minutes lie at 212, 60 at 111 and 120 at 10.
    auto Y = [&](double Minutes) { return Top + PlotHeight * (1.0 - Minutes / Scale); };

    Html.Open("svg", {{"class", "chart"},
                      {"viewBox", "0 0 " + Number(Width) + " " + Number(Height)},
                      {"role", "img"},
                      {"aria-labelledby", "chart-title"},
                      {"focusable", "false"}});
    Html.Element("title", {{"id", "chart-title"}}, Texts.Format("ChartTitle", {{"days", int64_t(Days.size())}}));
    // Counting in doubles is exact here, as Step and Scale are whole numbers, so the top line at
    // Scale is drawn too.
    for (double Mark = 0; Mark <= Scale; Mark += Step)
    {
        Html.Void("line", {{"class", "grid"},
                           {"x1", Number(Left)},
                           {"x2", Number(Width)},
                           {"y1", Number(Y(Mark))},
                           {"y2", Number(Y(Mark))}});
        Html.Element("text",
                     {{"class", "axis"}, {"x", Number(Left - 6)}, {"y", Number(Y(Mark) + 4)}, {"text-anchor", "end"}},
                     std::to_string(static_cast<int>(Mark)));
    }
    for (size_t Index = 0; Index < Days.size(); ++Index)
    {
        const FChartDay& Day = Days[Index];
        // The bar fills the middle 70% of its slot, with 15% free on each side.
        const double X = Left + Slot * static_cast<double>(Index) + Slot * 0.15;
        const double BarWidth = Slot * 0.7;
        double Stacked = 0.0;
        for (size_t Device = 0; Device < NumDevices; ++Device)
        {
            if (Day.Minutes[Device] <= 0.0)
            {
                continue;
            }
            // A rect's y is its upper edge, so it is placed at the minutes below it plus its own.
            // With 30 and then 20 minutes, the second part starts at 50 and reaches down to 30.
            Html.Void("rect", {{"class", "bar " + DeviceClass(Device)},
                               {"x", Number(X)},
                               {"y", Number(Y(Stacked + Day.Minutes[Device]))},
                               {"width", Number(BarWidth)},
                               {"height", Number(PlotHeight * Day.Minutes[Device] / Scale)}});
            Stacked += Day.Minutes[Device];
        }
        // Tests whether there is a budget, not its value: a budget of 0 draws a line at the foot
        // of the plot.
        if (Day.Budget)
        {
            const double BudgetY = Y(static_cast<double>(*Day.Budget));
            Html.Void("line", {{"class", "budget"},
                               {"x1", Number(X - Slot * 0.1)},
                               {"x2", Number(X + BarWidth + Slot * 0.1)},
                               {"y1", Number(BudgetY)},
                               {"y2", Number(BudgetY)}});
        }
        // Up to 7 days each get a short weekday. Longer charts label each fifth day and the last,
        // for 30 days the indexes 0, 5, 10, 15, 20, 25 and 29, so the labels do not run into each
        // other. substr(5) drops the first five characters and throws if the day's text is
        // shorter.
        if (Days.size() <= 7 || Index % 5 == 0 || Index + 1 == Days.size())
        {
            Html.Element("text",
                         {{"class", "axis"},
                          {"x", Number(X + BarWidth / 2)},
                          {"y", Number(Height - 8)},
                          {"text-anchor", "middle"}},
                         Days.size() <= 7 ? Texts.Get("Short" + Day.Weekday) : Day.Day.substr(5));
        }
    }
    Html.Close();
}

// Takes the colour class from the same index as the bars, which is what makes swatch and bar
// agree. The swatches are hidden from screen readers, as the name beside them says it all.
void Legend(FHtmlWriter& Html, const FPageTexts& Texts, const std::vector<FChartDevice>& Devices)
{
    Html.Open("ul", {{"class", "legend"}});
    for (size_t Index = 0; Index < Devices.size(); ++Index)
    {
        Html.Open("li").Element("span", {{"class", "swatch " + DeviceClass(Index)}, {"aria-hidden", "true"}}, "");
        Html.Text(Devices[Index].Name).Close();
    }
    Html.Open("li").Element("span", {{"class", "swatch budget"}, {"aria-hidden", "true"}}, "");
    Html.Text(Texts.Get("BudgetLine")).Close();
    Html.Close();
}

void Table(FHtmlWriter& Html, const FPageTexts& Texts, const std::vector<FChartDay>& Days,
           const std::vector<FChartDevice>& Devices)
{
    Html.Open("div", {{"class", "table-scroll"}});
    Html.Open("table", {{"class", "history"}});
    Html.Element("caption", Texts.Get("HistoryTable"));
    Html.Open("thead").Open("tr");
    Html.Element("th", {{"scope", "col"}}, Texts.Get("Day"));
    for (const FChartDevice& Device : Devices)
    {
        Html.Element("th", {{"scope", "col"}}, Device.Name);
    }
    for (const char* Heading : {"Total", "Titles", "Bonus", "Budget"})
    {
        Html.Element("th", {{"scope", "col"}}, Texts.Get(Heading));
    }
    Html.Close().Close();
    Html.Open("tbody");
    // Newest day first, the other way round from the chart, which runs from left to right in time.
    for (auto Day = Days.rbegin(); Day != Days.rend(); ++Day)
    {
        Html.Open("tr");
        Html.Element("th", {{"scope", "row"}}, Texts.Get(Day->Weekday) + " " + Day->Day);
        for (const double Minutes : Day->Minutes)
        {
            // WholeMinutes takes seconds, hence the way back from minutes. Each cell is made whole
            // by itself, so a row's devices may not add up exactly to its total.
            Html.Element("td", {{"class", "num"}}, std::to_string(WholeMinutes(Minutes * 60.0)));
        }
        Html.Element("td", {{"class", "num"}}, std::to_string(WholeMinutes(Day->Total * 60.0)));
        Html.Element("td", Day->Titles);
        Html.Element("td", {{"class", "num"}}, std::to_string(Day->Bonus));
        // Keeps "no budget" apart from a budget of 0, which prints as 0.
        Html.Element("td", {{"class", "num"}}, Day->Budget ? std::to_string(*Day->Budget) : Texts.Get("None"));
        Html.Close();
    }
    Html.Close().Close().Close();
}
} // namespace

void HistoryChart(FHtmlWriter& Html, const FPageTexts& Texts, const nlohmann::json& History,
                  const nlohmann::json& Child)
{
    std::vector<FChartDevice> Devices;
    // Fills Devices as well as Days, so it has to come before anything that reads Devices or its
    // size.
    const std::vector<FChartDay> Days = DaysOf(History, Child.value("budgets", nlohmann::json::object()), Devices);
    Html.Open("figure", {{"class", "chart-figure"}});
    Svg(Html, Texts, Days, Devices.size());
    Html.Open("figcaption");
    Legend(Html, Texts, Devices);
    Html.Close();
    Html.Close();
    Table(Html, Texts, Days, Devices);
}
