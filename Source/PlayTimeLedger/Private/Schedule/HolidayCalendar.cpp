#include "Schedule/HolidayCalendar.h"

#include <libical/ical.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
struct FComponentFree
{
    void operator()(icalcomponent* Component) const { icalcomponent_free(Component); }
};
using FComponentPtr = std::unique_ptr<icalcomponent, FComponentFree>;

// libical's messages end with the text it could not read: the first line holding it is the one to
// name. Line 1 when it is not found (a file that is no calendar at all).
int32 LineHolding(const char* Text, const char* Message)
{
    const char* Colon = std::strrchr(Message, ':');
    const char* Detail = Colon ? Colon + 1 : Message;
    while (*Detail == ' ')
    {
        ++Detail;
    }
    if (*Detail == '\0')
    {
        return 1;
    }
    const char* Found = std::strstr(Text, Detail);
    if (!Found)
    {
        return 1;
    }
    return 1 + static_cast<int32>(std::count(Text, Found, '\n'));
}

const char* FirstError(icalcomponent* Calendar)
{
    if (icalproperty* Error = icalcomponent_get_first_property(Calendar, ICAL_XLICERROR_PROPERTY))
    {
        return icalproperty_get_xlicerror(Error);
    }
    for (icalcomponent* Inner = icalcomponent_get_first_component(Calendar, ICAL_ANY_COMPONENT); Inner;
         Inner = icalcomponent_get_next_component(Calendar, ICAL_ANY_COMPONENT))
    {
        if (icalproperty* Error = icalcomponent_get_first_property(Inner, ICAL_XLICERROR_PROPERTY))
        {
            return icalproperty_get_xlicerror(Error);
        }
    }
    return nullptr;
}

// The property's own value. (icalcomponent_get_dtstart would load libical's list of time zones, which
// stays for the life of the process, for dates that have none.)
icaltimetype DateOf(icalcomponent* Event, icalproperty_kind Kind)
{
    icalproperty* Property = icalcomponent_get_first_property(Event, Kind);
    return Property ? icalvalue_get_datetime(icalproperty_get_value(Property)) : icaltime_null_time();
}

FHolidayCalendarParse Refuse(int32 Line, const char* Message)
{
    FHolidayCalendarParse Result;
    Result.ErrorLine = Line;
    Result.Error = FString::FromUtf8(Message);
    return Result;
}
} // namespace

FHolidayCalendarParse ParseHolidayCalendar(const char* Utf8Text)
{
    const FComponentPtr Calendar(icalparser_parse_string(Utf8Text));
    if (!Calendar || icalcomponent_isa(Calendar.get()) != ICAL_VCALENDAR_COMPONENT)
    {
        return Refuse(1, "not an iCalendar file (BEGIN:VCALENDAR ... END:VCALENDAR)");
    }
    if (const char* Error = FirstError(Calendar.get()))
    {
        return Refuse(LineHolding(Utf8Text, Error), Error);
    }
    FHolidayCalendarParse Result;
    for (icalcomponent* Event = icalcomponent_get_first_component(Calendar.get(), ICAL_VEVENT_COMPONENT);
         Event && Result.Days.Num() < MaxHolidays;
         Event = icalcomponent_get_next_component(Calendar.get(), ICAL_VEVENT_COMPONENT))
    {
        const icaltimetype Start = DateOf(Event, ICAL_DTSTART_PROPERTY);
        if (!Start.is_date || icaltime_is_null_time(Start))
        {
            continue;
        }
        const FCalendarDay First{Start.year, Start.month, Start.day};
        const icaltimetype End = DateOf(Event, ICAL_DTEND_PROPERTY);
        // An all-day event without an end is one day long; its end is the day after its last.
        int64 NumDays = 1;
        if (End.is_date && !icaltime_is_null_time(End))
        {
            NumDays = FCalendarDay{End.year, End.month, End.day}.ToDaysSinceEpoch() - First.ToDaysSinceEpoch();
        }
        if (!First.IsValid())
        {
            continue;
        }
        NumDays = std::clamp<int64>(NumDays, 1, MaxHolidayEventDays);
        for (int64 Offset = 0; Offset < NumDays && Result.Days.Num() < MaxHolidays; ++Offset)
        {
            Result.Days.Add(FCalendarDay::FromDaysSinceEpoch(First.ToDaysSinceEpoch() + Offset));
        }
    }
    Result.Days.Sort();
    const int32 NumUnique =
        static_cast<int32>(std::unique(Result.Days.begin(), Result.Days.end()) - Result.Days.begin());
    if (NumUnique < Result.Days.Num())
    {
        Result.Days.RemoveAt(NumUnique, Result.Days.Num() - NumUnique);
    }
    return Result;
}

bool IsHoliday(const TArray<FCalendarDay>& Days, const FCalendarDay& Day)
{
    return std::binary_search(Days.begin(), Days.end(), Day);
}
