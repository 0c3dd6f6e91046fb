/*
 * Reads each generated text in six bases with Strtoi and with the reference, comparing value and
 * end position.
 */
#include "Differential/NumberReference.h"
#include "Differential/NumberTextGenerator.h"

#include <gtest/gtest.h>

TEST(StrtoiDifferentialTest, GeneratedTextsMatchStrtollClampedToInt32)
{
    FSeededChoices Choices;
    int32 Mismatches = 0;
    for (int32 Index = 0; Index < CaseCount(200000); ++Index)
    {
        const std::u16string Text = MakeNumberText(Choices);
        // Base 0 lets the text's prefix choose octal, decimal or hexadecimal; in base 36, the
        // largest, every letter is a digit.
        for (const int32 Base : {0, 2, 8, 10, 16, 36})
        {
            const FIntegerReading Ours = ReadStrtoiOurs(Text, Base);
            const FIntegerReading Reference = ReadStrtoiReference(Text, Base);
            // Mismatches past the tenth are counted but not described.
            if (!(Ours == Reference) && ++Mismatches <= 10)
            {
                ADD_FAILURE() << DescribeText(Text) << " base " << Base << "\n  Strtoi:    " << Ours.Value << " after "
                              << Ours.End << "\n  reference: " << Reference.Value << " after " << Reference.End;
            }
        }
    }
    EXPECT_EQ(Mismatches, 0);
}
