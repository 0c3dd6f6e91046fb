// FSqliteSettingColumns: the described settings (LedgerSettingFields) in the columns of a SQLite
// statement, bound from a place and read from a column on, in the description's order. Shared by the
// SQLite store and the outbox, which differ only in how they keep an empty text.
//
//   FSqliteSettingColumns::Bind(Set, 2, Settings, ESqliteEmptyText::Null);
//   FSqliteSettingColumns::Read(Row, 0, Settings);
#pragma once

#include "Store/LedgerSettingFields.h"
#include "Store/SqliteStatement.h"

enum class ESqliteEmptyText : uint8
{
    // Null: the INI's value applies (the store's columns).
    Null,
    // '' (the outbox's columns are NOT NULL).
    Empty,
};

struct FSqliteSettingColumns
{
    // The column's type; one added to rows already there (bAdded) needs a default for them.
    static constexpr const char* Type(const FLedgerSettingField& Field, ESqliteEmptyText EmptyText, bool bAdded)
    {
        switch (Field.Type)
        {
        case ELedgerSettingType::Minutes:
            return "INTEGER";
        case ELedgerSettingType::Flag:
            return bAdded ? "INTEGER NOT NULL DEFAULT 0" : "INTEGER NOT NULL";
        default:
            return EmptyText == ESqliteEmptyText::Empty ? "TEXT NOT NULL DEFAULT ''" : "TEXT";
        }
    }

    static void Bind(FSqliteStatement& Statement, int32 FirstPlace, const FPlayTimeLedgerUserSettings& Settings,
                     ESqliteEmptyText EmptyText)
    {
        for (int32 Index = 0; Index < NumLedgerSettingFields; ++Index)
        {
            const FLedgerSettingField& Field = LedgerSettingFields[Index];
            const FLedgerSettingValue Value = Field.Get(Settings);
            if (Value.Number)
            {
                Statement.Bind(FirstPlace + Index, Value.Number.GetValue());
            }
            else if (!Value.Text.IsEmpty() || (!Field.IsNumber() && EmptyText == ESqliteEmptyText::Empty))
            {
                Statement.Bind(FirstPlace + Index, Value.Text);
            }
            else
            {
                Statement.BindNull(FirstPlace + Index);
            }
        }
    }

    static void Read(const FSqliteStatement& Row, int32 FirstColumn, FPlayTimeLedgerUserSettings& Settings)
    {
        for (int32 Index = 0; Index < NumLedgerSettingFields; ++Index)
        {
            const FLedgerSettingField& Field = LedgerSettingFields[Index];
            const int32 Column = FirstColumn + Index;
            Field.Set(Settings, Row.IsColumnNull(Column) ? FLedgerSettingValue::Null()
                                : Field.IsNumber()       ? FLedgerSettingValue::OfNumber(Row.ColumnInt(Column))
                                                         : FLedgerSettingValue::OfText(Row.ColumnText(Column)));
        }
    }
};
