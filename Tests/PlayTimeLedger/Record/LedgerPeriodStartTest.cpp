// Where the ledger's periods begin, through the whole ledger: the week on WeekStartsOn (minutes
// stored earlier in the week are read back at registration, from a SQLite file and from PostgreSQL),
// and the day at DayStartsAt=00:00, which is local midnight and not the default 04:00.
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "PlayTimeLedger/Store/Postgres/PostgresTestDatabase.h"
#include "Store/LedgerStore.h"

#include <memory>
#include <string>
#include <utility>

namespace
{
class FLedgerPeriodStartTest : public FPlayTimeLedgerTest
{
protected:
    void Seed(const FCalendarDay& Day, double Seconds)
    {
        const TSharedRef<ILedgerStore> Store = FLedgerStoreSeam::MakeStore(Settings);
        FString Error;
        ASSERT_TRUE(Store->Open(Error)) << Error.ToUtf8().Get();
        FLedgerBatch Batch;
        const FString Key(TEXT("Local:Ann"));
        Batch.Increments.Add(FLedgerIncrement{&Key, nullptr, FPlayTimeLedgerDay{Day, Seconds, 0}});
        ASSERT_TRUE(Store->Apply(Batch, Error)) << Error.ToUtf8().Get();
        Store->Close();
    }

    FUniqueNetIdRef Ann = MakeLedgerId(TEXT("Ann"));
};

// The parameter: on PostgreSQL (beside a server of the tests' own) rather than a SQLite file.
class FLedgerWeekStartTest : public FLedgerPeriodStartTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        FLedgerPeriodStartTest::SetUp();
        if (GetParam())
        {
            PTL_SKIP_WITHOUT_POSTGRES();
            Settings.Store = EPlayTimeLedgerStore::Postgres;
        }
    }

    // Data of Name's own: a file, or a database on the server, and an outbox beside them.
    void UseFreshStore(const std::string& Name)
    {
        Settings.OutboxPath = Folder.FileText((Name + "-outbox.db").c_str());
        if (!GetParam())
        {
            Settings.Database = Folder.FileText((Name + ".db").c_str());
            return;
        }
        Database = std::make_unique<FPostgresTestDatabase>();
        Settings.ConnectionString = ToFString(Database->ConnectionString());
    }

    std::unique_ptr<FPostgresTestDatabase> Database;
};

TEST_P(FLedgerWeekStartTest, MinutesStoredEarlierInTheWeekCountAgainstTheWeeklyCapAtRegistration)
{
    // Monday 2027-01-04 at 10:00 local (UTC+01:00); 60 minutes stored on the day given.
    const struct
    {
        const char* Name;
        EDayOfWeek WeekStartsOn;
        FCalendarDay Stored;
        int32 Left;
    } Cases[] = {
        {"week from Sunday, stored Sunday", EDayOfWeek::Sunday, {2027, 1, 3}, 40},
        {"week from Sunday, stored Saturday before it", EDayOfWeek::Sunday, {2027, 1, 2}, 100},
        {"week from Saturday, stored Saturday", EDayOfWeek::Saturday, {2027, 1, 2}, 40},
        {"week from Saturday, stored Friday before it", EDayOfWeek::Saturday, {2027, 1, 1}, 100},
        {"week from Monday, stored Sunday before it", EDayOfWeek::Monday, {2027, 1, 3}, 100},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        UseFreshStore(Case.Name);
        Settings.WeeklyMinutes = 100;
        Settings.WeekStartsOn = Case.WeekStartsOn;
        Seed(Case.Stored, 60 * 60.0);
        Clocks.SetWall(TEXT("2027-01-04T09:00:00Z"));
        StartLedger();
        FPlayTimeLedgerUser& Record = Register(Ann);
        EXPECT_EQ(Record.GetDay(), (FCalendarDay{2027, 1, 4}));
        EXPECT_EQ(Record.GetMinutesLeftToday(), TOptional<int32>(Case.Left));
        Play(2.0, &*Ann, 2.0);
        EXPECT_EQ(Record.GetMinutesLeftToday(), TOptional<int32>(Case.Left)) << "after the first flush's answer";
        Service().UnregisterUser(*Ann);
        StopLedger();
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, FLedgerWeekStartTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                             return std::string(Info.param ? "PostgreSQL" : "SQLiteFile");
                         });

