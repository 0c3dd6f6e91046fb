/*
 * Maps children and their counted days between table rows, structs and the API's JSON. A child row
 * passes through ChildOf on the way in and ChildParams on the way out, both of which rely on the
 * column order of the statements. Seconds live in two tables, one total per child and day and one
 * split by title and device, and the additions are made inside the database. No state is kept
 * here: each query runs in the transaction passed in, so the caller decides what commits together.
 */
#include "Store/ChildRows.h"

#include "PlayTimeLedgerDay.h"
#include "Strings/StrictValueParse.h"

#include <limits>
#include <string_view>

namespace
{
// ChildOf reads these columns by position, 0 to 12. A column added or moved here has to be moved
// there too; sharing one list keeps the three SELECTs alike.
#define PTL_CHILD_COLUMNS                                                                                              \
    "id, family_id, name, account, language, zone, day_starts_at, week_starts_on, limited, budgets, windows, "         \
    "weekly_minutes, monthly_minutes"
constexpr FSql FindChildSql{"child_find",
                            "SELECT " PTL_CHILD_COLUMNS " FROM children WHERE id = ?2 AND family_id = ?1"};
constexpr FSql FindByAccountSql{"child_by_account",
                                "SELECT " PTL_CHILD_COLUMNS " FROM children WHERE family_id = ?1 AND account = ?2"};
constexpr FSql FamilyChildrenSql{"children_of_family",
                                 "SELECT " PTL_CHILD_COLUMNS " FROM children WHERE family_id = ?1 ORDER BY id"};
#undef PTL_CHILD_COLUMNS
// A taken account makes DO NOTHING return no id instead of failing the statement. On PostgreSQL a
// failed statement would leave the rest of the transaction unusable.
constexpr FSql InsertChildSql{
    "child_insert",
    "INSERT INTO children (family_id, name, account, language, zone, day_starts_at, week_starts_on, limited, budgets, "
    "windows, weekly_minutes, monthly_minutes) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12) "
    "ON CONFLICT (family_id, account) DO NOTHING RETURNING id"};
// The child's own id is left out, so saving a child with its account unchanged isn't taken for a
// clash.
constexpr FSql AccountTakenSql{"child_account_taken",
                               "SELECT 1 FROM children WHERE family_id = ?1 AND account = ?2 AND id <> ?3"};
// ?1 and ?2 only select the row; the values from ?3 on follow the order of ChildParams.
constexpr FSql UpdateChildSql{
    "child_update",
    "UPDATE children SET name = ?3, account = ?4, language = ?5, zone = ?6, day_starts_at = ?7, week_starts_on = ?8, "
    "limited = ?9, budgets = ?10, windows = ?11, weekly_minutes = ?12, monthly_minutes = ?13 "
    "WHERE id = ?2 AND family_id = ?1"};
constexpr FSql LatestDaysSql{"days_latest",
                             "SELECT day, seconds, bonus FROM days WHERE child_id = ?1 ORDER BY day DESC LIMIT ?2"};
constexpr FSql DaysBetweenSql{"days_between", "SELECT day, seconds, bonus FROM days WHERE child_id = ?1 AND day >= ?2 "
                                              "AND day <= ?3 ORDER BY day DESC"};
// Grouping by day and device folds the titles together: 300 s of one title and 200 s of another on
// the same device and day come back as one row of 500.
constexpr FSql DeviceDaysSql{
    "device_days_between", "SELECT dd.day, dd.device_id, d.name, sum(dd.seconds) FROM device_title_days dd "
                           "JOIN devices d ON d.id = dd.device_id WHERE dd.child_id = ?1 AND dd.day >= ?2 "
                           "AND dd.day <= ?3 GROUP BY dd.day, dd.device_id, d.name ORDER BY dd.day DESC, dd.device_id"};
// A sum over no rows is NULL, so coalesce turns a title that wasn't played that day into 0.
constexpr FSql TitleDaySql{
    "title_day",
    "SELECT coalesce(sum(seconds), 0) FROM device_title_days WHERE child_id = ?1 AND day = ?2 AND title = ?3"};
// Rows with the empty title are left out, so these sums can be lower than the day's seconds in the
// days table.
constexpr FSql TitleDaysSql{"title_days_since",
                            "SELECT day, title, sum(seconds) FROM device_title_days WHERE child_id = ?1 AND day >= ?2 "
                            "AND title <> '' GROUP BY day, title ORDER BY day DESC, title"};
constexpr FSql DayOfSql{"day_of", "SELECT day, seconds, bonus FROM days WHERE child_id = ?1 AND day = ?2"};
// The addition happens in the statement itself, not by reading and writing back, so there is no
// old total to overwrite another flush with: a stored 600 and a new 10 give 610. A day's first
// seconds create its row with bonus 0.
constexpr FSql AddSecondsSql{"days_add_seconds",
                             "INSERT INTO days (child_id, day, seconds, bonus) VALUES (?1, ?2, ?3, 0) "
                             "ON CONFLICT (child_id, day) DO UPDATE SET seconds = days.seconds + excluded.seconds"};
constexpr FSql AddDeviceSecondsSql{"device_title_days_add_seconds",
                                   "INSERT INTO device_title_days (child_id, day, title, device_id, seconds) "
                                   "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (child_id, day, title, device_id) "
                                   "DO UPDATE SET seconds = device_title_days.seconds + excluded.seconds"};
// The CASE holds the sum between -?4 and ?4. If ?4 were 100, a stored 90 plus 20 would give 100,
// and -90 minus 20 would give -100. Only the update branch does this; the inserted value goes in
// unclamped.
constexpr FSql AddBonusSql{
    "days_add_bonus",
    "INSERT INTO days (child_id, day, seconds, bonus) VALUES (?1, ?2, 0, ?3) ON CONFLICT (child_id, day) DO UPDATE "
    "SET bonus = CASE WHEN days.bonus + excluded.bonus > ?4 THEN ?4 WHEN days.bonus + excluded.bonus < -?4 THEN -?4 "
    "ELSE days.bonus + excluded.bonus END RETURNING bonus"};

// Builds a child from a row of the shared column list; the indexes below are positions in that
// list.
FChild ChildOf(const FSqlRow& Row)
{
    FChild Child;
    Child.Id = Row.Int(0);
    Child.FamilyId = Row.Int(1);
    Child.Name = Row.Text(2);
    Child.Account = Row.Text(3);
    Child.Language = Row.Text(4);
    FChildLimits& Limits = Child.Limits;
    Limits.Zone = Row.Text(5);
    Limits.DayStartsAtMinutes = static_cast<int>(Row.Int(6));
    // The remainder folds a number past the week's end back into 0 to 6: 7 reads as 0 and 9 as 2.
    Limits.WeekStartsOn = static_cast<EDayOfWeek>(Row.Int(7) % 7);
    Limits.bLimited = Row.Int(8) != 0;
    // The store holds what the API checked; a row spoilt by hand reads as no budget and any hour.
    const nlohmann::json Budgets = nlohmann::json::parse(Row.Text(9), nullptr, false);
    // Text that doesn't parse gives a discarded value, which is no object, so the object checks
    // below put Empty in its place.
    const nlohmann::json Windows = nlohmann::json::parse(Row.Text(10), nullptr, false);
    const nlohmann::json Empty = nlohmann::json::object();
    // The readers need somewhere to report to, but nothing looks at it afterwards: a stored plan
    // they refuse falls back to the default without an error.
    FJsonFields Ignored(Empty);
    Limits.Budgets =
        BudgetsFromJson(Budgets.is_object() ? Budgets : Empty, Ignored, "budgets").value_or(FChildBudgets());
    Limits.Windows = WindowsFromJson(Windows.is_object() ? Windows : Empty, Ignored, "windows")
                         .value_or(FPlayTimeLedgerWindowPlan());
    const auto Weekly = Row.OptionalInt(11);
    const auto Monthly = Row.OptionalInt(12);
    // NULL stays unset rather than turning into 0, so a missing limit and a limit of zero minutes
    // remain different.
    Limits.WeeklyMinutes = Weekly ? std::optional<int>(static_cast<int>(*Weekly)) : std::nullopt;
    Limits.MonthlyMinutes = Monthly ? std::optional<int>(static_cast<int>(*Monthly)) : std::nullopt;
    return Child;
}

FSqlParam OptionalParam(const std::optional<int>& Value)
{
    return Value ? FSqlParam(int64_t(*Value)) : FSqlParam(nullptr);
}

// The values both writing statements share, without the ids, which the callers put in front.
// InsertChild adds one, so these become ?2 to ?12; UpdateChild adds two, so they become ?3 to ?13.
// A change of order here must be made in both statements.
std::vector<FSqlParam> ChildParams(const FChild& Child)
{
    const FChildLimits& Limits = Child.Limits;
    return {Child.Name,
            Child.Account,
            Child.Language,
            Limits.Zone,
            int64_t(Limits.DayStartsAtMinutes),
            int64_t(static_cast<int>(Limits.WeekStartsOn)),
            int64_t(Limits.bLimited ? 1 : 0),
            BudgetsToJson(Limits.Budgets).dump(),
            WindowsToJson(Limits.Windows).dump(),
            OptionalParam(Limits.WeeklyMinutes),
            OptionalParam(Limits.MonthlyMinutes)};
}

// Expects day, seconds and bonus in that order, as LatestDaysSql, DaysBetweenSql and DayOfSql
// select them. The row order is kept.
std::vector<FDayRow> DaysOf(const std::vector<FSqlRow>& Rows)
{
    std::vector<FDayRow> Days;
    for (const FSqlRow& Row : Rows)
    {
        Days.push_back(FDayRow{Row.Text(0), Row.Double(1), static_cast<int>(Row.Int(2))});
    }
    return Days;
}
} // namespace

