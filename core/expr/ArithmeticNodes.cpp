// + - * / ^: integer arithmetic wraps in two's complement (computed unsigned),
// anything with a double is computed in doubles.
#include <wzdb/expr/Node.h>

#include <wzdb/expr/Exception.h>

#include "internal/Operand.h"

#include <cerrno>
#include <cmath>

namespace ExprEval
{
namespace
{
// The left operand is read before the right one is evaluated, so a right
// side that writes a variable the left one names cannot change it.
template <class IntOp, class DoubleOp>
c_WzDbValue& Arithmetic(c_WzDbValue& result, const c_WzDbValue& left, Node& right, IntOp intOp,
                        DoubleOp doubleOp)
{
  s_Number a(left);
  s_Number b(right.Evaluate());
  if (a.isInt && b.isInt)
    result.SetInt64(intOp(a.i, b.i));
  else
    result.SetDouble(doubleOp(a.d, b.d));
  return result;
}
}  // namespace

AddNode::AddNode(Expression* expression) : BinaryNode(expression) {}
AddNode::~AddNode() = default;

c_WzDbValue& AddNode::Compute()
{
  if (!m_Chain.empty())
    return ComputeLeftRun();
  return AddNode::Combine(m_Left->Evaluate());
}

c_WzDbValue& AddNode::Combine(const c_WzDbValue& left)
{
  return Arithmetic(m_Value, left, *m_Right, WrapAdd, [](double a, double b) { return a + b; });
}

SubtractNode::SubtractNode(Expression* expression) : BinaryNode(expression) {}
SubtractNode::~SubtractNode() = default;

c_WzDbValue& SubtractNode::Compute()
{
  if (!m_Chain.empty())
    return ComputeLeftRun();
  return SubtractNode::Combine(m_Left->Evaluate());
}

c_WzDbValue& SubtractNode::Combine(const c_WzDbValue& left)
{
  return Arithmetic(m_Value, left, *m_Right, WrapSubtract, [](double a, double b) { return a - b; });
}

MultiplyNode::MultiplyNode(Expression* expression) : BinaryNode(expression) {}
MultiplyNode::~MultiplyNode() = default;

c_WzDbValue& MultiplyNode::Compute()
{
  if (!m_Chain.empty())
    return ComputeLeftRun();
  return MultiplyNode::Combine(m_Left->Evaluate());
}

c_WzDbValue& MultiplyNode::Combine(const c_WzDbValue& left)
{
  return Arithmetic(m_Value, left, *m_Right, WrapMultiply, [](double a, double b) { return a * b; });
}

DivideNode::DivideNode(Expression* expression) : BinaryNode(expression) {}
DivideNode::~DivideNode() = default;

c_WzDbValue& DivideNode::Compute()
{
  if (!m_Chain.empty())
    return ComputeLeftRun();
  return DivideNode::Combine(m_Left->Evaluate());
}

c_WzDbValue& DivideNode::Combine(const c_WzDbValue& left)
{
  double a = NumberOf(left);
  double b = NumberOf(m_Right->Evaluate());
  if (b == 0.0)
    throw DivideByZeroException();
  m_Value.SetDouble(a / b);
  return m_Value;
}

ExponentNode::ExponentNode(Expression* expression) : BinaryNode(expression) {}
ExponentNode::~ExponentNode() = default;

// errno is cleared just before pow, so only pow's own domain or range error
// counts, not one left behind by an operand's evaluation.
c_WzDbValue& ExponentNode::Compute()
{
  double a = NumberOf(m_Left->Evaluate());
  double b = NumberOf(m_Right->Evaluate());
  errno = 0;
  double r = std::pow(a, b);
  if (errno == EDOM || errno == ERANGE)
    throw MathException("^");
  m_Value.SetDouble(r);
  return m_Value;
}
}  // namespace ExprEval