TEST_F(FLedgerPeriodStartTest, DayStartingAtMidnightChangesAtLocalMidnightAndNotAtFour)
{
    Settings.DayStartsAtMinutes = 0;
    Settings.DailyMinutes = 60;
    Settings.IdleTimeoutSeconds = 0.0;
    // Registering around the day's start: local time is UTC+01:00.
    const struct
    {
        const TCHAR* Utc;
        FCalendarDay Day;
    } Registrations[] = {
        {TEXT("2027-01-01T22:59:59Z"), {2027, 1, 1}}, // 23:59:59 local
        {TEXT("2027-01-01T23:00:00Z"), {2027, 1, 2}}, // 00:00:00
        {TEXT("2027-01-02T02:59:59Z"), {2027, 1, 2}}, // 03:59:59
        {TEXT("2027-01-02T03:00:00Z"), {2027, 1, 2}}, // 04:00:00
    };
    for (const auto& Case : Registrations)
    {
        SCOPED_TRACE(FString(Case.Utc).ToUtf8().Get());
        Clocks.SetWall(Case.Utc);
        StartLedger();
        EXPECT_EQ(Register(Ann).GetDay(), Case.Day);
        Service().UnregisterUser(*Ann);
        StopLedger();
    }

    // Playing over midnight: 23:58 to 00:02 local, then on past 04:00.
    Settings.Database = Folder.FileText("over-midnight.db");
    Clocks.SetWall(TEXT("2027-01-02T22:58:00Z"));
    StartLedger();
    FPlayTimeLedgerUser& Record = Register(Ann);
    Play(120.0 - 2.0, &*Ann, 2.0);
    EXPECT_EQ(Record.GetDay(), (FCalendarDay{2027, 1, 2}));
    Play(2.0, &*Ann, 2.0);
    EXPECT_EQ(Record.GetDay(), (FCalendarDay{2027, 1, 3}));
    Play(120.0, &*Ann, 2.0);
    EXPECT_NEAR(Record.GetPlayedSecondsToday(), 120.0, 2.0);
    EXPECT_EQ(Record.GetMinutesLeftToday(), TOptional<int32>(58));
    Clocks.SetWall(TEXT("2027-01-03T03:00:00Z"));
    Play(2.0, &*Ann, 2.0); // 04:00:02 local: the same day goes on
    EXPECT_EQ(Record.GetDay(), (FCalendarDay{2027, 1, 3}));
    EXPECT_NEAR(Record.GetPlayedSecondsToday(), 122.0, 2.0);

    TArray<FPlayTimeLedgerDay> Days;
    ASSERT_TRUE(Ledger->ReadHistory(*Ann, 7, Days));
    ASSERT_EQ(Days.Num(), 2);
    EXPECT_EQ(Days[1].Day, (FCalendarDay{2027, 1, 2}));
    EXPECT_NEAR(Days[1].PlayedSeconds, 120.0, 2.0);
    EXPECT_EQ(Days[0].Day, (FCalendarDay{2027, 1, 3}));
    Service().UnregisterUser(*Ann);
    StopLedger();

    // A user in a zone of their own (Berlin is UTC+01:00 in January) keeps the ledger's day start.
    Settings.Database = Folder.FileText("own-zone.db");
    Clocks.SetWall(TEXT("2027-01-04T23:30:00Z")); // 00:30 on the 5th in Berlin
    StartLedger();
    FPlayTimeLedgerUser& Zoned = Register(Ann);
    ASSERT_TRUE(Ledger->SetTimeZone(*Ann, FString(TEXT("Europe/Berlin"))));
    Play(2.0, &*Ann, 2.0);
    EXPECT_EQ(Zoned.GetDay(), (FCalendarDay{2027, 1, 5}));
    Clocks.SetWall(TEXT("2027-01-05T22:59:58Z"));
    Play(4.0, &*Ann, 2.0);
    EXPECT_EQ(Zoned.GetDay(), (FCalendarDay{2027, 1, 6}));
}
} // namespace
