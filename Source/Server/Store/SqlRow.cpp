/*
 * Reads a row's columns, held as optional text, as strings or numbers, with NULL read as empty
 * text or zero.
 */
#include "Store/Database.h"

#include "Strings/StrictValueParse.h"

#include <limits>

namespace
{
// Text() returns a reference, so the value for NULL has to outlive the call.
const std::string EmptyText;
}

const std::string& FSqlRow::Text(size_t Column) const
{
    return Columns[Column] ? *Columns[Column] : EmptyText;
}

int64_t FSqlRow::Int(size_t Column) const
{
    int64_t Value = 0;
    if (Columns[Column])
    {
        FStrictValueParse::Int64(*Columns[Column], std::numeric_limits<int64_t>::min(),
                                 std::numeric_limits<int64_t>::max(), Value);
    }
    return Value;
}

double FSqlRow::Double(size_t Column) const
{
    double Value = 0.0;
    if (Columns[Column])
    {
        FStrictValueParse::Double(*Columns[Column], std::numeric_limits<double>::lowest(),
                                  std::numeric_limits<double>::max(), Value);
    }
    return Value;
}

std::optional<int64_t> FSqlRow::OptionalInt(size_t Column) const
{
    // NULL is tested first, because Int() would turn it into 0.
    if (!Columns[Column])
    {
        return std::nullopt;
    }
    return Int(Column);
}
