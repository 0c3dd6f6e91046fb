// THashMap<K, V>: an unordered map by key, open addressing with linear probing, storage from FMemory
// like TArray's. Keys are hashed with GetTypeHash (found by argument lookup) and compared with ==, so
// FString keys are case-sensitive.
//
//   THashMap<FString, int32> Ages;
//   Ages.FindOrAdd(TEXT("Ann")) = 9;
//   if (const int32* Age = Ages.Find(UserName)) { ... }
//
// Any call that adds may move every entry: pointers and references from Find and FindOrAdd hold only
// until the next Add, FindOrAdd or Remove. Order of iteration (ForEach) is unspecified.
#pragma once

#include "CoreTypes.h"
#include "HAL/Memory.h"
#include "Misc/AssertionMacros.h"
#include "Templates/TriviallyRelocatable.h"

#include <cstdint>
#include <new>
#include <utility>

inline uint32 GetTypeHash(int32 Value)
{
    return uint32(Value) * 2654435761u;
}
inline uint32 GetTypeHash(uint32 Value)
{
    return Value * 2654435761u;
}
inline uint32 GetTypeHash(int64 Value)
{
    return uint32(uint64(Value) ^ (uint64(Value) >> 32)) * 2654435761u;
}
template <typename T> uint32 GetTypeHash(T* Pointer)
{
    return GetTypeHash(int64(reinterpret_cast<std::uintptr_t>(Pointer) >> 4));
}

inline uint32 HashCombine(uint32 Seed, uint32 Hash)
{
    return Seed ^ (Hash + 0x9e3779b9u + (Seed << 6) + (Seed >> 2));
}