std::optional<FChild> FindChild(FTransaction& Tx, int64_t FamilyId, int64_t ChildId)
{
    // The family is part of the condition, so an id belonging to another family reads as not
    // found.
    const auto Row = Tx.QueryOne(FindChildSql, {FamilyId, ChildId});
    return Row ? std::optional<FChild>(ChildOf(*Row)) : std::nullopt;
}

std::optional<FChild> FindChildByAccount(FTransaction& Tx, int64_t FamilyId, const std::string& Account)
{
    const auto Row = Tx.QueryOne(FindByAccountSql, {FamilyId, Account});
    return Row ? std::optional<FChild>(ChildOf(*Row)) : std::nullopt;
}

std::vector<FChild> FamilyChildren(FTransaction& Tx, int64_t FamilyId)
{
    std::vector<FChild> Children;
    for (const FSqlRow& Row : Tx.Query(FamilyChildrenSql, {FamilyId}))
    {
        Children.push_back(ChildOf(Row));
    }
    return Children;
}

std::optional<int64_t> InsertChild(FTransaction& Tx, const FChild& Child)
{
    std::vector<FSqlParam> Params = ChildParams(Child);
    // The family goes to the front to become ?1. Child.Id isn't used: the database assigns the id
    // and returns it.
    Params.insert(Params.begin(), Child.FamilyId);
    const auto Row = Tx.QueryOne(InsertChildSql, Params);
    return Row ? std::optional<int64_t>(Row->Int(0)) : std::nullopt;
}

