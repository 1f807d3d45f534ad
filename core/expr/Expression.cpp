// Expression: parsing into a tree, evaluation, and the abort countdown.
#include <wzdb/expr/Expression.h>

#include <wzdb/expr/Exception.h>
#include <wzdb/expr/Node.h>
#include <wzdb/expr/Parser.h>

namespace ExprEval
{
Expression::Expression() = default;

Expression::~Expression()
{
  Clear();
}

bool Expression::DoTestAbort()
{
  return false;
}

void Expression::Parse(const std::string& text)
{
  // Clearing first means a parse that throws leaves m_Root null, so the old tree is not kept and
  // IsParsed is false.
  Clear();
  Parser parser(this);
  parser.Tokenize(text);
  m_Root = parser.ParseAll().release();
}

void Expression::Clear()
{
  delete m_Root;
  m_Root = nullptr;
}

c_WzDbValue& Expression::Evaluate()
{
  if (!m_Root)
    throw EmptyExpressionException();
  return m_Root->Evaluate();
}

void Expression::SetTestAbortCount(std::uint32_t count)
{
  m_AbortInterval = count;
  // Lowering the interval also shortens the current countdown: with count 10 while 200000
  // evaluations remain, the hook comes after 10. Raising it only takes effect at the next refill.
  if (count < m_AbortCountdown)
    m_AbortCountdown = count;
}

void Expression::CallAbortHook(bool force)
{
  // Only unforced calls refill the countdown; a forced call leaves it as it was.
  if (!force)
    m_AbortCountdown = m_AbortInterval;
  if (DoTestAbort())
    throw AbortException();
}
}  // namespace ExprEval
