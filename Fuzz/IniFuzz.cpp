// Fuzzes the INI loader on arbitrary bytes, read from a file the way the engine reads its
// configuration (UTF-8 decoding, byte-order mark, line breaks, quotes and escapes all included).
// Property beyond "no crash": what loads, written back with WriteToText and loaded again, gives the
// same sections, keys and values, and writing that again gives the same text.
#include "Config/ConfigCacheIni.h"
#include "FuzzCheck.h"
#include "Misc/CoreLifecycle.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
// The input is handed over as a file, without touching the disk.
int InputFile = -1;
FString InputPath;

const FString First(TEXT("FuzzFirst"));
const FString Second(TEXT("FuzzSecond"));

bool HasZero(const FString& Name)
{
    for (int32 Index = 0; Index < Name.Len(); ++Index)
    {
        if (Name[Index] == 0)
        {
            return true;
        }
    }
    return false;
}

void ReadEveryKey(const FString& Filename, TArray<FString>& OutSections, TArray<TArray<FString>>& OutKeys,
                  TArray<TArray<TArray<FString>>>& OutValues)
{
    FUZZ_EXPECT(GConfig->GetSectionNames(Filename, OutSections), "a loaded file has no section list");
    for (const FString& Section : OutSections)
    {
        TArray<FString> Keys;
        TArray<TArray<FString>> Values;
        // The lookups take terminated names: a name with a 0 inside cannot be asked for by name.
        if (!HasZero(Section))
        {
            FUZZ_EXPECT(GConfig->GetKeyNames(*Section, Keys, Filename), "a listed section cannot be found");
            for (const FString& Key : Keys)
            {
                TArray<FString>& KeyValues = Values[Values.AddDefaulted()];
                if (HasZero(Key))
                {
                    continue;
                }
                FUZZ_EXPECT(GConfig->GetArray(*Section, *Key, KeyValues, Filename) >= 1, "a listed key has no value");
                FString Last;
                FUZZ_EXPECT(GConfig->GetString(*Section, *Key, Last, Filename), "a listed key has no string");
                FUZZ_EXPECT(Last == KeyValues.Last(), "GetString is not the last value of the list");
                bool bFlag = false;
                int32 Integer = 0;
                double Real = 0.0;
                GConfig->GetBool(*Section, *Key, bFlag, Filename);
                GConfig->GetInt(*Section, *Key, Integer, Filename);
                GConfig->GetDouble(*Section, *Key, Real, Filename);
            }
        }
        OutKeys.Add(std::move(Keys));
        OutValues.Add(std::move(Values));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*Argc*/, char*** /*Argv*/)
{
    FCoreLifecycle::Init();
    InputFile = memfd_create("IniFuzzInput", 0);
    FUZZ_EXPECT(InputFile >= 0, "memfd_create failed");
    InputPath = FString::Printf(TEXT("/proc/self/fd/%d"), InputFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    FUZZ_EXPECT(ftruncate(InputFile, 0) == 0, "ftruncate failed");
    FUZZ_EXPECT(pwrite(InputFile, Data, Size, 0) == static_cast<ssize_t>(Size), "pwrite failed");

    const FConfigLoadResult Loaded = GConfig->LoadFile(First, InputPath);
    FUZZ_EXPECT(Loaded.bFileFound, "the input file was not found");
    FUZZ_EXPECT(Loaded.NumBadLines <= Loaded.NumLines, "more bad lines than lines");
    FUZZ_EXPECT((Loaded.NumBadLines == 0) == (Loaded.FirstBadLine == 0), "the first bad line disagrees");
    FUZZ_EXPECT(Loaded.FirstBadLine <= Loaded.NumLines, "the first bad line lies past the end");

    const FString Written = GConfig->WriteToText(First);
    const FConfigLoadResult Reloaded = GConfig->LoadFromText(Second, Written);
    FUZZ_EXPECT(Reloaded.NumBadLines == 0, "text written by WriteToText has a bad line");

    TArray<FString> SectionsA, SectionsB;
    TArray<TArray<FString>> KeysA, KeysB;
    TArray<TArray<TArray<FString>>> ValuesA, ValuesB;
    ReadEveryKey(First, SectionsA, KeysA, ValuesA);
    ReadEveryKey(Second, SectionsB, KeysB, ValuesB);
    FUZZ_EXPECT(SectionsA == SectionsB, "the sections changed on the way through WriteToText");
    FUZZ_EXPECT(KeysA == KeysB, "the keys changed on the way through WriteToText");
    FUZZ_EXPECT(ValuesA == ValuesB, "the values changed on the way through WriteToText");
    FUZZ_EXPECT(GConfig->WriteToText(Second) == Written, "writing the reloaded file gave other text");

    GConfig->UnloadFile(First);
    GConfig->UnloadFile(Second);
    return 0;
}
