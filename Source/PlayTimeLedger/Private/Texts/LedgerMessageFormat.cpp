/*
 * Formats catalog patterns, times, weekdays and dates through ICU for a language tag. The time,
 * weekday and date helpers each turn their value into milliseconds since 1970-01-01 and have
 * FormatInGmt write it in GMT, so the machine's own time zone cannot shift it. Their results can
 * then go into a pattern as ready text, while Format hands the minutes over as a number. Parse
 * checks a pattern without formatting it.
 */
#include "Texts/LedgerMessageFormat.h"

#include "PlayTimeLedgerLog.h"

#include <memory>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/msgfmt.h>
#include <unicode/strenum.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace
{
constexpr double MillisecondsPerMinute = 60.0 * 1000.0;
constexpr double MillisecondsPerDay = 24.0 * 60.0 * MillisecondsPerMinute;

icu::UnicodeString ToIcu(const FString& Text)
{
    // The cast here and the one in FromIcu rely on TCHAR being a 16-bit UTF-16 unit.
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(*Text), Text.Len());
}

// Taken by value because getTerminatedBuffer may write a terminator into the string.
FString FromIcu(icu::UnicodeString Text)
{
    return FString(reinterpret_cast<const TCHAR*>(Text.getTerminatedBuffer()));
}

icu::Locale LocaleOf(const FString& Tag)
{
    UErrorCode Status = U_ZERO_ERROR;
    const icu::Locale Locale = icu::Locale::forLanguageTag(Tag.ToUtf8().Get(), Status);
    // A tag that ICU reports an error for is formatted as English.
    return U_SUCCESS(Status) ? Locale : icu::Locale::getEnglish();
}

// Formats Millis (a moment read in GMT, so that it shows the local time it was made from).
FString FormatInGmt(const FString& Locale, const char* Skeleton, double Millis)
{
    UErrorCode Status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateFormat> Format(
        Skeleton ? icu::DateFormat::createInstanceForSkeleton(icu::UnicodeString(Skeleton), LocaleOf(Locale), Status)
                 : icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, LocaleOf(Locale)));
    // createTimeInstance takes no Status, so its failure shows only as a null Format. Either
    // failure gives an empty text.
    if (!Format || U_FAILURE(Status))
    {
        return FString();
    }
    Format->setTimeZone(*icu::TimeZone::getGMT());
    icu::UnicodeString Text;
    Format->format(Millis, Text);
    return FromIcu(Text);
}
} // namespace

FString FLedgerMessageFormat::Format(const FString& Locale, const FString& Pattern, const FNoticeTextArguments& Args)
{
    UErrorCode Status = U_ZERO_ERROR;
    UParseError ParseError;
    icu::MessageFormat Message(ToIcu(Pattern), LocaleOf(Locale), ParseError, Status);
    if (U_FAILURE(Status))
    {
        CORE_LOG(LogPlayTimeLedger, Warning, TEXT("The %s text \"%s\" does not parse (%s); shown as it is"), *Locale,
                 *Pattern, *FString::FromUtf8(u_errorName(Status)));
        return Pattern;
    }
    const icu::UnicodeString Names[] = {"minutes", "time", "weekday", "date"};
    // In the order of Names, whose length is the 4 passed below. Minutes stays a number so that
    // plural rules in the pattern can choose by it.
    const icu::Formattable Values[] = {icu::Formattable(static_cast<int32_t>(Args.Minutes)), ToIcu(Args.Time),
                                       ToIcu(Args.Weekday), ToIcu(Args.Date)};
    icu::UnicodeString Text;
    Message.format(Names, Values, 4, Text, Status);
    // A failure while formatting also shows the raw pattern, but without a Warning.
    return U_SUCCESS(Status) ? FromIcu(Text) : Pattern;
}

FString FLedgerMessageFormat::TimeText(const FString& Locale, int32 MinutesOfDay)
{
    // 450 minutes become 27,000,000 ms, which GMT shows as 7:30 on the first day of 1970.
    return FormatInGmt(Locale, nullptr, MinutesOfDay * MillisecondsPerMinute);
}

// Relies on EDayOfWeek counting from Monday as 0: a value of 2 gives day 6 after 1970-01-01, which
// is January 7, a Wednesday.
FString FLedgerMessageFormat::WeekdayText(const FString& Locale, EDayOfWeek Day)
{
    // 1970-01-05 was a Monday.
    return FormatInGmt(Locale, "EEEE", (4.0 + static_cast<double>(Day)) * MillisecondsPerDay);
}

FString FLedgerMessageFormat::DateText(const FString& Locale, const FCalendarDay& Day)
{
    // The skeleton only names the fields, month name and day; the locale decides their order and
    // punctuation. Day 31 after 1970-01-01 gives February 1.
    return FormatInGmt(Locale, "MMMMd", static_cast<double>(Day.ToDaysSinceEpoch()) * MillisecondsPerDay);
}

bool FLedgerMessageFormat::Parse(const FString& Pattern, TArray<FString>& OutNames, FString& OutError)
{
    OutNames.Empty();
    UErrorCode Status = U_ZERO_ERROR;
    UParseError ParseError;
    icu::MessageFormat Message(ToIcu(Pattern), icu::Locale::getEnglish(), ParseError, Status);
    if (U_FAILURE(Status))
    {
        OutError = FString::Printf(TEXT("%s at offset %d"), *FString::FromUtf8(u_errorName(Status)), ParseError.offset);
        return false;
    }
    std::unique_ptr<icu::StringEnumeration> Names(Message.getFormatNames(Status));
    // Names is null when ICU could not list them; the loop is then skipped and Status gives the
    // answer.
    for (const icu::UnicodeString* Name = Names ? Names->snext(Status) : nullptr; Name && U_SUCCESS(Status);
         Name = Names->snext(Status))
    {
        OutNames.Add(FromIcu(*Name));
    }
    return U_SUCCESS(Status);
}
