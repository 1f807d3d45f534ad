// The three reader services a binding uses: column index by name, column name
// by index and the value of a column in the current row. Kept apart so that
// the bindings depend on the reader interface in one place only.
#pragma once

class c_WzDbReader;
class c_WzDbValue;

namespace wzdb_schema
{
// The reader's index of the column named `name`; -1 when it has none.
// REQUIRES: reader and name not null.
int ReaderPropertyIndex(const c_WzDbReader* reader, const char* name);
// The reader's name of column `index`; null when out of range.
// REQUIRES: reader not null.
const char* ReaderPropertyName(const c_WzDbReader* reader, int index);
// Reads column `index` of the current row into `out` (null for a null column).
// REQUIRES: reader not null.
void ReaderReadValue(const c_WzDbReader* reader, int index, c_WzDbValue& out);
}  // namespace wzdb_schema
