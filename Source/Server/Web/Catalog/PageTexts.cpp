/*
 * Loads the embedded catalogs once, on the first call that needs them, then picks and formats the
 * page's texts from them. FCatalogs walks the embedded files and builds one FPageTexts per catalog
 * it keeps, with English at index 0 as the fallback of the others. Choose and Languages read that
 * shared list, which does not change once built, so a reference from Choose holds until the
 * program ends. Get goes through Format, which looks the pattern up with Find and hands it to ICU.
 */
#include "Web/Catalog/PageTexts.h"

#include "Web/Assets/EmbeddedFiles.h"

#include <unicode/msgfmt.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace
{
constexpr std::string_view CatalogPrefix = "catalog/";
constexpr std::string_view CatalogSuffix = ".ini";
constexpr std::string_view Section = "[ParentsPage]";

// Narrows the view without copying, so the result points into Text's own storage. '\r' counts as
// blank so that a catalog with CRLF line ends reads like one with LF.
std::string_view Trim(std::string_view Text)
{
    while (!Text.empty() && (Text.front() == ' ' || Text.front() == '\t' || Text.front() == '\r'))
    {
        Text.remove_prefix(1);
    }
    while (!Text.empty() && (Text.back() == ' ' || Text.back() == '\t' || Text.back() == '\r'))
    {
        Text.remove_suffix(1);
    }
    return Text;
}

std::string LowerCase(std::string_view Text)
{
    std::string Lower(Text);
    // unsigned char, because std::tolower is undefined for the negative values a signed char gives
    // for bytes above 127.
    std::transform(Lower.begin(), Lower.end(), Lower.begin(), [](unsigned char C) { return char(std::tolower(C)); });
    return Lower;
}

struct FCatalogs
{
    std::vector<std::unique_ptr<FPageTexts>> ByLanguage;

    FCatalogs()
    {
        std::string_view English;
        // English can stand anywhere in the embedded list, so the others wait here until it is
        // built: their constructor needs its address.
        std::vector<std::pair<std::string, std::string_view>> Others;
        for (const FEmbeddedFile& File : EmbeddedWebFiles())
        {
            if (File.Name.substr(0, CatalogPrefix.size()) != CatalogPrefix || File.Name.size() <= CatalogSuffix.size())
            {
                continue;
            }
            // The tag is what stands between prefix and suffix: "catalog/de.ini" has 14
            // characters, and 14 - 8 - 4 leaves the 2 of "de".
            std::string Tag(
                File.Name.substr(CatalogPrefix.size(), File.Name.size() - CatalogPrefix.size() - CatalogSuffix.size()));
            if (Tag == "en")
            {
                English = File.Bytes;
            }
            else
            {
                Others.emplace_back(std::move(Tag), File.Bytes);
            }
        }
        // Added even when English has no texts, so that index 0 exists for the fallback pointers
        // and for the last line of Choose.
        ByLanguage.push_back(std::make_unique<FPageTexts>("en", English, nullptr));
        // A game's language the page has no texts in is no language of the page.
        for (auto& Other : Others)
        {
            auto Texts = std::make_unique<FPageTexts>(std::move(Other.first), Other.second, ByLanguage[0].get());
            if (Texts->HasTexts())
            {
                ByLanguage.push_back(std::move(Texts));
            }
        }
    }

    const FPageTexts* Find(std::string_view Tag) const
    {
        const std::string Lower = LowerCase(Tag);
        for (const auto& Texts : ByLanguage)
        {
            // "de-AT" takes the "de" catalog.
            const std::string& Own = Texts->Language();
            // The '-' keeps longer words out: "de-at" matches "de", "deu" does not. The size is
            // tested first so that Lower[Own.size()] lies inside the string.
            if (Lower == Own ||
                (Lower.size() > Own.size() && Lower.compare(0, Own.size(), Own) == 0 && Lower[Own.size()] == '-'))
            {
                return Texts.get();
            }
        }
        return nullptr;
    }
};

const FCatalogs& Catalogs()
{
    static const FCatalogs Loaded;
    return Loaded;
}
} // namespace

