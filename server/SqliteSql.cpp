// SQL texts of the SQLite store.
#include "SqliteSql.h"

#include "DateTimeText.h"
#include "RequestError.h"

namespace WzServe
{
// Object names come only from the integer key and the column position, so no client text ever
// reaches SQL; key 7 gives "t7".
std::string SqlTable(int64_t key) { return "t" + std::to_string(key); }

std::string SqlRtree(int64_t key, int column)
{
  // Key 7 and column 2 give "t7_r2", the R*Tree of that geometry column.
  return "t" + std::to_string(key) + "_r" + std::to_string(column);
}

std::string SqlColumn(const std::string& alias, int column, const char* suffix)
{
  // An empty alias leaves the name unqualified, as CREATE TABLE and INSERT column lists need;
  // alias "a", column 3 and suffix "_x0" give "a.c3_x0".
  std::string sql = alias.empty() ? std::string() : alias + ".";
  sql += "c" + std::to_string(column);
  sql += suffix;
  return sql;
}

const char* SqlColumnType(int type)
{
  // Every code maps to one of the four types a STRICT table accepts; any code not named here,
  // geometry among them, is stored as BLOB.
  switch (type)
  {
  case e_TypeInt64:
    return "INTEGER";
  case e_TypeDouble:
    return "REAL";
  case e_TypeDateTime:
  case e_TypeTextU16:
  case e_TypeTextU8:
    return "TEXT";
  default:
    return "BLOB";
  }
}

namespace
{
s_Value AsStoredValue(const s_Value& value)
{
  // Date-times are stored as sortable text, so a date-time literal must be compared as that same
  // text for =, < and > to follow time order; every other kind passes through unchanged.
  if (value.kind != s_Value::e_DateTime)
    return value;
  s_Value text;
  text.kind = s_Value::e_Text;
  AppendSortableDateTime(text.bytes, value.dateTime);
  return text;
}

void RenderOperand(const s_FilterOperand& operand, const std::string& alias, std::string& sql,
                   std::vector<s_Value>& binds)
{
  // A column operand becomes its name; a literal becomes a placeholder, and its value is appended
  // to binds in the order the placeholders appear.
  if (operand.IsColumn())
  {
    sql += SqlColumn(alias, operand.column);
    return;
  }
  sql += '?';
  binds.push_back(AsStoredValue(operand.value));
}

const char* OperatorSql(c_FilterNode::e_Op op)
{
  // Any operator not named above renders as " >= ".
  switch (op)
  {
  case c_FilterNode::e_Eq:
    return " = ";
  case c_FilterNode::e_Ne:
    return " <> ";
  case c_FilterNode::e_Lt:
    return " < ";
  case c_FilterNode::e_Le:
    return " <= ";
  case c_FilterNode::e_Gt:
    return " > ";
  default:
    return " >= ";
  }
}
}  // namespace

// The children [first, last) of an AND or OR as a balanced tree: SQLite
// limits the depth of an expression, and a long chain would be as deep as
// it is long.
static void RenderChain(const c_FilterNode& node, size_t first, size_t last,
                        const std::string& alias, std::string& sql, std::vector<s_Value>& binds)
{
  // Needs at least one child. Five children render as ((c0 AND c1) AND (c2 AND (c3 AND c4))):
  // [0,5) splits at 2, then [2,5) splits at 3, so the nesting grows with the logarithm of the
  // count.
  if (last - first == 1)
  {
    RenderFilter(*node.children[first], alias, sql, binds);
    return;
  }
  const size_t middle = first + (last - first) / 2;
  sql += '(';
  RenderChain(node, first, middle, alias, sql, binds);
  sql += node.kind == c_FilterNode::e_And ? " AND " : " OR ";
  RenderChain(node, middle, last, alias, sql, binds);
  sql += ')';
}

void RenderFilter(const c_FilterNode& node, const std::string& alias, std::string& sql,
                  std::vector<s_Value>& binds)
{
  // Every leaf is wrapped in its own parentheses, so callers can join the result with AND without
  // further grouping.
  switch (node.kind)
  {
  case c_FilterNode::e_And:
  case c_FilterNode::e_Or:
    RenderChain(node, 0, node.children.size(), alias, sql, binds);
    return;
  case c_FilterNode::e_Not:
    sql += "(NOT ";
    RenderFilter(*node.children[0], alias, sql, binds);
    sql += ')';
    return;
  case c_FilterNode::e_Compare:
    sql += '(';
    RenderOperand(node.left, alias, sql, binds);
    sql += OperatorSql(node.op);
    RenderOperand(node.right, alias, sql, binds);
    sql += ')';
    return;
  case c_FilterNode::e_IsNull:
  case c_FilterNode::e_IsNotNull:
    sql += '(';
    RenderOperand(node.left, alias, sql, binds);
    sql += node.kind == c_FilterNode::e_IsNull ? " IS NULL)" : " IS NOT NULL)";
    return;
  case c_FilterNode::e_Like:
  case c_FilterNode::e_NotLike:
    // SQLite's LIKE matches ASCII letters without regard to case, as the
    // library's own expressions do; the backslash escapes.
    sql += '(';
    RenderOperand(node.left, alias, sql, binds);
    sql += node.kind == c_FilterNode::e_Like ? " LIKE " : " NOT LIKE ";
    RenderOperand(node.right, alias, sql, binds);
    // The C++ literal yields a single backslash in the SQL text.
    sql += " ESCAPE '\\')";
    return;
  case c_FilterNode::e_In:
  case c_FilterNode::e_NotIn:
    sql += '(';
    RenderOperand(node.left, alias, sql, binds);
    sql += node.kind == c_FilterNode::e_In ? " IN (" : " NOT IN (";
    // Each list item is one operand, so each literal adds one placeholder, in list order.
    for (size_t i = 0; i < node.list.size(); ++i)
    {
      if (i)
        sql += ", ";
      RenderOperand(node.list[i], alias, sql, binds);
    }
    sql += "))";
    return;
  }
}

void RenderBoxCondition(int64_t key, int column, const std::string& alias, const s_Box& box,
                        std::string& sql, std::vector<s_Value>& binds)
{
  auto number = [&](double d) {
    s_Value v;
    v.kind = s_Value::e_Double;
    v.d = d;
    binds.push_back(v);
  };
  const std::string rowid = alias.empty() ? std::string("rowid") : alias + ".rowid";
  // Two rectangles meet when each one's low edge is at most the other's high edge, hence x0 <=
  // maxX and x1 >= minX, and likewise for y.
  sql += "(" + rowid + " IN (SELECT id FROM " + SqlRtree(key, column) +
         " WHERE x0 <= ? AND x1 >= ? AND y0 <= ? AND y1 >= ?)";
  // Binds follow the placeholder order. With minX 0 and maxX 10, a row whose box runs from x0 5 to
  // x1 20 passes, since 5 <= 10 and 20 >= 0.
  number(box.maxX);
  number(box.minX);
  number(box.maxY);
  number(box.minY);
  // The same test runs again on the row's stored box columns: SQLite's R*Tree keeps 32-bit float
  // coordinates rounded outward, so it can let through rows that the exact doubles reject.
  sql += " AND " + SqlColumn(alias, column, "_x0") + " <= ? AND " +
         SqlColumn(alias, column, "_x1") + " >= ? AND " + SqlColumn(alias, column, "_y0") +
         " <= ? AND " + SqlColumn(alias, column, "_y1") + " >= ?)";
  number(box.maxX);
  number(box.minX);
  number(box.maxY);
  number(box.minY);
}

void BindValue(sqlite3_stmt* stmt, int index, const s_Value& value)
{
  int rc = SQLITE_OK;
  switch (value.kind)
  {
  case s_Value::e_Null:
    rc = sqlite3_bind_null(stmt, index);
    break;
  case s_Value::e_Int64:
    rc = sqlite3_bind_int64(stmt, index, value.i);
    break;
  case s_Value::e_Double:
    rc = sqlite3_bind_double(stmt, index, value.d);
    break;
  case s_Value::e_Text:
    // With SQLITE_STATIC, SQLite reads the bytes in place, so the value must stay alive and
    // unchanged until the statement is stepped or rebound.
    rc = sqlite3_bind_text64(stmt, index, value.bytes.data(), value.bytes.size(), SQLITE_STATIC,
                             SQLITE_UTF8);
    break;
  case s_Value::e_Blob:
  case s_Value::e_Geometry:
    rc = sqlite3_bind_blob64(stmt, index, value.bytes.data(), value.bytes.size(), SQLITE_STATIC);
    break;
  case s_Value::e_DateTime:
  {
    std::string text;
    AppendSortableDateTime(text, value.dateTime);
    // The text is local to this call, so SQLITE_TRANSIENT makes SQLite take its own copy before
    // the text goes out of scope.
    rc = sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT,
                             SQLITE_UTF8);
    break;
  }
  }
  // SQLITE_TOOBIG, a value past SQLite's length limit, is reported as 413; any other bind failure
  // is reported as 500.
  if (rc != SQLITE_OK)
    throw c_RequestError(rc == SQLITE_TOOBIG ? 413 : 500, "store: a value cannot be bound");
}

void BindValues(sqlite3_stmt* stmt, const std::vector<s_Value>& values)
{
  // SQLite numbers parameters from 1, so values[0] binds to the first "?".
  for (size_t i = 0; i < values.size(); ++i)
    BindValue(stmt, static_cast<int>(i) + 1, values[i]);
}
}  // namespace WzServe
