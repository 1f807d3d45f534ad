// The tree of a filter text. The parser (FilterParser.h) builds it from the
// text alone; binding resolves column names against a table definition and
// reads every literal by the type of the column it meets, so that a store
// can turn the tree into its own parameterised query without looking at the
// text again.
#pragma once

#include "ServerValue.h"

#include <memory>
#include <string>
#include <vector>

namespace WzServe
{
struct s_FilterOperand
{
  enum e_Kind
  {
    e_Column,  // a column name
    e_String,  // a quoted string literal
    e_Number,  // a number literal
    e_Null     // NULL
  };
  e_Kind kind = e_Null;
  std::string text;     // the name, the string's content or the number's text
  size_t position = 0;  // where it starts in the filter text, counting from 1
  // Filled by binding: the column index (e_Column), or the literal's value
  // read for the column it meets (other kinds).
  int column = -1;
  s_Value value;

  bool IsColumn() const { return kind == e_Column; }
};

class c_FilterNode
{
public:
  enum e_Kind
  {
    e_And,        // children, all hold
    e_Or,         // children, one holds
    e_Not,        // one child
    e_Compare,    // left op right
    e_IsNull,     // left IS NULL
    e_IsNotNull,  // left IS NOT NULL
    e_Like,       // left LIKE right (right a string literal)
    e_NotLike,
    e_In,  // left IN (list)
    e_NotIn
  };
  enum e_Op
  {
    e_Eq,
    e_Ne,
    e_Lt,
    e_Le,
    e_Gt,
    e_Ge
  };

  e_Kind kind = e_And;
  e_Op op = e_Eq;
  size_t position = 0;
  std::vector<std::unique_ptr<c_FilterNode>> children;
  s_FilterOperand left;
  s_FilterOperand right;
  std::vector<s_FilterOperand> list;
};

// One sort key of an order-by text.
struct s_OrderKey
{
  int column = -1;
  bool descending = false;
};
}  // namespace WzServe
