// Lets GoogleTest print FString values as readable UTF-8 in failure messages.
#pragma once

#include "Strings/String.h"

#include <ostream>

inline void PrintTo(const FString& Text, std::ostream* Stream)
{
    *Stream << '"' << Text.ToUtf8().Get() << '"';
}
