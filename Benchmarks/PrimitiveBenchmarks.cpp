// The platform primitives on the frame's path, each beside the standard-library code that would do
// its job: broadcasts, shared references, text copies, names and console-line parsing.
#include "BaselineConsoleSplit.h"
#include "BenchmarkBodies.h"
#include "BenchmarkRow.h"
#include "Online/UniqueNetIdString.h"
#include "Strings/Name.h"
#include "Strings/Parse.h"

#include <unordered_map>

namespace
{
// Times platform primitives against standard-library counterparts, in pairs of functions that do
// matching work on matching inputs. RegisterPrimitiveRows hands each pair to AddRow with a label
// and a goal. Whatever a function prepares before its State loop stays out of the measured time,
// and values pass through DoNotOptimize so that the compiler cannot drop the work. The broadcast
// and name-lookup functions also check after the loop that the work really happened, and mark the
// run as failed if it did not.
constexpr const char16_t* FortyCharacters = u"Time to take a break: three hours played";
// The row label promises 40 characters, so an edit that changes the length stops the build. That
// length is also past the small-string buffers of the common standard libraries, so a
// std::u16string copy has to allocate.
static_assert(std::char_traits<char16_t>::length(FortyCharacters) == 40);
constexpr const char16_t* ConsoleLine = u"PlayTimeLimit SETUSERLIMITS 0 true 90";
constexpr const char16_t* ExistingName = u"OnlinePlayTimeLimit";
// Both name tables hold this many other names besides the one looked up.
constexpr int32 OtherNames = 1000;

// Sixteen bytes with nothing to destroy, so the shared-pointer rows measure counting and
// allocation rather than the object itself.
struct FPayload
{
    int64 A = 1;
    int64 B = 2;
};

// Built once before the loop and passed alike by both broadcast functions, so making the id and
// the strings is not part of the time.
struct FBroadcastArguments
{
    FUniqueNetIdRef Id = FUniqueNetIdString::Create(FString(TEXT("Player-00000")));
    FString Text1 = FString(FortyCharacters);
    FString Text2 = FString(FortyCharacters);
    FString Text3 = FString(FortyCharacters);
};

void OursBroadcast(benchmark::State& State, int32 Subscribers)
{
    const FBroadcastArguments Arguments;
    // Declared before the delegate, and so destroyed after it: the subscribers count their calls
    // into this one sink.
    FWarningSink Sink;
    FOnWarnUserPlayTime Delegate;
    for (int32 Index = 0; Index < Subscribers; ++Index)
    {
        SubscribeBench(Delegate, Sink);
    }
    for (auto _ : State)
    {
        Delegate.Broadcast(*Arguments.Id, 200, Arguments.Text1, Arguments.Text2, Arguments.Text3, 0.5f);
    }
    // With 4 subscribers and 1000 iterations the sink must hold 4000 calls; any other total means
    // that the time belongs to different work.
    if (Sink.Calls != Subscribers * static_cast<int64>(State.iterations()))
    {
        State.SkipWithError("a subscriber was missed");
    }
}

void BaselineBroadcast(benchmark::State& State, int32 Subscribers)
{
    const FBroadcastArguments Arguments;
    FWarningSink Sink;
    // The plain counterpart of a multicast delegate: a vector of callables, filled before timing
    // starts and called in order.
    std::vector<FBaselineWarnFString> Delegate;
    for (int32 Index = 0; Index < Subscribers; ++Index)
    {
        Delegate.push_back(MakeBaselineFStringSubscriber(Sink));
    }
    for (auto _ : State)
    {
        for (const FBaselineWarnFString& Subscriber : Delegate)
        {
            Subscriber(*Arguments.Id, 200, Arguments.Text1, Arguments.Text2, Arguments.Text3, 0.5f);
        }
    }
    if (Sink.Calls != Subscribers * static_cast<int64>(State.iterations()))
    {
        State.SkipWithError("a subscriber was missed");
    }
}

void OursSharedCopy(benchmark::State& State)
{
    const TSharedRef<FPayload> Source = MakeShared<FPayload>();
    // Lets the reference escape, so the compiler cannot prove that raising and lowering the count
    // cancel out and remove both.
    benchmark::DoNotOptimize(Source);
    for (auto _ : State)
    {
        // The copy dies at the end of each iteration, so the count goes from 1 to 2 and back.
        // Source keeps it above zero, and the payload is never freed inside the loop.
        TSharedRef<FPayload> Copy(Source);
        benchmark::DoNotOptimize(Copy);
    }
}

void BaselineSharedCopy(benchmark::State& State)
{
    const std::shared_ptr<FPayload> Source = std::make_shared<FPayload>();
    benchmark::DoNotOptimize(Source);
    for (auto _ : State)
    {
        std::shared_ptr<FPayload> Copy(Source);
        benchmark::DoNotOptimize(Copy);
    }
}

void OursMakeShared(benchmark::State& State)
{
    for (auto _ : State)
    {
        // Made is released before the next iteration, so the row covers freeing the payload as
        // well as allocating it.
        TSharedRef<FPayload> Made = MakeShared<FPayload>();
        benchmark::DoNotOptimize(Made);
    }
}

void BaselineMakeShared(benchmark::State& State)
{
    for (auto _ : State)
    {
        std::shared_ptr<FPayload> Made = std::make_shared<FPayload>();
        benchmark::DoNotOptimize(Made);
    }
}

void OursPin(benchmark::State& State)
{
    // Must live through the loop: a weak pointer does not keep the payload alive, and without this
    // owner Pin would time the path that returns null.
    const TSharedRef<FPayload> Source = MakeShared<FPayload>();
    const TWeakPtr<FPayload> Weak = Source;
    benchmark::DoNotOptimize(Weak);
    for (auto _ : State)
    {
        TSharedPtr<FPayload> Pinned = Weak.Pin();
        benchmark::DoNotOptimize(Pinned);
    }
}

void BaselinePin(benchmark::State& State)
{
    const std::shared_ptr<FPayload> Source = std::make_shared<FPayload>();
    const std::weak_ptr<FPayload> Weak = Source;
    benchmark::DoNotOptimize(Weak);
    for (auto _ : State)
    {
        std::shared_ptr<FPayload> Pinned = Weak.lock();
        benchmark::DoNotOptimize(Pinned);
    }
}

void OursStringCopy(benchmark::State& State)
{
    const FString Source(FortyCharacters);
    for (auto _ : State)
    {
        // Copy is destroyed within the iteration, so its release is timed along with its creation.
        FString Copy(Source);
        benchmark::DoNotOptimize(Copy);
    }
}

void BaselineStringCopy(benchmark::State& State)
{
    const std::u16string Source(FortyCharacters);
    for (auto _ : State)
    {
        std::u16string Copy(Source);
        benchmark::DoNotOptimize(Copy);
    }
}

std::u16string OtherName(int32 Index)
{
    // Index 7 gives BenchmarkName_0007. The padding keeps all the names from 0 to 999 at 18
    // characters, and none equals ExistingName.
    const FString Name = FString::Printf(TEXT("BenchmarkName_%04d"), Index);
    return std::u16string(*Name, Name.Len());
}

void AddOtherNames()
{
    for (int32 Index = 0; Index < OtherNames; ++Index)
    {
        // Constructing the FName is what enters the text in the name table; the temporary itself
        // is not needed afterwards.
        benchmark::DoNotOptimize(FName(OtherName(Index).c_str()));
    }
}

// From counted text, as the baseline's key is.
void OursNameFromString(benchmark::State& State)
{
    AddOtherNames();
    // Made before the loop so that the timed constructions find an entry rather than add one.
    const FName Existing(ExistingName);
    const FString Text(ExistingName);
    bool bAllSame = true;
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(Text);
        const FName Name(Text);
        benchmark::DoNotOptimize(Name);
        // One mismatch leaves the flag false for good, and the loop does the same work whether or
        // not names match.
        bAllSame &= Name == Existing;
    }
    if (!bAllSame)
    {
        State.SkipWithError("the name was not found");
    }
}

