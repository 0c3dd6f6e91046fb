/*
 * Applies a batch of flushes inside the caller's transaction and builds the answer of each job.
 * ApplyFlushes loads the children of each family, refuses flushes with a day out of range, sorts
 * the others and sums their seconds in ordered maps, so that each total is written once and in a
 * fixed order. Answers are built after all the writes, so they show what the whole batch added.
 * Committing is left to the caller, who must replace the answers when the commit fails.
 */
#include "Routes/FlushBatch.h"

#include "Routes/RouteSupport.h"
#include "Rules/ChildDay.h"
#include "Store/PlayingRows.h"
#include "Store/RequestRows.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>

namespace
{
constexpr double SecondsPerDay = 86400.0;

using FChildrenByAccount = std::unordered_map<std::string, FChild>;

// The budget is that of Day, the day the device asked about, which need not be the child's today.
nlohmann::json SettingsJson(const FChild& Child, const FCalendarDay& Day)
{
    const FChildLimits& Limits = Child.Limits;
    const std::optional<int> Budget = BudgetOn(Limits, Day);
    // An unset limit goes out as null, which keeps it apart from a limit of 0 minutes.
    auto Optional = [](const std::optional<int>& Value) {
        return Value ? nlohmann::json(*Value) : nlohmann::json(nullptr);
    };
    return {{"limited", Limits.bLimited},
            {"budget_minutes", Optional(Budget)},
            {"weekly_minutes", Optional(Limits.WeeklyMinutes)},
            {"monthly_minutes", Optional(Limits.MonthlyMinutes)},
            {"zone", Limits.Zone},
            {"windows", WindowsToJson(Limits.Windows)},
            {"day_starts_at", FLocalCalendar::TimeOfDayText(Limits.DayStartsAtMinutes).ToUtf8().Get()},
            {"week_starts_on", WeekdayName(Limits.WeekStartsOn)},
            {"language", Child.Language}};
}

// Day's [{"title": ..., "seconds": ...}] from Titles at Next on; both go newest day first, so one
// walk over Titles serves every recent day.
nlohmann::json TitlesOf(const std::vector<FTitleDayRow>& Titles, const std::string& Day, size_t& Next)
{
    nlohmann::json Shares = nlohmann::json::array();
    // Days compare as text, since YYYY-MM-DD sorts by date. Next stops at the first row older than
    // Day and waits there for the next call. With title rows of the 5th, 5th and 3rd, the 5th
    // takes two and leaves Next at 2, the 4th takes none and leaves it there, and the 3rd takes
    // the last.
    for (; Next < Titles.size() && Titles[Next].Day >= Day; ++Next)
    {
        if (Titles[Next].Day == Day)
        {
            Shares.push_back({{"title", Titles[Next].Title}, {"seconds", Titles[Next].Seconds}});
        }
    }
    return Shares;
}

nlohmann::json UserJson(FTransaction& Tx, const FFlushJob& Job, const FChild& Child, const FFlushRead& Read)
{
    const std::vector<FDayRow> Recent = LatestDays(Tx, Child.Id, RecentDayCount);
    const FChildStanding Standing = StandingOf(Child.Limits, Job.Now, Recent);
    // The day asked for is nearly always among the latest (today): no second query for it then.
    const auto Latest =
        std::find_if(Recent.begin(), Recent.end(), [&Read](const FDayRow& Row) { return Row.Day == Read.Day; });
    const FDayRow Day = Latest != Recent.end() ? *Latest : DayOf(Tx, Child.Id, Read.Day);
    // Recent goes newest first, so back() is the oldest day shown and the titles reach just as
    // far. The test for empty must come before back().
    const std::vector<FTitleDayRow> Titles = Read.bTitleHistory && !Recent.empty()
                                                 ? TitleDaysFrom(Tx, Child.Id, Recent.back().Day)
                                                 : std::vector<FTitleDayRow>();
    size_t NextTitle = 0;
    nlohmann::json RecentJson = nlohmann::json::array();
    for (const FDayRow& Row : Recent)
    {
        nlohmann::json Entry = DayRowJson(Row);
        if (Read.bTitleHistory)
        {
            Entry["titles"] = TitlesOf(Titles, Row.Day, NextTitle);
        }
        RecentJson.push_back(std::move(Entry));
    }
    nlohmann::json Requests = nlohmann::json::array();
    // Looks a day back, so the device also sees requests answered within the last 24 hours and not
    // just the pending ones.
    for (const FRequestRow& Request : DeviceRequests(Tx, Job.DeviceId, Child.Id, Job.Now - SecondsPerDay))
    {
        Requests.push_back(RequestJson(Request));
    }
    const nlohmann::json Left =
        Standing.Left.Minutes ? nlohmann::json(Standing.Left.Minutes.GetValue()) : nlohmann::json(nullptr);
    // "today" follows the child's calendar at Job.Now, while "settings" and "day" follow the day
    // asked for, so they can differ around midnight. "latest" falls back to that day when there
    // are no recent rows. ReadAccountDay has checked the day, so ParseDayText can be dereferenced.
    nlohmann::json User = {{"account", Read.Account},
                           {"known", true},
                           {"today", DayText(Standing.Today)},
                           {"settings", SettingsJson(Child, *ParseDayText(Read.Day))},
                           {"day", DayRowJson(Day)},
                           {"latest", DayRowJson(Recent.empty() ? Day : Recent.front())},
                           {"recent", RecentJson},
                           {"minutes_left", Left},
                           {"window", WindowJson(Standing)},
                           {"requests", Requests}};
    if (Read.Title)
    {
        User["title_seconds"] = TitleSecondsOn(Tx, Child.Id, Read.Day, *Read.Title);
    }
    return User;
}

// The first increment whose day is more than two days from its child's today, if any.
std::optional<size_t> DayTooFar(const FFlushJob& Job, const FChildrenByAccount& Children)
{
    for (size_t Index = 0; Index < Job.Flush.Increments.size(); ++Index)
    {
        const FFlushIncrement& Increment = Job.Flush.Increments[Index];
        const auto Child = Children.find(Increment.Account);
        // An account outside the family has no calendar to measure against; its seconds are left
        // out later too.
        if (Child == Children.end())
        {
            continue;
        }
        const int64_t Today = TodayOf(Child->second.Limits, Job.Now).ToDaysSinceEpoch();
        const int64_t Day = ParseDayText(Increment.Day)->ToDaysSinceEpoch();
        // Both ends are allowed: with a limit of 2 and today as day 100, days 98 to 102 pass and
        // 97 or 103 is too far.
        if (Day < Today - MaxDaysFromToday || Day > Today + MaxDaysFromToday)
        {
            return Index;
        }
    }
    return std::nullopt;
}
} // namespace

