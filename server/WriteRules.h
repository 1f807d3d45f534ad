// The rules every write follows before it reaches a store: which columns a
// client may set and which may not stay null. Also the encoding of inserted
// rows for the answer.
#pragma once

#include "FeatureText.h"
#include "RowStream.h"
#include "TableDef.h"

#include <cstdint>
#include <vector>

namespace WzServe
{
// An insert: a read-only column takes no value (null is allowed: an
// auto-generated key then gets its next value); every column that may not
// be null gets a value in every row, except the generated key. Throws
// c_RequestError(400) naming the column and row.
void CheckInsertRows(const c_TableDef& def, const s_RowBatch& rows);
// An update: read-only and auto-generated columns cannot be set; a column
// that may not be null cannot be set to null.
void CheckUpdateValues(const c_TableDef& def, const s_RowBatch& values);

// The stream columns of a whole table.
std::vector<s_StreamColumn> StreamColumns(const c_TableDef& def);
// Writes the inserted rows, every column in table order: the values sent,
// the generated keys (`keys`, one per row, when the table has one), null
// for columns not named.
void WriteInsertedRows(c_RowStreamWriter& writer, const c_TableDef& def, const s_RowBatch& rows,
                       const std::vector<int64_t>& keys);
}  // namespace WzServe
