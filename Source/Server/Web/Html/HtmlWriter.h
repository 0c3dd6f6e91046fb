// FHtmlWriter: writes a page's HTML where every text and attribute value is escaped on the way in,
// so a child's, device's or note's text can only ever show as text. Tags and attribute names are
// the page's own literals; there is no way to add markup from a string.
//
//   FHtmlWriter Html;
//   Html.Open("p", {{"class", "note"}}).Text(Request.Note).Close();
//   Html.Element("a", {{"href", "/children/" + Id}}, Child.Name);
//   Html.Void("input", {{"type", "number"}, {"name", "minutes"}, {"required", ""}});
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An attribute; unset Value leaves it out, an empty one writes the bare name (required, checked).
struct FHtmlAttribute
{
    const char* Name;
    std::optional<std::string> Value;
};

using FHtmlAttributes = std::initializer_list<FHtmlAttribute>;

class FHtmlWriter
{
public:
    FHtmlWriter& Doctype();
    FHtmlWriter& Open(const char* Tag, FHtmlAttributes Attributes = {});
    // Closes the innermost open element.
    FHtmlWriter& Close();
    FHtmlWriter& Text(std::string_view Text);
    // Open, Text, Close.
    FHtmlWriter& Element(const char* Tag, FHtmlAttributes Attributes, std::string_view Text);
    FHtmlWriter& Element(const char* Tag, std::string_view Text) { return Element(Tag, {}, Text); }
    // An element without content or end tag (input, meta, link, line, rect), written as <x ... />,
    // which HTML and inline SVG both read as closed.
    FHtmlWriter& Void(const char* Tag, FHtmlAttributes Attributes = {});

    // The document, every element closed.
    std::string Finish();

private:
    void WriteStart(const char* Tag, FHtmlAttributes Attributes, bool bSelfClosing);

    std::string Out;
    std::vector<const char*> OpenTags;
};

// & < > " ' as character references; everything else as it is (the page is UTF-8).
std::string EscapeHtml(std::string_view Text);