bool UpdateChild(FTransaction& Tx, const FChild& Child)
{
    // Asked before writing, because the pair of family and account is unique: an UPDATE running
    // into that would fail as a statement instead of giving a plain false.
    if (Tx.QueryOne(AccountTakenSql, {Child.FamilyId, Child.Account, Child.Id}))
    {
        return false;
    }
    std::vector<FSqlParam> Params = ChildParams(Child);
    Params.insert(Params.begin(), {Child.FamilyId, Child.Id});
    // The result isn't looked at, so true means the account was free, not that a row with this id
    // and family existed.
    Tx.Query(UpdateChildSql, Params);
    return true;
}

std::vector<FDayRow> LatestDays(FTransaction& Tx, int64_t ChildId, int Limit)
{
    return DaysOf(Tx.Query(LatestDaysSql, {ChildId, int64_t(Limit)}));
}

std::vector<FDayRow> DaysBetween(FTransaction& Tx, int64_t ChildId, const std::string& From, const std::string& Until)
{
    return DaysOf(Tx.Query(DaysBetweenSql, {ChildId, From, Until}));
}

std::vector<FDeviceDayRow> DeviceDaysBetween(FTransaction& Tx, int64_t ChildId, const std::string& From,
                                             const std::string& Until)
{
    std::vector<FDeviceDayRow> Days;
    for (const FSqlRow& Row : Tx.Query(DeviceDaysSql, {ChildId, From, Until}))
    {
        Days.push_back(FDeviceDayRow{Row.Text(0), Row.Int(1), Row.Text(2), Row.Double(3)});
    }
    return Days;
}

