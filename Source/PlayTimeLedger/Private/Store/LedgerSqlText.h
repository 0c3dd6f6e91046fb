// TLedgerSqlText: a statement's text made at compile time from literals and the described settings
// (LedgerSettingFields), so a statement that lists every setting is a constant like any other and its
// text has one address for the program's life (the SQLite statement cache knows statements by it).
//
//   constexpr auto SelectUserSql = MakeLedgerSqlText([](auto Sql) {
//       return Sql.Append("SELECT ").AppendColumns().Append(" FROM ledger_users WHERE user_key = ?1");
//   });
//   Prepare(SelectUserSql.Get());
#pragma once

#include "CoreTypes.h"
#include "Store/LedgerSettingFields.h"

template <int32 Capacity> class TLedgerSqlText
{
public:
    // Text past the capacity is counted, not kept: Fits tells whether all of it was.
    constexpr TLedgerSqlText& Append(const char* Text)
    {
        for (; *Text; ++Text)
        {
            AppendChar(*Text);
        }
        return *this;
    }

    constexpr TLedgerSqlText& AppendNumber(int32 Number)
    {
        char Digits[12] = {};
        int32 NumDigits = 0;
        do
        {
            Digits[NumDigits++] = static_cast<char>('0' + Number % 10);
            Number /= 10;
        } while (Number > 0);
        while (NumDigits > 0)
        {
            AppendChar(Digits[--NumDigits]);
        }
        return *this;
    }

    // A numbered parameter: ?N for SQLite, $N for PostgreSQL.
    constexpr TLedgerSqlText& AppendPlace(char Sigil, int32 Number)
    {
        AppendChar(Sigil);
        return AppendNumber(Number);
    }

    // AppendField(*this, Field, Index) for every described setting in the table's order, joined by ", ".
    template <typename AppendFieldType> constexpr TLedgerSqlText& AppendEachSetting(AppendFieldType&& AppendField)
    {
        for (int32 Index = 0; Index < NumLedgerSettingFields; ++Index)
        {
            Append(Index ? ", " : "");
            AppendField(*this, LedgerSettingFields[Index], Index);
        }
        return *this;
    }

    // Every setting's column, each after Prefix ("U." for a table's alias).
    constexpr TLedgerSqlText& AppendColumns(const char* Prefix = "")
    {
        return AppendEachSetting([Prefix](TLedgerSqlText& Sql, const FLedgerSettingField& Field, int32) {
            Sql.Append(Prefix).Append(Field.Column);
        });
    }

    // One parameter per setting, numbered from First.
    constexpr TLedgerSqlText& AppendPlaces(char Sigil, int32 First)
    {
        return AppendEachSetting([Sigil, First](TLedgerSqlText& Sql, const FLedgerSettingField&, int32 Index) {
            Sql.AppendPlace(Sigil, First + Index);
        });
    }

    constexpr bool Fits() const { return Length <= Capacity; }
    constexpr int32 Len() const { return Length; }
    constexpr const char* Get() const { return Text; }

private:
    constexpr void AppendChar(char Char)
    {
        if (Length < Capacity)
        {
            Text[Length] = Char;
        }
        ++Length;
    }

    // Zero-filled, so the text always ends in one.
    char Text[Capacity + 1] = {};
    int32 Length = 0;
};

// The text Build appends to a TLedgerSqlText, in one just large enough: Build is run once to measure
// and once to write, so it must be a lambda without captures ([](auto Sql) { return Sql.Append(...); }).
template <typename BuildType> consteval auto MakeLedgerSqlText(BuildType)
{
    constexpr int32 Length = BuildType{}(TLedgerSqlText<0>()).Len();
    constexpr auto Sql = BuildType{}(TLedgerSqlText<Length>());
    static_assert(Sql.Fits() && Sql.Len() == Length, "the statement's text must not depend on its capacity");
    return Sql;
}
