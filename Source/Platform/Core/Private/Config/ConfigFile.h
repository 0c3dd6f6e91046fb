// What the configuration cache keeps for one named file: sections of keys, each key with one value
// or a list. Names are matched without regard to ASCII letter case and keep their first spelling;
// sections and keys keep the order in which they first appeared. Lookups hash, so a file with many
// keys loads in linear time.
#pragma once

#include "Containers/Array.h"
#include "CoreTypes.h"
#include "Strings/String.h"

namespace ConfigNames
{
uint32 HashIgnoreCase(const TCHAR* Text, int32 Length);
bool EqualsIgnoreCase(const FString& Name, const TCHAR* Text, int32 Length);
} // namespace ConfigNames

// Items with an FString `Name`, found by name through a chained hash index beside them.
template <typename ItemType> class TConfigNamedItems
{
public:
    int32 Num() const { return Items.Num(); }
    ItemType& operator[](int32 Index) { return Items[Index]; }
    const ItemType& operator[](int32 Index) const { return Items[Index]; }
    ItemType* begin() { return Items.begin(); }
    ItemType* end() { return Items.end(); }
    const ItemType* begin() const { return Items.begin(); }
    const ItemType* end() const { return Items.end(); }

    int32 Find(const TCHAR* Name, int32 Length) const
    {
        if (Buckets.IsEmpty())
        {
            return INDEX_NONE;
        }
        const uint32 Hash = ConfigNames::HashIgnoreCase(Name, Length);
        for (int32 Index = Buckets[BucketOf(Hash)]; Index != INDEX_NONE; Index = Links[Index].Next)
        {
            if (Links[Index].Hash == Hash && ConfigNames::EqualsIgnoreCase(Items[Index].Name, Name, Length))
            {
                return Index;
            }
        }
        return INDEX_NONE;
    }
    int32 Find(const FString& Name) const { return Find(*Name, Name.Len()); }

    // The existing item's index, or a new item named Name.
    int32 FindOrAdd(const FString& Name)
    {
        const int32 Existing = Find(Name);
        if (Existing != INDEX_NONE)
        {
            return Existing;
        }
        const int32 Index = Items.AddDefaulted();
        Items[Index].Name = Name;
        Links.Add(FLink{ConfigNames::HashIgnoreCase(*Name, Name.Len()), INDEX_NONE});
        if (Items.Num() > Buckets.Num() / 2)
        {
            Rehash(Buckets.IsEmpty() ? 8 : Buckets.Num() * 2);
        }
        else
        {
            Link(Index);
        }
        return Index;
    }

    // Keeps the order of the others.
    void RemoveAt(int32 Index)
    {
        Items.RemoveAt(Index);
        Links.RemoveAt(Index);
        Rehash(Buckets.Num());
    }

private:
    struct FLink
    {
        uint32 Hash;
        int32 Next;
    };

    int32 BucketOf(uint32 Hash) const { return static_cast<int32>(Hash & uint32(Buckets.Num() - 1)); }

    void Link(int32 Index)
    {
        int32& Head = Buckets[BucketOf(Links[Index].Hash)];
        Links[Index].Next = Head;
        Head = Index;
    }

    void Rehash(int32 NumBuckets)
    {
        Buckets.Reset();
        for (int32 Bucket = 0; Bucket < NumBuckets; ++Bucket)
        {
            Buckets.Add(INDEX_NONE);
        }
        for (int32 Index = 0; Index < Items.Num(); ++Index)
        {
            Link(Index);
        }
    }

    TArray<ItemType> Items;
    TArray<FLink> Links;   // parallel to Items
    TArray<int32> Buckets; // a power of two in size, or empty
};

struct FConfigEntry
{
    FString Name;
    TArray<FString> Values; // never empty once the entry exists
    bool bList = false;     // built with "+Key=": written back as "+" lines
    FString Source;         // the file whose line set it last; empty when a setter did
};

struct FConfigSection
{
    FString Name;
    TConfigNamedItems<FConfigEntry> Entries;
};

struct FConfigFile
{
    FString Name;
    TConfigNamedItems<FConfigSection> Sections;
};
