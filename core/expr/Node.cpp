// The node base and the operand nodes: constants, variables, unary minus,
// the two-sided base and statement lists.
#include <wzdb/expr/Node.h>

#include <wzdb/expr/Exception.h>
#include <wzdb/expr/Parser.h>
#include <wzdb/expr/ValueList.h>
#include <wzdb/expr/c_ExpVariableCallBack.h>

#include "internal/Operand.h"

#include <limits>

namespace ExprEval
{
namespace
{
// Whether token `i` is the integer literal 9223372036854775808 (2^63, one
// beyond the largest e_Int64), which a minus sign turns into the smallest.
bool IsLiteralTwoPower63(const Parser& parser, std::int64_t i)
{
  const Token& token = parser.GetToken(i);
  if (token.GetKind() != Token::e_Literal)
    return false;
  std::string digits = parser.GetText().substr(token.GetStart(),
                                               token.GetEnd() - token.GetStart() + 1);
  size_t nonZero = digits.find_first_not_of('0');
  return nonZero != std::string::npos && digits.compare(nonZero, std::string::npos,
                                                        "9223372036854775808") == 0;
}
}  // namespace

Node::Node(Expression* expression) : m_Expression(expression)
{
  if (!expression)
    throw NullPointerException("Node::Node");
}

Node::~Node() = default;

// --- ValueNode

ValueNode::ValueNode(Expression* expression) : Node(expression) {}
ValueNode::~ValueNode() = default;

c_WzDbValue& ValueNode::Compute()
{
  return m_Constant;
}

void ValueNode::Parse(Parser& parser, std::int64_t first, std::int64_t last, std::int64_t)
{
  if (first != last)
    parser.ThrowSyntax(first, last);
  m_Constant = parser.GetToken(first).GetValue();
}

void ValueNode::SetConstant(const c_WzDbValue& value)
{
  m_Constant = value;
}

// --- VariableNode

VariableNode::VariableNode(Expression* expression) : Node(expression) {}
VariableNode::~VariableNode() = default;

c_WzDbValue& VariableNode::Compute()
{
  return *m_Address;
}

// The callback is asked first; otherwise the value list, which gains the
// name (null, not constant) when it does not have it yet.
void VariableNode::Parse(Parser& parser, std::int64_t first, std::int64_t last, std::int64_t)
{
  const Token& token = parser.GetToken(first);
  if (first != last || token.GetKind() != Token::e_Identifier)
    parser.ThrowSyntax(first, last);
  const std::string& name = token.GetText();
  if (c_ExpVariableCallBack* callback = m_Expression->GetExpVariableCallBack())
  {
    if ((m_Address = callback->GetVariable(name)) != nullptr)
      return;
  }
  ValueList* values = m_Expression->GetValueList();
  if (!values)
  {
    NoValueListException e(token.GetStart(), token.GetEnd());
    e.SetDescription("unknown name " + name);
    throw e;
  }
  m_Address = values->GetAddress(name);
  if (!m_Address)
  {
    values->Add(name);
    m_Address = values->GetAddress(name);
  }
  if (!m_Address)
    throw NotFoundException(name, token.GetStart(), token.GetEnd());
}

// --- NegateNode

NegateNode::NegateNode(Expression* expression) : Node(expression) {}
NegateNode::~NegateNode() = default;

c_WzDbValue& NegateNode::Compute()
{
  const c_WzDbValue& operand = m_Operand->Evaluate();
  switch (operand.GetValueType())
  {
  case c_WzDbValue::e_Double: m_Value.SetDouble(-operand.GetDouble()); break;
  case c_WzDbValue::e_Int64: m_Value.SetInt64(WrapNegate(operand.GetInt64())); break;
  default: ThrowWrongType("a number after a minus sign", operand);
  }
  return m_Value;
}

void NegateNode::Parse(Parser& parser, std::int64_t first, std::int64_t last, std::int64_t split)
{
  if (split != first)
    parser.ThrowSyntax(first, last);
  if (first >= last)
    parser.ThrowMissingOperand(first, last, split);
  if (split + 1 == last && IsLiteralTwoPower63(parser, last))
  {
    // -9223372036854775808 is the smallest e_Int64, as written.
    std::unique_ptr<ValueNode> smallest(new ValueNode(m_Expression));
    smallest->SetConstant(c_WzDbValue(static_cast<long long>(std::numeric_limits<std::int64_t>::min())));
    m_Operand = std::move(smallest);
    return;
  }
  m_Operand = parser.ParseRange(split + 1, last);
}

// --- BinaryNode

BinaryNode::BinaryNode(Expression* expression) : Node(expression) {}

BinaryNode::~BinaryNode()
{
  if (m_Chain.empty())
    return;
  // The nodes of a run are taken off their links one by one and freed in a
  // loop, each holding only its own operands by then, so freeing a run of
  // any length needs no deep recursion.
  std::vector<std::unique_ptr<Node>> run;
  run.reserve(m_Chain.size());
  BinaryNode* parent = this;
  for (BinaryNode* next : m_Chain)
  {
    std::unique_ptr<Node>& link = parent->m_Left.get() == next ? parent->m_Left : parent->m_Right;
    run.emplace_back(link.release());
    parent = next;
  }
}

c_WzDbValue& BinaryNode::Combine(const c_WzDbValue&)
{
  return m_Value;
}

c_WzDbValue& BinaryNode::ComputeLeftRun()
{
  // The nested evaluation would run the abort test of every node of the run
  // on its way down before any operand; so does this loop.
  for (size_t i = 0; i < m_Chain.size(); ++i)
    m_Expression->TestAbort(false);
  BinaryNode* innermost = m_Chain.back();
  const c_WzDbValue* value = &innermost->m_Left->Evaluate();
  for (size_t i = m_Chain.size(); i-- > 0;)
    value = &m_Chain[i]->Combine(*value);
  return Combine(*value);
}

void BinaryNode::Parse(Parser& parser, std::int64_t first, std::int64_t last, std::int64_t split)
{
  if (!(first < split && split < last))
    parser.ThrowMissingOperand(first, last, split);
  m_Left = parser.ParseRange(first, split - 1);
  m_Right = parser.ParseRange(split + 1, last);
}

// --- MultiNode

MultiNode::MultiNode(Expression* expression) : Node(expression) {}
MultiNode::~MultiNode() = default;

c_WzDbValue& MultiNode::Compute()
{
  for (std::unique_ptr<Node>& statement : m_Statements)
    m_Value = statement->Evaluate();
  return m_Value;
}

// Statements split at the top-level semicolons; a trailing one is allowed,
// an empty statement before one is not.
void MultiNode::Parse(Parser& parser, std::int64_t first, std::int64_t last, std::int64_t)
{
  std::int64_t pieceStart = first;
  for (std::int64_t i = first; i <= last; ++i)
  {
    Token::e_Kind kind = parser.GetToken(i).GetKind();
    if (kind == Token::e_OpenParen)
      i = parser.GetMatchingParenthesis(i, last);
    else if (kind == Token::e_Semicolon)
    {
      if (i == pieceStart)
        parser.ThrowSyntax(pieceStart, i);
      m_Statements.push_back(parser.ParseRange(pieceStart, i - 1));
      pieceStart = i + 1;
    }
  }
  if (pieceStart <= last)
    m_Statements.push_back(parser.ParseRange(pieceStart, last));
}
}  // namespace ExprEval
