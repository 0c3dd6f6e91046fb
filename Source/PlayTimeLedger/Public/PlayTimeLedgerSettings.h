// FPlayTimeLedgerSettings: the keys of section [PlayTimeLedger] of the engine INI, read once when the
// ledger starts. Absent keys keep the defaults below. Numbers read as the ledger's console reads them:
// decimal only, blanks around allowed, whole minutes and days where the key says so.
//
// A bad value (one that does not read or is out of range) never removes a limit: a limit key logs an
// Error naming the file, the key and the value, and applies its fallback: 60 for DailyMinutes and a
// weekday's minutes, 420 (7 * 60) for WeeklyMinutes, 1860 (31 * 60) for MonthlyMinutes; for a weekday's
// hours the every-day AllowedHours when that read, else 07:00-21:00, which a bad AllowedHours gives
// too. (The cache keeps only a key's last assignment, so no earlier value of the same key is at hand.)
// A bad MaxCountedGapSeconds or FlushIntervalSeconds also logs an Error and keeps its default; any
// other bad value keeps its default with a Warning. A bad ServerUrl is an Error and leaves it unset (the
// server store then does not open); a bad ParentPinHash is an Error and still locks the changing
// console commands, which then no PIN opens.
//
//   [PlayTimeLedger]
//   bEnabled=True
//   Database=Saved/PlayTimeLedger.db     ; ":memory:" keeps nothing across runs
//   Store=postgres                       ; instead of the file: a server that many processes share
//   ConnectionString=host=db dbname=playtime user=game   ; libpq's key=value or postgresql:// form
//   Store=server                         ; or: the family server decides (ptl-server)
//   ServerUrl=https://family.example:8470                ; http:// or https://
//   DeviceTokenPath=Saved/PlayTimeLedgerDevice.token     ; written by PlayTimeLedger PAIR CODE, mode 0600
//   ParentPinHash=$argon2id$v=19$m=...   ; local stores: changing commands need PlayTimeLedger UNLOCK PIN
//   OutboxPath=Saved/Outbox.db           ; absent: see ResolveOutboxPath
//   IdleTimeoutSeconds=300               ; 0 to 86400; 0: never idle
//   MaxCountedGapSeconds=5               ; 1 to 86400
//   FlushIntervalSeconds=10              ; 1 to 300
//   ShutdownWaitSeconds=3                ; 0 to 60
//   MaxClockBackDays=2                   ; whole days, 0 to 366
//   DailyMinutes=120                     ; 0 to 1440; MondayMinutes ... SundayMinutes override it
//   DayStartsAt=04:00
//   TimeZone=Europe/Berlin               ; an IANA name; wins over UtcOffsetMinutes
//   UtcOffsetMinutes=60                  ; -1080 to 1080; both absent: the machine's local zone
//   bLimitedByDefault=True
//   bRequestExitWhenSpent=False
//   AllowedHours=07:00-21:00             ; MondayAllowedHours ... override it; ranges,
//                                        ; across midnight, any or none; absent: any hour
//   WindowWarningMinutes=10              ; warning before a window closes; 0: none
//   WeeklyMinutes=600                    ; 0 to 10080; MonthlyMinutes=2400, 0 to 44640; absent: no cap
//   WeekStartsOn=Monday
//   HistoryDays=90                       ; 1 to 3660; one-off days older than this are dropped
//   HolidayCalendar=Holidays.ics         ; iCalendar; beside the INI, else under the working directory
//   HolidayMinutes=180                   ; 0 to 1440, the holidays' budget; absent: the weekday's
//   HolidayAllowedHours=08:00-21:00      ; the holidays' hours; absent: the weekday's
//
//   SessionMaxMinutes=60                 ; 0 to 1440; continuous play before a break; 0: no breaks
//   BreakMinutes=15                      ; 1 to 1440; idle, paused and logged-out time count as break
//   GraceMinutes=5                       ; 0 to 60; RequestGrace's minutes, once per user and day
//   GraceRate=0.5                        ; 0 to 1; the reward rate during grace
//
//   TitleId=MyGame                       ; this game's name in the stores; absent: the executable's
//   TitleDailyMinutes=60                 ; 0 to 1440, this title's cap within the day's budget
//
//   [PlayTimeLedger.Dates]               ; one-off days: see PlayTimeLedgerDates.h
//   2027-01-06=Budget 120, Hours 07:00-23:00
#pragma once

#include "Config/ConfigCacheIni.h"
#include "Containers/Optional.h"
#include "PlayTimeLedgerApi.h"
#include "PlayTimeLedgerDates.h"
#include "PlayTimeLedgerNoticeSettings.h"
#include "PlayTimeLedgerWindowPlan.h"
#include "Strings/String.h"
#include "Time/CalendarDay.h"
#include "Time/LocalCalendar.h"

enum class EPlayTimeLedgerStore : uint8
{
    Sqlite,
    Postgres,
    // The family server: its parents' page sets the limits, this device only reports play.
    Server,
};

struct PLAYTIMELEDGER_API FPlayTimeLedgerSettings
{
    static constexpr int32 MaxBudgetMinutes = 24 * 60;
    static constexpr int32 MaxWeeklyMinutes = 7 * MaxBudgetMinutes;
    static constexpr int32 MaxMonthlyMinutes = 31 * MaxBudgetMinutes;
    // What a bad value of a limit key gives (see above).
    static constexpr int32 FallbackDailyMinutes = 60;
    static constexpr int32 FallbackWeeklyMinutes = 7 * FallbackDailyMinutes;
    static constexpr int32 FallbackMonthlyMinutes = 31 * FallbackDailyMinutes;
    static constexpr const TCHAR* FallbackAllowedHours = TEXT("07:00-21:00");
    static constexpr double MaxFlushIntervalSeconds = 300.0;
    static constexpr double MaxShutdownWaitSeconds = 60.0;
    static constexpr int32 MaxClockBackDaysLimit = 366;
    static constexpr int32 MaxHistoryDays = 3660;

