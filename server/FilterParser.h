// The filter grammar of the table server (server/PROTOCOL.md, section 6):
// comparisons, AND, OR, NOT, parentheses, IS [NOT] NULL, [NOT] LIKE,
// [NOT] IN (...), quoted strings, numbers, NULL and column names, bare or
// double-quoted. Also the column-list and order-by texts of a query.
//
// Every function throws c_RequestError(400) for text outside its grammar,
// with a message "<what>: <problem> at position <N>" (N counts bytes from 1).
// `what` names the text in messages ("filter", "inSelect filter", ...).
#pragma once

#include "FilterTree.h"
#include "TableDef.h"

#include <memory>
#include <string_view>
#include <vector>

namespace WzServe
{
// The syntax tree of a filter text; null for a blank text. Names stay
// unresolved and literals unread until BindFilter.
std::unique_ptr<c_FilterNode> ParseFilter(std::string_view text, std::string_view what = "filter");

// Resolves the tree's columns against `def` and reads its literals by the
// columns they meet (a string against a date-time column as a date-time,
// against a blob column as hexadecimal, against a number column as a
// number; a number against a text column as its text); `col = NULL` becomes
// IS NULL and `col <> NULL` IS NOT NULL.
void BindFilter(c_FilterNode& root, const c_TableDef& def, std::string_view what = "filter");

// Parse and bind in one step.
std::unique_ptr<c_FilterNode> ParseBoundFilter(std::string_view text, const c_TableDef& def,
                                               std::string_view what = "filter");

// "a, \"b c\"": the column indexes in order (a name may repeat); empty for a
// blank text.
std::vector<int> ParseColumnList(std::string_view text, const c_TableDef& def,
                                 std::string_view what = "columns");
// "a DESC, b": the sort keys; geometry columns are refused.
std::vector<s_OrderKey> ParseOrderBy(std::string_view text, const c_TableDef& def,
                                     std::string_view what = "orderBy");
}  // namespace WzServe
