// A mock of what the host asks of the demo game, for host tests that run commands or sample users
// without loading the game library.
#pragma once

#include "DemoGame.h"

#include <gmock/gmock.h>

class FMockDemoGame : public IDemoGame
{
public:
    MOCK_METHOD(bool, LoginUser, (int32, const FString&, int32, bool), (override));
    MOCK_METHOD(bool, LogoutUser, (int32), (override));
    MOCK_METHOD(bool, RegisterUser, (int32), (override));
    MOCK_METHOD(bool, UnregisterUser, (int32), (override));
    MOCK_METHOD(TArray<FDemoUserInfo>, GetUsers, (), (const, override));
    MOCK_METHOD(int32, LoginUsersFromConfig, (), (override));
    MOCK_METHOD(bool, RequestGameExit, (), (override));
    MOCK_METHOD(bool, IsPlayTimeServiceRunning, (), (const, override));
    MOCK_METHOD(void, SetEventListener, (IDemoGameEvents*), (override));
    MOCK_METHOD(bool, SetUserAway, (int32, bool), (override));
    MOCK_METHOD(bool, SetUserPaused, (int32, bool), (override));
    MOCK_METHOD(bool, EndMatch, (int32), (override));
    MOCK_METHOD(FLocalCalendar, GetCalendar, (), (const, override));
};
