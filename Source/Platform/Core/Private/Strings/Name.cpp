// The name table. Entries are immutable text records bump-allocated in blocks; a name's index is
// its block number and its offset in that block. An open-addressing hash table maps
// (case-folded hash, index) pairs. Readers never lock: they follow acquire loads of the table
// pointer, the slots and the block pointers, all of which writers publish with release stores
// after the memory behind them is complete. Writers take one mutex. A grown table replaces the
// old one, which is kept (never freed) because a reader may still be probing it; a reader that
// misses in a stale table only falls through to the locked path, which searches the current one.
//
// Everything here is constant-initialized, so names may be made from static constructors of any
// library, and nothing is destroyed at exit, so names stay valid in static destructors.
#include "Strings/Name.h"

#include "HAL/Memory.h"
#include "HAL/Mutex.h"
#include "Misc/AssertionMacros.h"
#include "Strings/String.h"

#include <atomic>
#include <cstring>
#include <new>

namespace
{
constexpr uint32 OffsetBits = 16;
constexpr uint32 UnitsPerBlock = 1u << OffsetBits; // a unit is 4 bytes
constexpr SIZE_T UnitBytes = 4;
constexpr SIZE_T BlockBytes = SIZE_T(UnitsPerBlock) * UnitBytes;
constexpr uint32 MaxBlocks = 1u << (32 - OffsetBits);
constexpr uint32 MinSlots = 1024;

struct FNameEntry
{
    int32 Length;
    // Length code units and a terminator follow.
};

const TCHAR* TextOf(const FNameEntry* Entry)
{
    return reinterpret_cast<const TCHAR*>(Entry + 1);
}

constinit FMutex GWriteMutex;

struct FSlotTable
{
    uint32 Mask;
    uint32 Used GUARDED_BY(GWriteMutex);
    FSlotTable* Previous; // kept reachable: a reader may still be using it
    std::atomic<uint64>* Slots;
};

std::atomic<uint8*> GBlocks[MaxBlocks];
std::atomic<FSlotTable*> GTable{nullptr};
// Block 0 is never used, so index 0 stays NAME_None.
uint32 GBlockCount GUARDED_BY(GWriteMutex) = 1;
uint32 GCurrentBlock GUARDED_BY(GWriteMutex) = 0;
uint32 GCurrentUnits GUARDED_BY(GWriteMutex) = UnitsPerBlock; // full, so the first entry opens a block

// Folds ASCII 'A'..'Z' to lower case in each of four UTF-16 code units at once.
uint64 FoldWord(uint64 Word)
{
    constexpr uint64 Lanes = 0x0001000100010001ull;
    constexpr uint64 High = 0x8000800080008000ull;
    const uint64 Low = Word & ~High;
    const uint64 AtLeastA = Low + (0x8000 - u'A') * Lanes;
    const uint64 BeyondZ = Low + (0x8000 - (u'Z' + 1)) * Lanes;
    const uint64 Upper = AtLeastA & ~BeyondZ & ~Word & High;
    return Word | (Upper >> 10); // 0x8000 >> 10 is the case bit 0x20
}

uint64 LoadWord(const TCHAR* Text)
{
    uint64 Word;
    std::memcpy(&Word, Text, sizeof(Word));
    return Word;
}

// The last one to three code units in the lanes LoadWord would use; built from single loads so it never
// reads past the text and never stalls on a partly written stack word.
uint64 LoadTail(const TCHAR* Text, int32 Units)
{
    uint64 Word = Text[0];
    if (Units > 1)
    {
        Word |= uint64(Text[1]) << 16;
    }
    if (Units > 2)
    {
        Word |= uint64(Text[2]) << 32;
    }
    return Word;
}

// Multiply-xor over whole words, one final mix: short names are the common case, so the chain per
// word is kept to a multiply, and the mix brings the high bits of every word down to the low bits
// that pick the slot.
constexpr uint64 HashSeed = 0xBF58476D1CE4E5B9ull;
constexpr uint64 HashMultiplier = 0x9E3779B97F4A7C15ull;

FORCEINLINE uint64 MixWord(uint64 Hash, uint64 Word)
{
    return (Hash ^ FoldWord(Word)) * HashMultiplier;
}

FORCEINLINE uint32 FinishHash(uint64 Hash, int32 Length)
{
    Hash ^= uint64(uint32(Length)) ^ (Hash >> 32);
    Hash *= 0x94D049BB133111EBull;
    Hash ^= Hash >> 29;
    return static_cast<uint32>(Hash);
}

FORCEINLINE uint32 HashFolded(const TCHAR* Text, int32 Length)
{
    uint64 Hash = HashSeed;
    int32 Index = 0;
    for (; Index + 4 <= Length; Index += 4)
    {
        Hash = MixWord(Hash, LoadWord(Text + Index));
    }
    if (Index < Length)
    {
        Hash = MixWord(Hash, LoadTail(Text + Index, Length - Index));
    }
    return FinishHash(Hash, Length);
}

// HashFolded of terminated text, measuring it in the same pass. Each code unit is tested on its own
// before a word is loaded, so nothing past the terminator is ever read.
FORCEINLINE uint32 HashFoldedTerminated(const TCHAR* Text, int32& OutLength)
{
    uint64 Hash = HashSeed;
    const TCHAR* Cursor = Text;
    int32 Units;
    for (;; Cursor += 4)
    {
        if (!Cursor[0])
        {
            Units = 0;
            break;
        }
        if (!Cursor[1])
        {
            Units = 1;
            break;
        }
        if (!Cursor[2])
        {
            Units = 2;
            break;
        }
        if (!Cursor[3])
        {
            Units = 3;
            break;
        }
        Hash = MixWord(Hash, LoadWord(Cursor));
    }
    if (Units > 0)
    {
        Hash = MixWord(Hash, LoadTail(Cursor, Units));
    }
    const int64 Length = (Cursor - Text) + Units;
    checkf(Length <= 0x7ffffffe, "FName text of %lld code units is too long", static_cast<long long>(Length));
    OutLength = static_cast<int32>(Length);
    return FinishHash(Hash, OutLength);
}

FORCEINLINE bool WordsEqualFolded(uint64 A, uint64 B)
{
    // Usually the spelling is the same, so folding is only paid for on a difference.
    return A == B || FoldWord(A) == FoldWord(B);
}

FORCEINLINE bool EqualsFolded(const TCHAR* A, const TCHAR* B, int32 Length)
{
    int32 Index = 0;
    for (; Index + 4 <= Length; Index += 4)
    {
        if (!WordsEqualFolded(LoadWord(A + Index), LoadWord(B + Index)))
        {
            return false;
        }
    }
    return Index == Length ||
           WordsEqualFolded(LoadTail(A + Index, Length - Index), LoadTail(B + Index, Length - Index));
}

FORCEINLINE const FNameEntry* EntryOf(uint32 Index)
{
    const uint8* Block = GBlocks[Index >> OffsetBits].load(std::memory_order_acquire);
    return reinterpret_cast<const FNameEntry*>(Block + SIZE_T(Index & (UnitsPerBlock - 1)) * UnitBytes);
}

FORCEINLINE uint32 FindIn(const FSlotTable* Table, uint32 Hash, const TCHAR* Text, int32 Length)
{
    if (!Table)
    {
        return 0;
    }
    for (uint32 Slot = Hash & Table->Mask;; Slot = (Slot + 1) & Table->Mask)
    {
        const uint64 Value = Table->Slots[Slot].load(std::memory_order_acquire);
        if (Value == 0)
        {
            return 0;
        }
        if (uint32(Value >> 32) == Hash)
        {
            const uint32 Index = static_cast<uint32>(Value);
            const FNameEntry* Entry = EntryOf(Index);
            if (Entry->Length == Length && EqualsFolded(TextOf(Entry), Text, Length))
            {
                return Index;
            }
        }
    }
}

uint8* NewBlock(SIZE_T Bytes, uint32& OutBlock) REQUIRES(GWriteMutex)
{
    checkf(GBlockCount < MaxBlocks, "the name table is full (%u blocks)", GBlockCount);
    uint8* Block = static_cast<uint8*>(FMemory::Malloc(Bytes, UnitBytes));
    OutBlock = GBlockCount++;
    // Nothing can reach into the block before a slot naming it is published.
    GBlocks[OutBlock].store(Block, std::memory_order_release);
    return Block;
}

// Copies the text into entry storage and answers its index.
uint32 AddEntry(const TCHAR* Text, int32 Length) REQUIRES(GWriteMutex)
{
    const SIZE_T Bytes = sizeof(FNameEntry) + (SIZE_T(Length) + 1) * sizeof(TCHAR);
    const SIZE_T Units = (Bytes + UnitBytes - 1) / UnitBytes;
    uint8* Block;
    uint32 BlockNumber;
    uint32 Offset = 0;
    if (Bytes > BlockBytes)
    {
        // Too long to share a block: it gets one of its own.
        Block = NewBlock(Bytes, BlockNumber);
    }
    else
    {
        if (GCurrentUnits + Units > UnitsPerBlock)
        {
            NewBlock(BlockBytes, GCurrentBlock);
            GCurrentUnits = 0;
        }
        BlockNumber = GCurrentBlock;
        Offset = GCurrentUnits;
        GCurrentUnits += static_cast<uint32>(Units);
        Block = GBlocks[BlockNumber].load(std::memory_order_relaxed);
    }
    FNameEntry* Entry = reinterpret_cast<FNameEntry*>(Block + SIZE_T(Offset) * UnitBytes);
    Entry->Length = Length;
    TCHAR* Chars = reinterpret_cast<TCHAR*>(Entry + 1);
    std::memcpy(Chars, Text, SIZE_T(Length) * sizeof(TCHAR));
    Chars[Length] = 0;
    return (BlockNumber << OffsetBits) | Offset;
}

FSlotTable* NewTable(uint32 SlotCount, FSlotTable* Previous) REQUIRES(GWriteMutex)
{
    FSlotTable* Table = static_cast<FSlotTable*>(FMemory::Malloc(sizeof(FSlotTable)));
    Table->Mask = SlotCount - 1;
    Table->Used = 0;
    Table->Previous = Previous;
    Table->Slots = static_cast<std::atomic<uint64>*>(FMemory::Malloc(SIZE_T(SlotCount) * sizeof(std::atomic<uint64>)));
    for (uint32 Slot = 0; Slot < SlotCount; ++Slot)
    {
        ::new (&Table->Slots[Slot]) std::atomic<uint64>(0);
    }
    return Table;
}

void InsertSlot(FSlotTable* Table, uint64 Value) REQUIRES(GWriteMutex)
{
    uint32 Slot = uint32(Value >> 32) & Table->Mask;
    while (Table->Slots[Slot].load(std::memory_order_relaxed) != 0)
    {
        Slot = (Slot + 1) & Table->Mask;
    }
    Table->Slots[Slot].store(Value, std::memory_order_release);
    ++Table->Used;
}

// The first sight of a text: under the lock, search again (another thread may have just added it),
// then add it.
FORCENOINLINE uint32 AddUnderLock(const TCHAR* Text, int32 Length, uint32 Hash) EXCLUDES(GWriteMutex)
{
    const FScopedLock Lock(GWriteMutex);
    FSlotTable* Table = GTable.load(std::memory_order_relaxed);
    if (const uint32 Found = FindIn(Table, Hash, Text, Length))
    {
        return Found;
    }
    const uint32 Index = AddEntry(Text, Length);
    if (!Table || (uint64(Table->Used) + 1) * 2 > uint64(Table->Mask) + 1)
    {
        const uint32 SlotCount = Table ? (Table->Mask + 1) * 2 : MinSlots;
        checkf(SlotCount != 0, "the name table is full");
        FSlotTable* Grown = NewTable(SlotCount, Table);
        if (Table)
        {
            for (uint32 Slot = 0; Slot <= Table->Mask; ++Slot)
            {
                const uint64 Value = Table->Slots[Slot].load(std::memory_order_relaxed);
                if (Value != 0)
                {
                    InsertSlot(Grown, Value);
                }
            }
        }
        InsertSlot(Grown, (uint64(Hash) << 32) | Index);
        GTable.store(Grown, std::memory_order_release);
    }
    else
    {
        InsertSlot(Table, (uint64(Hash) << 32) | Index);
    }
    return Index;
}

FORCEINLINE uint32 Find(const TCHAR* Text, int32 Length, uint32 Hash)
{
    if (const uint32 Found = FindIn(GTable.load(std::memory_order_acquire), Hash, Text, Length))
    {
        return Found;
    }
    return AddUnderLock(Text, Length, Hash);
}

FORCEINLINE uint32 FindOrAdd(const TCHAR* Text, int32 Length)
{
    if (Length == 0)
    {
        return 0;
    }
    checkf(Length > 0 && Text, "FName from %d code units at %p", Length, static_cast<const void*>(Text));
    return Find(Text, Length, HashFolded(Text, Length));
}

FORCEINLINE uint32 FindOrAddTerminated(const TCHAR* Text)
{
    if (!Text || !*Text)
    {
        return 0;
    }
    int32 Length = 0;
    const uint32 Hash = HashFoldedTerminated(Text, Length);
    return Find(Text, Length, Hash);
}
} // namespace

FName::FName(const TCHAR* Text) : Index(FindOrAddTerminated(Text)) {}

FName::FName(const TCHAR* Text, int32 Count) : Index(FindOrAdd(Text, Count)) {}

FName::FName(const FString& Text) : Index(FindOrAdd(*Text, Text.Len())) {}

bool FName::FindExisting(const FString& Text, FName& OutName)
{
    uint32 Found = 0;
    if (!Text.IsEmpty())
    {
        Found = FindIn(GTable.load(std::memory_order_acquire), HashFolded(*Text, Text.Len()), *Text, Text.Len());
        if (Found == 0)
        {
            return false;
        }
    }
    OutName.Index = Found;
    return true;
}

FString FName::ToString() const
{
    if (Index == 0)
    {
        return FString();
    }
    const FNameEntry* Entry = EntryOf(Index);
    return FString(TextOf(Entry), Entry->Length);
}

const TCHAR* FName::GetPlainText() const
{
    return Index == 0 ? TEXT("") : TextOf(EntryOf(Index));
}

int32 FName::GetPlainTextLen() const
{
    return Index == 0 ? 0 : EntryOf(Index)->Length;
}
