// The settings' description is the one source: every described setting, taken from the table itself,
// is kept by each store and by the outbox (what waits and what is cached), set by its console word,
// defaulted by its INI key and read from the family server's answer. A setting whose column one store
// or the outbox leaves out fails here by name.
#include "Store/LedgerSettingFields.h"
#include "Modules/ModuleManager.h"
#include "Online/OnlineIdentity.h"
#include "Online/OnlineSubsystem.h"
#include "PlayTimeLedger/LedgerEachStoreTest.h"
#include "PlayTimeLedgerCommands.h"
#include "Store/LedgerStore.h"
#include "Store/Server/ServerMessages.h"

#include <nlohmann/json.hpp>


// Found by GoogleTest through the argument's namespace, the global one.
inline void PrintTo(const FLedgerSettingValue& Value, std::ostream* Out)
{
    *Out << (Value.Number ? std::to_string(Value.Number.GetValue())
                          : '"' + std::string(Value.Text.ToUtf8().Get()) + '"');
}

namespace
{
constexpr FCalendarDay Dec31{2026, 12, 31};

// A value of the field's type that no default has, as a store keeps it.
FLedgerSettingValue Sample(const FLedgerSettingField& Field)
{
    switch (Field.Type)
    {
    case ELedgerSettingType::Minutes:
        return FLedgerSettingValue::OfNumber(Field.MaxMinutes - 1);
    case ELedgerSettingType::Flag:
        return FLedgerSettingValue::OfNumber(0);
    case ELedgerSettingType::ZoneName:
        return FLedgerSettingValue::OfText(FString(TEXT("Europe/Berlin")));
    case ELedgerSettingType::Language:
        return FLedgerSettingValue::OfText(FString(TEXT("de")));
    case ELedgerSettingType::Dates:
    {
        FPlayTimeLedgerDates Dates;
        Dates.Set(FCalendarDay{2027, 1, 6}, FPlayTimeLedgerDayRule::NoPlay());
        return FLedgerSettingValue::OfText(Dates.ToString());
    }
    case ELedgerSettingType::Day:
        return FLedgerSettingValue::OfText(Dec31.ToString());
    }
    return FLedgerSettingValue::Null();
}

// The sample as the console and the INI write it.
FString SampleText(const FLedgerSettingField& Field)
{
    const FLedgerSettingValue Value = Sample(Field);
    if (Field.Type == ELedgerSettingType::Flag)
    {
        return FString(TEXT("false"));
    }
    return Value.Number ? FString::Printf(TEXT("%lld"), static_cast<long long>(Value.Number.GetValue())) : Value.Text;
}

FPlayTimeLedgerUserSettings WithSample(const FLedgerSettingField& Field)
{
    FPlayTimeLedgerUserSettings Settings;
    Field.Set(Settings, Sample(Field));
    return Settings;
}

TEST(FLedgerSettingFieldsTest, EachSampleIsNoDefaultAndEveryColumnIsOnce)
{
    for (int32 Index = 0; Index < NumLedgerSettingFields; ++Index)
    {
        const FLedgerSettingField& Field = LedgerSettingFields[Index];
        SCOPED_TRACE(FString(Field.Name).ToUtf8().Get());
        EXPECT_EQ(Field.Get(WithSample(Field)), Sample(Field));
        EXPECT_NE(Field.Get(FPlayTimeLedgerUserSettings()), Sample(Field));
        for (int32 Other = Index + 1; Other < NumLedgerSettingFields; ++Other)
        {
            EXPECT_STRNE(Field.Column, LedgerSettingFields[Other].Column);
        }
    }
}

class FLedgerSettingStoreTest : public FLedgerEachStoreTest
{
protected:
    TOptional<FPlayTimeLedgerUserSettings> Stored(const TCHAR* UserKey)
    {
        const TSharedRef<ILedgerStore> Store = FLedgerStoreSeam::MakeStore(Settings);
        FString Error;
        FLedgerUserSnapshot Snapshot;
        EXPECT_TRUE(Store->ReadUser(FString(UserKey), Dec31, Snapshot, Error)) << Error.ToUtf8().Get();
        return Snapshot.Settings;
    }

