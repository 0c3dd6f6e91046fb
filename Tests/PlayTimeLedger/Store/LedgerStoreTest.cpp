// One table of cases that every ledger store must pass, run against each store in the list of
// factories. A store for another backend joins by adding its factory: a function that makes a store
// on the data of one test location, the same data each time it is called for that location.
#include "Store/LedgerStore.h"
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "PlayTimeLedger/Store/Postgres/PostgresTestDatabase.h"

#include "Support/ScopedLocale.h"

#include <deque>
#include <functional>
#include <map>

namespace
{
// One backend under test, and the parameter of the suite below. The cases lean on Make's promise
// of the same data for the same Location: some close a store and open another to see what was
// kept, others hold two stores open at once.
struct FStoreFactory
{
    // Also the suffix of the test's name, so it must be unique in the list and hold only letters,
    // digits and underscores, as GoogleTest demands of parameter names.
    const char* Name;
    // Hands back a store that is not open yet, so a case can still call SetTitle before Open;
    // Opened does both steps for the cases that need no title.
    std::function<TSharedRef<ILedgerStore>(const FTempFolder& Location)> Make;
    // Runs only beside a server that Scripts/with-postgres started (ctest does this when it can).
    bool bNeedsPostgresServer = false;
};

// Names the store in gtest's listing, instead of the factory's bytes.
void PrintTo(const FStoreFactory& Factory, std::ostream* Out)
{
    *Out << Factory.Name;
}

// A database of its own for each test location, on the server with-postgres started; dropped when
// the test ends.
std::map<std::string, std::unique_ptr<FPostgresTestDatabase>> PostgresDatabases;

// Only the folder's path matters here: it is the key under which the location's database is found
// again. The first call for a path creates the database, and later calls give another store on
// that same one.
TSharedRef<ILedgerStore> MakePostgresStore(const FTempFolder& Location)
{
    // For a new path, operator[] puts an empty pointer in the map and returns a reference to it,
    // so the assignment below fills the map's own slot and the next call finds it.
    std::unique_ptr<FPostgresTestDatabase>& Database = PostgresDatabases[Location.Get()];
    if (!Database)
    {
        Database = std::make_unique<FPostgresTestDatabase>();
    }
    FPlayTimeLedgerSettings Settings = MakeTestSettings(FString());
    Settings.Store = EPlayTimeLedgerStore::Postgres;
    Settings.ConnectionString = ToFString(Database->ConnectionString());
    return FLedgerStoreSeam::MakeStore(Settings);
}

// The SQLite row leaves out the last member, which then keeps its default of false; only the
// PostgreSQL row asks for a server.
const FStoreFactory StoreFactories[] = {
    {"SQLiteFile",
     [](const FTempFolder& Location) {
         // The file name is fixed, so every store made for one Location works on the same file,
         // while another Location gives an empty start.
         return FLedgerStoreSeam::MakeStore(MakeTestSettings(Location.FileText("ledger.db")));
     }},
    {"PostgreSQL", &MakePostgresStore, true},
};

// Batches point at their keys, which must outlive the write: the tests keep theirs here.
const FString* Key(const TCHAR* UserKey)
{
    // A deque's emplace_back leaves the existing elements where they are, so pointers handed out
    // earlier stay valid; a vector could move the strings as it grows. Nothing is removed, and the
    // same text given twice makes two separate strings.
    static std::deque<FString> Keys;
    return &Keys.emplace_back(UserKey);
}

// A null Title leaves the increment's title pointer null, while any other text, even an empty one,
// becomes a pointer to a kept string. The case about seconds without a title uses both forms.
// Bonus may be negative, to take minutes back.
FLedgerIncrement Increment(const TCHAR* UserKey, FCalendarDay Day, double Seconds, int32 Bonus = 0,
                           const TCHAR* Title = nullptr)
{
    FLedgerIncrement Result{Key(UserKey), Title ? Key(Title) : nullptr, FPlayTimeLedgerDay()};
    Result.Amount.Day = Day;
    Result.Amount.PlayedSeconds = Seconds;
    Result.Amount.BonusMinutes = Bonus;
    return Result;
}

// Fields not named here stay at their defaults. An empty Budget is a value to be stored in its own
// right: the user has settings, but no budget of their own.
FLedgerSettingsChange SettingsChange(const TCHAR* UserKey, TOptional<int32> Budget, bool bLimited)
{
    FLedgerSettingsChange Result{Key(UserKey), FPlayTimeLedgerUserSettings()};
    Result.Settings.BudgetMinutes = Budget;
    Result.Settings.bLimited = bLimited;
    return Result;
}

// Uses EXPECT because GoogleTest's ASSERT macros cannot be used in a function that returns a
// value. A failed Open is therefore reported, but the case goes on with the store that did not
// open.
TSharedRef<ILedgerStore> Opened(const FStoreFactory& Factory, const FTempFolder& Location)
{
    TSharedRef<ILedgerStore> Store = Factory.Make(Location);
    FString Error;
    EXPECT_TRUE(Store->Open(Error)) << Error.ToUtf8().Get();
    return Store;
}

// The batch is left as it is, so applying it twice counts it twice, which some cases do on
// purpose. The others must call Reset before filling it anew.
void Apply(ILedgerStore& Store, const FLedgerBatch& Batch)
{
    FString Error;
    EXPECT_TRUE(Store.Apply(Batch, Error)) << Error.ToUtf8().Get();
}

// An unknown user must also read successfully: absence shows in the snapshot's unset members, not
// in the result. If the read fails, that is reported and the caller gets whatever the snapshot
// then holds.
FLedgerUserSnapshot Read(ILedgerStore& Store, const TCHAR* UserKey, FCalendarDay Day)
{
    FString Error;
    FLedgerUserSnapshot Snapshot;
    EXPECT_TRUE(Store.ReadUser(FString(UserKey), Day, Snapshot, Error)) << Error.ToUtf8().Get();
    return Snapshot;
}

// Three days in a row across a year's end, so ordering by day has to get the year right and not
// just the month and day.
constexpr FCalendarDay Dec30{2026, 12, 30};
constexpr FCalendarDay Dec31{2026, 12, 31};
constexpr FCalendarDay Jan01{2027, 1, 1};

// Each case starts on an empty Location and may reuse names such as Local:Ann freely. A new case
// is added as one more row and then runs against every factory.
const struct
{
    const char* Name;
    // A plain function pointer, so the lambdas below cannot capture anything: what a case needs
    // comes through its two arguments or from the helpers above.
    void (*Run)(const FStoreFactory& Factory, const FTempFolder& Location);
} StoreCases[] = {
    {"an unknown user has nothing stored",
     [](const FStoreFactory& Factory, const FTempFolder& Location) {
         const TSharedRef<ILedgerStore> Store = Opened(Factory, Location);
         const FLedgerUserSnapshot Snapshot = Read(*Store, TEXT("Local:Nobody"), Dec31);
         EXPECT_FALSE(Snapshot.Settings.IsSet());
         EXPECT_FALSE(Snapshot.Latest.IsSet());
         EXPECT_EQ(Snapshot.Requested, (FPlayTimeLedgerDay{Dec31, 0.0, 0}));
     }},
    {"increments add up per user and day, and stay after the store is opened again",
     [](const FStoreFactory& Factory, const FTempFolder& Location) {
         {
             // The inner block ends the first store's life before the second is made, so the
             // values read below can only come from what was stored.
             const TSharedRef<ILedgerStore> Store = Opened(Factory, Location);
             FLedgerBatch Batch;
             Batch.Increments.Add(Increment(TEXT("Local:Ann"), Dec31, 90.5, 15));
             Batch.Increments.Add(Increment(TEXT("Local:Bob"), Dec31, 10.0));
             Apply(*Store, Batch);
             // Without this the first batch's 90.5 seconds would be sent again, and Ann would end
             // at 211 instead of 120.5.
             Batch.Reset();
             Batch.Increments.Add(Increment(TEXT("Local:Ann"), Dec31, 30.0, -5));
             Batch.Increments.Add(Increment(TEXT("Local:Ann"), Dec30, 7.0));
             Apply(*Store, Batch);
             Store->Close();
         }
         const TSharedRef<ILedgerStore> Reopened = Opened(Factory, Location);
         const FLedgerUserSnapshot Ann = Read(*Reopened, TEXT("Local:Ann"), Dec31);
         // 90.5 + 30.0 seconds and 15 - 5 bonus minutes. The seconds in these cases are exact in
         // binary, so they can be compared without a tolerance.
         EXPECT_EQ(Ann.Requested, (FPlayTimeLedgerDay{Dec31, 120.5, 10}));
         ASSERT_TRUE(Ann.Latest.IsSet());
         EXPECT_EQ(Ann.Latest.GetValue(), (FPlayTimeLedgerDay{Dec31, 120.5, 10}));
         EXPECT_EQ(Read(*Reopened, TEXT("Local:Bob"), Dec31).Requested.PlayedSeconds, 10.0);
         // The latest day is the latest there is, whatever day was asked for.
         EXPECT_EQ(Read(*Reopened, TEXT("Local:Ann"), Dec30).Latest->Day, Dec31);
     }},
    {"settings replace what was kept; no budget of one's own is kept too",
     [](const FStoreFactory& Factory, const FTempFolder& Location) {
         const TSharedRef<ILedgerStore> Store = Opened(Factory, Location);
         FLedgerBatch Batch;
         Batch.Settings.Add(SettingsChange(TEXT("Local:Ann"), TOptional<int32>(45), true));
         Apply(*Store, Batch);
         // The whole record is compared, so the fields that were not given must come back unset as
         // well. The braces follow the order of the struct's members.
         EXPECT_EQ(Read(*Store, TEXT("Local:Ann"), Dec31).Settings,
                   (TOptional<FPlayTimeLedgerUserSettings>(
                       FPlayTimeLedgerUserSettings{TOptional<int32>(45), true, {}, {}, {}, {}, {}, {}, {}})));
         Batch.Reset();
         // The user's settings must still be there, with an empty budget inside them. That differs
         // from the unknown user above, for whom no settings are set at all.
         Batch.Settings.Add(SettingsChange(TEXT("Local:Ann"), TOptional<int32>(), false));
         Apply(*Store, Batch);
         EXPECT_EQ(Read(*Store, TEXT("Local:Ann"), Dec31).Settings,
                   (TOptional<FPlayTimeLedgerUserSettings>(
                       FPlayTimeLedgerUserSettings{TOptional<int32>(), false, {}, {}, {}, {}, {}, {}, {}})));
     }},
    {"a user's windows, weekly and monthly caps, zone, language, one-off days and grace day are kept with the "
     "settings and replaced whole",
     [](const FStoreFactory& Factory, const FTempFolder& Location) {
         // This one object is both what is written and what is expected, so a field that a store
         // loses or alters makes the comparison fail.
         FLedgerSettingsChange Change = SettingsChange(TEXT("Local:Ann"), TOptional<int32>(), true);
         // The first call names no weekday; Friday and Sunday then get their own: a window that
         // runs past midnight, and no window at all.
         Change.Settings.Windows.Set(
             FPlayTimeLedgerDayWindows::Parse(TEXT("07:00-12:00,14:00-21:00")).Windows.GetValue(), {});
         Change.Settings.Windows.Set(FPlayTimeLedgerDayWindows::Parse(TEXT("20:00-01:00")).Windows.GetValue(),
                                     EDayOfWeek::Friday);
         Change.Settings.Windows.Set(FPlayTimeLedgerDayWindows::None(), EDayOfWeek::Sunday);
         Change.Settings.WeeklyMinutes = 600;
         Change.Settings.MonthlyMinutes = 2400;
         Change.Settings.TimeZone = FString(TEXT("Europe/Berlin"));
         Change.Settings.Language = FString(TEXT("de"));
         Change.Settings.Dates.Set(
             FCalendarDay{2027, 1, 6},
             FPlayTimeLedgerDayRule{120, FPlayTimeLedgerDayWindows::Parse(TEXT("07:00-12:00,14:00-23:00")).Windows});
         Change.Settings.Dates.Set(FCalendarDay{2027, 1, 7}, FPlayTimeLedgerDayRule::NoPlay());
         Change.Settings.GraceDay = FCalendarDay{2026, 12, 31};
         {
             const TSharedRef<ILedgerStore> Store = Opened(Factory, Location);
             FLedgerBatch Batch;
             Batch.Settings.Add(Change);
             Apply(*Store, Batch);
             Store->Close();
         }
         const TSharedRef<ILedgerStore> Store = Opened(Factory, Location);
         EXPECT_EQ(Read(*Store, TEXT("Local:Ann"), Dec31).Settings,
                   TOptional<FPlayTimeLedgerUserSettings>(Change.Settings));
         // Most values are taken away here, while the monthly cap and the rule for 7 January stay.
         // A store that skipped empty values on writing would still return the old 600 weekly
         // minutes or the old zone.
         Change.Settings.Windows = FPlayTimeLedgerWindowPlan();
         Change.Settings.Windows.Set(FPlayTimeLedgerDayWindows::Any(), EDayOfWeek::Monday);
         Change.Settings.WeeklyMinutes.Reset();
         Change.Settings.TimeZone.Empty();
         Change.Settings.Language.Empty();
         Change.Settings.Dates.Clear(FCalendarDay{2027, 1, 6});
         Change.Settings.GraceDay.Reset();
         FLedgerBatch Batch;
         Batch.Settings.Add(Change);
         Apply(*Store, Batch);
         EXPECT_EQ(Read(*Store, TEXT("Local:Ann"), Dec31).Settings,
                   TOptional<FPlayTimeLedgerUserSettings>(Change.Settings));
     }},
    {"two titles' seconds are kept apart beside the day's one total",
     [](const FStoreFactory& Factory, const FTempFolder& Location) {
         // The title is set before Open. It decides whose share a store reports in
         // TitlePlayedSeconds; where written seconds go is decided by the title in each increment.
         const auto TitledStore = [&](const TCHAR* Title) {
             TSharedRef<ILedgerStore> Store = Factory.Make(Location);
             Store->SetTitle(FString(Title));
             FString Error;
             EXPECT_TRUE(Store->Open(Error)) << Error.ToUtf8().Get();
             return Store;
         };
         const TSharedRef<ILedgerStore> Racing = TitledStore(TEXT("Racing"));
         const TSharedRef<ILedgerStore> Puzzle = TitledStore(TEXT("Puzzle"));
         FLedgerBatch Batch;
         Batch.Increments.Add(Increment(TEXT("Local:Ann"), Dec31, 600.0, 0, TEXT("Racing")));
         Apply(*Racing, Batch);
         // The same batch a second time, which brings Racing to 1200 seconds.
         Apply(*Racing, Batch);
         Batch.Reset();
         Batch.Increments.Add(Increment(TEXT("Local:Ann"), Dec31, 200.0, 5, TEXT("Puzzle")));
         Batch.Increments.Add(Increment(TEXT("Local:Ann"), Dec30, 60.0, 0, TEXT("Puzzle")));
         // What an earlier run of another title left in the outbox goes to that title, whoever sends it.
         Batch.Increments.Add(Increment(TEXT("Local:Ann"), Dec31, 100.0, 0, TEXT("Puzzle")));
         Batch.Increments.Add(Increment(TEXT("Local:Ann"), Dec30, 30.0, 0, TEXT("Racing")));
         Apply(*Puzzle, Batch);
         const FLedgerUserSnapshot SeenByRacing = Read(*Racing, TEXT("Local:Ann"), Dec31);
         // The day's total joins both titles: 1200 from Racing and 200 + 100 from Puzzle. Each
         // store then sees only its own share of it, 1200 or 300.
         EXPECT_EQ(SeenByRacing.Requested, (FPlayTimeLedgerDay{Dec31, 1500.0, 5}));
         EXPECT_EQ(SeenByRacing.TitlePlayedSeconds, 1200.0);
         EXPECT_EQ(Read(*Puzzle, TEXT("Local:Ann"), Dec31).TitlePlayedSeconds, 300.0);
         EXPECT_EQ(Read(*Puzzle, TEXT("Local:Ann"), Dec30).TitlePlayedSeconds, 60.0);
         EXPECT_EQ(Read(*Racing, TEXT("Local:Ann"), Dec30).TitlePlayedSeconds, 30.0);
         EXPECT_EQ(Read(*TitledStore(TEXT("")), TEXT("Local:Ann"), Dec31).TitlePlayedSeconds, 0.0);
         FString Error;
         TArray<FPlayTimeLedgerDay> Days;
         TArray<FPlayTimeLedgerTitleDay> Titles;
         ASSERT_TRUE(Puzzle->ReadHistory(FString(TEXT("Local:Ann")), 7, Days, Titles, Error));
         // Racing was written first, yet Puzzle comes first within each day, so the order must
         // come from the names and not from the order of writing.
         const TArray<FPlayTimeLedgerTitleDay> Expected = {{Dec31, FString(TEXT("Puzzle")), 300.0},
                                                           {Dec31, FString(TEXT("Racing")), 1200.0},
                                                           {Dec30, FString(TEXT("Puzzle")), 60.0},
                                                           {Dec30, FString(TEXT("Racing")), 30.0}};
         EXPECT_EQ(Titles, Expected) << "newest day first, each day's titles by name";
         // The limit counts days, not rows: one day still brings both of its titles. The arrays
         // are used again, so two entries also show that the four earlier ones were replaced, not
         // added to.
         ASSERT_TRUE(Puzzle->ReadHistory(FString(TEXT("Local:Ann")), 1, Days, Titles, Error));
         EXPECT_EQ(Titles.Num(), 2) << "only the days shown";
     }},
    {"seconds without a title count in the day's total and in no title's share",
     [](const FStoreFactory& Factory, const FTempFolder& Location) {
         // Opened is no use here, since it would open the store before the title is set.
         const TSharedRef<ILedgerStore> Store = Factory.Make(Location);
         Store->SetTitle(FString(TEXT("Racing")));
         FString OpenError;
         ASSERT_TRUE(Store->Open(OpenError)) << OpenError.ToUtf8().Get();
         FLedgerBatch Batch;
         Batch.Increments.Add(Increment(TEXT("Local:Ann"), Dec31, 60.0, 0, TEXT("")));
         Batch.Increments.Add(Increment(TEXT("Local:Ann"), Dec31, 30.0));
         Apply(*Store, Batch);
         const FLedgerUserSnapshot Snapshot = Read(*Store, TEXT("Local:Ann"), Dec31);
         EXPECT_EQ(Snapshot.Requested.PlayedSeconds, 90.0);
         EXPECT_EQ(Snapshot.TitlePlayedSeconds, 0.0);
         FString Error;
         TArray<FPlayTimeLedgerDay> Days;
         TArray<FPlayTimeLedgerTitleDay> Titles;
         ASSERT_TRUE(Store->ReadHistory(FString(TEXT("Local:Ann")), 7, Days, Titles, Error));
         EXPECT_TRUE(Titles.IsEmpty());
     }},
    {"a user comes with the recent days, newest first, for the week's and the month's minutes",
     [](const FStoreFactory& Factory, const FTempFolder& Location) {
         const TSharedRef<ILedgerStore> Store = Opened(Factory, Location);
         FLedgerBatch Batch;
         // Each day's seconds equal its distance from 1 January: 31 December gets 1 and 22
         // November gets 40. A row's seconds thus tell which day it is. The 40 days must not be
         // fewer than NumRecentDays, or the count below would fall short.
         for (int32 Day = 1; Day <= 40; ++Day)
         {
             Batch.Increments.Add(
                 Increment(TEXT("Local:Ann"), FCalendarDay::FromDaysSinceEpoch(Jan01.ToDaysSinceEpoch() - Day), Day));
         }
         Apply(*Store, Batch);
         const FLedgerUserSnapshot Snapshot = Read(*Store, TEXT("Local:Ann"), Jan01);
         ASSERT_EQ(Snapshot.Recent.Num(), FLedgerUserSnapshot::NumRecentDays);
         EXPECT_EQ(Snapshot.Recent[0], (FPlayTimeLedgerDay{Dec31, 1.0, 0}));
         // The last entry lies exactly NumRecentDays back, so the newest days were kept, with none
         // skipped.
         EXPECT_EQ(Snapshot.Recent.Last().PlayedSeconds, double(FLedgerUserSnapshot::NumRecentDays));
     }},
    {"history is newest first, at most the days asked for, one user's only",
     [](const FStoreFactory& Factory, const FTempFolder& Location) {
         const TSharedRef<ILedgerStore> Store = Opened(Factory, Location);
         FLedgerBatch Batch;
         // Added out of date order, so newest first has to be the store's doing.
         Batch.Increments.Add(Increment(TEXT("Local:Ann"), Dec30, 60.0));
         Batch.Increments.Add(Increment(TEXT("Local:Ann"), Jan01, 180.0, 5));
         Batch.Increments.Add(Increment(TEXT("Local:Ann"), Dec31, 120.0));
         Batch.Increments.Add(Increment(TEXT("Local:Bob"), Jan01, 1.0));
         Apply(*Store, Batch);
         FString Error;
         TArray<FPlayTimeLedgerDay> Days;
         TArray<FPlayTimeLedgerTitleDay> Titles;
         ASSERT_TRUE(Store->ReadHistory(FString(TEXT("Local:Ann")), 2, Days, Titles, Error));
         ASSERT_EQ(Days.Num(), 2);
         EXPECT_EQ(Days[0], (FPlayTimeLedgerDay{Jan01, 180.0, 5}));
         EXPECT_EQ(Days[1], (FPlayTimeLedgerDay{Dec31, 120.0, 0}));
         // Three rows for seven days asked: days without play are not filled in, and Bob's row for
         // 1 January is left out.
         ASSERT_TRUE(Store->ReadHistory(FString(TEXT("Local:Ann")), 7, Days, Titles, Error));
         EXPECT_EQ(Days.Num(), 3);
     }},
    {"user keys with quotes and SQL in them are only ever values",
     [](const FStoreFactory& Factory, const FTempFolder& Location) {
         // Quotes with a statement behind them, format and parameter marks, backslashes, and
         // characters outside ASCII. Each must come back as the same user with its own values.
         const TCHAR* Hostile[] = {
             TEXT("Local:Robert'); DROP TABLE ledger_days;--"),
             TEXT("Local:\"Ann\" OR 1=1 --"),
             TEXT("Local:%s %d \\' \\\" ; ?1 ?2"),
             TEXT("Local:Zoë 🎮"),
         };
         const TSharedRef<ILedgerStore> Store = Opened(Factory, Location);
         FLedgerBatch Batch;
         Batch.Increments.Add(Increment(TEXT("Local:Ann"), Dec31, 60.0));
         for (const TCHAR* Key : Hostile)
         {
             Batch.Increments.Add(Increment(Key, Dec31, 5.0, 1));
             Batch.Settings.Add(SettingsChange(Key, TOptional<int32>(7), false));
         }
         Apply(*Store, Batch);
         // Had any of those keys been run as SQL, Ann's row could be gone or changed.
         EXPECT_EQ(Read(*Store, TEXT("Local:Ann"), Dec31).Requested.PlayedSeconds, 60.0);
         for (const TCHAR* Key : Hostile)
         {
             SCOPED_TRACE(FString(Key).ToUtf8().Get());
             const FLedgerUserSnapshot Snapshot = Read(*Store, Key, Dec31);
             EXPECT_EQ(Snapshot.Requested, (FPlayTimeLedgerDay{Dec31, 5.0, 1}));
             EXPECT_EQ(Snapshot.Settings->BudgetMinutes, TOptional<int32>(7));
         }
         // A key that differs only in case, or by a trailing quote, is another user.
         EXPECT_FALSE(Read(*Store, TEXT("local:ann"), Dec31).Latest.IsSet());
         EXPECT_FALSE(Read(*Store, TEXT("Local:Ann'"), Dec31).Latest.IsSet());
     }},
    {"two stores open on the same data at once both count",
     [](const FStoreFactory& Factory, const FTempFolder& Location) {
         const TSharedRef<ILedgerStore> First = Opened(Factory, Location);
         const TSharedRef<ILedgerStore> Second = Opened(Factory, Location);
         for (int32 Round = 0; Round < 5; ++Round)
         {
             FLedgerBatch Batch;
             Batch.Increments.Add(Increment(TEXT("Local:Ann"), Dec31, 30.0));
             Apply(*First, Batch);
             Apply(*Second, Batch);
         }
         // Five rounds of 30 seconds from each of two stores. A store that wrote back a total it
         // remembered, instead of adding to the stored one, would lose the other's share.
         EXPECT_EQ(Read(*First, TEXT("Local:Ann"), Dec31).Requested.PlayedSeconds, 300.0);
         EXPECT_EQ(Read(*Second, TEXT("Local:Ann"), Dec31).Requested.PlayedSeconds, 300.0);
     }},
    {"a flush reads every user back as the account stands after its own write, the other's writes included",
     [](const FStoreFactory& Factory, const FTempFolder& Location) {
         const TSharedRef<ILedgerStore> First = Opened(Factory, Location);
         const TSharedRef<ILedgerStore> Second = Opened(Factory, Location);
         FLedgerBatch FirstBatch;
         FirstBatch.Increments.Add(Increment(TEXT("Local:Ann"), Dec31, 30.0, 15));
         FirstBatch.Settings.Add(SettingsChange(TEXT("Local:Ann"), 45, true));
         Apply(*First, FirstBatch);
         FLedgerBatch SecondBatch;
         SecondBatch.Increments.Add(Increment(TEXT("Local:Ann"), Dec31, 20.0));
         SecondBatch.Increments.Add(Increment(TEXT("Local:Bob"), Dec30, 5.0));
         // The read requests point at these strings, so they must live until the last Flush below.
         // The snapshots come back in the order of the requests.
         const FString Ann(TEXT("Local:Ann"));
         const FString Bob(TEXT("Local:Bob"));
         const FString Nobody(TEXT("Local:Nobody"));
         TArray<FLedgerReadRequest> Reads;
         Reads.Add(FLedgerReadRequest{&Ann, Dec31});
         Reads.Add(FLedgerReadRequest{&Bob, Dec31});
         Reads.Add(FLedgerReadRequest{&Nobody, Dec31});
         TArray<FLedgerUserSnapshot> Snapshots;
         FString Error;
         ASSERT_TRUE(Second->Flush(SecondBatch, Reads, Snapshots, Error)) << Error.ToUtf8().Get();
         ASSERT_EQ(Snapshots.Num(), 3);
         // First's 30 seconds plus the 20 written by this very flush; the 15 bonus minutes and the
         // settings below come from First alone.
         EXPECT_EQ(Snapshots[0].Requested, (FPlayTimeLedgerDay{Dec31, 50.0, 15}));
         ASSERT_TRUE(Snapshots[0].Settings.IsSet());
         EXPECT_EQ(Snapshots[0].Settings->BudgetMinutes, TOptional<int32>(45));
         // Bob played on 30 December, but the 31st was asked for: the requested day is zero, and
         // his play shows up only among the recent days.
         EXPECT_EQ(Snapshots[1].Requested, (FPlayTimeLedgerDay{Dec31, 0.0, 0}));
         ASSERT_EQ(Snapshots[1].Recent.Num(), 1);
         EXPECT_EQ(Snapshots[1].Recent[0], (FPlayTimeLedgerDay{Dec30, 5.0, 0}));
         EXPECT_FALSE(Snapshots[2].Latest.IsSet());
         // A flush that writes nothing still reads.
         ASSERT_TRUE(First->Flush(FLedgerBatch(), Reads, Snapshots, Error)) << Error.ToUtf8().Get();
         EXPECT_EQ(Snapshots[0].Requested.PlayedSeconds, 50.0);
     }},
    {"bonus sums past a day's minutes, or far past 32 bits, read as a day's minutes",
     [](const FStoreFactory& Factory, const FTempFolder& Location) {
         const TSharedRef<ILedgerStore> Store = Opened(Factory, Location);
         FLedgerBatch Batch;
         // Each amount fits in 32 bits, but the sum, 2147484440, is 793 past the largest int32.
         // Ann's two amounts come in separate batches, Bob's negative ones in a single batch, so
         // both ways of adding up are covered.
         Batch.Increments.Add(Increment(TEXT("Local:Ann"), Dec31, 0.0, 2147483000));
         Apply(*Store, Batch);
         Batch.Reset();
         Batch.Increments.Add(Increment(TEXT("Local:Ann"), Dec31, 0.0, 1440));
         Apply(*Store, Batch);
         EXPECT_EQ(Read(*Store, TEXT("Local:Ann"), Dec31).Requested.BonusMinutes, FPlayTimeLedgerDay::MaxBonusMinutes);
         Batch.Reset();
         Batch.Increments.Add(Increment(TEXT("Local:Bob"), Dec31, 0.0, -2147483000));
         Batch.Increments.Add(Increment(TEXT("Local:Bob"), Dec31, 0.0, -1440));
         Apply(*Store, Batch);
         EXPECT_EQ(Read(*Store, TEXT("Local:Bob"), Dec31).Requested.BonusMinutes, -FPlayTimeLedgerDay::MaxBonusMinutes);
     }},
};

class FLedgerStoreTest : public ::testing::TestWithParam<FStoreFactory>
{
protected:
    void SetUp() override { FCoreLifecycle::Init(); }
    void TearDown() override
    {
        // Runs after the test's body, when the stores made there are gone, and before the core
        // shuts down. The databases of all the cases in one test are kept until here.
        PostgresDatabases.clear();
        FCoreLifecycle::Exit();
    }
};

TEST_P(FLedgerStoreTest, EveryStoreCase)
{
    // Checked before any factory is called, since making the PostgreSQL store needs the running
    // server.
    if (GetParam().bNeedsPostgresServer)
    {
        PTL_SKIP_WITHOUT_POSTGRES();
    }
    for (const auto& Case : StoreCases)
    {
        // All the cases run inside one test, so this is what names the case in a failure's
        // message.
        SCOPED_TRACE(Case.Name);
        // A new folder for each case keeps its rows from the next one. For PostgreSQL the path
        // must also be new, because the databases of earlier cases are still in the map.
        const FTempFolder Location;
        // A failed ASSERT leaves only the case's own function, so the cases after it still run.
        Case.Run(GetParam(), Location);
    }
}

// A decimal comma must not reach the store: "{12,5}" once made every flush fail, and reading
// "12.5" with the C library gave 12.
TEST_P(FLedgerStoreTest, NumbersCrossUnchangedUnderADecimalCommaLocale)
{
    if (GetParam().bNeedsPostgresServer)
    {
        PTL_SKIP_WITHOUT_POSTGRES();
    }
    const FScopedLocale German("de_DE.UTF-8");
    // Without the switch the test would pass without trying a decimal comma at all, so it is
    // skipped instead.
    if (!German.IsSwitched())
    {
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (Scripts/install-dependencies generates it)";
    }
    FTempFolder Location;
    const TSharedRef<ILedgerStore> Store = Opened(GetParam(), Location);
    FLedgerBatch Batch;
    Batch.Increments.Add(Increment(TEXT("Local:Ann"), Dec31, 12.5, 3));
    Batch.Increments.Add(Increment(TEXT("Local:Ann"), Dec30, 0.25));
    Apply(*Store, Batch);
    // The second write adds to numbers already stored, so they are also used again under this
    // locale: 12.5 twice is 25.0 and 0.25 twice is 0.5. Fractions cut off on the way would give 24
    // and 0.
    Apply(*Store, Batch);
    const FLedgerUserSnapshot Snapshot = Read(*Store, TEXT("Local:Ann"), Dec31);
    EXPECT_EQ(Snapshot.Requested, (FPlayTimeLedgerDay{Dec31, 25.0, 6}));
    ASSERT_EQ(Snapshot.Recent.Num(), 2);
    EXPECT_EQ(Snapshot.Recent[1], (FPlayTimeLedgerDay{Dec30, 0.5, 0}));
}

// The factory's name becomes the last part of each test's name, as in EveryStoreCase/SQLiteFile,
// so one backend can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Stores, FLedgerStoreTest, ::testing::ValuesIn(StoreFactories),
                         [](const ::testing::TestParamInfo<FStoreFactory>& Info) { return Info.param.Name; });
} // namespace
