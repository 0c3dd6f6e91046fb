// The ledger with Store=server as a player meets it before any server answers: limits cannot be
// changed from this device, and neither the device's token nor a password in the address reaches a
// log line. And the parent PIN of the local stores, at the console.
#include "Guard/LedgerParentLock.h"
#include "Modules/ModuleManager.h"
#include "Online/OnlineIdentity.h"
#include "Online/OnlineSubsystem.h"
#include "PlayTimeLedger/Guard/TestPinHash.h"
#include "PlayTimeLedger/PlayTimeLedgerTestSupport.h"
#include "PlayTimeLedgerCommands.h"
#include "Store/Server/ServerHttpClient.h"

#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// A loopback port nobody listens on: bound by the kernel's choice, then let go.
int32 ClosedLoopbackPort()
{
    // The zeroed address leaves port 0, which asks the kernel to pick a free one. getsockname then
    // writes the chosen port back into Address, so it can still be read after the close. It is in
    // network byte order, hence ntohs.
    const int Socket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Length = sizeof(Address);
    bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address));
    getsockname(Socket, reinterpret_cast<sockaddr*>(&Address), &Length);
    close(Socket);
    return ntohs(Address.sin_port);
}

const char* const Token = "5f1e0c4d9b2a7386e1d0c5b4a3928170f6e5d4c3b2a190817263544536271809";

// UseServer only fills in Settings, so it has to come before StartWithAnn, which starts the
// ledger. A test that leaves UseServer out runs on a local store.
class FServerStoreLedgerTest : public FPlayTimeLedgerTest
{
protected:
    // The base comes first, since Settings and Folder are its members. The module must be loaded
    // before Identity() is used, because that is where the Local subsystem is looked up.
    void SetUp() override
    {
        FPlayTimeLedgerTest::SetUp();
        FModuleManager::Get().LoadModule(FName(TEXT("OnlineSubsystem")));
        Identity()->Login(0, FString(TEXT("Ann")));
        Settings.DailyMinutes = 60;
        Settings.OutboxPath = Folder.FileText("outbox.db");
        Settings.DeviceTokenPath = Folder.FileText("device.token");
        Url = FString::Printf(TEXT("http://127.0.0.1:%d"), ClosedLoopbackPort());
    }
    void TearDown() override
    {
        // The reverse of SetUp: the base is torn down while the online module is still loaded.
        FPlayTimeLedgerTest::TearDown();
        FModuleManager::Get().UnloadModule(FName(TEXT("OnlineSubsystem")));
    }

    void UseServer(const FString& ServerUrl)
    {
        Settings.Store = EPlayTimeLedgerStore::Server;
        Settings.ServerUrl = ServerUrl;
    }
    void StartWithAnn()
    {
        StartLedger();
        Ann = Identity()->GetUniquePlayerId(0);
        Service().RegisterUser(*Ann);
    }

    static IOnlineIdentityPtr Identity() { return IOnlineSubsystem::Get(FName(TEXT("Local")))->GetIdentityInterface(); }

    // The capture opens before the command and closes with this function, so the result is what
    // this one command logged in the ledger's category. Comparing the whole array therefore also
    // proves that no further line was written.
    TArray<FString> Run(const TCHAR* Line)
    {
        FScopedLogCapture Capture(FName(TEXT("LogPlayTimeLedger")));
        FPlayTimeLedgerCommands::Run(*Ledger, Line, *GLog);
        return Capture.Texts();
    }

    FString Url;
    FUniqueNetIdPtr Ann;
};
} // namespace

