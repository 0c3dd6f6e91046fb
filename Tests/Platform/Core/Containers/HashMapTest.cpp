/*
 * Runs THashMap against known answers: a std::map that receives the same random operations,
 * arithmetic values for integer keys, and strings differing in case. FCollidingKey carries a hash
 * picked by the test, which GetTypeHash hands on, so a case decides how keys crowd together.
 * ExpectSame compares the two maps key by key, and the static Live counters are read after the
 * maps have gone out of scope.
 */
#include "Containers/HashMap.h"
#include "Strings/String.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace
{
// A key whose hash the test chooses, so probe chains collide, wrap around the table's end and break
// where removals shift entries back; it counts its instances so leaks and double destruction show.
struct FCollidingKey
{
    static inline int32 Live = 0;
    int32 Value = 0;
    uint32 Hash = 0;
    FCollidingKey(int32 InValue, uint32 InHash) : Value(InValue), Hash(InHash) { ++Live; }
    FCollidingKey(const FCollidingKey& Other) : Value(Other.Value), Hash(Other.Hash) { ++Live; }
    FCollidingKey(FCollidingKey&& Other) noexcept : Value(Other.Value), Hash(Other.Hash) { ++Live; }
    FCollidingKey& operator=(const FCollidingKey&) = default;
    ~FCollidingKey() { --Live; }
    // Equality ignores Hash, so a given Value must come with the same Hash each time, or a lookup
    // could miss an entry that is there.
    bool operator==(const FCollidingKey& Other) const { return Value == Other.Value; }
};
uint32 GetTypeHash(const FCollidingKey& Key)
{
    return Key.Hash;
}

struct FCountedValue
{
    static inline int32 Live = 0;
    int32 Value = 0;
    // The default of 0 matches what std::map creates for a missing key, so FindOrAdd followed by
    // += 1 gives 1 in both maps.
    FCountedValue(int32 InValue = 0) : Value(InValue) { ++Live; }
    FCountedValue(const FCountedValue& Other) : Value(Other.Value) { ++Live; }
    FCountedValue(FCountedValue&& Other) noexcept : Value(Other.Value) { ++Live; }
    FCountedValue& operator=(const FCountedValue&) = default;
    FCountedValue& operator=(FCountedValue&&) = default;
    ~FCountedValue() { --Live; }
};

using FCollidingMap = THashMap<FCollidingKey, FCountedValue>;

// Every key of Expected is found with its value and Num agrees; keys not in it are not found.
void ExpectSame(const FCollidingMap& Map, const std::map<int32, int32>& Expected, uint32 (*HashOf)(int32), int32 MaxKey)
{
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(Map.Num(), int32(Expected.size()));
    for (int32 Key = 0; Key < MaxKey; ++Key)
    {
        const FCountedValue* Found = Map.Find(FCollidingKey(Key, HashOf(Key)));
        const auto It = Expected.find(Key);
        if (It == Expected.end())
        {
            EXPECT_EQ(Found, nullptr) << "key " << Key;
        }
        else
        {
            // Stops here on a missing entry, since the next line reads through the pointer.
            ASSERT_NE(Found, nullptr) << "key " << Key;
            EXPECT_EQ(Found->Value, It->second) << "key " << Key;
        }
    }
}
} // namespace

