/*
 * Checks an account's email and password text: one function returns the cleaned value, the other
 * the reason for refusing it.
 */
#include "Routes/AccountFields.h"

#include <cctype>

std::optional<std::string> NormalizeEmail(const std::string& Text)
{
    const size_t At = Text.find('@');
    // Exactly one @ with something on either side: "a@b" passes, "@b", "a@" and "a@b@c" do not.
    if (Text.size() < 3 || Text.size() > 254 || At == 0 || At == std::string::npos || At + 1 == Text.size() ||
        Text.find('@', At + 1) != std::string::npos)
    {
        return std::nullopt;
    }
    std::string Email;
    for (const char Character : Text)
    {
        // tolower is undefined for negative values, hence the unsigned byte.
        const unsigned char Unit = static_cast<unsigned char>(Character);
        if (Unit <= 0x20 || Unit == 0x7F)
        {
            return std::nullopt;
        }
        Email += static_cast<char>(std::tolower(Unit));
    }
    return Email;
}

std::optional<std::string> PasswordProblem(const std::string& Password)
{
    if (Password.size() < 10)
    {
        return std::string("must be at least 10 characters");
    }
    if (Password.size() > 200)
    {
        return std::string("must be at most 200 bytes");
    }
    return std::nullopt;
}
