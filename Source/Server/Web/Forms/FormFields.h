// FFormFields: the fields of a form the page posted (application/x-www-form-urlencoded), read from
// the body only, never from the address. A name given twice keeps its first value; at most MaxFields
// fields are read, the rest are ignored.
//
//   const FFormFields Form = FFormFields::Parse(Request.body);
//   const std::string& Minutes = Form.Get("minutes");      // "" when absent
#pragma once

#include <map>
#include <string>
#include <string_view>

class FFormFields
{
public:
    static constexpr size_t MaxFields = 200;

    static FFormFields Parse(std::string_view Body);

    const std::string& Get(const std::string& Name) const;
    bool Has(const std::string& Name) const { return Fields.count(Name) != 0; }

private:
    std::map<std::string, std::string> Fields;
};

// Percent-decoding with '+' as a space; a broken escape is kept as it is.
std::string DecodeFormText(std::string_view Text);