// Random adds, replacements and removals agree with std::map, under hashes that spread, that pile
// into a few slots (long chains, wrap-around, backward shifts), and that include 0 (the empty mark).
TEST(HashMapTest, AgreesWithAReferenceMapUnderCollidingHashes)
{
    // With 64 keys, "four buckets" gives 16 keys to each hash from 0 to 3, and "near the top" uses
    // just the three highest 32-bit values. The multiplier of "spread" is odd, so distinct keys
    // keep distinct hashes, and key 0 still hashes to 0.
    const struct
    {
        const char* Name;
        uint32 (*HashOf)(int32);
    } Cases[] = {
        {"spread", [](int32 Key) { return uint32(Key) * 2654435761u; }},
        {"four buckets", [](int32 Key) { return uint32(Key % 4); }},
        {"all collide", [](int32) { return 7u; }},
        {"near the top", [](int32 Key) { return 0xFFFFFFFFu - uint32(Key % 3); }},
    };
    constexpr int32 MaxKey = 64;
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        {
            FCollidingMap Map;
            std::map<int32, int32> Expected;
            // The fixed seed gives the cases the same sequence of keys and operations, so they
            // differ in the hash alone.
            std::mt19937 Random(1234);
            for (int32 Step = 0; Step < 2000; ++Step)
            {
                const int32 Key = int32(Random() % MaxKey);
                const FCollidingKey MapKey(Key, Case.HashOf(Key));
                switch (Random() % 3)
                {
                case 0:
                    Map.Add(MapKey, FCountedValue(Step));
                    Expected[Key] = Step;
                    break;
                case 1:
                    Map.FindOrAdd(MapKey).Value += 1;
                    Expected[Key] += 1;
                    break;
                default:
                    // erase returns 0 or 1, so Remove must report true exactly when the key was
                    // present.
                    EXPECT_EQ(Map.Remove(MapKey), Expected.erase(Key) == 1);
                    break;
                }
                if (Step % 97 == 0)
                {
                    ExpectSame(Map, Expected, Case.HashOf, MaxKey);
                }
            }
            // The last periodic check falls on step 1940; this one covers the 59 steps after it.
            ExpectSame(Map, Expected, Case.HashOf, MaxKey);

            const FCollidingMap Copy = Map;
            ExpectSame(Copy, Expected, Case.HashOf, MaxKey);
            Map.Reset();
            EXPECT_EQ(Map.Num(), 0);
            EXPECT_EQ(Map.Find(FCollidingKey(1, Case.HashOf(1))), nullptr);
            ExpectSame(Copy, Expected, Case.HashOf, MaxKey);
            // Moves a map that has been emptied, then adds to the result, which must work as a map
            // of its own.
            FCollidingMap Moved = std::move(Map);
            Moved.Add(FCollidingKey(1, Case.HashOf(1)), FCountedValue(5));
            EXPECT_EQ(Moved.Find(FCollidingKey(1, Case.HashOf(1)))->Value, 5);
        }
        EXPECT_EQ(FCollidingKey::Live, 0);
        EXPECT_EQ(FCountedValue::Live, 0);
    }
}

// Growth keeps every entry, through the boundaries where the table doubles (6 of 8, 12 of 16 ...).
TEST(HashMapTest, GrowthKeepsEveryEntryAcrossEachDoubling)
{
    const int32 Counts[] = {0, 1, 5, 6, 7, 12, 13, 1000};
    for (const int32 Count : Counts)
    {
        THashMap<int32, int32> Map;
        for (int32 Key = 0; Key < Count; ++Key)
        {
            Map.Add(Key, Key * 10);
        }
        ASSERT_EQ(Map.Num(), Count);
        // Starts one below and ends one above the stored range: with 6 entries, keys -1 and 6 must
        // be missing.
        for (int32 Key = -1; Key <= Count; ++Key)
        {
            const int32* Found = Map.Find(Key);
            if (Key >= 0 && Key < Count)
            {
                ASSERT_NE(Found, nullptr) << Count << " entries, key " << Key;
                EXPECT_EQ(*Found, Key * 10);
            }
            else
            {
                EXPECT_EQ(Found, nullptr) << Count << " entries, key " << Key;
            }
        }
        int32 Visited = 0;
        Map.ForEach([&Visited](int32 Key, int32 Value) {
            EXPECT_EQ(Value, Key * 10);
            ++Visited;
        });
        // Lookups alone would not show an entry that is stored twice; the visit count does.
        EXPECT_EQ(Visited, Count);
    }
}

// String keys are case-sensitive and compared by content, not by the object.
TEST(HashMapTest, StringKeysAreCaseSensitive)
{
    THashMap<FString, int32> Map;
    Map.Add(FString(TEXT("Local:Ann")), 1);
    Map.FindOrAdd(FString(TEXT("local:ann"))) = 2;
    EXPECT_EQ(Map.Num(), 2);
    EXPECT_EQ(*Map.Find(FString(TEXT("Local:Ann"))), 1);
    EXPECT_EQ(*Map.Find(FString(TEXT("local:ann"))), 2);
    EXPECT_EQ(Map.Find(FString(TEXT("Local:An"))), nullptr);
    EXPECT_EQ(Map.Find(FString()), nullptr);
    EXPECT_TRUE(Map.Remove(FString(TEXT("Local:Ann"))));
    // A second removal finds nothing, and the key in lower case must still be reachable after the
    // first.
    EXPECT_FALSE(Map.Remove(FString(TEXT("Local:Ann"))));
    EXPECT_EQ(*Map.Find(FString(TEXT("local:ann"))), 2);
}
