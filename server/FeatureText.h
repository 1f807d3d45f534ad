// The insert and update bodies: the batch text (<fbatch>: column names, then
// rows of values) and the feature text (<Feature>: one row of named
// properties). Both are read with POCO's SAX parser; a DTD, an entity
// declaration or an external entity is refused and nothing is ever fetched.
// Values are read by the column's type (ValueText.h) as they arrive.
#pragma once

#include "ServerValue.h"
#include "TableDef.h"

#include <string_view>
#include <vector>

namespace WzServe
{
// Rows of values for some columns of a table.
struct s_RowBatch
{
  std::vector<int> columns;    // table column index of each cell of a row
  std::vector<s_Value> cells;  // row after row, columns.size() cells each
  size_t rowCount = 0;         // (a feature naming no column is still one row)

  size_t RowCount() const { return rowCount; }
  const s_Value& Cell(size_t row, size_t k) const { return cells[row * columns.size() + k]; }
  s_Value& Cell(size_t row, size_t k) { return cells[row * columns.size() + k]; }
};

// Reads a batch text or a feature text for `def` into `out`. Throws
// c_RequestError(400) for malformed XML, a DTD or entity declaration, an
// unexpected element, an unknown or repeated column, a row with the wrong
// number of values, or a value text of the wrong kind (naming the column
// and, in a batch, the row counting from 1).
void ReadInsertText(std::string_view xml, const c_TableDef& def, s_RowBatch& out);
// Reads a feature text only (the body of an update).
void ReadFeatureText(std::string_view xml, const c_TableDef& def, s_RowBatch& out);
}  // namespace WzServe
