/*
 * Turns one notice into three finished strings by choosing a text id for each slot and formatting
 * that id's catalog pattern for the given locale. BuildNoticeTexts fills Played from the minutes
 * alone; a notice without a limit ends there with a fixed Left and an empty Reset. Otherwise
 * LeftText, then UntilText or StartsAgainText, choose by the binding limit and by how far off the
 * local days in the notice are. Nothing is kept between calls.
 */
#include "Texts/NoticeTexts.h"

#include "Texts/LedgerMessageFormat.h"
#include "Texts/LedgerTextCatalog.h"

namespace
{
// Binds catalog, language and locale once, so the choosing functions below pass only an id and its
// values.
class FTextMaker
{
public:
    FTextMaker(const FLedgerTextCatalog& InCatalog, const FString& InLanguage, const FString& InLocale)
        : Catalog(InCatalog), Language(InLanguage), Locale(InLocale)
    {}

    FString Make(const TCHAR* Id, const FNoticeTextArguments& Args = FNoticeTextArguments()) const
    {
        // Language picks the words, Locale the formats of the numbers put into them.
        return FLedgerMessageFormat::Format(Locale, Catalog.Find(Language, Id), Args);
    }
    FString Minutes(const TCHAR* Id, int32 Minutes) const
    {
        FNoticeTextArguments Args;
        Args.Minutes = Minutes;
        return Make(Id, Args);
    }
    // An id whose arguments are a local time: its time of day, and its weekday or date.
    FString At(const TCHAR* Id, const FPlayTimeLedgerLocalTime& When) const
    {
        // All three are filled whatever the id is, and the pattern uses those it names:
        // "StartsAgainAt" takes the time alone, "StartsAgainOn" the weekday too.
        FNoticeTextArguments Args;
        Args.Time = FLedgerMessageFormat::TimeText(Locale, When.Minutes);
        Args.Weekday = FLedgerMessageFormat::WeekdayText(Locale, When.Day.GetDayOfWeek());
        Args.Date = FLedgerMessageFormat::DateText(Locale, When.Day);
        return Make(Id, Args);
    }

private:
    // References, not copies: the catalog and both strings must outlive the maker.
    // BuildNoticeTexts keeps it on the stack, within the life of its own parameters.
    const FLedgerTextCatalog& Catalog;
    const FString& Language;
    const FString& Locale;
};

FString LeftText(const FTextMaker& Maker, const FPlayTimeLedgerNotice& Notice, int32 Minutes)
{
    // Zero and below count as spent: with the day binding, 0 and -3 both give "SpentToday", 1
    // gives "LeftToday".
    const bool bSpent = Minutes <= 0;
    switch (Notice.Left.Binding)
    {
    case EPlayTimeLedgerLimit::Window:
        // The window goes by bPlayAllowed, not by the minutes, so a rest of 0 minutes still reads
        // as time before bedtime while play is allowed.
        return Notice.bPlayAllowed ? Maker.Minutes(TEXT("LeftBeforeBedtime"), Minutes)
                                   : Maker.Make(TEXT("NotAllowedNow"));
    case EPlayTimeLedgerLimit::Week:
        return bSpent ? Maker.Make(TEXT("SpentThisWeek")) : Maker.Minutes(TEXT("LeftThisWeek"), Minutes);
    case EPlayTimeLedgerLimit::Month:
        return bSpent ? Maker.Make(TEXT("SpentThisMonth")) : Maker.Minutes(TEXT("LeftThisMonth"), Minutes);
    case EPlayTimeLedgerLimit::Break:
        return Maker.Make(TEXT("TimeForABreak"));
    case EPlayTimeLedgerLimit::Title:
        return bSpent ? Maker.Make(TEXT("TitleSpentToday")) : Maker.Minutes(TEXT("LeftForTitleToday"), Minutes);
    case EPlayTimeLedgerLimit::Day:
    case EPlayTimeLedgerLimit::None:
        break;
    }
    return bSpent ? Maker.Make(TEXT("SpentToday")) : Maker.Minutes(TEXT("LeftToday"), Minutes);
}

// While play is not allowed: when it starts again.
FString StartsAgainText(const FTextMaker& Maker, const FPlayTimeLedgerNotice& Notice)
{
    const TOptional<FPlayTimeLedgerLocalTime>& Opens = Notice.Left.NextOpens;
    // Tested first, as every branch below dereferences Opens.
    if (!Opens)
    {
        return Maker.Make(TEXT("NotAllowedAnyDay"));
    }
    // Tomorrow needs no weekday in the window and day cases: on Monday, an opening on Tuesday
    // gives the time alone, one on Wednesday names the day.
    const bool bLaterThanTomorrow = Opens->Day > Notice.LocalNow.Day.Next();
    switch (Notice.Left.Binding)
    {
    case EPlayTimeLedgerLimit::Window:
        return Maker.At(bLaterThanTomorrow ? TEXT("AllowedAgainOn") : TEXT("AllowedAgainAt"), *Opens);
    case EPlayTimeLedgerLimit::Week:
        // Week and month name their day even when it is tomorrow.
        return Maker.At(TEXT("StartsAgainOn"), *Opens);
    case EPlayTimeLedgerLimit::Month:
        return Maker.At(TEXT("StartsAgainOnDate"), *Opens);
    case EPlayTimeLedgerLimit::Break:
        return Maker.At(TEXT("BreakEndsAt"), *Opens);
    case EPlayTimeLedgerLimit::Day:
    case EPlayTimeLedgerLimit::Title:
    case EPlayTimeLedgerLimit::None:
        break;
    }
    return Maker.At(bLaterThanTomorrow ? TEXT("StartsAgainOn") : TEXT("StartsAgainAt"), *Opens);
}

// While play is allowed: when it ends (the window binds), until when the window allows it, or when
// the binding period gives new time.
FString UntilText(const FTextMaker& Maker, const FPlayTimeLedgerNotice& Notice)
{
    const TOptional<FPlayTimeLedgerLocalTime>& Closes = Notice.WindowCloses;
    // When the window binds, its close is the end of play, so it is told however far off it is.
    if (Notice.Left.Binding == EPlayTimeLedgerLimit::Window && Closes)
    {
        return Maker.At(TEXT("EndsAt"), *Closes);
    }
    // "AllowedUntil" names a time without a day, so only a near close may use it: on Monday, a
    // close on Tuesday is told, one on Wednesday falls through to the reset.
    if (Closes && Closes->Day <= Notice.LocalNow.Day.Next())
    {
        return Maker.At(TEXT("AllowedUntil"), *Closes);
    }
    const TOptional<FPlayTimeLedgerLocalTime>& Resets = Notice.Left.NextOpens;
    if (!Resets)
    {
        return FString();
    }
    switch (Notice.Left.Binding)
    {
    case EPlayTimeLedgerLimit::Week:
        return Maker.At(TEXT("NextWeekOn"), *Resets);
    case EPlayTimeLedgerLimit::Month:
        return Maker.At(TEXT("NextMonthOn"), *Resets);
    case EPlayTimeLedgerLimit::Day:
    case EPlayTimeLedgerLimit::Title:
    case EPlayTimeLedgerLimit::Window:
    case EPlayTimeLedgerLimit::Break:
    case EPlayTimeLedgerLimit::None:
        break;
    }
    // A binding window gets here only when its close is not known.
    return Maker.At(TEXT("NextDayAt"), *Resets);
}
} // namespace

