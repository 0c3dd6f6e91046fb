// Sets TZ for one test, so the machine's local zone is one the test knows, and puts the old value
// back. POSIX rule strings need no zone files: "CET-1CEST,M3.5.0,M10.5.0/3" is central Europe.
#pragma once

#include <cstdlib>
#include <string>
#include <time.h>

class FScopedTimeZone
{
public:
    explicit FScopedTimeZone(const char* Zone)
    {
        if (const char* Old = std::getenv("TZ"))
        {
            OldZone = Old;
            bHadZone = true;
        }
        setenv("TZ", Zone, 1);
        tzset();
    }
    ~FScopedTimeZone()
    {
        if (bHadZone)
        {
            setenv("TZ", OldZone.c_str(), 1);
        }
        else
        {
            unsetenv("TZ");
        }
        tzset();
    }
    FScopedTimeZone(const FScopedTimeZone&) = delete;
    FScopedTimeZone& operator=(const FScopedTimeZone&) = delete;

private:
    std::string OldZone;
    bool bHadZone = false;
};
