// The checks of a parent's email and password, shared by sign-up, sign-in and add-parent.
#pragma once

#include <optional>
#include <string>

// Trimmed of nothing, lowercased (ASCII): one address, one account. Unset when it is no address.
std::optional<std::string> NormalizeEmail(const std::string& Text);
// 10 to 200 bytes; a reason when it is not.
std::optional<std::string> PasswordProblem(const std::string& Password);
