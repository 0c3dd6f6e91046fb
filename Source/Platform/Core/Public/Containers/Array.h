// TArray<T>: a growable array that owns its elements, with storage from FMemory so it may be freed by
// any library of the process. Elements are constructed and destroyed properly; adding an element of
// the array to itself while it grows is safe.
//
//   TArray<int32> Values;
//   Values.Add(3);
//   Values.RemoveAtSwap(0); // the last element moves into the gap; order is not kept
//
// Indices and counts are int32. operator[] is bounds-checked. Iterators and references are
// invalidated by any call that adds or removes; a walk that calls out to code which may change the
// array should go by index and re-check Num() at each step.
#pragma once

#include "CoreTypes.h"
#include "HAL/Memory.h"
#include "Misc/AssertionMacros.h"
#include "Templates/TriviallyRelocatable.h"

#include <algorithm>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

template <typename T> class TArray
{
public:
    using ElementType = T;

    TArray() = default;

    TArray(std::initializer_list<T> Items)
    {
        Reserve(static_cast<int32>(Items.size()));
        for (const T& Item : Items)
        {
            ::new (Data + ArrayNum++) T(Item);
        }
    }

    TArray(const TArray& Other) { CopyFrom(Other); }

    TArray(TArray&& Other) noexcept
        : Data(std::exchange(Other.Data, nullptr)), ArrayNum(std::exchange(Other.ArrayNum, 0)),
          ArrayMax(std::exchange(Other.ArrayMax, 0))
    {}

    ~TArray()
    {
        DestroyRange(0, ArrayNum);
        FMemory::Free(Data);
    }

    TArray& operator=(const TArray& Other)
    {
        if (this != &Other)
        {
            Empty();
            CopyFrom(Other);
        }
        return *this;
    }

    TArray& operator=(TArray&& Other) noexcept
    {
        if (this != &Other)
        {
            Empty();
            Data = std::exchange(Other.Data, nullptr);
            ArrayNum = std::exchange(Other.ArrayNum, 0);
            ArrayMax = std::exchange(Other.ArrayMax, 0);
        }
        return *this;
    }

    int32 Num() const { return ArrayNum; }
    // Capacity: elements that fit before the next reallocation.
    int32 Max() const { return ArrayMax; }
    bool IsEmpty() const { return ArrayNum == 0; }

    T* GetData() { return Data; }
    const T* GetData() const { return Data; }

    T& operator[](int32 Index)
    {
        CheckIndex(Index);
        return Data[Index];
    }
    const T& operator[](int32 Index) const
    {
        CheckIndex(Index);
        return Data[Index];
    }

    T& Last(int32 IndexFromEnd = 0) { return (*this)[ArrayNum - 1 - IndexFromEnd]; }
    const T& Last(int32 IndexFromEnd = 0) const { return (*this)[ArrayNum - 1 - IndexFromEnd]; }

    // Appends and returns the new element's index.
    int32 Add(const T& Item) { return Emplace(Item); }
    int32 Add(T&& Item) { return Emplace(std::move(Item)); }

    template <typename... ArgTypes> int32 Emplace(ArgTypes&&... Args)
    {
        if (ArrayNum == ArrayMax)
        {
            // Build the new element in the new storage before moving the old ones: Args may refer to an
            // element of this array.
            const int32 NewMax = GrowCapacity(ArrayNum + 1);
            T* NewData = Allocate(NewMax);
            ::new (NewData + ArrayNum) T(std::forward<ArgTypes>(Args)...);
            Relocate(NewData);
            ArrayMax = NewMax;
        }
        else
        {
            ::new (Data + ArrayNum) T(std::forward<ArgTypes>(Args)...);
        }
        return ArrayNum++;
    }

    // Appends Count default-constructed elements and returns the index of the first.
    int32 AddDefaulted(int32 Count = 1)
    {
        check(Count >= 0);
        const int32 First = ArrayNum;
        Reserve(ArrayNum + Count);
        for (int32 Index = 0; Index < Count; ++Index)
        {
            ::new (Data + ArrayNum++) T();
        }
        return First;
    }

    void Insert(const T& Item, int32 Index)
    {
        check(Index >= 0 && Index <= ArrayNum);
        T Copy(Item); // Item may live in this array
        Emplace(std::move(Copy));
        std::rotate(Data + Index, Data + ArrayNum - 1, Data + ArrayNum);
    }

    // Removes Count elements keeping the order of the rest.
    void RemoveAt(int32 Index, int32 Count = 1, bool bAllowShrinking = true)
    {
        check(Count >= 0 && Index >= 0 && Index + Count <= ArrayNum);
        std::move(Data + Index + Count, Data + ArrayNum, Data + Index);
        DestroyRange(ArrayNum - Count, ArrayNum);
        ArrayNum -= Count;
        if (bAllowShrinking)
        {
            ShrinkIfSlackIsLarge();
        }
    }

    // Removes one element by moving the last one into its place: O(1), order not kept. The element is
    // destroyed before the move. Capacity is given back when the slack grows large, unless told not to.
    void RemoveAtSwap(int32 Index, bool bAllowShrinking = true)
    {
        CheckIndex(Index);
        const int32 LastIndex = ArrayNum - 1;
        Data[Index].~T();
        if (Index != LastIndex)
        {
            if constexpr (TIsTriviallyRelocatable<T>::value)
            {
                FMemory::Memcpy(static_cast<void*>(Data + Index), Data + LastIndex, sizeof(T));
            }
            else
            {
                ::new (Data + Index) T(std::move(Data[LastIndex]));
                Data[LastIndex].~T();
            }
        }
        --ArrayNum;
        if (bAllowShrinking)
        {
            ShrinkIfSlackIsLarge();
        }
    }

    // Removes every element for which Predicate answers true, keeping the order of the rest.
    template <typename PredicateType> int32 RemoveAll(PredicateType&& Predicate)
    {
        int32 Kept = 0;
        for (int32 Index = 0; Index < ArrayNum; ++Index)
        {
            if (!Predicate(static_cast<const T&>(Data[Index])))
            {
                if (Kept != Index)
                {
                    Data[Kept] = std::move(Data[Index]);
                }
                ++Kept;
            }
        }
        const int32 Removed = ArrayNum - Kept;
        DestroyRange(Kept, ArrayNum);
        ArrayNum = Kept;
        return Removed;
    }

    T Pop(bool bAllowShrinking = true)
    {
        T Result(std::move(Last()));
        RemoveAt(ArrayNum - 1, 1, bAllowShrinking);
        return Result;
    }

    // Destroys every element and leaves room for exactly Slack elements (none by default: Max() == 0).
    void Empty(int32 Slack = 0)
    {
        check(Slack >= 0);
        DestroyRange(0, ArrayNum);
        ArrayNum = 0;
        if (ArrayMax != Slack)
        {
            FMemory::Free(Data);
            Data = Slack ? Allocate(Slack) : nullptr;
            ArrayMax = Slack;
        }
    }

    // Destroys every element and keeps the storage.
    void Reset()
    {
        DestroyRange(0, ArrayNum);
        ArrayNum = 0;
    }

    void Reserve(int32 Number)
    {
        check(Number >= 0);
        if (Number > ArrayMax)
        {
            Reallocate(Number);
        }
    }

    void Shrink()
    {
        if (ArrayMax != ArrayNum)
        {
            Reallocate(ArrayNum);
        }
    }

    template <typename PredicateType> void Sort(PredicateType&& Less)
    {
        std::sort(Data, Data + ArrayNum, std::forward<PredicateType>(Less));
    }
    void Sort() { std::sort(Data, Data + ArrayNum); }

    int32 Find(const T& Item) const
    {
        for (int32 Index = 0; Index < ArrayNum; ++Index)
        {
            if (Data[Index] == Item)
            {
                return Index;
            }
        }
        return INDEX_NONE;
    }
    template <typename PredicateType> int32 IndexOfByPredicate(PredicateType&& Predicate) const
    {
        for (int32 Index = 0; Index < ArrayNum; ++Index)
        {
            if (Predicate(Data[Index]))
            {
                return Index;
            }
        }
        return INDEX_NONE;
    }
    bool Contains(const T& Item) const { return Find(Item) != INDEX_NONE; }

    bool operator==(const TArray& Other) const
    {
        return ArrayNum == Other.ArrayNum && std::equal(Data, Data + ArrayNum, Other.Data);
    }

    T* begin() { return Data; }
    T* end() { return Data + ArrayNum; }
    const T* begin() const { return Data; }
    const T* end() const { return Data + ArrayNum; }

private:
    static constexpr SIZE_T Alignment = alignof(T) > FMemory::DefaultAlignment ? alignof(T) : FMemory::DefaultAlignment;

    void CheckIndex(int32 Index) const
    {
        checkf(Index >= 0 && Index < ArrayNum, "Array index out of bounds: %d from an array of size %d", Index,
               ArrayNum);
    }

    static T* Allocate(int32 Count) { return static_cast<T*>(FMemory::Malloc(SIZE_T(Count) * sizeof(T), Alignment)); }

    static int32 GrowCapacity(int32 Needed)
    {
        checkf(Needed > 0 && Needed < (1 << 30), "TArray cannot hold %d elements", Needed);
        const int64 Grown = int64(Needed) + int64(Needed) / 2 + 4;
        return static_cast<int32>(Grown < (1 << 30) ? Grown : (1 << 30));
    }

    // Moves the elements to NewData, destroys the old ones and frees the old storage.
    void Relocate(T* NewData)
    {
        if constexpr (TIsTriviallyRelocatable<T>::value)
        {
            FMemory::Memcpy(static_cast<void*>(NewData), Data, SIZE_T(ArrayNum) * sizeof(T));
        }
        else
        {
            for (int32 Index = 0; Index < ArrayNum; ++Index)
            {
                ::new (NewData + Index) T(std::move(Data[Index]));
                Data[Index].~T();
            }
        }
        FMemory::Free(Data);
        Data = NewData;
    }

    void Reallocate(int32 NewMax)
    {
        Relocate(NewMax ? Allocate(NewMax) : nullptr);
        ArrayMax = NewMax;
    }

    // Gives storage back once fewer than a quarter of the slots are used, keeping half again as much
    // room as the elements need; an array that becomes empty frees its storage.
    void ShrinkIfSlackIsLarge()
    {
        if (ArrayNum == 0 && ArrayMax > 0)
        {
            Reallocate(0);
        }
        else if (ArrayMax > 8 && ArrayNum < ArrayMax / 4)
        {
            Reallocate(ArrayNum + ArrayNum / 2);
        }
    }

    void DestroyRange(int32 First, int32 End)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
        {
            for (int32 Index = First; Index < End; ++Index)
            {
                Data[Index].~T();
            }
        }
    }

    void CopyFrom(const TArray& Other)
    {
        if (Other.ArrayNum)
        {
            Data = Allocate(Other.ArrayNum);
            ArrayMax = Other.ArrayNum;
            for (int32 Index = 0; Index < Other.ArrayNum; ++Index)
            {
                ::new (Data + Index) T(Other.Data[Index]);
                ArrayNum = Index + 1;
            }
        }
    }

    T* Data = nullptr;
    int32 ArrayNum = 0;
    int32 ArrayMax = 0;
};
