/*
 * Checks how a log category holds its verbosity and how the registry finds and changes categories
 * by name. Macro-made categories live for the whole run, while local ones are registered from
 * construction to destruction. The registry is one object shared by the whole program and
 * remembers a verbosity set by name even after the category is gone. The tests that set one by
 * name therefore end by forgetting it, and each uses a name of its own so that no setting reaches
 * another test.
 */
#include "Logging/LogCategory.h"
#include "Logging/LogCategoryRegistry.h"

#include "Platform/Core/Strings/StringPrinters.h"

#include <gtest/gtest.h>

// The declaration carries the default level and the compile-time maximum; the definition that
// follows gives only the name and creates the object.
DECLARE_LOG_CATEGORY_EXTERN(LogCategoryTestExtern, Log, Verbose);
DEFINE_LOG_CATEGORY(LogCategoryTestExtern);
DEFINE_LOG_CATEGORY_STATIC(LogCategoryTestStatic, Warning, All);
// The semicolon is optional.
DEFINE_LOG_CATEGORY_STATIC(LogCategoryTestNoSemicolon, Error, Error)

namespace
{
using FTestCategory = TLogCategory<ELogVerbosity::Log, ELogVerbosity::VeryVerbose>;
}

TEST(LogCategoryTest, MacrosMakeNamedRegisteredCategories)
{
    EXPECT_EQ(LogCategoryTestExtern.GetCategoryName(), FName(TEXT("LogCategoryTestExtern")));
    EXPECT_EQ(LogCategoryTestExtern.GetVerbosity(), ELogVerbosity::Log);
    EXPECT_EQ(LogCategoryTestExtern.GetDefaultVerbosity(), ELogVerbosity::Log);
    EXPECT_EQ(LogCategoryTestExtern.GetCompileTimeVerbosity(), ELogVerbosity::Verbose);
    // The macro puts FLogCategory in front of the full category name to form the type, hence the
    // doubled word.
    static_assert(FLogCategoryLogCategoryTestExtern::CompileTimeVerbosity == ELogVerbosity::Verbose);

    EXPECT_EQ(LogCategoryTestStatic.GetVerbosity(), ELogVerbosity::Warning);
    EXPECT_EQ(LogCategoryTestNoSemicolon.GetVerbosity(), ELogVerbosity::Error);
    // The category was defined with All, which is the same value as VeryVerbose.
    static_assert(FLogCategoryLogCategoryTestStatic::CompileTimeVerbosity == ELogVerbosity::VeryVerbose);

    FLogCategoryRegistry& Registry = FLogCategoryRegistry::Get();
    // Comparing addresses shows that the registry hands back the live category itself and not a
    // copy.
    EXPECT_EQ(Registry.Find(FName(TEXT("LogCategoryTestExtern"))), &LogCategoryTestExtern);
    EXPECT_EQ(Registry.Find(FName(TEXT("logcategorytestSTATIC"))), &LogCategoryTestStatic); // names ignore case
    EXPECT_EQ(Registry.Find(FName(TEXT("LogCategoryTestNobody"))), nullptr);
    EXPECT_EQ(Registry.Find(NAME_None), nullptr);
}

TEST(LogCategoryTest, IsSuppressedFollowsTheCurrentVerbosity)
{
    FTestCategory Category(TEXT("LogCategoryTestSuppression"));
    // A message passes when it is no more verbose than the current level: at Warning, Error and
    // Warning pass but Display is held back. At NoLogging this query reports even Fatal as
    // suppressed, although CORE_LOG still lets Fatal through.
    const struct
    {
        ELogVerbosity::Type Current;
        ELogVerbosity::Type Message;
        bool bSuppressed;
    } Cases[] = {
        {ELogVerbosity::Log, ELogVerbosity::Fatal, false},
        {ELogVerbosity::Log, ELogVerbosity::Warning, false},
        {ELogVerbosity::Log, ELogVerbosity::Log, false},
        {ELogVerbosity::Log, ELogVerbosity::Verbose, true},
        {ELogVerbosity::Warning, ELogVerbosity::Error, false},
        {ELogVerbosity::Warning, ELogVerbosity::Warning, false},
        {ELogVerbosity::Warning, ELogVerbosity::Display, true},
        {ELogVerbosity::NoLogging, ELogVerbosity::Fatal, true},
        {ELogVerbosity::VeryVerbose, ELogVerbosity::VeryVerbose, false},
    };
    for (const auto& Case : Cases)
    {
        // One category serves all rows, so each row must set its own level first.
        Category.SetVerbosity(Case.Current);
        EXPECT_EQ(Category.IsSuppressed(Case.Message), Case.bSuppressed)
            << int(Case.Current) << " vs " << int(Case.Message);
    }
}

