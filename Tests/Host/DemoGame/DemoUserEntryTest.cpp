/*
 * Checks the parsing of a user entry, a text of up to three comma-separated fields. A good entry
 * fills the output structure; a bad one returns false with a message that names the problem.
 */
#include "DemoUserEntry.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>

TEST(DemoUserEntryTest, EntriesGiveNameLimitAndMinutes)
{
    // Blanks around a field are dropped, but those inside a name stay. Fields left off the end get
    // defaults, so "Eve" alone is limited with 0 minutes.
    const struct
    {
        const char* Text;
        const char* Name;
        bool bLimited;
        int32 Minutes;
    } Cases[] = {
        {"Ann,limited,170", "Ann", true, 170},
        {"Bob,unlimited,0", "Bob", false, 0},
        {" Cleo , UNLIMITED , 42 ", "Cleo", false, 42},
        {"Dana,Limited", "Dana", true, 0},
        {"Eve", "Eve", true, 0},
        {"Ann Lee,limited,1000000", "Ann Lee", true, 1000000},
    };
    for (const auto& Case : Cases)
    {
        FDemoUserEntry Entry;
        FString Error;
        ASSERT_TRUE(FDemoUserEntry::Parse(Utf16(Case.Text), Entry, Error)) << Case.Text << ": " << Error.ToUtf8().Get();
        EXPECT_EQ(Entry.Name, Utf16(Case.Name));
        EXPECT_EQ(Entry.bLimited, Case.bLimited) << Case.Text;
        EXPECT_EQ(Entry.MinutesAlreadyPlayed, Case.Minutes) << Case.Text;
    }
}

TEST(DemoUserEntryTest, BadEntriesSayWhatIsWrong)
{
    // A field that is present but empty is an error, unlike one left off: "Ann,limited," is
    // refused although "Dana,Limited" is fine. 99999999999 does not fit 32 bits and must be
    // refused, not wrapped into a valid number.
    const struct
    {
        const char* Text;
        const char* ErrorPart;
    } Cases[] = {
        {"", "the name is empty"},
        {" ,limited,5", "the name is empty"},
        {"Ann,sometimes,5", "not \"sometimes\""},
        {"Ann,,5", "not \"\""},
        {"Ann,limited,", "not \"\""},
        {"Ann,limited,-5", "not \"-5\""},
        {"Ann,limited,1.5", "not \"1.5\""},
        {"Ann,limited,1000001", "not \"1000001\""},
        {"Ann,limited,99999999999", "not \"99999999999\""},
        {"Ann,limited,5,x", "at most three fields"},
    };
    for (const auto& Case : Cases)
    {
        FDemoUserEntry Entry;
        // A marker value, to show that a failed parse writes nothing to the name.
        Entry.Name = TEXT("untouched");
        FString Error;
        EXPECT_FALSE(FDemoUserEntry::Parse(Utf16(Case.Text), Entry, Error)) << Case.Text;
        EXPECT_TRUE(Error.Contains(*Utf16(Case.ErrorPart))) << Case.Text << ": " << Error.ToUtf8().Get();
        EXPECT_EQ(Entry.Name, FString(TEXT("untouched"))) << "a refused entry leaves the output alone";
    }
}
