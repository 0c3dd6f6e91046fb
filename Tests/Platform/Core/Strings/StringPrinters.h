// Lets GoogleTest print FString and FName values as readable UTF-8 in failure messages.
#pragma once

#include "Strings/Name.h"
#include "Strings/String.h"

#include <ostream>

inline void PrintTo(const FString& Text, std::ostream* Stream)
{
    *Stream << '"' << Text.ToUtf8().Get() << '"';
}

inline void PrintTo(const FName& Name, std::ostream* Stream)
{
    *Stream << "FName(" << Name.ToString().ToUtf8().Get() << ')';
}
