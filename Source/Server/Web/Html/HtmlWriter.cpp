/*
 * Appends markup to one string and keeps the open elements on a stack, so Close needs no tag name
 * and Finish can end whatever is left. Open and Void write their start tag through WriteStart, and
 * texts and attribute values pass through EscapeHtml. Open, Text and Close return the writer so
 * that calls chain, which is how Element is made.
 */
#include "Web/Html/HtmlWriter.h"

std::string EscapeHtml(std::string_view Text)
{
    std::string Escaped;
    Escaped.reserve(Text.size());
    for (const char Character : Text)
    {
        switch (Character)
        {
        case '&':
            Escaped += "&amp;";
            break;
        case '<':
            Escaped += "&lt;";
            break;
        case '>':
            Escaped += "&gt;";
            break;
        case '"':
            Escaped += "&quot;";
            break;
        case '\'':
            Escaped += "&#39;";
            break;
        default:
            Escaped += Character;
        }
    }
    return Escaped;
}

void FHtmlWriter::WriteStart(const char* Tag, FHtmlAttributes Attributes, bool bSelfClosing)
{
    Out += '<';
    Out += Tag;
    for (const FHtmlAttribute& Attribute : Attributes)
    {
        if (!Attribute.Value)
        {
            continue;
        }
        Out += ' ';
        Out += Attribute.Name;
        if (!Attribute.Value->empty())
        {
            Out += "=\"";
            // Escaping turns '"' into &quot;, so a value cannot end its own attribute.
            Out += EscapeHtml(*Attribute.Value);
            Out += '"';
        }
    }
    Out += bSelfClosing ? " />" : ">";
}

FHtmlWriter& FHtmlWriter::Doctype()
{
    Out += "<!DOCTYPE html>";
    return *this;
}

FHtmlWriter& FHtmlWriter::Open(const char* Tag, FHtmlAttributes Attributes)
{
    WriteStart(Tag, Attributes, false);
    // The pointer is kept, not the characters, so Tag must stay valid until its Close; a string
    // literal does.
    OpenTags.push_back(Tag);
    return *this;
}

FHtmlWriter& FHtmlWriter::Close()
{
    if (!OpenTags.empty())
    {
        Out += "</";
        Out += OpenTags.back();
        Out += '>';
        OpenTags.pop_back();
    }
    return *this;
}

FHtmlWriter& FHtmlWriter::Text(std::string_view Text)
{
    Out += EscapeHtml(Text);
    return *this;
}

FHtmlWriter& FHtmlWriter::Element(const char* Tag, FHtmlAttributes Attributes, std::string_view Text)
{
    return Open(Tag, Attributes).Text(Text).Close();
}

FHtmlWriter& FHtmlWriter::Void(const char* Tag, FHtmlAttributes Attributes)
{
    WriteStart(Tag, Attributes, true);
    return *this;
}

std::string FHtmlWriter::Finish()
{
    while (!OpenTags.empty())
    {
        Close();
    }
    // Moves the text out, so the writer is used up after this call.
    return std::move(Out);
}
