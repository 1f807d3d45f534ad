// The filter grammar: a lexer over the text, a recursive-descent parser that
// builds the tree, and the binding of the tree to a table definition.
#include "FilterParser.h"

#include "DateTimeText.h"
#include "RequestError.h"
#include "ValueText.h"

#include <wzdb/platform/WzNumberText.h>

namespace WzServe
{
namespace
{
// ParseFilter checks this limit on the raw text before any token is read.
const size_t kMaxFilterBytes = 1 << 20;
// Deeper counts only NOT and parenthesis levels. A chain of AND or OR at one level adds no depth,
// however long it is.
const int kMaxDepth = 64;
// This is counted once per parser over the whole filter. Strings, numbers and NULL all count;
// column names do not.
const size_t kMaxLiterals = 10000;
// The check runs before each name is added, so 1000 names pass and the 1001st fails.
const size_t kMaxListNames = 1000;  // column lists and order-by texts
// The limit applies to the pattern's bytes after doubled quotes are folded. The binder checks it,
// not the parser.
const size_t kMaxLikePattern = 50000;  // what SQLite takes

// The parser reuses one token for every read; Next clears its text each time.
struct s_Token
{
  enum e_Kind
  {
    e_End,
    e_LParen,
    e_RParen,
    e_Comma,
    e_Op,       // text holds the operator
    e_String,   // text holds the content
    e_Number,   // text holds the number
    e_Word,     // a bare word (a keyword or a column name)
    e_Quoted    // a double-quoted name, text holds the name
  };
  e_Kind kind = e_End;
  std::string text;
  // This is the byte position of the token's first character, such as the opening quote of a
  // string. For e_End it is the text's size plus 1.
  size_t position = 0;  // from 1
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Any byte of 0x80 or more counts as a letter, so multi-byte UTF-8 names pass as bare words. No
// encoding check is made.
bool IsWordStart(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool IsWordPart(char c) { return IsWordStart(c) || IsDigit(c); }

// Only bare words match, so a double-quoted "AND" stays a column name.
bool IsKeyword(const s_Token& t, const char* keyword)
{
  return t.kind == s_Token::e_Word && EqualsIgnoringAsciiCase(t.text, keyword);
}

// These are the words refused as bare column names in an operand. ASC and DESC are not among them.
bool IsAnyKeyword(const std::string& word)
{
  for (const char* k : {"AND", "OR", "NOT", "IS", "NULL", "LIKE", "IN"})
    if (EqualsIgnoringAsciiCase(word, k))
      return true;
  return false;
}

// What a token looks like in a message.
std::string Describe(const s_Token& t)
{
  switch (t.kind)
  {
  case s_Token::e_End:
    return "end of text";
  case s_Token::e_String:
    return "string '" + t.text.substr(0, 30) + (t.text.size() > 30 ? "...'" : "'");
  case s_Token::e_Quoted:
    return "name \"" + t.text.substr(0, 30) + "\"";
  default:
    return "'" + t.text.substr(0, 30) + "'";
  }
}

// The lexer holds a view of the text, so the text must outlive it. m_Pos only moves forward, and
// every failure throws.
class c_Lexer
{
public:
  c_Lexer(std::string_view text, std::string_view what) : m_Text(text), m_What(what) {}

  [[noreturn]] void Fail(const std::string& problem, size_t position) const
  {
    ThrowBadRequest(std::string(m_What) + ": " + problem + " at position " +
                    std::to_string(position));
  }

  // Reads the next token into `t`.
  void Next(s_Token& t)
  {
    while (m_Pos < m_Text.size() && IsBlank(m_Text[m_Pos]))
      ++m_Pos;
    t.text.clear();
    // The position is set before the end test, so an error at the end of the text reports the size
    // plus 1.
    t.position = m_Pos + 1;
    if (m_Pos >= m_Text.size())
    {
      t.kind = s_Token::e_End;
      return;
    }
    const char c = m_Text[m_Pos];
    if (c == '(' || c == ')' || c == ',')
    {
      t.kind = c == '(' ? s_Token::e_LParen : c == ')' ? s_Token::e_RParen : s_Token::e_Comma;
      t.text = c;
      ++m_Pos;
      return;
    }
    // Only "<>", "<=", ">=" and "!=" join into one token. "==" becomes two '=' tokens, and the
    // parser then fails on the second one where it expects an operand.
    if (c == '=' || c == '<' || c == '>' || c == '!')
    {
      t.kind = s_Token::e_Op;
      t.text = c;
      ++m_Pos;
      if (m_Pos < m_Text.size())
      {
        const char d = m_Text[m_Pos];
        if ((c == '<' && (d == '>' || d == '=')) || (c == '>' && d == '=') ||
            (c == '!' && d == '='))
        {
          t.text += d;
          ++m_Pos;
        }
      }
      // A lone '!' is the only single operator character that is refused.
      if (t.text == "!")
        Fail("'!' without '='", t.position);
      return;
    }
    // A doubled quote stands for one quote character, so 'it''s' reads as it's. There are no
    // backslash escapes. An empty string '' is allowed, but an empty quoted name is not.
    if (c == '\'' || c == '"')
    {
      t.kind = c == '\'' ? s_Token::e_String : s_Token::e_Quoted;
      ++m_Pos;
      for (;;)
      {
        if (m_Pos >= m_Text.size())
          Fail(c == '\'' ? "string without its closing quote" : "name without its closing quote",
               t.position);
        const char d = m_Text[m_Pos++];
        if (d == c)
        {
          // Only a second quote right after the closing one is an escape; any other character ends
          // the token.
          if (m_Pos < m_Text.size() && m_Text[m_Pos] == c)
          {
            t.text += c;
            ++m_Pos;
            continue;
          }
          break;
        }
        t.text += d;
      }
      if (t.kind == s_Token::e_Quoted && t.text.empty())
        Fail("empty quoted name", t.position);
      return;
    }
    // A sign always starts a number, because the grammar has no arithmetic. "a-1" lexes as the
    // word a and the number -1, and "-x" fails as a sign without a number.
    if (IsDigit(c) || c == '.' || c == '-' || c == '+')
    {
      ReadNumber(t);
      return;
    }
    if (IsWordStart(c))
    {
      t.kind = s_Token::e_Word;
      while (m_Pos < m_Text.size() && IsWordPart(m_Text[m_Pos]))
        t.text += m_Text[m_Pos++];
      return;
    }
    Fail(c == '\0' ? std::string("unexpected NUL character")
                   : "unexpected character '" + std::string(1, c) + "'",
         t.position);
  }

private:
  // Worked example: "-.5e3" takes the sign, no integer digits, a point with one fraction digit (so
  // digits is 1), then exponent 3. "5." fails for its point, "1e" for its exponent, and "12ab" or
  // "1.2.3" for running into other characters.
  void ReadNumber(s_Token& t)
  {
    t.kind = s_Token::e_Number;
    const size_t start = m_Pos;
    if (m_Text[m_Pos] == '-' || m_Text[m_Pos] == '+')
      ++m_Pos;
    size_t digits = 0;
    while (m_Pos < m_Text.size() && IsDigit(m_Text[m_Pos]))
      ++m_Pos, ++digits;
    if (m_Pos < m_Text.size() && m_Text[m_Pos] == '.')
    {
      ++m_Pos;
      size_t fraction = 0;
      while (m_Pos < m_Text.size() && IsDigit(m_Text[m_Pos]))
        ++m_Pos, ++fraction;
      if (fraction == 0)
        Fail("a number needs digits after its point", t.position);
      digits += fraction;
    }
    if (digits == 0)
      Fail("a sign or point without a number", t.position);
    if (m_Pos < m_Text.size() && (m_Text[m_Pos] == 'e' || m_Text[m_Pos] == 'E'))
    {
      ++m_Pos;
      if (m_Pos < m_Text.size() && (m_Text[m_Pos] == '-' || m_Text[m_Pos] == '+'))
        ++m_Pos;
      size_t exponent = 0;
      while (m_Pos < m_Text.size() && IsDigit(m_Text[m_Pos]))
        ++m_Pos, ++exponent;
      if (exponent == 0)
        Fail("a number's exponent needs digits", t.position);
    }
    if (m_Pos < m_Text.size() && (IsWordPart(m_Text[m_Pos]) || m_Text[m_Pos] == '.'))
      Fail("a number runs into other characters", t.position);
    // The text keeps its sign, point and exponent as written. The binder converts it later, by the
    // column the number meets.
    t.text.assign(m_Text.data() + start, m_Pos - start);
  }

  std::string_view m_Text;
  std::string_view m_What;
  size_t m_Pos = 0;
};

// The parser reads one token ahead into m_Token, and the constructor loads the first one. The
// precedence runs from OR (lowest) through AND to NOT and parentheses, then predicates.
class c_Parser
{
public:
  c_Parser(std::string_view text, std::string_view what) : m_Lexer(text, what) { Advance(); }

  // A text of blanks only yields a null tree. Otherwise every token must be used, so "a=1 b=2"
  // fails at b.
  std::unique_ptr<c_FilterNode> ParseAll()
  {
    if (m_Token.kind == s_Token::e_End)
      return nullptr;
    std::unique_ptr<c_FilterNode> root = ParseOr(0);
    if (m_Token.kind != s_Token::e_End)
      Unexpected("AND, OR or the end of the filter");
    return root;
  }

private:
  void Advance() { m_Lexer.Next(m_Token); }

  [[noreturn]] void Unexpected(const std::string& expected)
  {
    m_Lexer.Fail("expected " + expected + ", found " + Describe(m_Token), m_Token.position);
  }

  // This throws once a NOT or parenthesis level would go past kMaxDepth.
  void Deeper(int depth)
  {
    if (depth > kMaxDepth)
      m_Lexer.Fail("nested more than " + std::to_string(kMaxDepth) + " levels",
                   m_Token.position);
  }

  // A run of ORs becomes one flat node. "a=1 OR b=2 OR c=3" gives one e_Or with three children,
  // and a lone operand comes back unwrapped.
  std::unique_ptr<c_FilterNode> ParseOr(int depth)
  {
    std::unique_ptr<c_FilterNode> first = ParseAnd(depth);
    if (!IsKeyword(m_Token, "OR"))
      return first;
    auto node = std::make_unique<c_FilterNode>();
    node->kind = c_FilterNode::e_Or;
    // The node's position is that of its first child.
    node->position = first->position;
    node->children.push_back(std::move(first));
    while (IsKeyword(m_Token, "OR"))
    {
      Advance();
      node->children.push_back(ParseAnd(depth));
    }
    return node;
  }

  std::unique_ptr<c_FilterNode> ParseAnd(int depth)
  {
    std::unique_ptr<c_FilterNode> first = ParseNot(depth);
    if (!IsKeyword(m_Token, "AND"))
      return first;
    auto node = std::make_unique<c_FilterNode>();
    node->kind = c_FilterNode::e_And;
    node->position = first->position;
    node->children.push_back(std::move(first));
    while (IsKeyword(m_Token, "AND"))
    {
      Advance();
      node->children.push_back(ParseNot(depth));
    }
    return node;
  }

  // Parentheses make no node of their own, so "(a=1)" parses the same as "a=1". "NOT NOT x" nests
  // two e_Not nodes, each one level deeper.
  std::unique_ptr<c_FilterNode> ParseNot(int depth)
  {
    if (IsKeyword(m_Token, "NOT"))
    {
      Deeper(depth + 1);
      auto node = std::make_unique<c_FilterNode>();
      node->kind = c_FilterNode::e_Not;
      node->position = m_Token.position;
      Advance();
      node->children.push_back(ParseNot(depth + 1));
      return node;
    }
    if (m_Token.kind == s_Token::e_LParen)
    {
      Deeper(depth + 1);
      Advance();
      std::unique_ptr<c_FilterNode> inner = ParseOr(depth + 1);
      if (m_Token.kind != s_Token::e_RParen)
        Unexpected("')'");
      Advance();
      return inner;
    }
    return ParsePredicate();
  }

  // With literalOnly set, used for LIKE patterns and IN items, column names are refused but NULL
  // is still taken. The token's text is moved out, which is safe because Advance overwrites it.
  s_FilterOperand ReadOperand(bool literalOnly)
  {
    s_FilterOperand operand;
    operand.position = m_Token.position;
    switch (m_Token.kind)
    {
    case s_Token::e_String:
      operand.kind = s_FilterOperand::e_String;
      break;
    case s_Token::e_Number:
      operand.kind = s_FilterOperand::e_Number;
      break;
    case s_Token::e_Quoted:
      if (literalOnly)
        Unexpected("a literal");
      operand.kind = s_FilterOperand::e_Column;
      break;
    case s_Token::e_Word:
      if (IsKeyword(m_Token, "NULL"))
      {
        operand.kind = s_FilterOperand::e_Null;
        break;
      }
      if (literalOnly || IsAnyKeyword(m_Token.text))
        Unexpected(literalOnly ? "a literal" : "a column name or a literal");
      operand.kind = s_FilterOperand::e_Column;
      break;
    default:
      Unexpected(literalOnly ? "a literal" : "a column name or a literal");
    }
    // NULL counts here too, since only column operands are exempt.
    if (operand.kind != s_FilterOperand::e_Column && ++m_Literals > kMaxLiterals)
      m_Lexer.Fail("more than " + std::to_string(kMaxLiterals) + " literals", m_Token.position);
    operand.text = std::move(m_Token.text);
    Advance();
    return operand;
  }

  // Either side may be a literal or a column, so "1 = 1" and "'x' LIKE 'y'" parse. The binder then
  // reads each side.
  std::unique_ptr<c_FilterNode> ParsePredicate()
  {
    auto node = std::make_unique<c_FilterNode>();
    node->position = m_Token.position;
    node->left = ReadOperand(false);

    if (m_Token.kind == s_Token::e_Op)
    {
      static const struct
      {
        const char* text;
        c_FilterNode::e_Op op;
      } kOps[] = {{"=", c_FilterNode::e_Eq},  {"<>", c_FilterNode::e_Ne},
                  {"!=", c_FilterNode::e_Ne}, {"<", c_FilterNode::e_Lt},
                  {"<=", c_FilterNode::e_Le}, {">", c_FilterNode::e_Gt},
                  {">=", c_FilterNode::e_Ge}};
      // The lexer emits only the seven operators in this table, so every e_Op token finds its
      // entry.
      for (const auto& k : kOps)
        if (m_Token.text == k.text)
          node->op = k.op;
      node->kind = c_FilterNode::e_Compare;
      Advance();
      node->right = ReadOperand(false);
      return node;
    }
    // After IS, only NULL or NOT NULL may follow, and node->right stays unset.
    if (IsKeyword(m_Token, "IS"))
    {
      Advance();
      node->kind = c_FilterNode::e_IsNull;
      if (IsKeyword(m_Token, "NOT"))
      {
        node->kind = c_FilterNode::e_IsNotNull;
        Advance();
      }
      if (!IsKeyword(m_Token, "NULL"))
        Unexpected("NULL after IS");
      Advance();
      return node;
    }
    // NOT after an operand may only come before LIKE or IN, so "x NOT = 1" is refused.
    bool negated = false;
    if (IsKeyword(m_Token, "NOT"))
    {
      negated = true;
      Advance();
      if (!IsKeyword(m_Token, "LIKE") && !IsKeyword(m_Token, "IN"))
        Unexpected("LIKE or IN after NOT");
    }
    if (IsKeyword(m_Token, "LIKE"))
    {
      node->kind = negated ? c_FilterNode::e_NotLike : c_FilterNode::e_Like;
      Advance();
      // The kind is checked before ReadOperand, so a NULL or number pattern gets this message
      // rather than a general one.
      if (m_Token.kind != s_Token::e_String)
        Unexpected("a quoted pattern after LIKE");
      node->right = ReadOperand(true);
      return node;
    }
    if (IsKeyword(m_Token, "IN"))
    {
      node->kind = negated ? c_FilterNode::e_NotIn : c_FilterNode::e_In;
      Advance();
      if (m_Token.kind != s_Token::e_LParen)
        Unexpected("'(' after IN");
      Advance();
      // The list needs at least one item. Both "IN ()" and "IN (1,)" fail, because ReadOperand
      // then meets ')'.
      for (;;)
      {
        node->list.push_back(ReadOperand(true));
        if (m_Token.kind == s_Token::e_RParen)
          break;
        if (m_Token.kind != s_Token::e_Comma)
          Unexpected("',' or ')' in the IN list");
        Advance();
      }
      // This consumes the closing parenthesis.
      Advance();
      return node;
    }
    Unexpected("a comparison, IS, LIKE or IN");
  }

  c_Lexer m_Lexer;
  s_Token m_Token;
  size_t m_Literals = 0;
};

// Binding ------------------------------------------------------------------

class c_Binder
{
public:
  c_Binder(const c_TableDef& def, std::string_view what) : m_Def(def), m_What(what) {}

  // Recursion follows the tree, whose nesting the parser keeps within its depth limit. AND, OR and
  // NOT only pass the binding down to their children.
  void Bind(c_FilterNode& node)
  {
    switch (node.kind)
    {
    case c_FilterNode::e_And:
    case c_FilterNode::e_Or:
    case c_FilterNode::e_Not:
      for (auto& child : node.children)
        Bind(*child);
      return;
    case c_FilterNode::e_Compare:
      BindCompare(node);
      return;
    case c_FilterNode::e_IsNull:
    case c_FilterNode::e_IsNotNull:
      // IS NULL is the only test that accepts a geometry column. A literal on the left, as in "1
      // IS NULL", is read plainly.
      Resolve(node.left, true);
      if (!node.left.IsColumn())
        ReadPlain(node.left);
      return;
    case c_FilterNode::e_Like:
    case c_FilterNode::e_NotLike:
      Resolve(node.left, false);
      if (node.left.IsColumn())
      {
        // A column on the left must be of text type. A literal on the left is allowed and read
        // plainly.
        if (!IsTextType(m_Def.columns[node.left.column].type))
          Fail("LIKE needs a text column, \"" + m_Def.columns[node.left.column].name +
                   "\" is of type " + ColumnTypeName(m_Def.columns[node.left.column].type),
               node.left.position);
      }
      else
      {
        ReadPlain(node.left);
      }
      if (node.right.text.size() > kMaxLikePattern)
        Fail("a LIKE pattern is longer than " + std::to_string(kMaxLikePattern) + " bytes",
             node.right.position);
      // The pattern is always a string token here, so it is read as text.
      ReadPlain(node.right);
      return;
    case c_FilterNode::e_In:
    case c_FilterNode::e_NotIn:
      Resolve(node.left, false);
      if (!node.left.IsColumn())
        ReadPlain(node.left);
      for (s_FilterOperand& item : node.list)
      {
        // Each item is read by the type of the left-hand column. NULL items, and all items when
        // the left side is a literal, are read plainly.
        if (node.left.IsColumn() && item.kind != s_FilterOperand::e_Null)
          ReadFor(item, m_Def.columns[node.left.column]);
        else
          ReadPlain(item);
      }
      return;
    }
  }

private:
  [[noreturn]] void Fail(const std::string& problem, size_t position) const
  {
    ThrowBadRequest(std::string(m_What) + ": " + problem + " at position " +
                    std::to_string(position));
  }

  // Resolves a column operand; geometry columns only where `geometryOk`.
  void Resolve(s_FilterOperand& operand, bool geometryOk)
  {
    if (!operand.IsColumn())
      return;
    operand.column = m_Def.FindColumn(operand.text);
    if (operand.column < 0)
      Fail("unknown column \"" + operand.text + "\"", operand.position);
    if (!geometryOk && m_Def.columns[operand.column].type == e_TypeGeometry)
      Fail("geometry column \"" + operand.text +
               "\" can only be tested with IS NULL; use the envelope or geometry of the query",
           operand.position);
  }

  // A literal that meets no column: strings as text, numbers as numbers.
  void ReadPlain(s_FilterOperand& operand)
  {
    s_Value& v = operand.value;
    switch (operand.kind)
    {
    case s_FilterOperand::e_String:
      v.kind = s_Value::e_Text;
      v.bytes = operand.text;
      break;
    case s_FilterOperand::e_Number:
      ReadNumber(operand);
      break;
    case s_FilterOperand::e_Null:
      v.kind = s_Value::e_Null;
      break;
    case s_FilterOperand::e_Column:
      break;
    }
  }

  // Only text without '.', 'e' or 'E' is tried as an integer, so "42" gives Int64 42 and "1e3"
  // gives Double 1000. Integer text that ParseInt64 does not accept is then tried as a double.
  void ReadNumber(s_FilterOperand& operand)
  {
    s_Value& v = operand.value;
    bool integer = operand.text.find_first_of(".eE") == std::string::npos;
    if (integer && WzNumberText::ParseInt64(operand.text, v.i))
    {
      v.kind = s_Value::e_Int64;
      return;
    }
    if (!WzNumberText::ParseDouble(operand.text, v.d))
      Fail("number " + operand.text + " is out of range", operand.position);
    v.kind = s_Value::e_Double;
  }

  // A literal read by the type of the column it meets.
  void ReadFor(s_FilterOperand& operand, const s_ColumnDef& column)
  {
    s_Value& v = operand.value;
    const std::string& name = column.name;
    const int type = column.type;
    if (operand.kind == s_FilterOperand::e_Number)
    {
      if (IsTextType(type))
      {
        v.kind = s_Value::e_Text;
        v.bytes = operand.text;
        return;
      }
      if (type == e_TypeInt64 || type == e_TypeDouble)
      {
        ReadNumber(operand);
        return;
      }
      Fail("column \"" + name + "\" is of type " + ColumnTypeName(type) + ", not a number",
           operand.position);
    }
    // A string literal.
    switch (type)
    {
    case e_TypeTextU16:
    case e_TypeTextU8:
      v.kind = s_Value::e_Text;
      v.bytes = operand.text;
      return;
    // Messages show at most 40 bytes of the literal.
    case e_TypeDateTime:
      if (!ParseDateTimeText(operand.text, v.dateTime))
        Fail("'" + operand.text.substr(0, 40) + "' is not a date-time for column \"" + name + "\"",
             operand.position);
      v.kind = s_Value::e_DateTime;
      return;
    case e_TypeBlob:
      if (!ReadHexText(operand.text, v.bytes))
        Fail("'" + operand.text.substr(0, 40) + "' is not hexadecimal for blob column \"" + name +
                 "\"",
             operand.position);
      v.kind = s_Value::e_Blob;
      return;
    // A string that is not an integer falls through to the double reading. So '2.5' against an
    // Int64 column gives Double 2.5, and 'abc' fails with the number message.
    case e_TypeInt64:
      if (ReadInt64Text(operand.text, v.i))
      {
        v.kind = s_Value::e_Int64;
        return;
      }
      [[fallthrough]];
    case e_TypeDouble:
      if (!ReadDoubleText(operand.text, v.d))
        Fail("'" + operand.text.substr(0, 40) + "' is not a number for column \"" + name + "\"",
             operand.position);
      v.kind = s_Value::e_Double;
      return;
    // Every other column type fails here.
    default:
      Fail("column \"" + name + "\" cannot be compared", operand.position);
    }
  }

  // A column against a literal reads the literal by the column's type. Two columns only need
  // resolving, and two literals are read plainly.
  void BindCompare(c_FilterNode& node)
  {
    s_FilterOperand& a = node.left;
    s_FilterOperand& b = node.right;
    // col = NULL is col IS NULL, col <> NULL is col IS NOT NULL.
    if (a.kind == s_FilterOperand::e_Null || b.kind == s_FilterOperand::e_Null)
    {
      // The operator is checked before the rewrite, so "x < NULL" fails.
      if (node.op != c_FilterNode::e_Eq && node.op != c_FilterNode::e_Ne)
        Fail("NULL can only be compared with = or <>", node.position);
      node.kind = node.op == c_FilterNode::e_Eq ? c_FilterNode::e_IsNull
                                                : c_FilterNode::e_IsNotNull;
      // The swap leaves the non-NULL side in a, and b is then cleared. "NULL = NULL" keeps a as
      // NULL and reads it plainly. Resolve allows geometry here, so "geom = NULL" works like "geom
      // IS NULL".
      if (a.kind == s_FilterOperand::e_Null)
        std::swap(a, b);
      b = s_FilterOperand();
      Resolve(a, true);
      if (!a.IsColumn())
        ReadPlain(a);
      return;
    }
    Resolve(a, false);
    Resolve(b, false);
    if (a.IsColumn() && !b.IsColumn())
      ReadFor(b, m_Def.columns[a.column]);
    else if (b.IsColumn() && !a.IsColumn())
      ReadFor(a, m_Def.columns[b.column]);
    else if (!a.IsColumn())
    {
      ReadPlain(a);
      ReadPlain(b);
    }
  }

  const c_TableDef& m_Def;
  std::string_view m_What;
};

// Name lists ---------------------------------------------------------------

// A column name token of a list: a bare word or a quoted name.
int ListColumn(c_Lexer& lexer, const s_Token& t, const c_TableDef& def)
{
  if (t.kind != s_Token::e_Word && t.kind != s_Token::e_Quoted)
    lexer.Fail("expected a column name, found " + Describe(t), t.position);
  int column = def.FindColumn(t.text);
  if (column < 0)
    lexer.Fail("unknown column \"" + t.text + "\"", t.position);
  return column;
}
}  // namespace

// A text over the limit fails with no position in its message.
std::unique_ptr<c_FilterNode> ParseFilter(std::string_view text, std::string_view what)
{
  if (text.size() > kMaxFilterBytes)
    ThrowBadRequest(std::string(what) + ": longer than " + std::to_string(kMaxFilterBytes) +
                    " bytes");
  c_Parser parser(text, what);
  return parser.ParseAll();
}

void BindFilter(c_FilterNode& root, const c_TableDef& def, std::string_view what)
{
  c_Binder binder(def, what);
  binder.Bind(root);
}

// A blank text gives a null tree, and binding is skipped.
std::unique_ptr<c_FilterNode> ParseBoundFilter(std::string_view text, const c_TableDef& def,
                                               std::string_view what)
{
  std::unique_ptr<c_FilterNode> root = ParseFilter(text, what);
  if (root)
    BindFilter(*root, def, what);
  return root;
}

// The names are split by commas. A trailing comma fails with "expected a column name, found end of
// text", and repeated names are kept.
std::vector<int> ParseColumnList(std::string_view text, const c_TableDef& def,
                                 std::string_view what)
{
  std::vector<int> columns;
  c_Lexer lexer(text, what);
  s_Token t;
  lexer.Next(t);
  if (t.kind == s_Token::e_End)
    return columns;
  for (;;)
  {
    if (columns.size() == kMaxListNames)
      lexer.Fail("more than " + std::to_string(kMaxListNames) + " names", t.position);
    columns.push_back(ListColumn(lexer, t, def));
    lexer.Next(t);
    if (t.kind == s_Token::e_End)
      return columns;
    if (t.kind != s_Token::e_Comma)
      lexer.Fail("expected ',' or the end, found " + Describe(t), t.position);
    lexer.Next(t);
  }
}

// Each key is a column name with an optional ASC or DESC. Without one, the key keeps s_OrderKey's
// default direction. Geometry columns are refused as soon as they are named.
std::vector<s_OrderKey> ParseOrderBy(std::string_view text, const c_TableDef& def,
                                     std::string_view what)
{
  std::vector<s_OrderKey> keys;
  c_Lexer lexer(text, what);
  s_Token t;
  lexer.Next(t);
  if (t.kind == s_Token::e_End)
    return keys;
  for (;;)
  {
    if (keys.size() == kMaxListNames)
      lexer.Fail("more than " + std::to_string(kMaxListNames) + " names", t.position);
    s_OrderKey key;
    key.column = ListColumn(lexer, t, def);
    if (def.columns[key.column].type == e_TypeGeometry)
      lexer.Fail("geometry column \"" + def.columns[key.column].name + "\" cannot be a sort key",
                 t.position);
    lexer.Next(t);
    if (IsKeyword(t, "ASC") || IsKeyword(t, "DESC"))
    {
      key.descending = IsKeyword(t, "DESC");
      lexer.Next(t);
    }
    keys.push_back(key);
    if (t.kind == s_Token::e_End)
      return keys;
    if (t.kind != s_Token::e_Comma)
      lexer.Fail("expected ASC, DESC, ',' or the end, found " + Describe(t), t.position);
    lexer.Next(t);
  }
}
}  // namespace WzServe
