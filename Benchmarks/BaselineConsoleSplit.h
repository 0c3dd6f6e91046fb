// The console-line split a game programmer would write with std::u16string_view: the baseline of
// FParse::Command and FParse::Token. Same rules for blanks, word characters and ASCII case folding,
// and quoted tokens, but views into the line instead of copies.
#pragma once

#include <string_view>

// Skips blanks and matches Match ignoring case when no word character follows; on a match Rest moves
// past it and the blanks after it.
bool SplitCommand(std::u16string_view& Rest, std::u16string_view Match);
// The next blank-separated or double-quoted token; empty view and false at the end of the line.
bool SplitToken(std::u16string_view& Rest, std::u16string_view& OutToken);
