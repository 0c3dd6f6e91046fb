// FPageTexts: the parents' page's texts in one language, ICU MessageFormat patterns by id, read from
// the game's catalogs built into the server (section [ParentsPage] of Config/Localization/LANGUAGE.ini;
// a language without that section is none of the page's). An id a language lacks falls back to
// English, then to the id itself.
//
//   const FPageTexts& Texts = FPageTexts::Choose("de", "");
//   Texts.Get("SignIn");                                     // "Anmelden"
//   Texts.Format("MinutesLeft", {{"minutes", int64_t(30)}}); // "noch 30 Minuten"
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct FTextArgument
{
    const char* Name;
    std::variant<int64_t, std::string> Value;
};

class FPageTexts
{
public:
    // The chosen language when there is a catalog of it, else the first of the Accept-Language
    // header that has one, else English.
    static const FPageTexts& Choose(std::string_view Chosen, std::string_view AcceptLanguage);
    // Every language with a catalog, English first.
    static std::vector<std::string> Languages();

    const std::string& Language() const { return Tag; }
    bool HasTexts() const { return !Patterns.empty(); }
    std::string Get(std::string_view Id) const;
    std::string Format(std::string_view Id, std::initializer_list<FTextArgument> Arguments) const;

    // Reads a catalog's [ParentsPage] lines (Id=pattern; ';' starts a comment line).
    FPageTexts(std::string InTag, std::string_view CatalogText, const FPageTexts* InFallback);

private:
    const std::string* Find(std::string_view Id) const;

    std::string Tag;
    std::map<std::string, std::string, std::less<>> Patterns;
    const FPageTexts* Fallback;
};