FPageTexts::FPageTexts(std::string InTag, std::string_view CatalogText, const FPageTexts* InFallback)
    : Tag(std::move(InTag)), Fallback(InFallback)
{
    bool bInSection = false;
    while (!CatalogText.empty())
    {
        // Without a further line end find gives npos, which min turns into the rest of the text;
        // the min on End + 1 keeps the last line from removing more than there is.
        const size_t End = std::min(CatalogText.find('\n'), CatalogText.size());
        const std::string_view Line = Trim(CatalogText.substr(0, End));
        CatalogText.remove_prefix(std::min(End + 1, CatalogText.size()));
        if (Line.empty() || Line.front() == ';')
        {
            continue;
        }
        if (Line.front() == '[')
        {
            bInSection = Line == Section;
            continue;
        }
        const size_t Equals = Line.find('=');
        if (bInSection && Equals != std::string_view::npos)
        {
            // The split is at the first '=', so a pattern may hold more of them. emplace leaves an
            // existing entry alone: of an id given twice, the first pattern stays.
            Patterns.emplace(std::string(Trim(Line.substr(0, Equals))), std::string(Trim(Line.substr(Equals + 1))));
        }
    }
}

const FPageTexts& FPageTexts::Choose(std::string_view Chosen, std::string_view AcceptLanguage)
{
    const FCatalogs& All = Catalogs();
    if (const FPageTexts* Texts = All.Find(Chosen); Texts && !Chosen.empty())
    {
        return *Texts;
    }
    // "de-DE,de;q=0.9,en;q=0.8": taken in the order given, which browsers send by preference.
    while (!AcceptLanguage.empty())
    {
        const size_t End = std::min(AcceptLanguage.find(','), AcceptLanguage.size());
        std::string_view Entry = AcceptLanguage.substr(0, End);
        AcceptLanguage.remove_prefix(std::min(End + 1, AcceptLanguage.size()));
        // "de;q=0.9" becomes "de": the weight is cut off, not compared.
        Entry = Trim(Entry.substr(0, std::min(Entry.find(';'), Entry.size())));
        if (const FPageTexts* Texts = Entry.empty() ? nullptr : All.Find(Entry))
        {
            return *Texts;
        }
    }
    return *All.ByLanguage.front();
}

std::vector<std::string> FPageTexts::Languages()
{
    std::vector<std::string> Tags;
    for (const auto& Texts : Catalogs().ByLanguage)
    {
        Tags.push_back(Texts->Language());
    }
    return Tags;
}

const std::string* FPageTexts::Find(std::string_view Id) const
{
    const auto Found = Patterns.find(Id);
    if (Found != Patterns.end())
    {
        return &Found->second;
    }
    return Fallback ? Fallback->Find(Id) : nullptr;
}

std::string FPageTexts::Get(std::string_view Id) const
{
    return Format(Id, {});
}

std::string FPageTexts::Format(std::string_view Id, std::initializer_list<FTextArgument> Arguments) const
{
    const std::string* Pattern = Find(Id);
    if (!Pattern)
    {
        return std::string(Id);
    }
    UErrorCode Status = U_ZERO_ERROR;
    // The locale is this object's own even when the pattern came from the fallback, so numbers are
    // written the way of the page's language.
    icu::MessageFormat Message(icu::UnicodeString::fromUTF8(*Pattern), icu::Locale(Tag.c_str()), Status);
    std::vector<icu::UnicodeString> Names;
    std::vector<icu::Formattable> Values;
    for (const FTextArgument& Argument : Arguments)
    {
        Names.push_back(icu::UnicodeString::fromUTF8(Argument.Name));
        if (const int64_t* Number = std::get_if<int64_t>(&Argument.Value))
        {
            Values.emplace_back(static_cast<int64_t>(*Number));
        }
        else
        {
            Values.emplace_back(icu::UnicodeString::fromUTF8(std::get<std::string>(Argument.Value)));
        }
    }
    icu::UnicodeString Out;
    if (U_SUCCESS(Status))
    {
        Message.format(Names.data(), Values.data(), static_cast<int32_t>(Values.size()), Out, Status);
    }
    // Reached both by a pattern ICU cannot parse and by a failed format; the raw pattern is shown
    // instead.
    if (U_FAILURE(Status))
    {
        return *Pattern;
    }
    std::string Text;
    Out.toUTF8String(Text);
    return Text;
}
