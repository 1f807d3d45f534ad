// Parser: the choice of node for a range of tokens (precedence and grouping)
// and the nesting limit that keeps parsing, evaluating and deleting a tree
// within a fixed stack depth.
#include <wzdb/expr/Parser.h>

#include <wzdb/expr/Exception.h>
#include <wzdb/expr/Expression.h>
#include <wzdb/expr/FunctionNode.h>
#include <wzdb/expr/Node.h>

namespace ExprEval
{
// What one pass over a range finds at parenthesis depth 0 (-1: none).
struct Parser::s_RangeScan
{
  bool semicolon = false;
  std::int64_t firstOr = -1;
  std::int64_t firstAnd = -1;
  // How many of each operator of a run stand at depth 0 (+ and - infix only).
  std::int64_t orCount = 0;
  std::int64_t andCount = 0;
  std::int64_t addSubCount = 0;
  std::int64_t mulDivCount = 0;
  std::int64_t firstNot = -1;
  std::int64_t firstEqual = -1;
  std::int64_t lastComparison = -1;
  std::int64_t lastAddSub = -1;
  std::int64_t lastMulDiv = -1;
  std::int64_t lastPower = -1;
  std::int64_t firstSign = -1;
  std::int64_t firstOpen = -1;
};

// Counts the ranges open inside each other; leaving the scope closes them.
class Parser::c_DepthGuard
{
public:
  explicit c_DepthGuard(Parser& parser) : m_Parser(parser) {}
  ~c_DepthGuard() { m_Parser.m_Depth -= m_Levels; }
  c_DepthGuard(const c_DepthGuard&) = delete;
  c_DepthGuard& operator=(const c_DepthGuard&) = delete;

  // One level deeper for the range that starts at token `first`.
  void Enter(std::int64_t first)
  {
    ++m_Levels;
    if (++m_Parser.m_Depth > MaxDepth)
      m_Parser.ThrowTooDeep(first);
  }

private:
  Parser& m_Parser;
  int m_Levels = 0;
};

namespace
{
template <class T, class... Args>
std::unique_ptr<Node> Build(Parser& parser, std::int64_t first, std::int64_t last,
                            std::int64_t split, Args... args)
{
  std::unique_ptr<Node> node(new T(parser.GetExpression(), args...));
  node->Parse(parser, first, last, split);
  return node;
}

bool FollowsSignableToken(Token::e_Kind previous)
{
  switch (previous)
  {
  case Token::e_Equal:
  case Token::e_Plus:
  case Token::e_Minus:
  case Token::e_Times:
  case Token::e_Divide:
  case Token::e_Power:
    return true;
  default:
    return false;
  }
}

BooleanNode::e_Operator ComparisonOperator(Token::e_Kind kind)
{
  switch (kind)
  {
  case Token::e_NotEqual: return BooleanNode::e_NotEqual;
  case Token::e_Less: return BooleanNode::e_Less;
  case Token::e_LessEqual: return BooleanNode::e_LessEqual;
  case Token::e_Greater: return BooleanNode::e_Greater;
  case Token::e_GreaterEqual: return BooleanNode::e_GreaterEqual;
  case Token::e_Is: return BooleanNode::e_Is;
  case Token::e_IsNot: return BooleanNode::e_IsNot;
  case Token::e_IsNull: return BooleanNode::e_IsNull;
  case Token::e_IsNotNull: return BooleanNode::e_IsNotNull;
  case Token::e_Like: return BooleanNode::e_Like;
  case Token::e_NotLike: return BooleanNode::e_NotLike;
  default: return BooleanNode::e_Intersect;
  }
}
}  // namespace

Parser::Parser(Expression* expression) : m_Expression(expression)
{
  if (!expression)
    throw NullPointerException("Parser::Parser");
}

Parser::~Parser() = default;

void Parser::ThrowSyntax(std::int64_t first, std::int64_t last) const
{
  const std::int64_t count = GetTokenCount();
  std::uint64_t start = Exception::NoPosition;
  std::uint64_t end = Exception::NoPosition;
  if (first >= 0 && first < count)
    start = GetToken(first).GetStart();
  if (last >= 0 && last < count)
    end = GetToken(last).GetEnd();
  SyntaxException e(start, end);
  // The tokens that do not fit, as written (cut after 40 bytes).
  if (start != Exception::NoPosition && start < m_Text.size())
  {
    size_t length = end != Exception::NoPosition && end >= start ? end - start + 1 : 1;
    std::string near = m_Text.substr(start, length);
    if (near.size() > 40)
      near = near.substr(0, 40) + "...";
    e.SetDescription("syntax error near \"" + near + "\"");
  }
  throw e;
}

void Parser::ThrowMissingOperand(std::int64_t first, std::int64_t last, std::int64_t split) const
{
  const std::int64_t count = GetTokenCount();
  if (split < 0 || split >= count || (split > first && split < last))
    ThrowSyntax(first, last);
  const Token& op = GetToken(split);
  std::string name = m_Text.substr(op.GetStart(), op.GetEnd() - op.GetStart() + 1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r' ||
                           name.back() == '\n'))
    name.pop_back();
  std::uint64_t start = first >= 0 && first < count ? GetToken(first).GetStart() : Exception::NoPosition;
  std::uint64_t end = last >= 0 && last < count ? GetToken(last).GetEnd() : Exception::NoPosition;
  SyntaxException e(start, end);
  e.SetDescription((split >= last ? "nothing after " : "nothing before ") + name);
  throw e;
}

