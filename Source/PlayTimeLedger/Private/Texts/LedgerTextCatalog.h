// FLedgerTextCatalog: the ledger's texts by language and id, as ICU MessageFormat patterns. The
// catalogs of Config/Localization come built in; a game's folder of "<language>.ini" files adds
// languages and overrides ids. Each file is read by the core's config reader, section
// [PlayTimeLedgerTexts], one "Id=pattern" line per text.
//
//   const TSharedRef<FLedgerTextCatalog> Catalog = FLedgerTextCatalog::Load(TEXT("Game/Localization"));
//   const FString Language = Catalog->Resolve(TEXT("de_AT"));            // "de"
//   const FString& Pattern = Catalog->Find(Language, TEXT("LeftToday"));
//
// Game thread only: Find remembers which missing ids it warned about.
#pragma once

#include "Config/ConfigCacheIni.h"
#include "Containers/Array.h"
#include "Strings/String.h"
#include "Templates/SharedPointer.h"

// A catalog language and the locale that formats its times: "en" with "en-GB" writes 21:00, with
// "en" 9:00 PM.
struct FLedgerLanguage
{
    FString Catalog;
    FString Locale;
};

class FLedgerTextCatalog
{
public:
    static constexpr const TCHAR* Section = TEXT("PlayTimeLedgerTexts");
    static constexpr const TCHAR* FallbackLanguage = TEXT("en");

    // The built-in catalogs, then every "<language>.ini" directly in GameDirectory (none when empty).
    static TSharedRef<FLedgerTextCatalog> Load(const FString& GameDirectory);

    // Merges Text into Language's catalog: its ids win over those loaded before.
    void AddText(const FString& Language, const FString& SourceName, const FString& Text);
    void AddFile(const FString& Language, const FString& Path);

    // The catalog language that serves Requested ("de", "de-AT", "de_AT.UTF-8", "zh_CN"): the same
    // tag, else its language with its script ("zh-Hans" for Chinese of China or Singapore), else its
    // language alone; empty when no catalog serves it.
    FString Resolve(const FString& Requested) const;
    // Requested as a language tag: "de_AT.UTF-8" -> "de-AT".
    static FString LocaleTag(const FString& Requested);
    // Language's pattern for Id, else English's with one Warning per language and id; empty (one
    // Error) when English lacks it too.
    FString Find(const FString& Language, const TCHAR* Id) const;
    const TArray<FString>& GetLanguages() const { return Languages; }
    bool HasId(const FString& Language, const TCHAR* Id) const;

private:
    FConfigCacheIni Catalogs;
    TArray<FString> Languages;
    mutable TArray<FString> WarnedMissing;
};

// The language of the process's locale: LC_ALL, else LC_MESSAGES, else LANG ("de_DE.UTF-8"); empty
// for none, "C" and "POSIX".
FString ProcessLocaleLanguage();
// The language for ConfiguredLanguage, else for the process's locale; English (one Warning when a
// language was asked for) when no catalog serves it.
FLedgerLanguage ChooseDefaultLanguage(const FLedgerTextCatalog& Catalog, const FString& ConfiguredLanguage);
