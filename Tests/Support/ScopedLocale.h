// The process's C locale switched for a test's lifetime: the number tests run under a decimal-comma
// locale (de_DE.UTF-8), which Scripts/install-dependencies generates; a test skips when it is missing.
#pragma once

#include <clocale>
#include <string>

// The process's locale for as long as the test runs, then the one before.
class FScopedLocale
{
public:
    explicit FScopedLocale(const char* Name) : Saved(std::setlocale(LC_ALL, nullptr))
    {
        bSwitched = std::setlocale(LC_ALL, Name) != nullptr;
    }
    ~FScopedLocale() { std::setlocale(LC_ALL, Saved.c_str()); }
    bool IsSwitched() const { return bSwitched; }

private:
    std::string Saved;
    bool bSwitched = false;
};