void Parser::ThrowTooDeep(std::int64_t token) const
{
  const std::uint64_t at = GetToken(token).GetStart();
  SyntaxException e(at, GetToken(token).GetEnd());
  e.SetDescription("the expression is nested more than " + std::to_string(MaxDepth) +
                   " levels deep");
  throw e;
}

std::unique_ptr<Node> Parser::ParseAll()
{
  if (m_Tokens.empty())
    throw EmptyExpressionException();
  CheckParentheses();
  return ParseRange(0, GetTokenCount() - 1);
}

// Packs the kinds and pairs the parentheses of the token list.
void Parser::IndexTokens()
{
  m_Kinds.resize(m_Tokens.size());
  m_Match.assign(m_Tokens.size(), -1);
  std::vector<std::int64_t> open;
  for (size_t i = 0; i < m_Tokens.size(); ++i)
  {
    Token::e_Kind kind = m_Tokens[i].GetKind();
    m_Kinds[i] = static_cast<unsigned char>(kind);
    if (kind == Token::e_OpenParen)
      open.push_back(static_cast<std::int64_t>(i));
    else if (kind == Token::e_CloseParen && !open.empty())
    {
      m_Match[static_cast<size_t>(open.back())] = static_cast<std::int64_t>(i);
      open.pop_back();
    }
  }
}

// A closing parenthesis without partner, or openings left at the end
// (reported at the last token), raise UnmatchedParenthesisException. Every
// range the parser looks at afterwards is balanced, so its scans can step
// over parenthesised groups.
void Parser::CheckParentheses() const
{
  std::int64_t depth = 0;
  for (std::int64_t i = 0; i < GetTokenCount(); ++i)
  {
    Token::e_Kind kind = GetToken(i).GetKind();
    if (kind == Token::e_OpenParen)
      ++depth;
    else if (kind == Token::e_CloseParen && --depth < 0)
    {
      UnmatchedParenthesisException e(GetToken(i).GetStart(), GetToken(i).GetEnd());
      e.SetDescription("a closing parenthesis without an opening one");
      throw e;
    }
  }
  if (depth > 0)
  {
    const Token& last = m_Tokens.back();
    UnmatchedParenthesisException e(last.GetStart(), last.GetEnd());
    e.SetDescription(depth == 1 ? "an opening parenthesis is not closed by the end"
                                : std::to_string(depth) +
                                      " opening parentheses are not closed by the end");
    throw e;
  }
}

std::int64_t Parser::GetMatchingParenthesis(std::int64_t open, std::int64_t last) const
{
  std::int64_t close = open >= 0 && open < GetTokenCount() ? m_Match[static_cast<size_t>(open)] : -1;
  if (close < 0 || close > last)
  {
    const Token& token = GetToken(open >= 0 && open < GetTokenCount() ? open : GetTokenCount() - 1);
    throw UnmatchedParenthesisException(token.GetStart(), token.GetEnd());
  }
  return close;
}

