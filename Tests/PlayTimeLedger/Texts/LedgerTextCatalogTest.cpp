// The catalogs the ledger ships (Config/Localization): each has every text id and no other, each
// pattern parses with ICU and names only its id's arguments, plurals and times follow the language,
// and a game's own catalogs add languages and override ids.
#include "Texts/LedgerTextCatalog.h"
#include "Logging/OutputDeviceMemory.h"
#include "Logging/OutputDeviceRedirector.h"
#include "Misc/CoreLifecycle.h"
#include "Platform/Core/Strings/StringPrinters.h"
#include "Texts/LedgerMessageFormat.h"
#include "Texts/NoticeTextIds.h"
#include "Texts/ShippedCatalogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace
{
// Has to be as long as the table of shipped catalogs, which the first test checks; a new language
// needs an entry in both.
const TCHAR* const ShippedLanguages[] = {TEXT("en"), TEXT("de"), TEXT("fr"), TEXT("es"), TEXT("ja"), TEXT("zh-Hans")};

class FLedgerTextCatalogTest : public ::testing::Test
{
protected:
    void SetUp() override { FCoreLifecycle::Init(); }
    void TearDown() override { FCoreLifecycle::Exit(); }
};

// Finds the pattern and fills it in for the same locale, so the language picks the text as well as
// its plural and number rules. Only the minutes are set, which suits ids that need nothing else.
FString Formatted(const TCHAR* Locale, const FLedgerTextCatalog& Catalog, const TCHAR* Id, int32 Minutes)
{
    FNoticeTextArguments Args;
    Args.Minutes = Minutes;
    return FLedgerMessageFormat::Format(FString(Locale), Catalog.Find(FString(Locale), Id), Args);
}

TEST_F(FLedgerTextCatalogTest, EveryShippedCatalogHasEveryIdAndNoOther)
{
    // Loaded without a folder, so the shipped catalogs are the only source; the last test passes a
    // folder of its own.
    const TSharedRef<FLedgerTextCatalog> Catalog = FLedgerTextCatalog::Load(FString());
    // Without this a catalog added to the table but not to the list above would miss the checks by
    // language.
    ASSERT_EQ(NumShippedCatalogs, static_cast<int32>(std::size(ShippedLanguages)));
    for (const TCHAR* Language : ShippedLanguages)
    {
        SCOPED_TRACE(FString(Language).ToUtf8().Get());
        EXPECT_TRUE(Catalog->GetLanguages().Contains(FString(Language)));
        for (const FNoticeTextId& Id : NoticeTextIds)
        {
            // Asks HasId and not Find, because Find answers with the English text for a missing id
            // and would hide the gap.
            EXPECT_TRUE(Catalog->HasId(FString(Language), Id.Id)) << FString(Id.Id).ToUtf8().Get();
        }
    }
    // The files themselves, read as the catalog reads them: nothing beside the known ids.
    for (int32 Index = 0; Index < NumShippedCatalogs; ++Index)
    {
        // A fresh reader for each catalog, so that keys of one language cannot count for another.
        FConfigCacheIni Reader;
        Reader.LoadFromText(TEXT("Catalog"), FString::FromUtf8(ShippedCatalogs[Index].Text));
        TArray<FString> Keys;
        ASSERT_TRUE(Reader.GetKeyNames(FLedgerTextCatalog::Section, Keys, TEXT("Catalog")));
        for (const FString& Key : Keys)
        {
            // Compares the key with the whole id table; a misspelt id in a catalog fails here by
            // name.
            const bool bKnown = std::any_of(std::begin(NoticeTextIds), std::end(NoticeTextIds),
                                            [&Key](const FNoticeTextId& Id) { return Key == Id.Id; });
            EXPECT_TRUE(bKnown) << ShippedCatalogs[Index].Language << ": " << Key.ToUtf8().Get();
        }
        // Together with the check above this closes both directions: no key is unknown, and a
        // smaller number of keys would mean that an id is missing.
        EXPECT_EQ(Keys.Num(), static_cast<int32>(std::size(NoticeTextIds))) << ShippedCatalogs[Index].Language;
    }
}

TEST_F(FLedgerTextCatalogTest, EachPatternParsesWithIcuAndNamesOnlyItsIdsArguments)
{
    const TSharedRef<FLedgerTextCatalog> Catalog = FLedgerTextCatalog::Load(FString());
    for (const TCHAR* Language : ShippedLanguages)
    {
        for (const FNoticeTextId& Id : NoticeTextIds)
        {
            SCOPED_TRACE((FString(Language) + TEXT(" ") + Id.Id).ToUtf8().Get());
            TArray<FString> Names;
            FString Error;
            // Stops the test at the first pattern that does not parse, since the names found in it
            // would mean little.
            ASSERT_TRUE(FLedgerMessageFormat::Parse(Catalog->Find(FString(Language), Id.Id), Names, Error))
                << Error.ToUtf8().Get();
            for (const FString& Name : Names)
            {
                // The argument list of an id may hold null entries, so each is tested before it is
                // converted. A pattern may use fewer arguments than its id offers, but no others.
                const bool bAllowed =
                    std::any_of(std::begin(Id.Arguments), std::end(Id.Arguments),
                                [&](const char* Arg) { return Arg && Name == FString::FromUtf8(Arg); });
                EXPECT_TRUE(bAllowed) << "names " << Name.ToUtf8().Get();
            }
        }
    }
    // The check itself: an unknown argument and a broken pattern are seen.
    TArray<FString> Names;
    FString Error;
    // A pattern with a strange name still parses, and "hours" turns up among the names. That is
    // why the loop above compares names and does not rely on the parse alone.
    ASSERT_TRUE(FLedgerMessageFormat::Parse(FString(TEXT("{minutes} {hours}")), Names, Error));
    EXPECT_TRUE(Names.Contains(FString(TEXT("hours"))));
    // The outer brace is never closed and the plural lacks the "other" form ICU demands, so the
    // parse has to fail.
    EXPECT_FALSE(FLedgerMessageFormat::Parse(FString(TEXT("{minutes, plural, one {#}")), Names, Error));
}

TEST_F(FLedgerTextCatalogTest, PluralFormsFollowTheLanguage)
{
    const TSharedRef<FLedgerTextCatalog> Catalog = FLedgerTextCatalog::Load(FString());
    const struct
    {
        // Serves as catalog language and as formatting locale at once.
        const TCHAR* Language;
        int32 Minutes;
        // The whole sentence, because the verb may change with the number too: German has "bleibt"
        // for 1 and "bleiben" for 2.
        const TCHAR* Expected;
    } Cases[] = {
        {TEXT("en"), 1, TEXT("1 minute left today.")},
        {TEXT("en"), 2, TEXT("2 minutes left today.")},
        {TEXT("en"), 0, TEXT("0 minutes left today.")},
        {TEXT("de"), 1, TEXT("Heute bleibt noch 1 Minute.")},
        {TEXT("de"), 2, TEXT("Heute bleiben noch 2 Minuten.")},
        // French counts 0 with 1.
        {TEXT("fr"), 0, TEXT("Il te reste 0 minute aujourd’hui.")},
        {TEXT("fr"), 2, TEXT("Il te reste 2 minutes aujourd’hui.")},
        {TEXT("es"), 1, TEXT("Hoy te queda 1 minuto.")},
        {TEXT("es"), 10, TEXT("Hoy te quedan 10 minutos.")},
        // No plural in Japanese and Chinese.
        {TEXT("ja"), 1, TEXT("今日の残り時間は1分です。")},
        {TEXT("ja"), 2, TEXT("今日の残り時間は2分です。")},
        {TEXT("zh-Hans"), 2, TEXT("今天还剩2分钟。")},
        // Numbers as the locale groups them.
        {TEXT("en"), 1500, TEXT("1,500 minutes left today.")},
        {TEXT("de"), 1500, TEXT("Heute bleiben noch 1.500 Minuten.")},
    };
    for (const auto& Case : Cases)
    {
        // For 1500 minutes, English takes the "other" form and groups with a comma, "1,500
        // minutes", while German writes "1.500 Minuten". For 0, English says "minutes" but French
        // uses its singular, "0 minute".
        EXPECT_EQ(Formatted(Case.Language, *Catalog, TEXT("LeftToday"), Case.Minutes), FString(Case.Expected));
    }
}

TEST_F(FLedgerTextCatalogTest, TimesWeekdaysAndDatesAsTheLocaleWritesThem)
{
    const struct
    {
        const TCHAR* Locale;
        // The text for 21 * 60 = 1260 minutes after midnight. English puts the narrow no-break
        // space U+202F before PM, so an ordinary space would not match.
        const TCHAR* Time;
        const TCHAR* Monday;
        // Day and month only; the year of the date passed in, 2027, must not show up.
        const TCHAR* FirstOfFebruary;
    } Cases[] = {
        {TEXT("en"), TEXT("9:00\u202FPM"), TEXT("Monday"), TEXT("February 1")},
        {TEXT("en-GB"), TEXT("21:00"), TEXT("Monday"), TEXT("1 February")},
        {TEXT("de"), TEXT("21:00"), TEXT("Montag"), TEXT("1. Februar")},
        {TEXT("fr"), TEXT("21:00"), TEXT("lundi"), TEXT("1 février")},
        {TEXT("es"), TEXT("21:00"), TEXT("lunes"), TEXT("1 de febrero")},
        {TEXT("ja"), TEXT("21:00"), TEXT("月曜日"), TEXT("2月1日")},
        {TEXT("zh-Hans"), TEXT("21:00"), TEXT("星期一"), TEXT("2月1日")},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(FString(Case.Locale).ToUtf8().Get());
        EXPECT_EQ(FLedgerMessageFormat::TimeText(FString(Case.Locale), 21 * 60), FString(Case.Time));
        // Weekday names keep the case the language gives them inside a sentence, such as "lundi"
        // and "lunes" against "Montag".
        EXPECT_EQ(FLedgerMessageFormat::WeekdayText(FString(Case.Locale), EDayOfWeek::Monday), FString(Case.Monday));
        EXPECT_EQ(FLedgerMessageFormat::DateText(FString(Case.Locale), FCalendarDay{2027, 2, 1}),
                  FString(Case.FirstOfFebruary));
    }
    // The morning half of the 12-hour clock: 4 * 60 = 240 minutes is 4:00 AM.
    EXPECT_EQ(FLedgerMessageFormat::TimeText(FString(TEXT("en")), 4 * 60), FString(TEXT("4:00\u202FAM")));
    // Midnight is minute 0 and reads 00:00 on the 24-hour clock, not 24:00.
    EXPECT_EQ(FLedgerMessageFormat::TimeText(FString(TEXT("de")), 0), FString(TEXT("00:00")));
}

TEST_F(FLedgerTextCatalogTest, ALanguageResolvesToTheCatalogThatServesIt)
{
    const TSharedRef<FLedgerTextCatalog> Catalog = FLedgerTextCatalog::Load(FString());
    const struct
    {
        // Accepts what a system may report: a hyphen or an underscore, any letter case, and an
        // encoding after a dot or a modifier after an @, both of which are dropped.
        const TCHAR* Requested;
        // The shipped spelling, whatever the request looked like: "zh-hans" gives "zh-Hans". China
        // and Singapore lead to the simplified Chinese catalog, but Taiwan does not.
        const TCHAR* Expected;
    } Cases[] = {
        {TEXT("de"), TEXT("de")},
        {TEXT("de_AT.UTF-8"), TEXT("de")},
        {TEXT("DE-ch"), TEXT("de")},
        {TEXT("en_US.UTF-8"), TEXT("en")},
        {TEXT("zh_CN.UTF-8"), TEXT("zh-Hans")},
        {TEXT("zh-SG"), TEXT("zh-Hans")},
        {TEXT("zh-hans"), TEXT("zh-Hans")},
        {TEXT("zh_TW"), TEXT("")},
        {TEXT("pt_BR"), TEXT("")},
        {TEXT(""), TEXT("")},
        {TEXT("ja_JP@x"), TEXT("ja")},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(Catalog->Resolve(FString(Case.Requested)), FString(Case.Expected))
            << FString(Case.Requested).ToUtf8().Get();
    }
    // LocaleTag only tidies the name: " de_AT.UTF-8 " loses its spaces and encoding and gets a
    // hyphen. It keeps the region, which Resolve leaves out when it picks "de".
    EXPECT_EQ(FLedgerTextCatalog::LocaleTag(FString(TEXT(" de_AT.UTF-8 "))), FString(TEXT("de-AT")));
}

TEST_F(FLedgerTextCatalogTest, AGamesCatalogAddsALanguageAndOverridesIdsAndAMissingIdFallsBackToEnglishOnce)
{
    // mkdtemp writes the real folder name over the six X characters, so it needs a string it may
    // change.
    std::string Template = "/tmp/PlayTimeLedgerTexts-XXXXXX";
    ASSERT_NE(mkdtemp(Template.data()), nullptr);
    // The file name gives the language. The stream is a temporary that ends with the statement, so
    // the text is written out before the catalog loads.
    std::ofstream(Template + "/de.ini") << "[PlayTimeLedgerTexts]\nSpentToday=Schluss für heute!\n";
    std::ofstream(Template + "/tlh.ini") << "[PlayTimeLedgerTexts]\nNoLimit=Qapla'!\n";
    // Has no catalog's ending; the load has to cope with such a file in the folder.
    std::ofstream(Template + "/notes.txt") << "not a catalog\n";
    FOutputDeviceMemory Log;
    // Attached before the load, so a warning given then would be counted as well as one given by a
    // lookup.
    GLog->AddOutputDevice(&Log);
    const TSharedRef<FLedgerTextCatalog> Catalog =
        FLedgerTextCatalog::Load(FString::FromUtf8(Template.c_str(), static_cast<int32>(Template.size())));
    // The folder is gone before the first lookup, so the catalog must have read everything while
    // loading.
    std::system(("rm -rf '" + Template + "'").c_str());

    EXPECT_EQ(Catalog->Find(FString(TEXT("de")), TEXT("SpentToday")), FString(TEXT("Schluss für heute!")));
    // An override works id by id: the game's German file names one id, and the others keep the
    // shipped text.
    EXPECT_EQ(Catalog->Find(FString(TEXT("de")), TEXT("SpentThisWeek")),
              FString(TEXT("Die Spielzeit für diese Woche ist aufgebraucht.")))
        << "the rest of German stays";
    // No shipped catalog has this language, so it is known through the game's file alone.
    EXPECT_EQ(Catalog->Resolve(FString(TEXT("tlh"))), FString(TEXT("tlh")));
    EXPECT_EQ(Catalog->Find(FString(TEXT("tlh")), TEXT("NoLimit")), FString(TEXT("Qapla'!")));
    // The same missing id is asked for three times. Each lookup answers in English, but only one
    // of them may warn.
    for (int32 Attempt = 0; Attempt < 3; ++Attempt)
    {
        EXPECT_EQ(Catalog->Find(FString(TEXT("tlh")), TEXT("SpentToday")),
                  FString(TEXT("Today's play time is used up.")));
    }
    // Log is a local of this test, so it has to be taken off the global log before it goes.
    GLog->RemoveOutputDevice(&Log);
    int32 Warnings = 0;
    for (const FLogLine& Line : Log.GetLines())
    {
        // Counts only warnings that name the missing id, so that other lines in the log do not
        // matter.
        Warnings += Line.Verbosity == ELogVerbosity::Warning && Line.Text.Contains(TEXT("SpentToday")) ? 1 : 0;
    }
    EXPECT_EQ(Warnings, 1);
}
} // namespace
