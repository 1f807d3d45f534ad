// Token: one lexical unit of an expression text, with its kind, the
// identifier text or literal value it carries and its character positions.
#pragma once

#include <wzdb/schema/c_WzDbValue.h>

#include <cstdint>
#include <string>

namespace ExprEval
{
class Token
{
public:
  // The kinds in the order the parser's precedence tests rely on.
  enum e_Kind : int
  {
    e_OpenParen = 1,
    e_CloseParen = 2,
    e_Equal = 3,
    e_Plus = 4,
    e_Minus = 5,
    e_Times = 6,
    e_NotEqual = 7,
    e_Less = 8,
    e_LessEqual = 9,
    e_Greater = 10,
    e_GreaterEqual = 11,
    e_Divide = 12,
    e_Power = 13,
    e_Reference = 14,
    e_Comma = 15,
    e_Semicolon = 16,
    e_And = 17,
    e_Or = 18,
    e_Not = 19,
    e_Is = 20,
    e_IsNot = 21,
    e_IsNull = 22,
    e_IsNotNull = 23,
    e_Like = 24,
    e_NotLike = 25,
    e_Intersect = 26,
    e_Identifier = 27,
    e_Literal = 28
  };

  Token(e_Kind kind, std::uint64_t start, std::uint64_t end) : m_Kind(kind), m_Start(start), m_End(end)
  {
  }

  e_Kind GetKind() const { return m_Kind; }
  // The identifier as written; empty for every other kind.
  const std::string& GetText() const { return m_Text; }
  void SetText(const std::string& text) { m_Text = text; }
  // The literal's value; null for every other kind.
  const c_WzDbValue& GetValue() const { return m_Value; }
  c_WzDbValue& GetValue() { return m_Value; }
  // First character (0-based); last character for symbols, literals and
  // identifiers, the position just after the phrase for keywords.
  std::uint64_t GetStart() const { return m_Start; }
  std::uint64_t GetEnd() const { return m_End; }

private:
  e_Kind m_Kind;
  std::string m_Text;
  c_WzDbValue m_Value;
  std::uint64_t m_Start;
  std::uint64_t m_End;
};
}  // namespace ExprEval