FDayRow DayOf(FTransaction& Tx, int64_t ChildId, const std::string& Day)
{
    const std::vector<FDayRow> Days = DaysOf(Tx.Query(DayOfSql, {ChildId, Day}));
    // A day without a row comes back as the asked day with zero seconds and no bonus, so callers
    // need no case for it. Nothing is inserted.
    return Days.empty() ? FDayRow{Day, 0.0, 0} : Days.front();
}

void AddDaySeconds(FTransaction& Tx, int64_t ChildId, const std::string& Day, double Seconds)
{
    // Touches the day's total only. The split by device and title is written by
    // AddDeviceDaySeconds, so a caller needs both calls, in one transaction, for the two tables to
    // agree.
    Tx.Query(AddSecondsSql, {ChildId, Day, Seconds});
}

void AddDeviceDaySeconds(FTransaction& Tx, int64_t ChildId, int64_t DeviceId, const std::string& Day,
                         const std::string& Title, double Seconds)
{
    // The statement takes the title before the device, unlike the order of this function's
    // arguments.
    Tx.Query(AddDeviceSecondsSql, {ChildId, Day, Title, DeviceId, Seconds});
}

double TitleSecondsOn(FTransaction& Tx, int64_t ChildId, const std::string& Day, const std::string& Title)
{
    const auto Row = Tx.QueryOne(TitleDaySql, {ChildId, Day, Title});
    return Row ? Row->Double(0) : 0.0;
}

std::vector<FTitleDayRow> TitleDaysFrom(FTransaction& Tx, int64_t ChildId, const std::string& From)
{
    std::vector<FTitleDayRow> Days;
    for (const FSqlRow& Row : Tx.Query(TitleDaysSql, {ChildId, From}))
    {
        Days.push_back(FTitleDayRow{Row.Text(0), Row.Text(1), Row.Double(2)});
    }
    return Days;
}

int AddBonusMinutes(FTransaction& Tx, int64_t ChildId, const std::string& Day, int Minutes)
{
    // The limit travels as ?4, and RETURNING gives the bonus after clamping, which can be less
    // than the old bonus plus Minutes.
    const auto Row =
        Tx.QueryOne(AddBonusSql, {ChildId, Day, int64_t(Minutes), int64_t(FPlayTimeLedgerDay::MaxBonusMinutes)});
    // A new row takes Minutes as it is; the caller keeps Minutes within a day's.
    return Row ? static_cast<int>(Row->Int(0)) : 0;
}

nlohmann::json ChildJson(const FChild& Child)
{
    const FChildLimits& Limits = Child.Limits;
    // An unset limit is written as null, so the key is present either way.
    auto Optional = [](const std::optional<int>& Value) {
        return Value ? nlohmann::json(*Value) : nlohmann::json(nullptr);
    };
    // The id leaves in its "c_" form, which ParseKey turns back into a number. The time of day and
    // the weekday go out as text, not as the numbers the table holds.
    return {{"id", ChildKey(Child.Id)},
            {"name", Child.Name},
            {"account", Child.Account},
            {"language", Child.Language},
            {"zone", Limits.Zone},
            {"day_starts_at", FLocalCalendar::TimeOfDayText(Limits.DayStartsAtMinutes).ToUtf8().Get()},
            {"week_starts_on", WeekdayName(Limits.WeekStartsOn)},
            {"limited", Limits.bLimited},
            {"budgets", BudgetsToJson(Limits.Budgets)},
            {"windows", WindowsToJson(Limits.Windows)},
            {"weekly_minutes", Optional(Limits.WeeklyMinutes)},
            {"monthly_minutes", Optional(Limits.MonthlyMinutes)}};
}

std::string ChildKey(int64_t Id)
{
    return "c_" + std::to_string(Id);
}

// Takes the prefix letter, an underscore and a positive number, so with prefix 'c' both "d_7" and
// "c_0" are refused.
std::optional<int64_t> ParseKey(const std::string& Text, char Prefix)
{
    // Three characters is the shortest key, such as "c_1". Twenty leave 18 for the number, one
    // fewer than the largest int64_t has, so an id of 19 digits is refused here.
    if (Text.size() < 3 || Text.size() > 20 || Text[0] != Prefix || Text[1] != '_')
    {
        return std::nullopt;
    }
    int64_t Id = 0;
    if (!FStrictValueParse::Int64(std::string_view(Text).substr(2), 1, std::numeric_limits<int64_t>::max(), Id))
    {
        return std::nullopt;
    }
    return Id;
}