void BuildNoticeTexts(const FLedgerTextCatalog& Catalog, const FString& Language, const FString& Locale,
                      const FPlayTimeLedgerNotice& Notice, bool bTellAnswer, FPlayTimeLedgerTexts& OutTexts)
{
    const FTextMaker Maker(Catalog, Language, Locale);
    // Used only with bTellAnswer; a reason other than GraceGiven tells of an answered request.
    const TCHAR* GrantId =
        Notice.Reason == EPlayTimeLedgerNoticeReason::GraceGiven ? TEXT("GraceGiven") : TEXT("RequestAnswered");
    OutTexts.Played = bTellAnswer ? Maker.Minutes(GrantId, Notice.GrantedMinutes)
                                  : Maker.Minutes(TEXT("Played"), Notice.PlayedMinutes);
    // Unset minutes mean no limit, unlike 0 minutes left. Reset is cleared because OutTexts may
    // still hold an earlier notice's text.
    if (!Notice.Left.Minutes)
    {
        OutTexts.Left = Maker.Make(TEXT("NoLimit"));
        OutTexts.Reset = FString();
        return;
    }
    OutTexts.Left = LeftText(Maker, Notice, Notice.Left.Minutes.GetValue());
    OutTexts.Reset = Notice.bPlayAllowed ? UntilText(Maker, Notice) : StartsAgainText(Maker, Notice);
}
