// Reads a password or PIN: from the terminal without echo when standard input is one (asked twice),
// else one line of standard input (scripts, tests). The text never goes anywhere but the caller.
#pragma once

#include <optional>
#include <string>

// Unset when nothing could be read, or the two typed entries differ.
std::optional<std::string> ReadSecret(const char* Prompt);