    bool bEnabled = false;
    // Relative paths are under the working directory; the folder is created.
    FString Database = FString(TEXT("Saved/PlayTimeLedger.db"));
    EPlayTimeLedgerStore Store = EPlayTimeLedgerStore::Sqlite;
    // For Store=postgres. Its password never reaches a log line; it may instead come from
    // PGPASSWORD or a passfile, which libpq reads itself.
    FString ConnectionString;
    // For Store=server: the family server's address, http:// or https://, without a path.
    FString ServerUrl;
    // For Store=server: this device's token, written at pairing. Never logged.
    FString DeviceTokenPath = FString(TEXT("Saved/PlayTimeLedgerDevice.token"));
    // For the local stores: an argon2id hash (ptl-server hash-pin makes one) of the parents' PIN,
    // which the console's changing commands then need. Empty: nothing locked.
    FString ParentPinHash;
    // No NotifyActivity for this long makes a user idle; 0: never idle.
    double IdleTimeoutSeconds = 300.0;
    // A longer gap between two check passes (a hitch, a suspended process) counts only this much.
    double MaxCountedGapSeconds = 5.0;
    // How often counted seconds are written and the account's totals read back: two games on one
    // account overrun its budget by at most this much play together.
    double FlushIntervalSeconds = 10.0;
    // How long shut-down waits for the last write; what is not written by then goes to the outbox.
    double ShutdownWaitSeconds = 3.0;
    // The local file that keeps what the store could not take, and each user's last known totals.
    // Empty: ResolveOutboxPath picks one.
    FString OutboxPath;
    // A stored day up to this many days ahead of the clock is kept (the clock was set back); further
    // ahead it is a clock error and the day follows the clock.
    int32 MaxClockBackDays = 2;
    int32 DayStartsAtMinutes = FLocalCalendar::DefaultDayStartsAtMinutes;
    // Unset: the machine's local zone.
    TOptional<int32> UtcOffsetMinutes;
    // An IANA zone name ("Europe/Berlin"); wins over UtcOffsetMinutes. Empty: none. ReadFromConfig
    // keeps only a name FTimeZone::FromName knows.
    FString TimeZone;
    // For users who have no setting of their own yet.
    bool bLimitedByDefault = true;
    // Unset: no budget, the service's tiers alone.
    TOptional<int32> DailyMinutes;
    // Indexed by EDayOfWeek; a set day overrides DailyMinutes.
    TOptional<int32> WeekdayMinutes[7];
    // Also asks for the exit when a limited user's play window closes, once per window.
    bool bRequestExitWhenSpent = false;
    // Local hours in which limited users may play; a user's own windows win, day by day.
    FPlayTimeLedgerWindowPlan AllowedHours;
    int32 WindowWarningMinutes = 10;
    // Caps over the week and the month beside the day's budget; a user's own value wins.
    TOptional<int32> WeeklyMinutes;
    TOptional<int32> MonthlyMinutes;
    // Weeks and months start at DayStartsAt of their first day.
    EDayOfWeek WeekStartsOn = EDayOfWeek::Monday;
    // One-off days of every user ([PlayTimeLedger.Dates]); a user's own date wins field by field.
    FPlayTimeLedgerDates Dates;
    // A one-off day this many days before today is dropped from the user's settings and the store.
    int32 HistoryDays = 90;
    // The iCalendar file's path as the INI gives it, and the all-day events read from it, sorted.
    FString HolidayCalendar;
    TArray<FCalendarDay> Holidays;
    // What a holiday sets; unset: the weekday's.
    TOptional<int32> HolidayMinutes;
    TOptional<FPlayTimeLedgerDayWindows> HolidayAllowedHours;
    static constexpr int32 MaxGraceMinutes = 60;
    // What a bad SessionMaxMinutes gives; a bad BreakMinutes keeps its default.
    static constexpr int32 FallbackSessionMaxMinutes = 60;
    int32 SessionMaxMinutes = 0;
    int32 BreakMinutes = 15;
    int32 GraceMinutes = 0;
    double GraceRate = 1.0;
    // The game's name: the stores keep each user's seconds per title and day beside the day's total.
    FString TitleId;
    // This title's own cap of the day, within the day's budget and the caps; unset: none.
    TOptional<int32> TitleDailyMinutes;
    // BudgetWarningMinutes, Language, GameLocalization: PlayTimeLedgerNoticeSettings.h.
    FPlayTimeLedgerNoticeSettings Notices;

    static FPlayTimeLedgerSettings ReadFromConfig(const FConfigCacheIni& Config, const FString& Filename);

    // In the zone TimeZone names, else at UtcOffsetMinutes, else in the machine's local zone.
    FLocalCalendar MakeCalendar() const;
    // OutboxPath when set; else Saved/PlayTimeLedgerOutbox.db for Store=postgres or server, ":memory:" beside a
    // ":memory:" database, else the database's path with its extension replaced by ".outbox.db"
    // (Saved/PlayTimeLedger.db: Saved/PlayTimeLedger.outbox.db), appended to a name without one.
    FString ResolveOutboxPath() const;
    // The INI's budget for a weekday; a user's own budget wins over it. Inline: the rules library,
    // which the family server links without the ledger, reads it.
    TOptional<int32> GetConfiguredBudget(EDayOfWeek DayOfWeek) const
    {
        const TOptional<int32>& Weekday = WeekdayMinutes[static_cast<int32>(DayOfWeek)];
        return Weekday.IsSet() ? Weekday : DailyMinutes;
    }
};
