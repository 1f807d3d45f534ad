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

void LogicalNode::Parse(Parser& parser, std::int64_t first, std::int64_t last, std::int64_t split)
{
  if (m_Operator != e_Not)
  {
    BinaryNode::Parse(parser, first, last, split);
    return;
  }
  if (split != first || first >= last)
    parser.ThrowSyntax(first, last);
  m_Right = parser.ParseRange(split + 1, last);
}
}  // namespace ExprEval
