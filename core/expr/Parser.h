// Parser: turns an expression text into tokens and the tokens into a node
// tree. One parser serves one call of Expression::Parse and is then dropped;
// the nodes call back into it to parse their operands.
#pragma once

#include <wzdb/expr/Token.h>
#include <wzdb/platform/WzExport.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ExprEval
{
class BinaryNode;
class Expression;
class Node;

class WZDB_API Parser
{
public:
  // How many ranges may be open inside each other while parsing (every
  // operator, parenthesis pair, sign and function argument opens one; a run
  // of and, of or, of + and -, or of * and / at one level opens one for all
  // its terms). Evaluating and deleting a tree therefore stay within a
  // small, fixed stack, whatever the number of terms in a run. A text nested
  // deeper raises SyntaxException at the first token of the range beyond the
  // limit.
  static constexpr int MaxDepth = 1000;

  // `expression` (not owned) receives the nodes and provides the value list,
  // function list and variable callback; null raises NullPointerException.
  explicit Parser(Expression* expression);
  ~Parser();
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // Replaces the token list with the tokens of `text`. An empty text raises
  // EmptyExpressionException, a character that starts no token or an
  // unterminated text literal UnknownTokenException.
  void Tokenize(const std::string& text);
  // The tree of all tokens, owned by the caller. No tokens raise
  // EmptyExpressionException; every other failure raises the exception that
  // describes it, and nothing is left allocated.
  std::unique_ptr<Node> ParseAll();
  // The node for tokens first..last (inclusive), owned by the caller.
  std::unique_ptr<Node> ParseRange(std::int64_t first, std::int64_t last);

  Expression* GetExpression() const { return m_Expression; }
  const std::string& GetText() const { return m_Text; }
  std::int64_t GetTokenCount() const { return static_cast<std::int64_t>(m_Tokens.size()); }
  // Token i, 0 <= i < GetTokenCount().
  const Token& GetToken(std::int64_t i) const { return m_Tokens[static_cast<size_t>(i)]; }
  // The closing parenthesis that matches the opening one at `open`, which
  // must lie at or before `last`; else UnmatchedParenthesisException.
  std::int64_t GetMatchingParenthesis(std::int64_t open, std::int64_t last) const;

  // Exceptions positioned from the start of token `first` to the end of
  // token `last`.
  [[noreturn]] void ThrowSyntax(std::int64_t first, std::int64_t last) const;
  [[noreturn]] void ThrowSyntaxAt(std::int64_t token) const { ThrowSyntax(token, token); }
  // The SyntaxException of a range nested beyond MaxDepth, at its first token.
  [[noreturn]] void ThrowTooDeep(std::int64_t token) const;
  // The SyntaxException of an operator at `split` with nothing on one side,
  // positioned over first..last like ThrowSyntax, saying which side.
  [[noreturn]] void ThrowMissingOperand(std::int64_t first, std::int64_t last,
                                        std::int64_t split) const;

private:
  struct s_RangeScan;
  class c_DepthGuard;

  void Scan(const std::string& text);
  void IndexTokens();
  void CheckParentheses() const;
  void ScanRange(std::int64_t first, std::int64_t last, s_RangeScan& scan) const;
  std::unique_ptr<Node> NewFunctionCall(std::int64_t first, std::int64_t last,
                                        const s_RangeScan& scan);
  std::vector<std::int64_t> RunSplits(std::int64_t first, std::int64_t last,
                                      Token::e_Kind kind) const;
  std::unique_ptr<Node> ParseRightRun(std::int64_t first, std::int64_t last, Token::e_Kind kind);
  std::unique_ptr<Node> ParseLeftRun(std::int64_t first, std::int64_t last, bool addSub);
  static std::unique_ptr<Node> LinkRun(std::vector<std::unique_ptr<Node>>& operands,
                                       std::vector<std::unique_ptr<BinaryNode>>& nodes,
                                       bool toTheRight);
  void AddNumber(const std::string& text, size_t& pos);
  void AddTextLiteral(const std::string& text, size_t& pos);
  void AddWord(const std::string& text, size_t& pos);

  Expression* m_Expression;
  std::string m_Text;
  std::vector<Token> m_Tokens;
  // The token kinds packed tightly, for the scans that each level repeats.
  std::vector<unsigned char> m_Kinds;
  std::vector<std::int64_t> m_Match;
  int m_Depth = 0;
};
}  // namespace ExprEval