TEST(LogCategoryTest, SetVerbosityIsClampedToTheCompileTimeMaximum)
{
    TLogCategory<ELogVerbosity::Log, ELogVerbosity::Display> Capped(TEXT("LogCategoryTestCapped"));
    EXPECT_EQ(Capped.GetVerbosity(), ELogVerbosity::Display); // the default is clamped too
    Capped.SetVerbosity(ELogVerbosity::VeryVerbose);
    EXPECT_EQ(Capped.GetVerbosity(), ELogVerbosity::Display);
    Capped.SetVerbosity(ELogVerbosity::Error);
    EXPECT_EQ(Capped.GetVerbosity(), ELogVerbosity::Error);
    // 200 lies beyond the last level and is treated like any value that is too high: it becomes
    // the category's maximum, Display here and VeryVerbose for Open below.
    Capped.SetVerbosity(static_cast<ELogVerbosity::Type>(200));
    EXPECT_EQ(Capped.GetVerbosity(), ELogVerbosity::Display);
    Capped.ResetVerbosity();
    EXPECT_EQ(Capped.GetVerbosity(), ELogVerbosity::Display);

    FTestCategory Open(TEXT("LogCategoryTestOpen"));
    Open.SetVerbosity(static_cast<ELogVerbosity::Type>(200));
    EXPECT_EQ(Open.GetVerbosity(), ELogVerbosity::VeryVerbose);
}

TEST(LogCategoryTest, CategoriesWithdrawWhenDestroyed)
{
    FLogCategoryRegistry& Registry = FLogCategoryRegistry::Get();
    const FName Name(TEXT("LogCategoryTestShortLived"));
    // Other categories in the test program are registered too, so the count is compared with a
    // starting value and not with a fixed number.
    const int32 Before = Registry.Num();
    {
        FTestCategory Category(TEXT("LogCategoryTestShortLived"));
        EXPECT_EQ(Registry.Num(), Before + 1);
        EXPECT_EQ(Registry.Find(Name), &Category);
    }
    EXPECT_EQ(Registry.Num(), Before);
    EXPECT_EQ(Registry.Find(Name), nullptr);
    // False means that no live category took the level. The setting is remembered all the same,
    // which is why ForgetVerbosity then returns true and is needed as cleanup.
    EXPECT_FALSE(Registry.SetVerbosity(Name, ELogVerbosity::Error));
    EXPECT_TRUE(Registry.ForgetVerbosity(Name));
}

TEST(LogCategoryTest, SetVerbosityByNameReachesLiveCategories)
{
    FLogCategoryRegistry& Registry = FLogCategoryRegistry::Get();
    const FName Name(TEXT("LogCategoryTestByName"));
    TLogCategory<ELogVerbosity::Log, ELogVerbosity::Verbose> First(TEXT("LogCategoryTestByName"));
    // Two live categories may share a name, here spelled in different case. A change by name
    // reaches both, and each applies its own maximum.
    TLogCategory<ELogVerbosity::Warning, ELogVerbosity::VeryVerbose> Second(TEXT("logcategorytestbyname"));

    EXPECT_TRUE(Registry.SetVerbosity(FName(TEXT("LOGCATEGORYTESTBYNAME")), ELogVerbosity::VeryVerbose));
    EXPECT_EQ(First.GetVerbosity(), ELogVerbosity::Verbose); // clamped to its own maximum
    EXPECT_EQ(Second.GetVerbosity(), ELogVerbosity::VeryVerbose);

    EXPECT_TRUE(Registry.SetVerbosity(Name, ELogVerbosity::Error));
    EXPECT_EQ(First.GetVerbosity(), ELogVerbosity::Error);
    EXPECT_EQ(Second.GetVerbosity(), ELogVerbosity::Error);
    EXPECT_TRUE(Registry.ForgetVerbosity(Name));
    // The first call dropped the remembered setting, so there is nothing left to forget.
    EXPECT_FALSE(Registry.ForgetVerbosity(Name));
    EXPECT_EQ(First.GetVerbosity(), ELogVerbosity::Error); // forgetting does not reset
}

// Stands in for a category in a module library loaded after the setting was made, then reloaded.
TEST(LogCategoryTest, SetVerbosityByNameWaitsForCategoriesThatComeLater)
{
    FLogCategoryRegistry& Registry = FLogCategoryRegistry::Get();
    const FName Name(TEXT("LogCategoryTestLater"));
    EXPECT_FALSE(Registry.SetVerbosity(Name, ELogVerbosity::VeryVerbose));
    {
        FTestCategory Loaded(TEXT("LogCategoryTestLater"));
        // The remembered level wins over the category's own default, Log, as soon as it is
        // constructed.
        EXPECT_EQ(Loaded.GetVerbosity(), ELogVerbosity::VeryVerbose);
    }
    EXPECT_FALSE(Registry.SetVerbosity(Name, ELogVerbosity::Warning)); // the newer setting replaces the older
    {
        FTestCategory Reloaded(TEXT("LogCategoryTestLater"));
        EXPECT_EQ(Reloaded.GetVerbosity(), ELogVerbosity::Warning);
    }
    EXPECT_TRUE(Registry.ForgetVerbosity(Name));
    {
        // With the setting forgotten, a new category of the same name starts at its default again.
        FTestCategory Fresh(TEXT("LogCategoryTestLater"));
        EXPECT_EQ(Fresh.GetVerbosity(), ELogVerbosity::Log);
    }
}
