/*
 * Checks ids made of a text and a type name: what they return, when they are equal, how they hash
 * and that comparing them costs no allocation. Two ids are equal when their texts match exactly
 * and their types match as names, which ignore letter case. Comparison and hash also have to agree
 * with ids of another class, for which FForeignNetId stands in. Ids are held through shared
 * references, so copying a reference adds an owner and not a second id.
 */
#include "Online/UniqueNetIdString.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string Utf8(const FString& Text)
{
    // The std::string copies the characters before the temporary conversion result is destroyed at
    // the end of the statement; a returned pointer would dangle.
    return Text.ToUtf8().Get();
}

// An id of another implementation, to check that equality does not depend on the class.
class FForeignNetId : public FUniqueNetId
{
public:
    FForeignNetId(const TCHAR* InText, const TCHAR* InType) : Text(InText), Type(InType) {}
    bool Compare(const FUniqueNetId& Other) const override
    {
        return Other.GetType() == Type && Other.ToString() == Text;
    }
    FString ToString() const override { return Text; }
    FName GetType() const override { return Type; }

private:
    FString Text;
    FName Type;
};
} // namespace

TEST(UniqueNetIdStringTest, TextAndTypeAreWhatWasGiven)
{
    // No type is passed, so the id gets the default one, which the next lines compare both with
    // the literal and with LocalType().
    const FUniqueNetIdRef Local = FUniqueNetIdString::Create(TEXT("Alice"));
    EXPECT_EQ(Utf8(Local->ToString()), "Alice");
    EXPECT_EQ(Local->GetType(), FName(TEXT("Local")));
    EXPECT_EQ(Local->GetType(), FUniqueNetIdString::LocalType());

    const FUniqueNetIdRef Other = FUniqueNetIdString::Create(TEXT("Bob"), FName(TEXT("Elsewhere")));
    EXPECT_EQ(Utf8(Other->ToString()), "Bob");
    EXPECT_EQ(Other->GetType(), FName(TEXT("Elsewhere")));

    const FUniqueNetIdRef Empty = FUniqueNetIdString::Create(FString());
    EXPECT_TRUE(Empty->ToString().IsEmpty());
}

TEST(UniqueNetIdStringTest, EqualOnlyForTheSameTypeAndExactlyTheSameText)
{
    const struct
    {
        const TCHAR* LeftText;
        const TCHAR* LeftType;
        const TCHAR* RightText;
        const TCHAR* RightType;
        bool bEqual;
    } Cases[] = {
        {TEXT("Alice"), TEXT("Local"), TEXT("Alice"), TEXT("Local"), true},
        {TEXT("Alice"), TEXT("Local"), TEXT("alice"), TEXT("Local"), false}, // letter case counts
        {TEXT("Alice"), TEXT("Local"), TEXT("Alice "), TEXT("Local"), false},
        {TEXT("Alice"), TEXT("Local"), TEXT("Alic"), TEXT("Local"), false},
        {TEXT("Alice"), TEXT("Local"), TEXT("Alice"), TEXT("Elsewhere"), false},
        {TEXT("Alice"), TEXT("Local"), TEXT("Alice"), TEXT("LOCAL"), true}, // type names ignore case
        {TEXT(""), TEXT("Local"), TEXT(""), TEXT("Local"), true},
        {TEXT(""), TEXT("Local"), TEXT("x"), TEXT("Local"), false},
    };
    for (const auto& Case : Cases)
    {
        const FUniqueNetIdRef Left = FUniqueNetIdString::Create(Case.LeftText, FName(Case.LeftType));
        const FUniqueNetIdRef Right = FUniqueNetIdString::Create(Case.RightText, FName(Case.RightType));
        EXPECT_EQ(*Left == *Right, Case.bEqual) << Utf8(Case.LeftText) << " vs " << Utf8(Case.RightText);
        EXPECT_EQ(*Right == *Left, Case.bEqual) << "symmetry";
        EXPECT_EQ(*Left != *Right, !Case.bEqual);
        // Only equal ids must hash equal; different ids may collide, so their hashes are not
        // compared. The "Local" and "LOCAL" row shows that the hash may not depend on how the type
        // is spelled.
        if (Case.bEqual)
        {
            EXPECT_EQ(Left->GetHash(), Right->GetHash()) << "equal ids hash equal";
        }
    }
}

TEST(UniqueNetIdStringTest, AnIdEqualsItselfAndItsCopies)
{
    const FUniqueNetIdRef Id = FUniqueNetIdString::Create(TEXT("Carol"));
    const FUniqueNetIdRef Copy = Id;
    EXPECT_TRUE(*Id == *Id);
    EXPECT_TRUE(*Id == *Copy);
    // Id and Copy are the two owners; had the copy made a new id, the count would be 1.
    EXPECT_EQ(Id.GetSharedReferenceCount(), 2);
}

TEST(UniqueNetIdStringTest, ComparesWithIdsOfOtherClassesByTypeAndText)
{
    const FUniqueNetIdRef Id = FUniqueNetIdString::Create(TEXT("Dave"));
    EXPECT_TRUE(*Id == FForeignNetId(TEXT("Dave"), TEXT("Local")));
    EXPECT_FALSE(*Id == FForeignNetId(TEXT("dave"), TEXT("Local")));
    EXPECT_FALSE(*Id == FForeignNetId(TEXT("Dave"), TEXT("Other")));
    // The default hash of another class matches: a registry finds one id through the other.
    EXPECT_EQ(Id->GetHash(), FForeignNetId(TEXT("Dave"), TEXT("LOCAL")).GetHash());
}

TEST(UniqueNetIdStringTest, ComparingAndHashingAllocateNothing)
{
    const FUniqueNetIdRef Left = FUniqueNetIdString::Create(TEXT("Erin"));
    const FUniqueNetIdRef Right = FUniqueNetIdString::Create(TEXT("Erin"));
    const FUniqueNetIdRef Different = FUniqueNetIdString::Create(TEXT("Frank"));
    // Read after the three ids exist, because creating them allocates.
    const uint64 Before = FMemory::GetCounters().Allocations;
    bool bAll = true;
    for (int32 Round = 0; Round < 100; ++Round)
    {
        // The outcome is gathered in a bool so that no assertion runs inside the loop. While
        // everything matches, 100 rounds make 200 comparisons and 200 hash calls, so even one
        // allocation per round would move the counter by 100. After a mismatch the && skips the
        // remaining work.
        bAll = bAll && (*Left == *Right) && !(*Left == *Different) && Left->GetHash() == Right->GetHash();
    }
    EXPECT_TRUE(bAll);
    EXPECT_EQ(FMemory::GetCounters().Allocations, Before);
}
