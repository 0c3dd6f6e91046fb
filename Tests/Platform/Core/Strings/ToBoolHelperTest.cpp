/*
 * Checks how FToBoolHelper turns text into a bool: a few whole words in any case, or a leading
 * number other than zero, give true, and everything else tried here gives false.
 */
#include "Strings/ToBoolHelper.h"
#include "Strings/String.h"

#include <gtest/gtest.h>

TEST(ToBoolHelperTest, FromCStringWideTable)
{
    // Words must match entirely, so " true" and "truex" fail, while a number may have a leading
    // blank or trailing text, as in " 1" and "2x". The value 1e-400 is too small for a double and
    // counts as zero.
    const struct
    {
        const TCHAR* Input;
        bool bExpected;
    } Cases[] = {
        {TEXT("true"), true},    {TEXT("TRUE"), true},   {TEXT("tRuE"), true},   {TEXT("yes"), true},
        {TEXT("Yes"), true},     {TEXT("on"), true},     {TEXT("ON"), true},     {TEXT("1"), true},
        {TEXT("-2"), true},      {TEXT("0.001"), true},  {TEXT("1e3"), true},    {TEXT("2x"), true},
        {TEXT(" 1"), true},      {TEXT("false"), false}, {TEXT("no"), false},    {TEXT("off"), false},
        {TEXT(""), false},       {TEXT("0"), false},     {TEXT("0.0"), false},   {TEXT("-0"), false},
        {TEXT("1e-400"), false}, {TEXT("inf"), false},   {TEXT("nan"), false},   {TEXT(" true"), false},
        {TEXT("true "), false},  {TEXT("tru"), false},   {TEXT("truex"), false}, {TEXT("y"), false},
        {TEXT("o"), false},      {TEXT("onn"), false},   {TEXT("abc"), false},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(FToBoolHelper::FromCStringWide(Case.Input), Case.bExpected) << FString(Case.Input).ToUtf8().Get();
    }
    EXPECT_FALSE(FToBoolHelper::FromCStringWide(nullptr));
}

TEST(ToBoolHelperTest, FromCStringWideStopsAtTheTerminator)
{
    // "on" followed by a lone surrogate is not the word "on".
    const TCHAR OnAndSurrogate[] = {TEXT('o'), TEXT('n'), 0xD800, 0};
    // A high surrogate normally expects a second unit, but here the terminator follows and must
    // not be skipped.
    EXPECT_FALSE(FToBoolHelper::FromCStringWide(OnAndSurrogate));
    const TCHAR LoneSurrogate[] = {0xDC00, 0};
    EXPECT_FALSE(FToBoolHelper::FromCStringWide(LoneSurrogate));
}
