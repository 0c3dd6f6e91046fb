/*
 * Collects the texts of each language and picks the language and pattern to show. Load puts the
 * shipped catalogs in first and the game folder's .ini files after them, so a game's text replaces
 * a shipped one with the same id. Both ways end in AddText, which stores each language as a file
 * of that name in Catalogs and lists it in Languages. Resolve matches a requested tag against that
 * list, and ChooseDefaultLanguage turns to English when nothing matches. Find falls back to
 * English for a single missing id.
 */
#include "Texts/LedgerTextCatalog.h"

#include "PlayTimeLedgerLog.h"
#include "Texts/ShippedCatalogs.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{
// A game folder holds a few catalogs; more files than this are not read.
constexpr int32 MaxGameCatalogs = 64;

// "de_AT.UTF-8" -> "de-AT"; "sr@latin" loses its modifier.
FString NormalizeTag(const FString& Requested)
{
    FString Tag;
    for (int32 Index = 0; Index < Requested.Len(); ++Index)
    {
        const TCHAR Character = Requested[Index];
        if (Character == TEXT('.') || Character == TEXT('@'))
        {
            break;
        }
        Tag += Character == TEXT('_') ? TEXT('-') : Character;
    }
    return Tag;
}

// The text before the first '-'.
FString PrimaryLanguage(const FString& Tag)
{
    const int32 Dash = Tag.Find(TEXT("-"));
    return Dash == INDEX_NONE ? Tag : Tag.Left(Dash);
}

// Chinese written in simplified characters where the region implies it.
FString ImpliedScriptTag(const FString& Tag)
{
    const FString Language = PrimaryLanguage(Tag).ToLower();
    // A tag of up to three characters, "zh" or "zh-", has no region to look at. Otherwise Mid(3)
    // skips "zh-": "zh-CN" gives "cn" and so "zh-Hans", while "zh-TW" gives an empty string, which
    // Resolve passes over.
    if (Language != FString(TEXT("zh")) || Tag.Len() <= 3)
    {
        return FString();
    }
    const FString Region = Tag.Mid(3).ToLower();
    return Region == FString(TEXT("cn")) || Region == FString(TEXT("sg")) ? FString(TEXT("zh-Hans")) : FString();
}

// The stem becomes the language's name in the catalog, so only ASCII letters and '-' pass, 1 to 16
// of them: "de-AT.ini" is read, "de_AT.ini" is skipped.
bool IsLanguageName(const std::string& Stem)
{
    if (Stem.empty() || Stem.size() > 16)
    {
        return false;
    }
    return std::all_of(Stem.begin(), Stem.end(), [](char Character) {
        return (Character >= 'a' && Character <= 'z') || (Character >= 'A' && Character <= 'Z') || Character == '-';
    });
}
} // namespace

TSharedRef<FLedgerTextCatalog> FLedgerTextCatalog::Load(const FString& GameDirectory)
{
    const TSharedRef<FLedgerTextCatalog> Catalog = MakeShared<FLedgerTextCatalog>();
    for (int32 Index = 0; Index < NumShippedCatalogs; ++Index)
    {
        const FShippedCatalog& Shipped = ShippedCatalogs[Index];
        const FString Language = FString::FromUtf8(Shipped.Language);
        Catalog->AddText(Language, FString::Printf(TEXT("Config/Localization/%s.ini"), *Language),
                         FString::FromUtf8(Shipped.Text));
    }
    if (GameDirectory.IsEmpty())
    {
        return Catalog;
    }
    std::error_code Error;
    const std::filesystem::path Folder(GameDirectory.ToUtf8().Get());
    int32 NumRead = 0;
    // The error_code forms report a missing or unreadable folder through Error instead of
    // throwing. Only files that pass the name check count towards the limit; which ones are left
    // out beyond it depends on the order the directory gives.
    for (std::filesystem::directory_iterator Entry(Folder, Error), End;
         !Error && Entry != End && NumRead < MaxGameCatalogs; Entry.increment(Error))
    {
        const std::filesystem::path& Path = Entry->path();
        const std::string Stem = Path.stem().string();
        if (Path.extension() != ".ini" || !IsLanguageName(Stem))
        {
            continue;
        }
        ++NumRead;
        const std::string Full = Path.string();
        Catalog->AddFile(FString::FromUtf8(Stem.c_str()),
                         FString::FromUtf8(Full.c_str(), static_cast<int32>(Full.size())));
    }
    // Files added before the error keep their texts.
    if (Error)
    {
        CORE_LOG(LogPlayTimeLedger, Warning,
                 TEXT("GameLocalization: the folder %s could not be read; the built-in texts apply"), *GameDirectory);
    }
    return Catalog;
}

