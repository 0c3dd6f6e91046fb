// FPostgresArrayLiteral: the text of a PostgreSQL array value ({"a","b"} or {1.5,2}), sent as one
// bound parameter so that a whole batch of rows goes out in one statement (unnest($1::text[], ...)).
// Every text element is quoted and escaped, so quotes, backslashes, braces and commas in user keys
// stay data; the literal never becomes SQL.
//
//   FPostgresArrayLiteral Keys;
//   Keys.AddText("Local:O'Brien");
//   Connection.Execute("SELECT unnest($1::text[])", {Keys.Get()});
#pragma once

#include "Containers/Array.h"
#include "CoreTypes.h"

class FPostgresArrayLiteral
{
public:
    void AddText(const char* Utf8Text);
    // The shortest form that reads back as the same double ("0.1", "1e+300"), never in the process
    // locale's spelling. NaN and the infinities go as PostgreSQL spells them (NaN, Infinity,
    // -Infinity), which float8 takes: the literal carries what it is given, and whether such a value
    // belongs in a table is the caller's to decide.
    void AddNumber(double Value);
    void AddInteger(int64 Value);
    void AddBool(bool bValue);
    void AddNull();

    // Closes the list; null-terminated and valid while this object lives. No Add may follow.
    const char* Get();

private:
    void StartElement();
    void Append(const char* Text);

    TArray<char> Bytes;
    bool bHasElements = false;
    bool bClosed = false;
};