// From terminated text, which the name measures while it hashes.
void OursNameFromTerminated(benchmark::State& State)
{
    AddOtherNames();
    const FName Existing(ExistingName);
    // Compiles without a cast because TCHAR is char16_t here.
    const TCHAR* Text = ExistingName;
    bool bAllSame = true;
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(Text);
        const FName Name(Text);
        benchmark::DoNotOptimize(Name);
        bAllSame &= Name == Existing;
    }
    if (!bAllSame)
    {
        State.SkipWithError("the name was not found");
    }
}

// A string hash that also answers for views, so terminated text is looked up without a copy.
struct FTextHash
{
    using is_transparent = void;
    // Stored strings convert to views, so a key and a view of equal text hash alike. Lookup by
    // view also needs the transparent std::equal_to<> in FNameMap.
    std::size_t operator()(std::u16string_view Text) const { return std::hash<std::u16string_view>()(Text); }
};

using FNameMap = std::unordered_map<std::u16string, uint32, FTextHash, std::equal_to<>>;

FNameMap MakeNameMap()
{
    FNameMap Names;
    for (int32 Index = 0; Index < OtherNames; ++Index)
    {
        // Values start at 1: index 0 maps to 1, index 999 to 1000, and ExistingName below to 1001.
        Names.emplace(OtherName(Index), static_cast<uint32>(Index + 1));
    }
    Names.emplace(ExistingName, static_cast<uint32>(OtherNames + 1));
    return Names;
}

void BaselineNameFromString(benchmark::State& State)
{
    const FNameMap Names = MakeNameMap();
    const std::u16string Key(ExistingName);
    bool bAllFound = true;
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(Key);
        const auto Found = Names.find(Key);
        bAllFound &= Found != Names.end();
        benchmark::DoNotOptimize(Found->second);
    }
    if (!bAllFound)
    {
        State.SkipWithError("the name was not found");
    }
}

