#include "Store/Database.h"

#include <cstdlib>

namespace
{
const std::string EmptyText;
}

const std::string& FSqlRow::Text(size_t Column) const
{
    return Columns[Column] ? *Columns[Column] : EmptyText;
}

int64_t FSqlRow::Int(size_t Column) const
{
    return Columns[Column] ? std::strtoll(Columns[Column]->c_str(), nullptr, 10) : 0;
}

double FSqlRow::Double(size_t Column) const
{
    // Both databases write a double's text with a '.', whatever the process locale; strtod reads the
    // C locale's, which is the one the server runs in (it never calls setlocale).
    return Columns[Column] ? std::strtod(Columns[Column]->c_str(), nullptr) : 0.0;
}

std::optional<int64_t> FSqlRow::OptionalInt(size_t Column) const
{
    if (!Columns[Column])
    {
        return std::nullopt;
    }
    return Int(Column);
}
