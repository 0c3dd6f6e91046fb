// Compares Printf and Strtod with the C library on the fuzzer's input, through the cases and the tables
// of documented differences that Tests/Differential uses. The first byte picks the routine: when even,
// Strtod reads the rest as text; when odd, the rest steers generated Printf directives until it runs out.
#include "Differential/NumberReference.h"
#include "Differential/PrintfCaseGenerator.h"
#include "FuzzCheck.h"
#include "FuzzText.h"

#include <cstdio>
#include <string>

namespace
{
void CheckStrtod(const uint8_t* Data, size_t Size)
{
    const FFuzzText Text(Data, Size);
    const std::u16string Units(Text.Get(), size_t(Text.TerminatedLength()));
    const FDoubleReading Ours = ReadStrtodOurs(Units);
    const FDoubleReading Reference = ReadStrtodReference(Units).Reading;
    if (Ours != Reference)
    {
        std::fprintf(stderr, "%s: Strtod %a after %lld, reference %a after %lld\n", DescribeText(Units).c_str(),
                     Ours.Value, static_cast<long long>(Ours.End), Reference.Value,
                     static_cast<long long>(Reference.End));
    }
    FUZZ_EXPECT(Ours == Reference, "Strtod reads otherwise than strtod and its documented differences");
}

void CheckPrintf(const uint8_t* Data, size_t Size)
{
    FByteChoices Choices(Data, Size);
    for (int32 Directive = 0; Directive < 64 && !Choices.IsEmpty(); ++Directive)
    {
        const FPrintfCase Case = MakePrintfCase(Choices);
        const bool bSame = FormatOurs(Case) == FormatReference(Case).Text;
        if (!bSame)
        {
            std::fprintf(stderr, "%s\n", DescribeCase(Case).c_str());
        }
        FUZZ_EXPECT(bSame, "Printf formats otherwise than snprintf and its documented differences");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size == 0)
    {
        return 0;
    }
    if ((Data[0] & 1) == 0)
    {
        CheckStrtod(Data + 1, Size - 1);
    }
    else
    {
        CheckPrintf(Data + 1, Size - 1);
    }
    return 0;
}
