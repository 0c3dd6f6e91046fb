// Fixtures shared by the module's tests: the test clock (Support/ScopedTestClock.h), a scriptable user record, a
// GoogleMock record for call orders, and a service fixture that leaves the core ticker and the
// feature registry as it found them.
#pragma once

#include "Logging/LogCategory.h"
#include "Logging/LogCategoryRegistry.h"
#include "Logging/OutputDeviceMemory.h"
#include "Online/UniqueNetIdString.h"
#include "Platform/Core/Strings/StringPrinters.h"
#include "PlayTimeLimitImpl.h"
#include "Support/ScopedTestClock.h"
#include "Time/PlatformTime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

// Sets a log category's verbosity for its lifetime.
class FScopedLogVerbosity
{
public:
    FScopedLogVerbosity(const TCHAR* Category, ELogVerbosity::Type Verbosity) : Name(Category)
    {
        FLogCategoryBase* Found = FLogCategoryRegistry::Get().Find(Name);
        Previous = Found ? Found->GetVerbosity() : ELogVerbosity::Log;
        FLogCategoryRegistry::Get().SetVerbosity(Name, Verbosity);
    }
    ~FScopedLogVerbosity() { FLogCategoryRegistry::Get().SetVerbosity(Name, Previous); }

private:
    FName Name;
    ELogVerbosity::Type Previous;
};

inline FUniqueNetIdRef MakeId(const TCHAR* Name)
{
    return FUniqueNetIdString::Create(FString(Name));
}

// A record whose answers the test sets and whose calls it counts; hooks let a test run code from
// inside a call (to test re-entrancy).
class FFakeUser : public FPlayTimeLimitUser
{
public:
    explicit FFakeUser(const FUniqueNetIdRef& Id, bool bInLimited = true, int32 InMinutes = 0, float InRate = 1.0f)
        : FPlayTimeLimitUser(Id, FPlayTimeLimitOptionalTime(), InRate), bLimited(bInLimited), Minutes(InMinutes),
          Rate(InRate)
    {
        ++Live;
    }
    ~FFakeUser() override { --Live; }

    void OnRegistered() override
    {
        if (OnRegisteredHook)
        {
            OnRegisteredHook(*this);
        }
    }
    void Tick() override
    {
        ++TickCount;
        if (TickHook)
        {
            TickHook(*this);
        }
    }
    bool HasTimeLimit() const override { return bLimited; }
    int32 GetPlayTimeMinutes() const override { return Minutes; }
    float GetRewardRate() const override { return Rate; }
    void SetNextNotificationTime(const FPlayTimeLimitOptionalTime& Time) override
    {
        ++ScheduleCount;
        FPlayTimeLimitUser::SetNextNotificationTime(Time);
    }
    void OnWarned() override { ++WarnedCount; }

    bool bLimited;
    int32 Minutes;
    float Rate;
    int32 TickCount = 0;
    int32 ScheduleCount = 0;
    int32 WarnedCount = 0;
    std::function<void(FFakeUser&)> OnRegisteredHook;
    std::function<void(FFakeUser&)> TickHook;

    static inline int32 Live = 0;
};

class FMockUser : public FPlayTimeLimitUser
{
public:
    explicit FMockUser(const FUniqueNetIdRef& Id) : FPlayTimeLimitUser(Id, FPlayTimeLimitOptionalTime(), 1.0f)
    {
        ON_CALL(*this, SetNextNotificationTime).WillByDefault([this](const FPlayTimeLimitOptionalTime& Time) {
            FPlayTimeLimitUser::SetNextNotificationTime(Time);
        });
    }
    ~FMockUser() override { Destroyed(); }

    MOCK_METHOD(void, OnRegistered, (), (override));
    MOCK_METHOD(void, Destroyed, ());
    MOCK_METHOD(void, Tick, (), (override));
    MOCK_METHOD(bool, HasTimeLimit, (), (const, override));
    MOCK_METHOD(int32, GetPlayTimeMinutes, (), (const, override));
    MOCK_METHOD(float, GetRewardRate, (), (const, override));
    MOCK_METHOD(void, SetNextNotificationTime, (const FPlayTimeLimitOptionalTime&), (override));
    MOCK_METHOD(void, OnWarned, (), (override));
};

// One service per test; the factory hands out the record that the test prepared for the next id, or a
// fresh FFakeUser.
class FPlayTimeLimitServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Service.OnRequestCreateUser.BindLambda([this](const FUniqueNetId& Id) -> FPlayTimeLimitUser* {
            ++FactoryCalls;
            if (NextUser)
            {
                return std::exchange(NextUser, nullptr);
            }
            return new FFakeUser(FUniqueNetIdString::Create(Id.ToString()));
        });
    }
    void TearDown() override
    {
        Service.Shutdown();
        delete NextUser;
    }

    // Registers a user whose record the test keeps a pointer to (owned by the service).
    FFakeUser& AddUser(const TCHAR* Name, bool bLimited = true, int32 Minutes = 0, float Rate = 1.0f)
    {
        auto* User = new FFakeUser(MakeId(Name), bLimited, Minutes, Rate);
        NextUser = User;
        Service.RegisterUser(*User->UserId);
        return *User;
    }

    TArray<FString> UserNames() const
    {
        TArray<FString> Names;
        for (const TSharedRef<FPlayTimeLimitUser>& User : Service.Users)
        {
            Names.Add(User->UserId->ToString());
        }
        return Names;
    }

    FScopedTestClock Clock;
    FPlayTimeLimitImpl Service;
    FPlayTimeLimitUser* NextUser = nullptr;
    int32 FactoryCalls = 0;
};