void BaselineNameFromTerminated(benchmark::State& State)
{
    const FNameMap Names = MakeNameMap();
    const char16_t* Text = ExistingName;
    bool bAllFound = true;
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(Text);
        // Building the view walks the text to find its length, and hashing then walks it again;
        // both are timed.
        const auto Found = Names.find(std::u16string_view(Text));
        bAllFound &= Found != Names.end();
        benchmark::DoNotOptimize(Found->second);
    }
    if (!bAllFound)
    {
        State.SkipWithError("the name was not found");
    }
}

void OursNameCompare(benchmark::State& State)
{
    const FName LeftMade(TEXT("OnlinePlayTimeLimit"));
    // Differs from the left name only in case, which FName comparison ignores, so the two are
    // equal.
    const FName RightMade(TEXT("onlineplaytimelimit"));
    // Copies whose address never escaped, so they may live in registers like the integers below.
    FName Left = LeftMade;
    FName Right = RightMade;
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(Left);
        benchmark::DoNotOptimize(Right);
        const bool bEqual = Left == Right;
        benchmark::DoNotOptimize(bEqual);
    }
}

void BaselineNameCompare(benchmark::State& State)
{
    uint32 Left = 7;
    uint32 Right = 7;
    for (auto _ : State)
    {
        // Makes the compiler treat both values as possibly changed; otherwise 7 == 7 would be
        // settled at compile time.
        benchmark::DoNotOptimize(Left);
        benchmark::DoNotOptimize(Right);
        const bool bEqual = Left == Right;
        benchmark::DoNotOptimize(bEqual);
    }
}

// The console command's own order: the module name, two sub-commands that do not match, the one that
// does, then every word after it.
void OursParse(benchmark::State& State)
{
    for (auto _ : State)
    {
        const TCHAR* Line = ConsoleLine;
        benchmark::DoNotOptimize(Line);
        const TCHAR* Cursor = Line;
        int32 Chars = 0;
        // The && chain fixes the order of the tests. It relies on a match moving Cursor past the
        // word and a miss leaving it in place, so that SETUSERLIMITS is still next after the two
        // misses.
        if (FParse::Command(Cursor, TEXT("PlayTimeLimit"), true) && !FParse::Command(Cursor, TEXT("DUMP"), true) &&
            !FParse::Command(Cursor, TEXT("NOTIFYNOW"), true) && FParse::Command(Cursor, TEXT("SETUSERLIMITS"), true))
        {
            FString Word;
            while (FParse::Token(Cursor, Word, false))
            {
                // The words left are 0, true and 90, so Chars ends at 1 + 4 + 2 = 7.
                Chars += Word.Len();
            }
        }
        benchmark::DoNotOptimize(Chars);
    }
}

void BaselineParse(benchmark::State& State)
{
    for (auto _ : State)
    {
        // Measures the line's length on every iteration, as part of the timed work.
        std::u16string_view Line = ConsoleLine;
        benchmark::DoNotOptimize(Line);
        std::u16string_view Cursor = Line;
        int32 Chars = 0;
        if (SplitCommand(Cursor, u"PlayTimeLimit") && !SplitCommand(Cursor, u"DUMP") &&
            !SplitCommand(Cursor, u"NOTIFYNOW") && SplitCommand(Cursor, u"SETUSERLIMITS"))
        {
            // A view into the line, so taking a word copies no text, whereas OursParse fills an
            // FString.
            std::u16string_view Word;
            while (SplitToken(Cursor, Word))
            {
                Chars += static_cast<int32>(Word.size());
            }
        }
        benchmark::DoNotOptimize(Chars);
    }
}
} // namespace

// In each row the first number is the goal for the first function against the second, and the next
// is how many items one iteration covers, here always 1.
void RegisterPrimitiveRows()
{
    for (const int32 Subscribers : {1, 4, 16})
    {
        AddRow(
            "Broadcast, 6 arguments, subscribers=" + std::to_string(Subscribers), 1.1, 1,
            [Subscribers](benchmark::State& State) { OursBroadcast(State, Subscribers); },
            [Subscribers](benchmark::State& State) { BaselineBroadcast(State, Subscribers); });
    }
    AddRow("TSharedRef copy+destroy", 1.1, 1, OursSharedCopy, BaselineSharedCopy);
    AddRow("MakeShared", 1.1, 1, OursMakeShared, BaselineMakeShared);
    AddRow("TWeakPtr::Pin", 1.1, 1, OursPin, BaselinePin);
    AddRow("FString copy, 40 characters", 1.1, 1, OursStringCopy, BaselineStringCopy);
    AddRow("FName from an existing name (FString)", 1.0, 1, OursNameFromString, BaselineNameFromString);
    AddRow("FName from an existing name (TCHAR*)", 1.0, 1, OursNameFromTerminated, BaselineNameFromTerminated);
    AddRow("FName ==", 1.0, 1, OursNameCompare, BaselineNameCompare);
    AddRow("FParse::Command + Token, console line", 1.5, 1, OursParse, BaselineParse);
}
