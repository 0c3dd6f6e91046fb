// The page's catalogs built into the server: every language has every English text, a language is
// chosen from the page's choice or the browser's list, and plurals follow the language.
#include "Web/Catalog/PageTexts.h"
#include "Web/Assets/EmbeddedFiles.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace
{
std::set<std::string> IdsOf(std::string_view Catalog)
{
    std::set<std::string> Ids;
    std::istringstream Lines{std::string(Catalog)};
    std::string Line;
    bool bInSection = false;
    while (std::getline(Lines, Line))
    {
        if (!Line.empty() && Line[0] == '[')
        {
            bInSection = Line.rfind("[ParentsPage]", 0) == 0;
        }
        else if (bInSection && !Line.empty() && Line[0] != ';' && Line.find('=') != std::string::npos)
        {
            Ids.insert(Line.substr(0, Line.find('=')));
        }
    }
    return Ids;
}
} // namespace

TEST(PageTextsTest, EveryLanguageHasEveryEnglishText)
{
    std::map<std::string, std::set<std::string>> ByFile;
    for (const FEmbeddedFile& File : EmbeddedWebFiles())
    {
        if (File.Name.rfind("catalog/", 0) == 0)
        {
            ByFile[std::string(File.Name)] = IdsOf(File.Bytes);
        }
    }
    ASSERT_TRUE(ByFile.count("catalog/en.ini"));
    ASSERT_TRUE(ByFile.count("catalog/de.ini"));
    const std::set<std::string>& English = ByFile["catalog/en.ini"];
    EXPECT_GT(English.size(), 100u);
    for (const auto& [Name, Ids] : ByFile)
    {
        // A game's language without the page's section is not offered (see the next test).
        if (!Ids.empty())
        {
            EXPECT_EQ(Ids, English) << Name << " and en.ini hold different ids";
        }
    }
}

TEST(PageTextsTest, ChoosesTheLanguageOfThePageOrTheBrowser)
{
    const struct
    {
        const char* Chosen;
        const char* AcceptLanguage;
        const char* Language;
    } Cases[] = {
        {"de", "", "de"},
        {"DE", "", "de"},
        {"de-AT", "", "de"},
        {"", "de-AT,en;q=0.5", "de"},
        {"", "fr-FR, de;q=0.8", "de"},
        {"", "en-GB,de", "en"},
        {"fr", "", "en"},
        {"xx", "de", "de"},
        {"", "", "en"},
        {"en", "de", "en"},
        {"d", "", "en"},
        {"dee", "", "en"},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(FPageTexts::Choose(Case.Chosen, Case.AcceptLanguage).Language(), Case.Language)
            << Case.Chosen << " / " << Case.AcceptLanguage;
    }
    EXPECT_EQ(FPageTexts::Languages(), (std::vector<std::string>{"en", "de"}));
}

TEST(PageTextsTest, FormatsPluralsAndArgumentsByLanguage)
{
    const FPageTexts& English = FPageTexts::Choose("en", "");
    const FPageTexts& German = FPageTexts::Choose("de", "");
    EXPECT_EQ(English.Get("SignIn"), "Sign in");
    EXPECT_EQ(German.Get("SignIn"), "Anmelden");
    EXPECT_EQ(English.Format("SignInTooMany", {{"seconds", int64_t(1)}}),
              "Too many sign-in tries. Wait 1 second and try again.");
    EXPECT_EQ(German.Format("SignInTooMany", {{"seconds", int64_t(42)}}),
              "Zu viele Anmeldeversuche. Warte 42 Sekunden und versuche es noch einmal.");
    // A name is an argument's value, never a pattern: braces and quotes in it stay as they are.
    EXPECT_EQ(English.Format("PlayingOn", {{"device", std::string("{x} 'y' <b>")}}), "Yes, on {x} 'y' <b>");
    EXPECT_EQ(English.Get("NoSuchId"), "NoSuchId");
}