    // A ledger on the store as it is now; what the user's record starts with, after Change.
    FPlayTimeLedgerUserSettings Session(const FUniqueNetIdRef& Id,
                                        const TOptional<FPlayTimeLedgerUserSettings>& Change = {})
    {
        StartLedger();
        const FPlayTimeLedgerUserSettings Started = Register(Id).GetSettings();
        if (Change)
        {
            EXPECT_TRUE(Ledger->SetUserSettings(*Id, Change.GetValue()));
        }
        StopLedger();
        return Started;
    }
};

// One user per setting, so each row of the table travels alone.
TEST_P(FLedgerSettingStoreTest, EachSettingIsKeptByTheStoreAndByTheOutboxWhileTheStoreIsDown)
{
    for (const FLedgerSettingField& Field : LedgerSettingFields)
    {
        SCOPED_TRACE(FString(Field.Name).ToUtf8().Get());
        const FString Name = FString::FromUtf8(Field.Column);
        const FString Key = FString(TEXT("Local:")) + Name;
        const FUniqueNetIdRef Id = MakeLedgerId(*Name);
        const FPlayTimeLedgerUserSettings Changed = WithSample(Field);

        // Written and read back by the store.
        Session(Id, Changed);
        const TOptional<FPlayTimeLedgerUserSettings> Written = Stored(*Key);
        ASSERT_TRUE(Written.IsSet());
        EXPECT_EQ(Field.Get(Written.GetValue()), Sample(Field));
        EXPECT_EQ(Written.GetValue(), Changed);

        // Cached by the outbox: a record starts from it while the store is down, and a change back
        // waits in the outbox until the store takes it.
        BreakStore();
        EXPECT_EQ(Field.Get(Session(Id, FPlayTimeLedgerUserSettings())), Sample(Field));
        MendStore();
        Session(Id);
        EXPECT_EQ(Stored(*Key), TOptional<FPlayTimeLedgerUserSettings>(FPlayTimeLedgerUserSettings()));

        // And the way there: the sample waits in the outbox, the store gets it.
        BreakStore();
        Session(Id, Changed);
        MendStore();
        Session(Id);
        EXPECT_EQ(Stored(*Key), TOptional<FPlayTimeLedgerUserSettings>(Changed));
    }
}

PTL_LEDGER_ON_EACH_STORE(FLedgerSettingStoreTest);

class FLedgerSettingConsoleTest : public FPlayTimeLedgerTest
{
protected:
    void SetUp() override
    {
        FPlayTimeLedgerTest::SetUp();
        FModuleManager::Get().LoadModule(FName(TEXT("OnlineSubsystem")));
        IOnlineSubsystem::Get(FName(TEXT("Local")))->GetIdentityInterface()->Login(0, FString(TEXT("Ann")));
        StartLedger();
        Ann = IOnlineSubsystem::Get(FName(TEXT("Local")))->GetIdentityInterface()->GetUniquePlayerId(0);
        Service().RegisterUser(*Ann);
    }
    void TearDown() override
    {
        FPlayTimeLedgerTest::TearDown();
        FModuleManager::Get().UnloadModule(FName(TEXT("OnlineSubsystem")));
    }

    FLedgerSettingValue Run(const FLedgerSettingField& Field, const FString& Value)
    {
        const FScopedLogCapture Quiet;
        FPlayTimeLedgerCommands::Run(*Ledger, *(FString(Field.ConsoleWord) + TEXT(" 0 ") + Value), *GLog);
        return Field.Get(Ledger->FindUser(*Ann)->GetSettings());
    }

