/*
 * Splits a posted body at '&' and each pair at its first '=', and decodes name and value only
 * after that, so an escaped %26 or %3D stays part of the text. HexValue gives -1 for a character
 * that is no hex digit, by which DecodeFormText tells a whole escape from a broken one. Get and
 * Has then look up decoded names.
 */
#include "Web/Forms/FormFields.h"

namespace
{
int HexValue(char Character)
{
    if (Character >= '0' && Character <= '9')
    {
        return Character - '0';
    }
    if (Character >= 'a' && Character <= 'f')
    {
        return Character - 'a' + 10;
    }
    if (Character >= 'A' && Character <= 'F')
    {
        return Character - 'A' + 10;
    }
    return -1;
}
} // namespace

std::string DecodeFormText(std::string_view Text)
{
    std::string Decoded;
    Decoded.reserve(Text.size());
    for (size_t At = 0; At < Text.size(); ++At)
    {
        const char Character = Text[At];
        if (Character == '+')
        {
            Decoded += ' ';
        }
        else if (Character == '%' && At + 2 < Text.size() && HexValue(Text[At + 1]) >= 0 && HexValue(Text[At + 2]) >= 0)
        {
            // "%41" gives 4 * 16 + 1 = 65, 'A'. The step below passes the two digits, the loop's
            // own step the '%'.
            Decoded += static_cast<char>(HexValue(Text[At + 1]) * 16 + HexValue(Text[At + 2]));
            At += 2;
        }
        else
        {
            Decoded += Character;
        }
    }
    return Decoded;
}

FFormFields FFormFields::Parse(std::string_view Body)
{
    FFormFields Form;
    // The limit counts stored names, so empty pairs and repeated names do not use it up.
    while (!Body.empty() && Form.Fields.size() < MaxFields)
    {
        const size_t End = std::min(Body.find('&'), Body.size());
        const std::string_view Pair = Body.substr(0, End);
        Body.remove_prefix(std::min(End + 1, Body.size()));
        if (Pair.empty())
        {
            continue;
        }
        const size_t Equals = Pair.find('=');
        const std::string Name = DecodeFormText(Pair.substr(0, Equals));
        const std::string Value =
            Equals == std::string_view::npos ? std::string() : DecodeFormText(Pair.substr(Equals + 1));
        Form.Fields.emplace(Name, Value);
    }
    return Form;
}

const std::string& FFormFields::Get(const std::string& Name) const
{
    // Static, since the caller gets a reference that must outlive this call.
    static const std::string Empty;
    const auto Found = Fields.find(Name);
    return Found == Fields.end() ? Empty : Found->second;
}
