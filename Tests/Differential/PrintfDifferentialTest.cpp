/*
 * Formats generated directives with FString::Printf and with the C library and compares the two
 * texts unit for unit. FormatReference also reports which documented differences it applied, and
 * those bits feed a second check: each entry of PrintfDifferences must be needed by at least one
 * generated case.
 */
#include "Differential/PrintfCaseGenerator.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string Utf8(const std::u16string& Text)
{
    return FString(Text.c_str(), static_cast<int32>(Text.size())).ToUtf8().Get();
}
} // namespace

TEST(PrintfDifferentialTest, GeneratedDirectivesMatchTheCLibrary)
{
    constexpr uint32 DifferenceCount = sizeof(PrintfDifferences) / sizeof(PrintfDifferences[0]);
    FSeededChoices Choices;
    int32 Mismatches = 0;
    // A documented difference is needed when some case it applies to would fail without it.
    uint32 Needed = 0;
    for (int32 Index = 0; Index < CaseCount(300000); ++Index)
    {
        const FPrintfCase Case = MakePrintfCase(Choices);
        const std::u16string Ours = FormatOurs(Case);
        const FReferenceOutput Reference = FormatReference(Case);
        // The count runs on past ten so that the final check shows the total, while only the first
        // ten cases are described.
        if (Ours != Reference.Text && ++Mismatches <= 10)
        {
            ADD_FAILURE() << DescribeCase(Case) << "\n  Printf:    \"" << Utf8(Ours) << "\"\n  reference: \""
                          << Utf8(Reference.Text) << "\"";
        }
        for (uint32 Difference = 0; Difference < DifferenceCount; ++Difference)
        {
            const uint32 Bit = 1u << Difference;
            // Formats again with this one difference switched off; output that then departs from
            // Printf's proves the entry needed. Bits already set skip the extra formatting.
            if ((Reference.AppliedDifferences & Bit) != 0 && (Needed & Bit) == 0 &&
                FormatReference(Case, AllPrintfDifferences & ~Bit).Text != Ours)
            {
                Needed |= Bit;
            }
        }
    }
    EXPECT_EQ(Mismatches, 0);
    for (uint32 Difference = 0; Difference < DifferenceCount; ++Difference)
    {
        EXPECT_NE(Needed & (1u << Difference), 0u)
            << "no generated case needs this documented difference: " << PrintfDifferences[Difference].Sentence;
    }
}
