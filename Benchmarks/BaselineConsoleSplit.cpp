/*
 * Parses a console line in place by shrinking the caller's view from the front. SplitCommand tests
 * for a leading keyword and leaves the view untouched on failure, so a caller can try several
 * keywords in turn. SplitToken then takes arguments one at a time. Tokens point into the original
 * text, which must outlive them.
 */
#include "BaselineConsoleSplit.h"

namespace
{
bool IsBlank(char16_t Char)
{
    return Char == u' ' || (Char >= u'\t' && Char <= u'\r');
}

bool IsWordChar(char16_t Char)
{
    // Code units above 0x7f all count as word characters, so a keyword followed directly by an
    // accented letter does not match.
    return (Char >= u'a' && Char <= u'z') || (Char >= u'A' && Char <= u'Z') || (Char >= u'0' && Char <= u'9') ||
           Char == u'_' || Char > 0x7f;
}

char16_t ToLower(char16_t Char)
{
    return (Char >= u'A' && Char <= u'Z') ? char16_t(Char + (u'a' - u'A')) : Char;
}

void SkipBlanks(std::u16string_view& Rest)
{
    std::size_t Index = 0;
    while (Index < Rest.size() && IsBlank(Rest[Index]))
    {
        ++Index;
    }
    Rest.remove_prefix(Index);
}
} // namespace

bool SplitCommand(std::u16string_view& Rest, std::u16string_view Match)
{
    if (Match.empty())
    {
        return false;
    }
    std::u16string_view Word = Rest;
    SkipBlanks(Word);
    if (Word.size() < Match.size())
    {
        return false;
    }
    for (std::size_t Index = 0; Index < Match.size(); ++Index)
    {
        if (ToLower(Word[Index]) != ToLower(Match[Index]))
        {
            return false;
        }
    }
    if (Word.size() > Match.size() && IsWordChar(Word[Match.size()]))
    {
        return false;
    }
    Word.remove_prefix(Match.size());
    SkipBlanks(Word);
    Rest = Word;
    return true;
}

bool SplitToken(std::u16string_view& Rest, std::u16string_view& OutToken)
{
    SkipBlanks(Rest);
    if (Rest.empty())
    {
        OutToken = {};
        return false;
    }
    if (Rest[0] == u'"')
    {
        const std::size_t Close = Rest.find(u'"', 1);
        // For "ab" c the closing quote is at 3, so the token is ab and four characters are
        // dropped. Without a closing quote the token runs to the end; an empty pair gives an empty
        // token and still returns true.
        const std::size_t End = Close == std::u16string_view::npos ? Rest.size() : Close;
        OutToken = Rest.substr(1, End - 1);
        Rest.remove_prefix(Close == std::u16string_view::npos ? Rest.size() : Close + 1);
        return true;
    }
    std::size_t End = 0;
    while (End < Rest.size() && !IsBlank(Rest[End]))
    {
        ++End;
    }
    OutToken = Rest.substr(0, End);
    Rest.remove_prefix(End);
    return true;
}
