// and, or, not over truth values; both sides are always evaluated, the right
// one first.
#include <wzdb/expr/Node.h>

#include <wzdb/expr/Parser.h>

#include "internal/Operand.h"

namespace ExprEval
{
LogicalNode::LogicalNode(Expression* expression, e_Operator op)
    : BinaryNode(expression), m_Operator(op)
{
}

LogicalNode::~LogicalNode() = default;

c_WzDbValue& LogicalNode::Compute()
{
  if (!m_Chain.empty())
    return ComputeRightRun();
  bool right = TruthOf(m_Right->Evaluate());
  bool result;
  if (m_Operator == e_Not)
    result = !right;
  else
  {
    bool left = TruthOf(m_Left->Evaluate());
    result = m_Operator == e_And ? (left && right) : (left || right);
  }
  m_Value.SetInt64(result ? 1 : 0);
  return m_Value;
}

c_WzDbValue& LogicalNode::ComputeRightRun()
{
  // As the nested nodes would: each node's abort test on the way down, then
  // the innermost right operand, then the left operands from the inside out.
  for (size_t i = 0; i < m_Chain.size(); ++i)
    m_Expression->TestAbort(false);
  const bool isAnd = m_Operator == e_And;
  LogicalNode* innermost = static_cast<LogicalNode*>(m_Chain.back());
  bool right = TruthOf(innermost->m_Right->Evaluate());
  for (size_t i = m_Chain.size() + 1; i-- > 0;)
  {
    LogicalNode* node = i == 0 ? this : static_cast<LogicalNode*>(m_Chain[i - 1]);
    const bool left = TruthOf(node->m_Left->Evaluate());
    right = isAnd ? (left && right) : (left || right);
    node->m_Value.SetInt64(right ? 1 : 0);
  }
  return m_Value;
}

void LogicalNode::Parse(Parser& parser, std::int64_t first, std::int64_t last, std::int64_t split)
{
  if (m_Operator != e_Not)
  {
    BinaryNode::Parse(parser, first, last, split);
    return;
  }
  if (split != first)
    parser.ThrowSyntax(first, last);
  if (first >= last)
    parser.ThrowMissingOperand(first, last, split);
  m_Right = parser.ParseRange(split + 1, last);
}
}  // namespace ExprEval