void Parser::ScanRange(std::int64_t first, std::int64_t last, s_RangeScan& scan) const
{
  for (std::int64_t i = first; i <= last; ++i)
  {
    const Token::e_Kind kind = static_cast<Token::e_Kind>(m_Kinds[static_cast<size_t>(i)]);
    switch (kind)
    {
    case Token::e_OpenParen:
      if (scan.firstOpen < 0)
        scan.firstOpen = i;
      i = GetMatchingParenthesis(i, last);
      break;
    case Token::e_Semicolon: scan.semicolon = true; break;
    case Token::e_Or:
      if (scan.firstOr < 0)
        scan.firstOr = i;
      ++scan.orCount;
      break;
    case Token::e_And:
      if (scan.firstAnd < 0)
        scan.firstAnd = i;
      ++scan.andCount;
      break;
    case Token::e_Not:
      if (scan.firstNot < 0)
        scan.firstNot = i;
      break;
    case Token::e_Equal:
      if (scan.firstEqual < 0)
        scan.firstEqual = i;
      break;
    case Token::e_Plus:
    case Token::e_Minus:
      if (i == first ||
          FollowsSignableToken(static_cast<Token::e_Kind>(m_Kinds[static_cast<size_t>(i - 1)])))
      {
        if (scan.firstSign < 0)
          scan.firstSign = i;
      }
      else
      {
        scan.lastAddSub = i;
        ++scan.addSubCount;
      }
      break;
    case Token::e_Times:
    case Token::e_Divide:
      scan.lastMulDiv = i;
      ++scan.mulDivCount;
      break;
    case Token::e_Power: scan.lastPower = i; break;
    case Token::e_NotEqual:
    case Token::e_Less:
    case Token::e_LessEqual:
    case Token::e_Greater:
    case Token::e_GreaterEqual:
    case Token::e_Is:
    case Token::e_IsNot:
    case Token::e_IsNull:
    case Token::e_IsNotNull:
    case Token::e_Like:
    case Token::e_NotLike:
    case Token::e_Intersect: scan.lastComparison = i; break;
    default: break;
    }
  }
}

std::unique_ptr<Node> Parser::ParseRange(std::int64_t first, std::int64_t last)
{
  c_DepthGuard depth(*this);
  depth.Enter(first);
  for (;;)
  {
    if (last < first)
      throw SyntaxException();
    s_RangeScan scan;
    ScanRange(first, last, scan);

    if (scan.semicolon)
      return Build<MultiNode>(*this, first, last, 0);
    if (scan.firstOr >= 0)
    {
      if (scan.orCount > 1)
        return ParseRightRun(first, last, Token::e_Or);
      return Build<LogicalNode>(*this, first, last, scan.firstOr, LogicalNode::e_Or);
    }
    if (scan.firstAnd >= 0)
    {
      if (scan.andCount > 1)
        return ParseRightRun(first, last, Token::e_And);
      return Build<LogicalNode>(*this, first, last, scan.firstAnd, LogicalNode::e_And);
    }
    if (scan.firstNot >= 0)
      return Build<LogicalNode>(*this, first, last, scan.firstNot, LogicalNode::e_Not);
    if (scan.firstEqual >= 0)
      return Build<BooleanNode>(*this, first, last, scan.firstEqual, BooleanNode::e_Equal);
    if (scan.lastComparison >= 0)
      return Build<BooleanNode>(*this, first, last, scan.lastComparison,
                                ComparisonOperator(GetToken(scan.lastComparison).GetKind()));
    if (scan.addSubCount > 1 || scan.mulDivCount > 1)
    {
      if (scan.addSubCount > 1)
        return ParseLeftRun(first, last, true);
      if (scan.lastAddSub < 0)
        return ParseLeftRun(first, last, false);
    }
    if (scan.lastAddSub >= 0)
    {
      if (GetToken(scan.lastAddSub).GetKind() == Token::e_Plus)
        return Build<AddNode>(*this, first, last, scan.lastAddSub);
      return Build<SubtractNode>(*this, first, last, scan.lastAddSub);
    }
    if (scan.lastMulDiv >= 0)
    {
      if (GetToken(scan.lastMulDiv).GetKind() == Token::e_Times)
        return Build<MultiplyNode>(*this, first, last, scan.lastMulDiv);
      return Build<DivideNode>(*this, first, last, scan.lastMulDiv);
    }
    if (scan.firstSign == first)
    {
      if (GetToken(first).GetKind() == Token::e_Minus)
        return Build<NegateNode>(*this, first, last, first);
      ++first;  // a leading + changes nothing
      depth.Enter(first);
      continue;
    }
    if (scan.lastPower >= 0)
      return Build<ExponentNode>(*this, first, last, scan.lastPower);
    if (scan.firstSign >= 0)
      ThrowSyntaxAt(scan.firstSign);
    if (GetToken(first).GetKind() == Token::e_OpenParen)
    {
      std::int64_t close = GetMatchingParenthesis(first, last);
      if (close != last || close == first + 1)
        ThrowSyntax(first, close);
      ++first;
      --last;
      depth.Enter(first);
      continue;
    }
    if (scan.firstOpen == first + 1)
      return NewFunctionCall(first, last, scan);
    if (first != last)
    {
      // The first token that does not belong: the one after the range, or
      // the surplus tokens when the range ends the text.
      if (last + 1 < GetTokenCount())
        ThrowSyntaxAt(last + 1);
      ThrowSyntax(first + 1, last);
    }
    if (GetToken(first).GetKind() == Token::e_Identifier)
      return Build<VariableNode>(*this, first, last, 0);
    return Build<ValueNode>(*this, first, last, 0);
  }
}

