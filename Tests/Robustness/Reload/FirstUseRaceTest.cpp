// The first call of FPlayTimeLimitImpl::Get from many threads at once. Each round loads the library
// afresh, so every round races on a service that does not exist yet; under the tsan preset a data
// race in the construction shows as a report.
#include "ReloadSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(FirstUseRaceTest, ManyThreadsCallingGetFirstAllGetTheOneService)
{
    SKIP_IF_LIBRARY_PINNED("PlayTimeLimit");
    constexpr int Rounds = 20;
    constexpr int Threads = 8;
    for (int Round = 0; Round < Rounds; ++Round)
    {
        SCOPED_TRACE(::testing::Message() << "round " << Round);
        void* Library = dlopen(ModuleLibraryPath("PlayTimeLimit").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(Library, nullptr) << dlerror();
        using FGetFunction = void* (*)();
        // FPlayTimeLimitImpl::Get(), exported by the library's version script.
        const auto Get = reinterpret_cast<FGetFunction>(dlsym(Library, "_ZN18FPlayTimeLimitImpl3GetEv"));
        ASSERT_NE(Get, nullptr);

        std::atomic<int> Waiting{Threads};
        std::vector<void*> Seen(Threads, nullptr);
        std::vector<std::thread> Workers;
        for (int Index = 0; Index < Threads; ++Index)
        {
            Workers.emplace_back([&, Index] {
                // All threads leave the barrier together, so the calls overlap.
                Waiting.fetch_sub(1);
                while (Waiting.load() > 0)
                {}
                Seen[Index] = Get();
            });
        }
        for (std::thread& Worker : Workers)
        {
            Worker.join();
        }
        for (void* Service : Seen)
        {
            EXPECT_EQ(Service, Seen[0]);
        }
        EXPECT_NE(Seen[0], nullptr);
        dlclose(Library);
        EXPECT_FALSE(IsLibraryMapped("PlayTimeLimit")) << "the next round must construct the service again";
    }
}
