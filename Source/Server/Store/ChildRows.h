// The family store's children and their days: the seconds all the family's devices counted and the
// parents' bonus (a cut when negative) per child and day, and per device and title (the game a
// device counted for; "" for seconds counted before titles were kept) for the history and the caps
// of a title.
#pragma once

#include "Rules/ChildLimits.h"
#include "Rules/ChildStanding.h"
#include "Store/Transaction.h"

#include <optional>
#include <string>
#include <vector>

struct FChild
{
    int64_t Id = 0;
    int64_t FamilyId = 0;
    std::string Name;
    std::string Account;
    std::string Language;
    FChildLimits Limits;
};

struct FDeviceDayRow
{
    std::string Day;
    int64_t DeviceId = 0;
    std::string DeviceName;
    double Seconds = 0.0;
};

// One title's seconds of a child's day, across the family's devices.
struct FTitleDayRow
{
    std::string Day;
    std::string Title;
    double Seconds = 0.0;
};

std::optional<FChild> FindChild(FTransaction& Tx, int64_t FamilyId, int64_t ChildId);
std::optional<FChild> FindChildByAccount(FTransaction& Tx, int64_t FamilyId, const std::string& Account);
std::vector<FChild> FamilyChildren(FTransaction& Tx, int64_t FamilyId);
// Unset when the family already has a child of that account.
std::optional<int64_t> InsertChild(FTransaction& Tx, const FChild& Child);
// False when another child of the family has the account.
bool UpdateChild(FTransaction& Tx, const FChild& Child);

// Up to Limit of the child's latest days, newest first.
std::vector<FDayRow> LatestDays(FTransaction& Tx, int64_t ChildId, int Limit);
// The days in [From, Until], newest first.
std::vector<FDayRow> DaysBetween(FTransaction& Tx, int64_t ChildId, const std::string& From, const std::string& Until);
// Each device's seconds of the days in [From, Until], all titles together, newest day first.
std::vector<FDeviceDayRow> DeviceDaysBetween(FTransaction& Tx, int64_t ChildId, const std::string& From,
                                             const std::string& Until);
// One title's seconds of a child's day across the family's devices.
double TitleSecondsOn(FTransaction& Tx, int64_t ChildId, const std::string& Day, const std::string& Title);
// Each named title's seconds of the days from From on, newest day first, titles by name.
std::vector<FTitleDayRow> TitleDaysFrom(FTransaction& Tx, int64_t ChildId, const std::string& From);
FDayRow DayOf(FTransaction& Tx, int64_t ChildId, const std::string& Day);

// Counted seconds of all the family's devices, and of one device and title, for a child's day.
void AddDaySeconds(FTransaction& Tx, int64_t ChildId, const std::string& Day, double Seconds);
void AddDeviceDaySeconds(FTransaction& Tx, int64_t ChildId, int64_t DeviceId, const std::string& Day,
                         const std::string& Title, double Seconds);
// Adds Minutes to the day's bonus, kept within a day's minutes either way; answers the new bonus.
int AddBonusMinutes(FTransaction& Tx, int64_t ChildId, const std::string& Day, int Minutes);

// The child as the parents' API shows it.
nlohmann::json ChildJson(const FChild& Child);
std::string ChildKey(int64_t Id);
// "c_12" -> 12; unset for anything else.
std::optional<int64_t> ParseKey(const std::string& Text, char Prefix);