TEST_F(FServerStoreLedgerTest, LimitsAreRefusedOnADeviceOfTheFamilyServerNamingTheParentsPage)
{
    UseServer(Url);
    StartWithAnn();
    // A copy, not a reference: otherwise the comparison at the end would hold the settings against
    // themselves.
    const FPlayTimeLedgerUserSettings Before = Ledger->FindUser(*Ann)->GetSettings();
    for (const TCHAR* Word : {TEXT("GRANT 0 30"), TEXT("BUDGET 0 1440"), TEXT("WEEKLY 0 none"), TEXT("MONTHLY 0 none"),
                              TEXT("WINDOWS 0 any"), TEXT("LIMIT 0 false"), TEXT("ZONE 0 none")})
    {
        FString Command(Word);
        // Keeps the text before the first space, so "GRANT 0 30" gives GRANT, the name each
        // refusal starts with.
        Command = Command.Left(Command.FindChar(TEXT(' ')));
        EXPECT_EQ(Run(Word), TArray<FString>({FString::Printf(
                                 TEXT("PlayTimeLedger %s: limits are kept by the family server; change them on the "
                                      "parents' page at %s"),
                                 *Command, *Url)}))
            << FString(Word).ToUtf8().Get();
    }
    // The same changes again through the ledger's own methods, since refusing them at the console
    // alone would leave game code free to make them.
    EXPECT_FALSE(Ledger->GrantBonusMinutes(*Ann, 30));
    EXPECT_FALSE(Ledger->SetBudgetMinutes(*Ann, 1440));
    EXPECT_FALSE(Ledger->SetTimeLimited(*Ann, false));
    EXPECT_FALSE(Ledger->SetWindows(*Ann, FPlayTimeLedgerDayWindows::Any(), {}));
    EXPECT_FALSE(Ledger->SetWeeklyMinutes(*Ann, {}));
    EXPECT_FALSE(Ledger->SetMonthlyMinutes(*Ann, {}));
    EXPECT_FALSE(Ledger->SetTimeZone(*Ann, FString()));
    EXPECT_TRUE(Ledger->AreLimitsKeptByServer());
    EXPECT_EQ(Ledger->FindUser(*Ann)->GetSettings(), Before);
    EXPECT_EQ(Ledger->FindUser(*Ann)->GetBonusMinutesToday(), 0);
    // The 60 is DailyMinutes from SetUp. With no answer from a server the INI's budget holds, and
    // the 30 minutes of the refused grant are not in it.
    EXPECT_EQ(Ledger->GetMinutesLeftToday(*Ann), TOptional<int32>(60)) << "never a fresh budget while unpaired";
    EXPECT_EQ(Run(TEXT("STATUS")).Num(), 1);
}

TEST_F(FServerStoreLedgerTest, NeitherTheTokenNorAPasswordInTheAddressReachesALogLine)
{
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the ledger starts.
    std::ofstream(Folder.File("device.token")) << Token << "\n";
    UseServer(FString(TEXT("http://parent:hunter2@")) + Url.Mid(7));
    // No category is given and it opens before the start, so lines from the HTTP side and from
    // startup are searched too.
    FScopedLogCapture Capture;
    StartWithAnn();
    Play(30.0, &*Ann);
    Ledger->Flush();
    TArray<FPlayTimeLedgerDay> Days;
    Ledger->ReadHistory(*Ann, 7, Days);
    Ledger->RequestMoreTime(*Ann, 20, FString(TEXT("one more match")));
    Ledger->Pair(FString(TEXT("K7Q2-9XPM")));
    Play(3.0, &*Ann);
    // Stopped before the lines are read, so that whatever the shutdown logs is searched as well.
    StopLedger();
    bool bNamedServer = false;
    for (const FString& Line : Capture.Texts())
    {
        EXPECT_FALSE(Line.Contains(*FString::FromUtf8(Token))) << Line.ToUtf8().Get();
        // The first 16 characters are looked for on their own, since a shortened token would slip
        // past the check for the whole one.
        EXPECT_FALSE(Line.Contains(*FString::FromUtf8(Token).Left(16))) << Line.ToUtf8().Get();
        EXPECT_FALSE(Line.Contains(TEXT("hunter2"))) << Line.ToUtf8().Get();
        EXPECT_FALSE(Line.Contains(TEXT("K7Q2-9XPM"))) << Line.ToUtf8().Get();
        // Without this the loop would also pass on an empty log. At least one line must name the
        // server by its address without the password.
        bNamedServer = bNamedServer || Line.Contains(*(FString(TEXT("family server ")) + Url));
    }
    EXPECT_TRUE(bNamedServer) << "the store's faults were logged, naming the server without the password";
    // Only the part before the host is cut. The @ in the path x@y has to stay.
    EXPECT_EQ(FServerHttpClient::WithoutCredentials(FString(TEXT("https://a:b@host:1/x@y"))),
              FString(TEXT("https://host:1/x@y")));
}

