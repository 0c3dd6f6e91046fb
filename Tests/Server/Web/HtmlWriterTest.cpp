// The page's HTML writer: every text and attribute value escaped, absent attributes left out, and
// every element closed, so no child's, device's or note's text can become markup.
#include "Web/Html/HtmlWriter.h"

#include <gtest/gtest.h>

TEST(HtmlWriterTest, EscapesEveryCharacterThatCouldOpenMarkup)
{
    const struct
    {
        const char* Text;
        const char* Escaped;
    } Cases[] = {
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"Tom & Jerry", "Tom &amp; Jerry"},
        {"\"quoted\" 'single'", "&quot;quoted&quot; &#39;single&#39;"},
        {"&amp;", "&amp;amp;"},
        {"Zoë 🎮", "Zoë 🎮"},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(EscapeHtml(Case.Text), Case.Escaped) << Case.Text;
        FHtmlWriter Html;
        Html.Element("td", {{"title", Case.Text}}, Case.Text);
        EXPECT_EQ(Html.Finish(), std::string("<td title=\"") + Case.Escaped + "\">" + Case.Escaped + "</td>")
            << Case.Text;
    }
}

TEST(HtmlWriterTest, WritesAttributesAsGivenAndClosesWhatIsOpen)
{
    FHtmlWriter Html;
    Html.Doctype().Open("form", {{"method", "post"}, {"class", std::nullopt}});
    Html.Void("input", {{"name", "minutes"}, {"required", ""}, {"aria-invalid", std::nullopt}});
    Html.Open("svg").Void("rect", {{"x", "1"}});
    // An empty value is the bare name, which HTML reads as the empty value.
    EXPECT_EQ(Html.Finish(), "<!DOCTYPE html><form method=\"post\"><input name=\"minutes\" required />"
                             "<svg><rect x=\"1\" /></svg></form>");
}
