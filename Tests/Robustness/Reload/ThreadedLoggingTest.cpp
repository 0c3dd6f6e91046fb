// Logging from several threads while the log switches move: a category's verbosity set by name
// while others write to it, and a module library (with its category) loaded and unloaded while
// other threads set that category by name. Under the tsan preset any race shows as a report.
#include "Logging/LogCategory.h"
#include "Logging/LogCategoryRegistry.h"
#include "Logging/LogMacros.h"
#include "Logging/OutputDeviceMemory.h"
#include "ReloadSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogRobustThreads, Log, VeryVerbose);

TEST(ThreadedLoggingTest, VerbositySetByNameWhileThreadsLogLetsWholeMessagesThrough)
{
    constexpr int32 Threads = 4;
    constexpr int32 Messages = 2000;
    const FName Category(TEXT("LogRobustThreads"));
    FScopedLogCapture Log(Category);
    std::atomic<int32> Running{Threads};
    std::vector<std::thread> Writers;
    for (int32 Thread = 0; Thread < Threads; ++Thread)
    {
        Writers.emplace_back([Thread, &Running] {
            for (int32 Message = 0; Message < Messages; ++Message)
            {
                CORE_LOG(LogRobustThreads, Log, TEXT("thread %d message %d"), Thread, Message);
            }
            Running.fetch_sub(1);
        });
    }
    int32 Flips = 0;
    while (Running.load() > 0)
    {
        EXPECT_TRUE(FLogCategoryRegistry::Get().SetVerbosity(Category, Flips++ % 2 ? ELogVerbosity::Log
                                                                                   : ELogVerbosity::Warning));
    }
    for (std::thread& Writer : Writers)
    {
        Writer.join();
    }
    FLogCategoryRegistry::Get().SetVerbosity(Category, ELogVerbosity::Log);

    const TArray<FLogLine> Lines = Log.Lines();
    EXPECT_LE(Lines.Num(), Threads * Messages);
    for (const FLogLine& Line : Lines)
    {
        EXPECT_TRUE(Line.Text.StartsWith(TEXT("thread "))) << Line.Text.ToUtf8().Get();
        EXPECT_NE(Line.Text.Find(TEXT(" message ")), INDEX_NONE);
    }
}

TEST(ThreadedLoggingTest, ACategoryComesAndGoesWithItsLibraryWhileOthersSetItByName)
{
    SKIP_IF_LIBRARY_PINNED("PlayTimeLimit");
    const FName Category(TEXT("LogPlayTimeLimit"));
    std::atomic<bool> bDone{false};
    std::vector<std::thread> Setters;
    for (int32 Thread = 0; Thread < 3; ++Thread)
    {
        Setters.emplace_back([&bDone, &Category, Thread] {
            int32 Count = 0;
            while (!bDone.load())
            {
                // Answers whether the category exists right now; a setting made while it does not is
                // kept for its next registration.
                FLogCategoryRegistry::Get().SetVerbosity(Category, (Count++ + Thread) % 2 ? ELogVerbosity::Verbose
                                                                                          : ELogVerbosity::Log);
                CORE_LOG(LogRobustThreads, Verbose, TEXT("setter %d"), Thread);
            }
        });
    }
    for (int32 Round = 0; Round < 20; ++Round)
    {
        void* Library = dlopen(ModuleLibraryPath("PlayTimeLimit").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(Library, nullptr) << dlerror();
        EXPECT_NE(FLogCategoryRegistry::Get().Find(Category), nullptr);
        dlclose(Library);
        EXPECT_EQ(FLogCategoryRegistry::Get().Find(Category), nullptr) << "round " << Round;
    }
    bDone.store(true);
    for (std::thread& Setter : Setters)
    {
        Setter.join();
    }
}
