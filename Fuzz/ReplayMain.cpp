// main() for a fuzz target built without libFuzzer: feeds every file named on the command line, and
// every file inside each folder named there, to the target once, in name order. The corpus replay of
// the plain sanitizer builds runs through it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* Argc, char*** Argv);

int main(int Argc, char** Argv)
{
    if (LLVMFuzzerInitialize)
    {
        LLVMFuzzerInitialize(&Argc, &Argv);
    }
    std::vector<std::filesystem::path> Inputs;
    for (int Index = 1; Index < Argc; ++Index)
    {
        const std::filesystem::path Path(Argv[Index]);
        if (std::filesystem::is_directory(Path))
        {
            for (const auto& Entry : std::filesystem::directory_iterator(Path))
            {
                if (Entry.is_regular_file())
                {
                    Inputs.push_back(Entry.path());
                }
            }
        }
        else if (std::filesystem::is_regular_file(Path))
        {
            Inputs.push_back(Path);
        }
        else
        {
            std::fprintf(stderr, "no such input: %s\n", Argv[Index]);
            return 2;
        }
    }
    std::sort(Inputs.begin(), Inputs.end());
    for (const std::filesystem::path& Path : Inputs)
    {
        std::ifstream Stream(Path, std::ios::binary);
        const std::vector<char> Bytes((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
        // A copy of exactly the input's size, so a read one past the end shows under the sanitizer.
        std::vector<uint8_t> Data(Bytes.begin(), Bytes.end());
        static const uint8_t Empty = 0;
        LLVMFuzzerTestOneInput(Data.empty() ? &Empty : Data.data(), Data.size());
    }
    std::printf("replayed %zu inputs\n", Inputs.size());
    return Inputs.empty() ? 1 : 0;
}