// Leaves an Answer in each job: a refused one gets it at once, the others at the end. Tx is
// neither committed nor checked for failure here.
void ApplyFlushes(FTransaction& Tx, const std::vector<FFlushJob*>& Jobs)
{
    // Each family's children once per batch.
    std::map<int64_t, FChildrenByAccount> Families;
    std::vector<FFlushJob*> Counted;
    for (FFlushJob* Job : Jobs)
    {
        auto [Family, bNew] = Families.try_emplace(Job->FamilyId);
        if (bNew)
        {
            for (FChild& Child : FamilyChildren(Tx, Job->FamilyId))
            {
                // The pair builds its key before its value, so Account is copied before Child is
                // moved from.
                Family->second.emplace(Child.Account, std::move(Child));
            }
        }
        // One day too far refuses the whole flush but not the rest of the batch. Its sequence is
        // not advanced either, as the job never reaches Counted.
        if (const std::optional<size_t> Index = DayTooFar(*Job, Family->second))
        {
            const std::string Field = "increments[" + std::to_string(*Index) + "].day";
            Job->Answer = FApiResponse::Error(400, Field + " is more than two days from the server's day", Field);
            continue;
        }
        Counted.push_back(Job);
    }
    // Besides the lock order, this makes sequences of one session rise within the batch, so 7 is
    // advanced to before 8 whichever arrived first.
    std::sort(Counted.begin(), Counted.end(), [](const FFlushJob* A, const FFlushJob* B) {
        return std::tie(A->DeviceId, A->Flush.Session, A->Flush.Sequence) <
               std::tie(B->DeviceId, B->Flush.Session, B->Flush.Sequence);
    });
    // A std::map is walked in key order, which gives the lock order FlushBatch.h promises; an
    // unordered map would break it. Seconds of equal keys add up: 30 and 45 for one child and day
    // become a single write of 75.
    std::map<std::tuple<int64_t, std::string>, double> DaySeconds;
    std::map<std::tuple<int64_t, std::string, std::string, int64_t>, double> DeviceDaySeconds;
    // When each device last counted each child's play (the parents' page's "playing now").
    std::map<std::tuple<int64_t, int64_t>, double> PlayedAt;
    for (const FFlushJob* Job : Counted)
    {
        // A flush whose sequence does not advance adds no seconds, but it stays in Counted, so its
        // device is still touched and its reads are answered.
        if (!AdvanceFlushSequence(Tx, Job->DeviceId, Job->Flush.Session, Job->Flush.Sequence))
        {
            continue;
        }
        const FChildrenByAccount& Children = Families[Job->FamilyId];
        for (const FFlushIncrement& Increment : Job->Flush.Increments)
        {
            const auto Child = Children.find(Increment.Account);
            // Zero seconds are skipped, so an idle flush neither writes a day nor marks the child
            // as playing.
            if (Child != Children.end() && Increment.Seconds > 0.0)
            {
                DaySeconds[{Child->second.Id, Increment.Day}] += Increment.Seconds;
                DeviceDaySeconds[{Child->second.Id, Increment.Day, Increment.Title, Job->DeviceId}] +=
                    Increment.Seconds;
                double& At = PlayedAt[{Child->second.Id, Job->DeviceId}];
                // Jobs are sorted by session and sequence, not by time, so a later one may carry
                // an earlier Now.
                At = std::max(At, Job->Now);
            }
        }
    }
    for (const auto& [Key, Seconds] : DaySeconds)
    {
        AddDaySeconds(Tx, std::get<0>(Key), std::get<1>(Key), Seconds);
    }
    for (const auto& [Key, Seconds] : DeviceDaySeconds)
    {
        // The key runs child, day, title, device for the lock order, while the call takes the
        // device second.
        AddDeviceDaySeconds(Tx, std::get<0>(Key), std::get<3>(Key), std::get<1>(Key), std::get<2>(Key), Seconds);
    }
    for (const auto& [Key, At] : PlayedAt)
    {
        MarkPlaying(Tx, std::get<0>(Key), std::get<1>(Key), At);
    }
    // Counted is still sorted by device, so these rows are locked in rising order too.
    for (FFlushJob* Job : Counted)
    {
        TouchDevice(Tx, Job->DeviceId, Job->Now);
    }
    for (FFlushJob* Job : Counted)
    {
        const FChildrenByAccount& Children = Families[Job->FamilyId];
        nlohmann::json Users = nlohmann::json::array();
        for (const FFlushRead& Read : Job->Flush.Reads)
        {
            const auto Child = Children.find(Read.Account);
            // An unknown account is answered with known as false and does not fail the other reads
            // of the flush.
            Users.push_back(Child == Children.end() ? nlohmann::json{{"account", Read.Account}, {"known", false}}
                                                    : UserJson(Tx, *Job, Child->second, Read));
        }
        Job->Answer = FApiResponse::Json({{"now", Job->Now}, {"users", Users}});
    }
}
