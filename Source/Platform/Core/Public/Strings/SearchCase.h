// Whether a text comparison folds letter case. Folding is ASCII only: 'A'..'Z' match 'a'..'z', every
// other code unit matches only itself.
//
//   Path.EndsWith(TEXT(".ini"), ESearchCase::IgnoreCase);
#pragma once

namespace ESearchCase
{
enum Type
{
    CaseSensitive,
    IgnoreCase,
};
} // namespace ESearchCase
