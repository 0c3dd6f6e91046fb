// Fuzzes the console-line readers: FParse::Command, Value (text, int32, float, bool), Token and Line,
// the number and boolean readers under them, and the strict number reader. Beyond "no crash, no read
// past the terminator", every answer is compared with a small model written from the contracts in
// Parse.h, WidePlatformString.h, ToBoolHelper.h and StrictValueParse.h.
//
// Input: the text to read. When it holds a 0x1F byte, the part before it is also tried as the Match.
#include "FuzzCheck.h"
#include "FuzzText.h"
#include "Strings/Parse.h"
#include "Strings/StrictValueParse.h"
#include "Strings/ToBoolHelper.h"
#include "Strings/WidePlatformString.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace
{
bool IsBlank(TCHAR Char)
{
    return Char == TEXT(' ') || (Char >= TEXT('\t') && Char <= TEXT('\r'));
}

// Each unit above 0x7F counts as a word character, so a key glued to an accented letter is not at
// a word boundary.
bool IsWordChar(TCHAR Char)
{
    return (Char >= TEXT('a') && Char <= TEXT('z')) || (Char >= TEXT('A') && Char <= TEXT('Z')) ||
           (Char >= TEXT('0') && Char <= TEXT('9')) || Char == TEXT('_') || Char > 0x7F;
}

// Folds ASCII letters only: 'A' (65) becomes 'a' (97), while other units must match exactly.
TCHAR Fold(TCHAR Char)
{
    return (Char >= TEXT('A') && Char <= TEXT('Z')) ? TCHAR(Char + 32) : Char;
}

int32 Length(const TCHAR* Text)
{
    int32 Count = 0;
    while (Text[Count])
    {
        ++Count;
    }
    return Count;
}

// An empty Match is accepted anywhere, which is why callers test MatchLength > 0 as well.
bool MatchesAt(const TCHAR* Text, const TCHAR* Match)
{
    for (int32 Index = 0; Match[Index]; ++Index)
    {
        if (Fold(Text[Index]) != Fold(Match[Index]))
        {
            return false; // the terminator of Text differs from every character of Match
        }
    }
    return true;
}

// The length test comes first so that memcmp cannot read past a shorter Text.
bool SameText(const FString& Text, const TCHAR* Begin, const TCHAR* End)
{
    if (Text.Len() != End - Begin)
    {
        return false;
    }
    return std::memcmp(*Text, Begin, sizeof(TCHAR) * size_t(End - Begin)) == 0;
}

// Derives the expected answer from Text and compares both result and cursor. For the Match DUMP, '
// dump x' is a hit that leaves the cursor on x, while 'DUMPS' is a miss because the S continues
// the word.
void CheckCommand(const TCHAR* Text, const TCHAR* Match)
{
    const TCHAR* Cursor = Text;
    const bool bMatched = FParse::Command(Cursor, Match, false);

    const TCHAR* Word = Text;
    while (IsBlank(*Word))
    {
        ++Word;
    }
    const int32 MatchLength = Length(Match);
    // Word[MatchLength] is read only after the whole Match has matched, so the index lies on the
    // terminator at most.
    const bool bExpected = MatchLength > 0 && MatchesAt(Word, Match) && !IsWordChar(Word[MatchLength]);
    FUZZ_EXPECT(bMatched == bExpected, "Command matched differently from its contract");
    if (!bMatched)
    {
        FUZZ_EXPECT(Cursor == Text, "Command moved the cursor without a match");
        return;
    }
    const TCHAR* After = Word + MatchLength;
    while (IsBlank(*After))
    {
        ++After;
    }
    FUZZ_EXPECT(Cursor == After, "Command left the cursor elsewhere than after the blanks behind the word");
}

// Finds the key with its own search, then walks the value behind it to get the text and end
// position that Value must report.
void CheckValue(const TCHAR* Text, const TCHAR* Match, bool bStopOnSeparator)
{
    // Written only on a match, so these sentinels must survive a miss.
    FString Value(TEXT("sentinel"));
    const TCHAR* GotTo = nullptr;
    const bool bFound = FParse::Value(Text, Match, Value, bStopOnSeparator, &GotTo);

    const int32 MatchLength = Length(Match);
    const TCHAR* Found = nullptr;
    if (MatchLength > 0)
    {
        for (const TCHAR* Cursor = Text; *Cursor; ++Cursor)
        {
            // A key counts only at the start of the text or behind a non-word character, and the
            // first such place wins. In 'xSub=1 Sub=2' the key Sub= is passed over at index 1 and
            // found at index 7.
            if ((Cursor == Text || !IsWordChar(Cursor[-1])) && MatchesAt(Cursor, Match))
            {
                Found = Cursor;
                break;
            }
        }
    }
    FUZZ_EXPECT(bFound == (Found != nullptr), "Value found a different pair than its contract");
    if (!bFound)
    {
        FUZZ_EXPECT(Value == FString(TEXT("sentinel")) && GotTo == nullptr, "Value wrote its outputs on a miss");
        return;
    }
    const TCHAR* Begin = Found + MatchLength;
    const TCHAR* End = Begin;
    const TCHAR* ExpectedGotTo;
    // A quoted value runs to the closing quote, or to the terminator without one, and keeps blanks
    // and separators. For Sub="a b",c the text is a b and the end position is the comma.
    if (*Begin == TEXT('"'))
    {
        End = ++Begin;
        while (*End && *End != TEXT('"'))
        {
            ++End;
        }
        ExpectedGotTo = *End ? End + 1 : End;
    }
    else
    {
        // Sub=a,b) yields a with bStopOnSeparator and a,b) without it. A key followed directly by
        // a blank is found with an empty value.
        while (*End && !IsBlank(*End) && !(bStopOnSeparator && (*End == TEXT(',') || *End == TEXT(')'))))
        {
            ++End;
        }
        ExpectedGotTo = End;
    }
    FUZZ_EXPECT(SameText(Value, Begin, End), "Value yielded other text than the contract");
    FUZZ_EXPECT(GotTo == ExpectedGotTo, "Value reported another end position");
    // What the console command relies on when it moves its cursor by the pair's length.
    FUZZ_EXPECT(MatchLength + Value.Len() <= Length(Text), "key plus value would pass the terminator");
}

// The documented grammar of Strtod: the end of the number, or Start when there is none.
const TCHAR* ScanDouble(const TCHAR* Start, std::string& OutAscii)
{
    const TCHAR* Cursor = Start;
    while (IsBlank(*Cursor))
    {
        ++Cursor;
    }
    OutAscii.clear();
    // std::from_chars takes no leading plus, so it is consumed but not copied. The minus is
    // copied, which also preserves negative zero.
    if (*Cursor == TEXT('+') || *Cursor == TEXT('-'))
    {
        if (*Cursor == TEXT('-'))
        {
            OutAscii += '-';
        }
        ++Cursor;
    }
    auto IsDigit = [](TCHAR Char) { return Char >= TEXT('0') && Char <= TEXT('9'); };
    int32 Digits = 0;
    while (IsDigit(*Cursor))
    {
        OutAscii += char(*Cursor++);
        ++Digits;
    }
    if (*Cursor == TEXT('.'))
    {
        const TCHAR* Dot = Cursor++;
        int32 Fraction = 0;
        std::string FractionText = ".";
        while (IsDigit(*Cursor))
        {
            FractionText += char(*Cursor++);
            ++Fraction;
        }
        // A dot needs a digit on at least one side: '.5' and '1.' are numbers, '.' alone is not.
        if (Digits + Fraction == 0)
        {
            Cursor = Dot;
        }
        else
        {
            OutAscii += FractionText;
            Digits += Fraction;
        }
    }
    // The answer is Start, not the place behind blanks and sign. OutAscii may hold a lone minus by
    // now, so a caller must not convert it.
    if (Digits == 0)
    {
        return Start;
    }
    if (*Cursor == TEXT('e') || *Cursor == TEXT('E'))
    {
        // The exponent is scanned on a separate pointer and taken only when a digit follows.
        // '2e+5' is read whole, whereas '2e+' is the number 2 ending on the e.
        const TCHAR* Exponent = Cursor + 1;
        std::string ExponentText = "e";
        if (*Exponent == TEXT('+') || *Exponent == TEXT('-'))
        {
            ExponentText += char(*Exponent++);
        }
        if (IsDigit(*Exponent))
        {
            while (IsDigit(*Exponent))
            {
                ExponentText += char(*Exponent++);
            }
            OutAscii += ExponentText;
            Cursor = Exponent;
        }
    }
    return Cursor;
}

// Each reader has its own reference: ScanDouble with std::from_chars for Strtod, the C library for
// Strtoi, and the Strtod result for Atof and the boolean reader.
void CheckNumbers(const TCHAR* Text)
{
    // Strtod against the grammar and a correctly rounding conversion of the same digits.
    std::string Ascii;
    const TCHAR* ExpectedEnd = ScanDouble(Text, Ascii);
    TCHAR* End = nullptr;
    const double Number = FGenericWidePlatformString::Strtod(Text, &End);
    FUZZ_EXPECT(End == ExpectedEnd, "Strtod stopped elsewhere than the grammar says");
    FUZZ_EXPECT(std::isfinite(Number), "Strtod answered a number that is not finite");
    const double Again = FGenericWidePlatformString::Atof(Text);
    // Compares bits, since == would take -0.0 and 0.0 as equal.
    FUZZ_EXPECT(std::memcmp(&Again, &Number, sizeof(double)) == 0, "Atof and Strtod disagree");
    if (ExpectedEnd == Text)
    {
        FUZZ_EXPECT(Number == 0.0, "Strtod read a number from text without one");
    }
    else
    {
        double Reference = 0.0;
        const auto Result = std::from_chars(Ascii.data(), Ascii.data() + Ascii.size(), Reference);
        FUZZ_EXPECT(Result.ptr == Ascii.data() + Ascii.size(), "the reference conversion stopped early");
        // Out of range, std::from_chars leaves Reference at 0.0, so only an error-free conversion
        // can be compared by value.
        if (Result.ec == std::errc())
        {
            FUZZ_EXPECT(Number == Reference, "Strtod rounded differently from the correctly rounded value");
        }
        else
        {
            // Out of range: saturated when too large, zero or subnormal when too small.
            const double Magnitude = std::fabs(Number);
            FUZZ_EXPECT(Magnitude == std::numeric_limits<double>::max() ||
                            Magnitude <= std::numeric_limits<double>::min(),
                        "Strtod out of range neither saturated nor went to zero");
        }
    }

    // Strtoi against the C library on an ASCII stand-in of the text.
    std::string Stand;
    // One char per TCHAR keeps the end offsets comparable. The '~' is neither a blank nor a digit
    // in any base up to 36, so the C conversion stops there.
    for (const TCHAR* Cursor = Text; *Cursor; ++Cursor)
    {
        Stand += *Cursor < 0x80 ? char(*Cursor) : '~';
    }
    // Base 0 takes the base from the prefix: '0x1F' gives 31 there and in base 16, but 0 in base
    // 10, ending behind the first character.
    for (const int32 Base : {0, 2, 8, 10, 16, 36})
    {
        TCHAR* IntEnd = nullptr;
        const int32 Value = FGenericWidePlatformString::Strtoi(Text, &IntEnd, Base);
        char* ReferenceEnd = nullptr;
        const long long Reference = std::strtoll(Stand.c_str(), &ReferenceEnd, Base);
        // strtoll has the wider range, so the clamp to int32 happens here: 3000000000 becomes
        // 2147483647. Text beyond long long is already saturated and reaches the same limits.
        const long long Saturated = Reference > INT32_MAX ? INT32_MAX : Reference < INT32_MIN ? INT32_MIN : Reference;
        FUZZ_EXPECT(Value == Saturated, "Strtoi disagrees with the saturated C conversion");
        FUZZ_EXPECT(IntEnd - Text == ReferenceEnd - Stand.c_str(), "Strtoi stopped elsewhere than the C conversion");
    }

    // A word must be the whole text, in upper or lower case; otherwise the number decides. '0.5'
    // is true, while 'truex' holds no number and is false.
    const bool bWord = FCString::Stricmp(Text, TEXT("true")) == 0 || FCString::Stricmp(Text, TEXT("yes")) == 0 ||
                       FCString::Stricmp(Text, TEXT("on")) == 0;
    FUZZ_EXPECT(FToBoolHelper::FromCStringWide(Text) == (bWord || Number != 0.0),
                "FromCStringWide disagrees with its words and the number reading");
}

// std::from_chars reads exactly the Written syntax (an optional '-', decimal digits) of the whole text;
// Typed adds one '+' in front of it, never a second sign.
void CheckStrictNumbers(const TCHAR* Text)
{
    const FString Whole(Text);
    std::string Bytes;
    bool bAscii = true;
    for (const TCHAR* Cursor = Text; *Cursor; ++Cursor)
    {
        // Narrowing drops the high bits, so U+0131 would turn into the digit '1'; bAscii records
        // that such text must be refused.
        bAscii = bAscii && *Cursor <= 0x7F;
        Bytes += static_cast<char>(*Cursor);
    }
    // Out may be written even when the answer is false, as '12x' stores 12, so it counts only
    // after true.
    const auto Reference = [bAscii](std::string_view View, auto& Out) {
        const std::from_chars_result Result = std::from_chars(View.data(), View.data() + View.size(), Out);
        return bAscii && Result.ec == std::errc() && Result.ptr == View.data() + View.size();
    };
    // '+-5' is ruled out here because the '-5' left after stripping would be accepted; a lone '+'
    // leaves nothing to read.
    const bool bPlus = Bytes.size() > 1 && Bytes[0] == '+' && Bytes[1] != '-';
    constexpr int64 Min = std::numeric_limits<int64>::min();
    constexpr int64 Max = std::numeric_limits<int64>::max();

    int64 Expected = 0;
    const bool bWritten = Reference(Bytes, Expected);
    const bool bTyped = bWritten || (bPlus && Reference(std::string_view(Bytes).substr(1), Expected));
    for (const ENumberSyntax Syntax : {ENumberSyntax::Written, ENumberSyntax::Typed})
    {
        const bool bReads = Syntax == ENumberSyntax::Written ? bWritten : bTyped;
        // A refused text must leave the 7 in place. For '+5' the Written pass expects a refusal
        // and 7, the Typed pass 5.
        int64 Read = 7;
        FUZZ_EXPECT(FStrictValueParse::Int64(Whole, Min, Max, Read, Syntax) == bReads,
                    "Int64 answered differently from std::from_chars");
        FUZZ_EXPECT(Read == (bReads ? Expected : 7), "Int64 wrote the wrong number");
    }

    double ExpectedDouble = 0.0;
    // std::from_chars has no length limit, so it is modelled separately. It also reads 'inf' and
    // 'nan', which isfinite turns away.
    const bool bDouble = Bytes.size() <= SIZE_T(FStrictValueParse::MaxDecimalChars) &&
                         Reference(Bytes, ExpectedDouble) && std::isfinite(ExpectedDouble);
    double Read = 0.5;
    FUZZ_EXPECT(FStrictValueParse::Double(Whole, -HUGE_VAL, HUGE_VAL, Read) == bDouble,
                "Double answered differently from std::from_chars");
    const double Wanted = bDouble ? ExpectedDouble : 0.5;
    FUZZ_EXPECT(std::memcmp(&Read, &Wanted, sizeof(double)) == 0, "Double wrote the wrong number");
    // Bytes is a faithful copy only of ASCII text, so the byte overload is compared only then.
    if (bAscii)
    {
        double FromBytes = 0.5;
        FUZZ_EXPECT(FStrictValueParse::Double(Bytes, -HUGE_VAL, HUGE_VAL, FromBytes) == bDouble &&
                        std::memcmp(&FromBytes, &Read, sizeof(double)) == 0,
                    "Double read bytes and UTF-16 differently");
    }
}

// Takes the text overload, which CheckValue covers, and converts its result with the plain
// readers. Raw is read with separators on, so the typed overloads must stop there too: 'Sub=12,5'
// gives 12.
void CheckTypedValues(const TCHAR* Text, const TCHAR* Match)
{
    FString Raw;
    const bool bFound = FParse::Value(Text, Match, Raw, true, nullptr);

    int32 Integer = 12345;
    const bool bInteger = FParse::Value(Text, Match, Integer);
    TCHAR* IntEnd = nullptr;
    const int32 ExpectedInteger = FGenericWidePlatformString::Strtoi(*Raw, &IntEnd, 10);
    // A found key whose value holds no number, as in Sub=abc, must answer false and keep the
    // 12345.
    const bool bIntegerExpected = bFound && IntEnd != *Raw;
    FUZZ_EXPECT(bInteger == bIntegerExpected, "Value(int32) answered differently from its contract");
    FUZZ_EXPECT(Integer == (bIntegerExpected ? ExpectedInteger : 12345), "Value(int32) wrote the wrong number");

    float Real = 0.25f;
    const bool bReal = FParse::Value(Text, Match, Real);
    TCHAR* RealEnd = nullptr;
    const double ExpectedReal = FGenericWidePlatformString::Strtod(*Raw, &RealEnd);
    const bool bRealExpected = bFound && RealEnd != *Raw;
    FUZZ_EXPECT(bReal == bRealExpected, "Value(float) answered differently from its contract");
    // The expected float goes through double, since converting the decimal text directly to float
    // may round differently.
    const float Wanted = bRealExpected ? static_cast<float>(ExpectedReal) : 0.25f;
    FUZZ_EXPECT(std::memcmp(&Real, &Wanted, sizeof(float)) == 0, "Value(float) wrote the wrong number");

    bool bFlag = false;
    const bool bFlagFound = FParse::Value(Text, Match, bFlag);
    // Unlike the number overloads, this one answers true whenever the key is found: Sub=maybe
    // stores false.
    FUZZ_EXPECT(bFlagFound == bFound, "Value(bool) answered differently from its contract");
    FUZZ_EXPECT(bFlag == (bFound && FToBoolHelper::FromCStringWide(*Raw)), "Value(bool) wrote the wrong flag");
}

// Checks progress and bounds only; the content of the tokens is not modelled.
void CheckTokens(const TCHAR* Text, bool bUseEscape)
{
    const TCHAR* Cursor = Text;
    const TCHAR* const Terminator = Text + Length(Text);
    FString Token;
    int32 Steps = 0;
    while (FParse::Token(Cursor, Token, bUseEscape))
    {
        FUZZ_EXPECT(Cursor <= Terminator, "Token moved the cursor past the terminator");
        // Each true answer must use up at least one character, so n characters allow n tokens at
        // most. The count also ends a loop that stands still.
        FUZZ_EXPECT(++Steps <= Terminator - Text, "Token answered true without moving on");
        FUZZ_EXPECT(Token.Len() <= Terminator - Text, "Token yielded more text than there is");
    }
    FUZZ_EXPECT(Cursor == Terminator && Token.IsEmpty(), "Token ended elsewhere than on the terminator");
}

void CheckLines(const TCHAR* Text)
{
    const TCHAR* Cursor = Text;
    const TCHAR* const Terminator = Text + Length(Text);
    FString Line;
    int32 Total = 0;
    while (FParse::Line(Cursor, Line))
    {
        FUZZ_EXPECT(Cursor <= Terminator && Cursor > Text, "Line left the text");
        for (int32 Index = 0; Index < Line.Len(); ++Index)
        {
            FUZZ_EXPECT(Line[Index] != TEXT('\r') && Line[Index] != TEXT('\n'), "Line kept a line break");
        }
        // Line breaks are dropped, so 'a', a line feed and 'b' yield 2 of 3 characters. A sum
        // above the text's length means that some text was handed out twice.
        Total += Line.Len();
        FUZZ_EXPECT(Total <= Terminator - Text, "Line yielded more text than there is");
    }
    FUZZ_EXPECT(Cursor == Terminator && Line.IsEmpty(), "Line ended elsewhere than on the terminator");
}

// Tried on every input, so texts without a separator byte also reach the readers that take a
// Match. Sub= and Subsystem= share a beginning, and the empty entry covers the rule that an empty
// key matches nothing.
const TCHAR* const FixedMatches[] = {
    TEXT("PlayTimeLimit"),
    TEXT("DUMP"),
    TEXT("NOTIFYNOW"),
    TEXT("SETUSERLIMITS"),
    TEXT("Sub="),
    TEXT("Subsystem="),
    TEXT("="),
    TEXT("\""),
    TEXT("a"),
    TEXT("-"),
    TEXT("0x"),
    TEXT("\xFFFD"),
    TEXT(""),
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // Only the first 0x1F splits; later ones stay in the text. Ten bytes made of Sub=, 0x1F and
    // Sub=5 give MatchBytes 4 and a text of 10 - 4 - 1 = 5 bytes.
    const uint8_t* Separator = static_cast<const uint8_t*>(std::memchr(Data, 0x1F, Size));
    const size_t MatchBytes = Separator ? size_t(Separator - Data) : 0;
    const FFuzzText Text(Separator ? Separator + 1 : Data, Separator ? Size - MatchBytes - 1 : Size);
    const FFuzzText InputMatch(Data, MatchBytes);
    const TCHAR* const Line = Text.Get();

    CheckNumbers(Line);
    CheckStrictNumbers(Line);
    CheckTokens(Line, false);
    CheckTokens(Line, true);
    CheckLines(Line);
    auto CheckMatch = [Line](const TCHAR* Match) {
        CheckCommand(Line, Match);
        CheckValue(Line, Match, true);
        CheckValue(Line, Match, false);
        CheckTypedValues(Line, Match);
    };
    for (const TCHAR* Match : FixedMatches)
    {
        CheckMatch(Match);
    }
    if (Separator)
    {
        CheckMatch(InputMatch.Get());
    }
    // Null text and null matches read as empty.
    const TCHAR* Null = nullptr;
    // Command moves the cursor it is given, so the null goes in through a variable that can be
    // checked afterwards.
    FUZZ_EXPECT(!FParse::Command(Null, TEXT("a"), false) && Null == nullptr, "Command on null text");
    FString Ignored;
    FUZZ_EXPECT(!FParse::Value(Line, nullptr, Ignored, true, nullptr), "Value with a null key");
    return 0;
}