    FUniqueNetIdPtr Ann;
};

// The help shows what the description says, and the word sets the field: a value, none, one past the range.
TEST_F(FLedgerSettingConsoleTest, EachConsoleWordSetsItsSetting)
{
    const IConsoleSubCommands& Table = FPlayTimeLedgerCommands::GetTable();
    for (const FLedgerSettingField& Field : LedgerSettingFields)
    {
        if (!Field.ConsoleWord)
        {
            continue;
        }
        SCOPED_TRACE(FString(Field.ConsoleWord).ToUtf8().Get());
        int32 Rows = 0;
        for (int32 Index = 0; Index < Table.Num(); ++Index)
        {
            const FConsoleSubCommandText& Text = Table.GetEntryText(Index);
            if (FString(Text.Word) == Field.ConsoleWord)
            {
                ++Rows;
                EXPECT_EQ(FString(Text.Arguments), FString(Field.ConsoleSyntax));
                EXPECT_EQ(FString(Text.Summary), FString(Field.ConsoleHelp));
            }
        }
        EXPECT_EQ(Rows, 1);
        EXPECT_EQ(Run(Field, SampleText(Field)), Sample(Field));
        if (Field.Type == ELedgerSettingType::Minutes)
        {
            EXPECT_TRUE(FString(Field.ConsoleHelp).Contains(*FString::Printf(TEXT("(0..%d)"), Field.MaxMinutes)));
            EXPECT_EQ(Run(Field, FString::Printf(TEXT("%d"), Field.MaxMinutes + 1)), Sample(Field));
            EXPECT_EQ(Run(Field, FString::Printf(TEXT("%d"), Field.MaxMinutes)),
                      FLedgerSettingValue::OfNumber(Field.MaxMinutes));
        }
        if (Field.Type != ELedgerSettingType::Flag)
        {
            EXPECT_EQ(Run(Field, FString(TEXT("none"))), FLedgerSettingValue::Null());
        }
    }
}

TEST(FLedgerSettingIniTest, EachIniKeyGivesTheDefaultOfItsSetting)
{
    FCoreLifecycle::Init();
    const FString File(TEXT("Saved/Engine.ini"));
    for (const FLedgerSettingField& Field : LedgerSettingFields)
    {
        if (!Field.IniKey)
        {
            continue;
        }
        SCOPED_TRACE(FString(Field.IniKey).ToUtf8().Get());
        FConfigCacheIni Config;
        Config.LoadFromText(File, FString(TEXT("[PlayTimeLedger]\n")) + Field.IniKey + TEXT("=") + SampleText(Field));
        EXPECT_EQ(Field.GetDefault(FPlayTimeLedgerSettings::ReadFromConfig(Config, File)), Sample(Field));
    }
    FCoreLifecycle::Exit();
}

// The server leaves a limit open with null: the widest the field's range allows.
TEST(FLedgerSettingServerTest, EachFieldOfTheServersAnswerSetsItsSetting)
{
    nlohmann::json Sent = nlohmann::json::object();
    for (const FLedgerSettingField& Field : LedgerSettingFields)
    {
        if (Field.JsonName)
        {
            const FLedgerSettingValue Value = Sample(Field);
            Sent[Field.JsonName] = Field.Type == ELedgerSettingType::Flag ? nlohmann::json(false)
                                   : Value.Number                         ? nlohmann::json(Value.Number.GetValue())
                                                                          : nlohmann::json(Value.Text.ToUtf8().Get());
        }
    }
    const FString Ann(TEXT("Local:Ann"));
    TArray<FLedgerReadRequest> Reads;
    Reads.Add(FLedgerReadRequest{&Ann, Dec31});
    const auto Answer = [&](const nlohmann::json& Settings) {
        const nlohmann::json User = {{"account", "Local:Ann"},
                                     {"known", true},
                                     {"settings", Settings},
                                     {"day", {{"day", "2026-12-31"}, {"seconds", 0}, {"bonus", 0}}},
                                     {"recent", nlohmann::json::array()}};
        FServerFlushAnswer Read;
        FString Error;
        EXPECT_TRUE(FServerMessages::ReadFlush(nlohmann::json{{"now", 100}, {"users", {User}}}.dump(), Reads, 100.0,
                                               Read, Error))
            << Error.ToUtf8().Get();
        return Read.Snapshots.IsEmpty() ? FPlayTimeLedgerUserSettings() : Read.Snapshots[0].Settings.Get({});
    };
    const FPlayTimeLedgerUserSettings Read = Answer(Sent);
    for (const FLedgerSettingField& Field : LedgerSettingFields)
    {
        if (Field.JsonName)
        {
            SCOPED_TRACE(Field.JsonName);
            EXPECT_EQ(Field.Get(Read), Sample(Field));
            if (Field.Type == ELedgerSettingType::Minutes)
            {
                nlohmann::json Open = Sent;
                Open[Field.JsonName] = nullptr;
                EXPECT_EQ(Field.Get(Answer(Open)), FLedgerSettingValue::OfNumber(Field.MaxMinutes));
            }
        }
    }
}
} // namespace