void FLedgerTextCatalog::AddText(const FString& Language, const FString& SourceName, const FString& Text)
{
    // Loaded under a scratch name first, so a file's ids replace the catalog's one by one.
    static const FString Scratch(TEXT("#scratch"));
    // IsLanguageName does not accept '#', so a game's file cannot take the scratch name.
    Catalogs.UnloadFile(Scratch);
    Catalogs.LoadFromText(Scratch, Text);
    TArray<FString> Ids;
    Catalogs.GetKeyNames(Section, Ids, Scratch);
    if (Ids.IsEmpty())
    {
        CORE_LOG(LogPlayTimeLedger, Warning, TEXT("%s: no [%s] texts"), *SourceName, Section);
    }
    // Ids that the new text does not mention keep their earlier pattern, so a game file may hold
    // just the few texts it changes.
    for (const FString& Id : Ids)
    {
        FString Pattern;
        Catalogs.GetString(Section, *Id, Pattern, Scratch);
        Catalogs.SetString(Section, *Id, *Pattern, Language);
    }
    Catalogs.UnloadFile(Scratch);
    // A language is listed once, and only when it brought at least one text, so Resolve does not
    // choose one that has none.
    if (!Ids.IsEmpty() && !Languages.Contains(Language))
    {
        Languages.Add(Language);
    }
}

void FLedgerTextCatalog::AddFile(const FString& Language, const FString& Path)
{
    FConfigCacheIni Reader;
    if (!Reader.LoadFile(TEXT("Catalog"), Path).bFileFound)
    {
        CORE_LOG(LogPlayTimeLedger, Warning, TEXT("%s: the catalog could not be read"), *Path);
        return;
    }
    // Written back to text so that a game's file takes the same path through AddText as a shipped
    // catalog.
    AddText(Language, Path, Reader.WriteToText(TEXT("Catalog")));
}

FString FLedgerTextCatalog::LocaleTag(const FString& Requested)
{
    return NormalizeTag(Requested.TrimStartAndEnd());
}

FString FLedgerTextCatalog::Resolve(const FString& Requested) const
{
    const FString Tag = LocaleTag(Requested);
    // From the most specific to the least: "zh_CN.UTF-8" tries "zh-CN", "zh-Hans" and then "zh",
    // and "de_AT" tries "de-AT" and then "de".
    const FString Candidates[] = {Tag, ImpliedScriptTag(Tag), PrimaryLanguage(Tag)};
    for (const FString& Candidate : Candidates)
    {
        for (const FString& Language : Languages)
        {
            if (!Candidate.IsEmpty() && Language.Equals(Candidate, ESearchCase::IgnoreCase))
            {
                // The loaded spelling is returned, not the requested one, because it is the name
                // the texts are stored under.
                return Language;
            }
        }
    }
    return FString();
}

bool FLedgerTextCatalog::HasId(const FString& Language, const TCHAR* Id) const
{
    FString Pattern;
    // Asks for this language alone, with no English fallback and no log line, unlike Find.
    return Catalogs.GetString(Section, Id, Pattern, Language);
}

FString FLedgerTextCatalog::Find(const FString& Language, const TCHAR* Id) const
{
    FString Pattern;
    if (Catalogs.GetString(Section, Id, Pattern, Language))
    {
        return Pattern;
    }
    // One key per language and id, so a text looked up again and again is reported once. It is
    // noted before the fallback is tried and therefore covers both the Warning and the Error
    // below.
    const FString Key = Language + TEXT("/") + Id;
    const bool bWarned = WarnedMissing.Contains(Key);
    if (!bWarned)
    {
        WarnedMissing.Add(Key);
    }
    if (Catalogs.GetString(Section, Id, Pattern, FString(FallbackLanguage)))
    {
        if (!bWarned)
        {
            CORE_LOG(LogPlayTimeLedger, Warning, TEXT("The %s texts have no %s; the English text applies"),
                     Language.IsEmpty() ? TEXT("unknown language's") : *Language, Id);
        }
        return Pattern;
    }
    if (!bWarned)
    {
        CORE_LOG(LogPlayTimeLedger, Error, TEXT("No catalog has the text %s"), Id);
    }
    return FString();
}

FString ProcessLocaleLanguage()
{
    // In the order of precedence POSIX gives them; the first that is set and not empty decides.
    for (const char* Variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* Value = std::getenv(Variable);
        if (!Value || !*Value)
        {
            continue;
        }
        const FString Text = FString::FromUtf8(Value);
        // The plain C locale names no language and ends the search: LC_ALL=C with LANG=de_DE gives
        // an empty string, not German.
        if (Text == FString(TEXT("C")) || Text.StartsWith(TEXT("C.")) || Text == FString(TEXT("POSIX")))
        {
            return FString();
        }
        return Text;
    }
    return FString();
}

FLedgerLanguage ChooseDefaultLanguage(const FLedgerTextCatalog& Catalog, const FString& ConfiguredLanguage)
{
    // A configured language that has no texts leads to English; the process locale is not tried
    // after it.
    const FString Requested = ConfiguredLanguage.IsEmpty() ? ProcessLocaleLanguage() : ConfiguredLanguage;
    const FString Language = Catalog.Resolve(Requested);
    if (!Language.IsEmpty())
    {
        // The two may differ: "de_AT" with only "de" loaded takes the texts from "de" and keeps
        // "de-AT" as the locale tag.
        return FLedgerLanguage{Language, FLedgerTextCatalog::LocaleTag(Requested)};
    }
    // An empty request, with nothing configured and no usable locale, gets English without a
    // Warning.
    if (!Requested.IsEmpty())
    {
        CORE_LOG(LogPlayTimeLedger, Warning, TEXT("No texts in the language %s; English applies"), *Requested);
    }
    const FString English(FLedgerTextCatalog::FallbackLanguage);
    return FLedgerLanguage{English, English};
}