// The positions of the run's operators at depth 0 of the range: and / or
// (`kind`), or the infix + and - (`kind` e_Plus), or * and / (e_Times).
std::vector<std::int64_t> Parser::RunSplits(std::int64_t first, std::int64_t last,
                                            Token::e_Kind kind) const
{
  std::vector<std::int64_t> splits;
  for (std::int64_t i = first; i <= last; ++i)
  {
    const Token::e_Kind k = static_cast<Token::e_Kind>(m_Kinds[static_cast<size_t>(i)]);
    if (k == Token::e_OpenParen)
      i = GetMatchingParenthesis(i, last);
    else if (kind == Token::e_Plus)
    {
      if ((k == Token::e_Plus || k == Token::e_Minus) && i != first &&
          !FollowsSignableToken(static_cast<Token::e_Kind>(m_Kinds[static_cast<size_t>(i - 1)])))
        splits.push_back(i);
    }
    else if (kind == Token::e_Times)
    {
      if (k == Token::e_Times || k == Token::e_Divide)
        splits.push_back(i);
    }
    else if (k == kind)
      splits.push_back(i);
  }
  return splits;
}

// Links operands[0..n] with the n nodes into one run and lists the run in its
// top node. Nothing here throws once the lists are made (the top's list has
// its room already), so a run is never left half linked: a half-linked run
// would be freed by deep recursion.
std::unique_ptr<Node> Parser::LinkRun(std::vector<std::unique_ptr<Node>>& operands,
                                      std::vector<std::unique_ptr<BinaryNode>>& nodes,
                                      bool toTheRight)
{
  const size_t n = nodes.size();
  // The run's nodes from its top down, in the order of their links.
  std::vector<BinaryNode*> order(n);
  for (size_t j = 0; j < n; ++j)
    order[j] = (toTheRight ? nodes[j] : nodes[n - 1 - j]).get();
  if (toTheRight)
  {
    // or(a, or(b, c)): node j holds operand j and node j + 1.
    for (size_t j = n; j-- > 0;)
    {
      nodes[j]->m_Left = std::move(operands[j]);
      nodes[j]->m_Right = j + 1 < n ? std::unique_ptr<Node>(nodes[j + 1].release())
                                    : std::move(operands[n]);
    }
  }
  else
  {
    // -(+(a, b), c): node j holds node j - 1 (or operand 0) and operand j + 1.
    for (size_t j = 0; j < n; ++j)
    {
      nodes[j]->m_Left =
          j > 0 ? std::unique_ptr<Node>(nodes[j - 1].release()) : std::move(operands[0]);
      nodes[j]->m_Right = std::move(operands[j + 1]);
    }
  }
  BinaryNode* top = order[0];
  top->m_Chain.assign(order.begin() + 1, order.end());
  return std::unique_ptr<Node>((toTheRight ? nodes[0] : nodes[n - 1]).release());
}

