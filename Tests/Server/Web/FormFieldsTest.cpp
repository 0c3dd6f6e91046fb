// The page's form bodies: decoding, a name given twice, broken escapes and the bound on fields.
#include "Web/Forms/FormFields.h"

#include <gtest/gtest.h>

// Among the cases, %C3%AB are two bytes that form one UTF-8 letter, a broken escape stays as
// written, the first of two equal names wins, and empty pieces between ampersands are skipped.
TEST(FormFieldsTest, ReadsTheFieldsOfABody)
{
    const struct
    {
        const char* Body;
        const char* Name;
        const char* Value;
    } Cases[] = {
        {"minutes=15&note=chores", "note", "chores"},
        {"note=one+more+match", "note", "one more match"},
        {"name=%3Cscript%3Ealert(1)%3C%2Fscript%3E", "name", "<script>alert(1)</script>"},
        {"name=Zo%C3%AB", "name", "Zoë"},
        {"note=100%25", "note", "100%"},
        {"note=%zz%4", "note", "%zz%4"},
        {"note=%4", "note", "%4"},
        {"budgets.Monday=45", "budgets.Monday", "45"},
        {"quick=15&quick=60", "quick", "15"},
        {"&&csrf=abc&", "csrf", "abc"},
        {"flag", "flag", ""},
        {"a=1", "csrf", ""},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(FFormFields::Parse(Case.Body).Get(Case.Name), Case.Value) << Case.Body;
    }
    // Get answers an empty string both for a bare name and for a missing one, so only Has tells
    // them apart.
    EXPECT_TRUE(FFormFields::Parse("flag").Has("flag"));
    EXPECT_FALSE(FFormFields::Parse("a=1").Has("csrf"));
}

TEST(FormFieldsTest, ReadsAtMostMaxFields)
{
    std::string Body;
    // The <= writes one field too many. With a bound of 3 the body would hold f0 to f3, of which
    // f2 is kept and f3 dropped.
    for (size_t Index = 0; Index <= FFormFields::MaxFields; ++Index)
    {
        Body += "f" + std::to_string(Index) + "=x&";
    }
    const FFormFields Form = FFormFields::Parse(Body);
    EXPECT_TRUE(Form.Has("f" + std::to_string(FFormFields::MaxFields - 1)));
    EXPECT_FALSE(Form.Has("f" + std::to_string(FFormFields::MaxFields)));
}