template <typename KeyType, typename ValueType> class THashMap
{
public:
    THashMap() = default;
    THashMap(const THashMap& Other) { CopyFrom(Other); }
    THashMap(THashMap&& Other) noexcept
        : Slots(std::exchange(Other.Slots, nullptr)), Hashes(std::exchange(Other.Hashes, nullptr)),
          Capacity(std::exchange(Other.Capacity, 0)), Count(std::exchange(Other.Count, 0))
    {}
    ~THashMap() { Empty(); }

    THashMap& operator=(const THashMap& Other)
    {
        if (this != &Other)
        {
            Empty();
            CopyFrom(Other);
        }
        return *this;
    }
    THashMap& operator=(THashMap&& Other) noexcept
    {
        if (this != &Other)
        {
            Empty();
            Slots = std::exchange(Other.Slots, nullptr);
            Hashes = std::exchange(Other.Hashes, nullptr);
            Capacity = std::exchange(Other.Capacity, 0);
            Count = std::exchange(Other.Count, 0);
        }
        return *this;
    }

    int32 Num() const { return Count; }
    bool IsEmpty() const { return Count == 0; }

    ValueType* Find(const KeyType& Key) { return FindAs(Key); }
    const ValueType* Find(const KeyType& Key) const { return const_cast<THashMap*>(this)->FindAs(Key); }
    bool Contains(const KeyType& Key) const { return Find(Key) != nullptr; }
    // Looks up by another type, which must hash as the equal key does and compare with Key == Lookup:
    // a lookup that builds no key.
    template <typename LookupType> ValueType* FindAs(const LookupType& Lookup)
    {
        const int32 Index = FindIndex(Lookup, MakeHash(Lookup));
        return Index == INDEX_NONE ? nullptr : &Slots[Index].Value;
    }

    // The key's value, default-constructed when the key is new.
    ValueType& FindOrAdd(const KeyType& Key)
    {
        const uint32 Hash = MakeHash(Key);
        const int32 Index = FindIndex(Key, Hash);
        return Index != INDEX_NONE ? Slots[Index].Value : Insert(Hash, Key, ValueType());
    }
    // Sets the key's value, replacing one it had.
    ValueType& Add(const KeyType& Key, ValueType Value)
    {
        const uint32 Hash = MakeHash(Key);
        const int32 Index = FindIndex(Key, Hash);
        if (Index != INDEX_NONE)
        {
            Slots[Index].Value = std::move(Value);
            return Slots[Index].Value;
        }
        return Insert(Hash, Key, std::move(Value));
    }

    // True when the key was there.
    bool Remove(const KeyType& Key) { return RemoveAs(Key); }
    // Removes by another type, as FindAs finds.
    template <typename LookupType> bool RemoveAs(const LookupType& Lookup)
    {
        int32 Hole = FindIndex(Lookup, MakeHash(Lookup));
        if (Hole == INDEX_NONE)
        {
            return false;
        }
        Slots[Hole].~FSlot();
        Hashes[Hole] = 0;
        --Count;
        // Backward shift: every entry after the hole whose probe passes over it moves in, so no
        // lookup ever stops early at an empty slot and no tombstones pile up.
        const uint32 Mask = uint32(Capacity - 1);
        for (uint32 Next = (uint32(Hole) + 1) & Mask; Hashes[Next] != 0; Next = (Next + 1) & Mask)
        {
            const uint32 Home = Hashes[Next] & Mask;
            const uint32 FromHome = (Next - Home) & Mask;
            const uint32 HoleFromHome = (uint32(Hole) - Home) & Mask;
            if (HoleFromHome < FromHome)
            {
                MoveSlot(Slots + Hole, Slots[Next]);
                Hashes[Hole] = Hashes[Next];
                Hashes[Next] = 0;
                Hole = int32(Next);
            }
        }
        return true;
    }

    // Removes every entry and keeps the storage.
    void Reset()
    {
        for (int32 Index = 0; Index < Capacity; ++Index)
        {
            if (Hashes[Index] != 0)
            {
                Slots[Index].~FSlot();
                Hashes[Index] = 0;
            }
        }
        Count = 0;
    }
    // Removes every entry and frees the storage.
    void Empty()
    {
        Reset();
        FMemory::Free(Slots);
        FMemory::Free(Hashes);
        Slots = nullptr;
        Hashes = nullptr;
        Capacity = 0;
    }

    // Function(const KeyType&, ValueType&) for every entry; it must not add or remove.
    template <typename FunctionType> void ForEach(FunctionType&& Function)
    {
        for (int32 Index = 0; Index < Capacity; ++Index)
        {
            if (Hashes[Index] != 0)
            {
                Function(static_cast<const KeyType&>(Slots[Index].Key), Slots[Index].Value);
            }
        }
    }

private:
    struct FSlot
    {
        KeyType Key;
        ValueType Value;
    };

    static constexpr SIZE_T SlotAlignment = alignof(FSlot) > FMemory::DefaultAlignment ? alignof(FSlot)
                                                                                       : FMemory::DefaultAlignment;

    // 0 marks an empty slot, so no key hashes to it.
    template <typename LookupType> static uint32 MakeHash(const LookupType& Key)
    {
        const uint32 Hash = GetTypeHash(Key);
        return Hash != 0 ? Hash : 1u;
    }

    template <typename LookupType> int32 FindIndex(const LookupType& Key, uint32 Hash) const
    {
        if (Count == 0)
        {
            return INDEX_NONE;
        }
        const uint32 Mask = uint32(Capacity - 1);
        for (uint32 Index = Hash & Mask; Hashes[Index] != 0; Index = (Index + 1) & Mask)
        {
            if (Hashes[Index] == Hash && Slots[Index].Key == Key)
            {
                return int32(Index);
            }
        }
        return INDEX_NONE;
    }

    ValueType& Insert(uint32 Hash, const KeyType& Key, ValueType&& Value)
    {
        // At most three quarters full, so probes stay short and one slot is always empty.
        if (int64(Count + 1) * 4 > int64(Capacity) * 3)
        {
            // Key may live in this map: copied before the storage moves.
            KeyType KeyCopy(Key);
            Rehash(Capacity == 0 ? 8 : Capacity * 2);
            return Place(Hash, std::move(KeyCopy), std::move(Value));
        }
        return Place(Hash, KeyType(Key), std::move(Value));
    }

    // The first empty slot of Hash's probe.
    uint32 FreeIndex(uint32 Hash) const
    {
        const uint32 Mask = uint32(Capacity - 1);
        uint32 Index = Hash & Mask;
        while (Hashes[Index] != 0)
        {
            Index = (Index + 1) & Mask;
        }
        return Index;
    }

    // Moves From's entry into the raw slot To; From is left raw.
    static void MoveSlot(FSlot* To, FSlot& From)
    {
        if constexpr (TIsTriviallyRelocatable<KeyType>::value && TIsTriviallyRelocatable<ValueType>::value)
        {
            FMemory::Memcpy(static_cast<void*>(To), &From, sizeof(FSlot));
        }
        else
        {
            ::new (To) FSlot(std::move(From));
            From.~FSlot();
        }
    }

    ValueType& Place(uint32 Hash, KeyType&& Key, ValueType&& Value)
    {
        const uint32 Index = FreeIndex(Hash);
        ::new (Slots + Index) FSlot{std::move(Key), std::move(Value)};
        Hashes[Index] = Hash;
        ++Count;
        return Slots[Index].Value;
    }

    void Rehash(int32 NewCapacity)
    {
        checkf(NewCapacity > 0 && NewCapacity <= (1 << 30), "THashMap cannot hold %d slots", NewCapacity);
        FSlot* const OldSlots = Slots;
        uint32* const OldHashes = Hashes;
        const int32 OldCapacity = Capacity;
        Slots = static_cast<FSlot*>(FMemory::Malloc(SIZE_T(NewCapacity) * sizeof(FSlot), SlotAlignment));
        Hashes = static_cast<uint32*>(FMemory::Malloc(SIZE_T(NewCapacity) * sizeof(uint32)));
        FMemory::Memzero(Hashes, SIZE_T(NewCapacity) * sizeof(uint32));
        Capacity = NewCapacity;
        Count = 0;
        for (int32 Index = 0; Index < OldCapacity; ++Index)
        {
            if (OldHashes[Index] != 0)
            {
                const uint32 To = FreeIndex(OldHashes[Index]);
                MoveSlot(Slots + To, OldSlots[Index]);
                Hashes[To] = OldHashes[Index];
                ++Count;
            }
        }
        FMemory::Free(OldSlots);
        FMemory::Free(OldHashes);
    }

    void CopyFrom(const THashMap& Other)
    {
        if (Other.Count == 0)
        {
            return;
        }
        Slots = static_cast<FSlot*>(FMemory::Malloc(SIZE_T(Other.Capacity) * sizeof(FSlot), SlotAlignment));
        Hashes = static_cast<uint32*>(FMemory::Malloc(SIZE_T(Other.Capacity) * sizeof(uint32)));
        Capacity = Other.Capacity;
        for (int32 Index = 0; Index < Capacity; ++Index)
        {
            Hashes[Index] = Other.Hashes[Index];
            if (Hashes[Index] != 0)
            {
                ::new (Slots + Index) FSlot(Other.Slots[Index]);
            }
        }
        Count = Other.Count;
    }

    FSlot* Slots = nullptr;
    // The full hash of each slot's key, 0 for an empty slot; a power of two of them.
    uint32* Hashes = nullptr;
    int32 Capacity = 0;
    int32 Count = 0;
};
