// SQL texts of the SQLite store: object names by key and position, filter
// trees rendered as parameterised conditions, and value binding. Client
// texts never appear in SQL: names are generated, values are parameters.
#pragma once

#include "FilterTree.h"
#include "ServerValue.h"
#include "TableDef.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace WzServe
{
// "t<key>", "t<key>_r<column>".
std::string SqlTable(int64_t key);
std::string SqlRtree(int64_t key, int column);
// "<alias>.c<column>" (no alias when `alias` is empty); the box columns of a
// geometry column: suffix "_x0", "_x1", "_y0", "_y1".
std::string SqlColumn(const std::string& alias, int column, const char* suffix = "");
// The SQLite column type for a protocol type code.
const char* SqlColumnType(int type);

// Appends the filter as a condition over the table aliased `alias`, its
// literals as "?" with their values appended to `binds` in order.
void RenderFilter(const c_FilterNode& node, const std::string& alias, std::string& sql,
                  std::vector<s_Value>& binds);
// Appends "the geometry column's box meets `box`": the R*Tree narrows the
// rows, the exact box columns decide.
void RenderBoxCondition(int64_t key, int column, const std::string& alias, const s_Box& box,
                        std::string& sql, std::vector<s_Value>& binds);

// Binds one value at `index` (from 1); date-times as their sortable text,
// geometry as its FGF bytes. Texts and blobs are bound without copying: the
// value must outlive the statement's step.
void BindValue(sqlite3_stmt* stmt, int index, const s_Value& value);
void BindValues(sqlite3_stmt* stmt, const std::vector<s_Value>& values);
}  // namespace WzServe