// a or b or c (and likewise and): the nodes the nested parse would make,
// or(a, or(b, c)), with the same checks in the same order and so the same
// errors, but made in a loop at one level of nesting.
std::unique_ptr<Node> Parser::ParseRightRun(std::int64_t first, std::int64_t last,
                                            Token::e_Kind kind)
{
  const std::vector<std::int64_t> splits = RunSplits(first, last, kind);
  std::vector<std::unique_ptr<Node>> operands;
  operands.reserve(splits.size() + 1);
  std::int64_t start = first;
  for (std::int64_t split : splits)
  {
    if (!(start < split && split < last))
      ThrowMissingOperand(start, last, split);
    operands.push_back(ParseRange(start, split - 1));
    start = split + 1;
  }
  operands.push_back(ParseRange(start, last));

  const LogicalNode::e_Operator op = kind == Token::e_Or ? LogicalNode::e_Or : LogicalNode::e_And;
  std::vector<std::unique_ptr<BinaryNode>> nodes;
  nodes.reserve(splits.size());
  for (size_t j = 0; j < splits.size(); ++j)
    nodes.emplace_back(new LogicalNode(m_Expression, op));
  nodes.front()->m_Chain.reserve(splits.size() - 1);
  return LinkRun(operands, nodes, true);
}

// a + b - c (and likewise * /): the nodes the nested parse would make,
// -(+(a, b), c), with the same checks in the same order (every node's from
// the outside in, then the operands from left to right), made in a loop at
// one level of nesting.
std::unique_ptr<Node> Parser::ParseLeftRun(std::int64_t first, std::int64_t last, bool addSub)
{
  const std::vector<std::int64_t> splits =
      RunSplits(first, last, addSub ? Token::e_Plus : Token::e_Times);
  for (size_t j = splits.size(); j-- > 0;)
  {
    const std::int64_t end = j + 1 < splits.size() ? splits[j + 1] - 1 : last;
    if (!(first < splits[j] && splits[j] < end))
      ThrowMissingOperand(first, end, splits[j]);
  }
  std::vector<std::unique_ptr<Node>> operands;
  operands.reserve(splits.size() + 1);
  operands.push_back(ParseRange(first, splits[0] - 1));
  for (size_t j = 0; j < splits.size(); ++j)
  {
    const std::int64_t end = j + 1 < splits.size() ? splits[j + 1] - 1 : last;
    operands.push_back(ParseRange(splits[j] + 1, end));
  }

  std::vector<std::unique_ptr<BinaryNode>> nodes;
  nodes.reserve(splits.size());
  for (std::int64_t split : splits)
  {
    switch (GetToken(split).GetKind())
    {
    case Token::e_Plus: nodes.emplace_back(new AddNode(m_Expression)); break;
    case Token::e_Minus: nodes.emplace_back(new SubtractNode(m_Expression)); break;
    case Token::e_Times: nodes.emplace_back(new MultiplyNode(m_Expression)); break;
    default: nodes.emplace_back(new DivideNode(m_Expression)); break;
    }
  }
  nodes.back()->m_Chain.reserve(splits.size() - 1);
  return LinkRun(operands, nodes, false);
}

// name ( ... ): the node comes from the function list and parses the
// parentheses with their content.
std::unique_ptr<Node> Parser::NewFunctionCall(std::int64_t first, std::int64_t last,
                                              const s_RangeScan& scan)
{
  if (GetMatchingParenthesis(scan.firstOpen, last) != last)
    ThrowSyntax(first, last);
  const Token& name = GetToken(first);
  FunctionList* functions = m_Expression->GetFunctionList();
  if (!functions)
  {
    NoFunctionListException e(name.GetStart(), name.GetEnd());
    e.SetDescription("cannot call " + name.GetText() + ": no functions can be called here");
    throw e;
  }
  std::unique_ptr<Node> node(functions->Create(name.GetText(), m_Expression));
  if (!node)
  {
    NotFoundException e(name.GetText(), name.GetStart(), name.GetEnd());
    e.SetDescription("unknown function " + name.GetText());
    throw e;
  }
  node->Parse(*this, scan.firstOpen, last, 0);
  return node;
}
}  // namespace ExprEval