TEST_F(FServerStoreLedgerTest, PairingAndRequestsNeedTheFamilyServer)
{
    StartWithAnn();
    EXPECT_FALSE(Ledger->Pair(FString(TEXT("K7Q2-9XPM"))));
    EXPECT_FALSE(Ledger->RequestMoreTime(*Ann, 20, FString()));
    EXPECT_EQ(Run(TEXT("REQUEST 0 20 one more match")),
              TArray<FString>(
                  {FString(TEXT("PlayTimeLedger REQUEST: asking for time needs Store=server; nothing was asked"))}));
    EXPECT_EQ(Run(TEXT("REQUEST 0 241")).Num(), 1);
    EXPECT_EQ(Run(TEXT("PAIR")).Num(), 1);
}

TEST_F(FServerStoreLedgerTest, AParentPinLocksTheChangingCommandsOfALocalStoreUntilUnlockedForTenMinutes)
{
    Settings.ParentPinHash = TestPinHash("73914");
    // Stays open for the whole test, alongside the short captures inside Run, so that the PIN can
    // be looked for in everything at the end.
    FScopedLogCapture Everything;
    StartWithAnn();
    const FString Locked = FString(TEXT(
        "PlayTimeLedger GRANT: changes are locked by the parents' PIN; PlayTimeLedger UNLOCK PIN opens them for 10 "
        "minutes"));
    EXPECT_EQ(Run(TEXT("GRANT 0 30")), TArray<FString>({Locked}));
    EXPECT_EQ(Run(TEXT("BUDGET 0 1440")).Num(), 1);
    EXPECT_EQ(Ledger->FindUser(*Ann)->GetBonusMinutesToday(), 0);
    EXPECT_EQ(Ledger->FindUser(*Ann)->GetBudgetMinutes(), TOptional<int32>(60));
    // The PIN with its last digit changed. One wrong try leaves 4, so the fifth in a row would
    // lock.
    EXPECT_EQ(Run(TEXT("UNLOCK 73915")),
              TArray<FString>(
                  {FString(TEXT("PlayTimeLedger UNLOCK: wrong PIN; 4 more tries before it locks for 5 minutes"))}));
    // The right PIN given twice is not accepted as the right PIN: the command logs one line and
    // the changes stay locked.
    EXPECT_EQ(Run(TEXT("UNLOCK 73914 73914")).Num(), 1);
    EXPECT_FALSE(Ledger->AreChangesUnlocked());
    EXPECT_EQ(Run(TEXT("UNLOCK 73914")),
              TArray<FString>({FString(TEXT("PlayTimeLedger UNLOCK: changes are open for 10 minutes"))}));
    EXPECT_EQ(Run(TEXT("GRANT 0 30")).Num(), 1);
    EXPECT_EQ(Ledger->FindUser(*Ann)->GetBonusMinutesToday(), 30);
    // 599 seconds are still inside the ten minutes. One more makes 600, and at exactly that point
    // the lock is back.
    Play(599.0);
    EXPECT_TRUE(Ledger->AreChangesUnlocked());
    Play(1.0);
    EXPECT_EQ(Run(TEXT("GRANT 0 30")), TArray<FString>({Locked}));
    // Still 30 and not 60: the second grant was refused, not merely reported as locked.
    EXPECT_EQ(Ledger->FindUser(*Ann)->GetBonusMinutesToday(), 30);
    // Game code is no console: its setters are not behind the PIN.
    EXPECT_TRUE(Ledger->SetBudgetMinutes(*Ann, 90));
    StopLedger();
    for (const FString& Line : Everything.Texts())
    {
        // 7391 is the common start of the right PIN and the wrong one, so this finds either, whole
        // or without its last digit.
        EXPECT_FALSE(Line.Contains(TEXT("7391"))) << Line.ToUtf8().Get();
    }
}
