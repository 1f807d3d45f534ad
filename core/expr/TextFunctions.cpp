// The text functions: Concat (the arguments' text forms joined), format (a
// number with a given count of decimals) and strftime (a time in seconds
// formatted in local time). Each gives e_StringU8, or e_Null for a null
// argument or a result that does not fit.
#include "internal/DefaultFunctions.h"
#include "internal/FunctionFactoryOf.h"
#include "internal/Operand.h"

#include <wzdb/expr/Exception.h>

#include "platform/internal/WzCText.h"

#include <cmath>
#include <ctime>
#include <string>

namespace ExprEval
{
namespace
{
// Two or more arguments; the first null one makes the result null and ends
// the evaluation.
class concat_FunctionNode : public FunctionNode
{
public:
  explicit concat_FunctionNode(Expression* e) : FunctionNode(e, 2, -1, 0, 0) {}
  c_WzDbValue& Compute() override
  {
    m_Text.clear();
    for (size_t i = 0; i < GetArgumentCount(); ++i)
    {
      const c_WzDbValue& v = EvaluateArgument(i);
      if (v.IsNull())
      {
        m_Value.SetNull();
        return m_Value;
      }
      v.AppendAsText(m_Text);
    }
    m_Value.SetStringU8(m_Text);
    return m_Value;
  }

private:
  std::string m_Text;
};

// format(x, d): x printed as "%.<d>lf" into 64 bytes. A digit count below 0,
// or output of 64 characters or more, gives null.
class format_FunctionNode : public FunctionNode
{
public:
  explicit format_FunctionNode(Expression* e) : FunctionNode(e, 2, 2, 0, 0) {}
  c_WzDbValue& Compute() override
  {
    const c_WzDbValue& first = EvaluateArgument(0);
    if (first.IsNull())
      return Null();
    double x = NumberOf(first);
    const c_WzDbValue& second = EvaluateArgument(1);
    if (second.IsNull())
      return Null();
    double digits = std::trunc(NumberOf(second));
    // A count of 64 or more cannot fit ("0." alone takes two characters);
    // checking first also keeps the conversion to int defined.
    if (!(digits >= 0.0 && digits < 64.0))
      return Null();
    // The text printf gives for "%.<d>lf" in the C locale, whatever locale
    // the process runs in; it must fit 64 bytes with its terminator.
    m_Text.clear();
    WzCText::AppendFixed(m_Text, x, static_cast<int>(digits));
    if (m_Text.size() >= 64)
      return Null();
    m_Value.SetStringU8(m_Text);
    return m_Value;
  }

private:
  c_WzDbValue& Null()
  {
    m_Value.SetNull();
    return m_Value;
  }
  std::string m_Text;
};

// strftime(format, seconds): the format must be an e_StringU8 and the
// seconds since 1970-01-01 00:00 UTC an e_Int64 other than 0; the time is
// taken in the process's local time and formatted into 80 bytes. Anything
// else, a time localtime cannot represent, or output that does not fit (or
// is empty) gives null.
class strftime_FunctionNode : public FunctionNode
{
public:
  explicit strftime_FunctionNode(Expression* e) : FunctionNode(e, 2, 2, 0, 0) {}
  c_WzDbValue& Compute() override
  {
    m_Value.SetNull();
    const c_WzDbValue& format = EvaluateArgument(0);
    if (format.GetValueType() != c_WzDbValue::e_StringU8)
      return m_Value;
    std::string formatText = format.GetStringU8();
    const c_WzDbValue& seconds = EvaluateArgument(1);
    if (seconds.GetValueType() != c_WzDbValue::e_Int64 || seconds.GetInt64() == 0)
      return m_Value;
    std::time_t t = static_cast<std::time_t>(seconds.GetInt64());
    std::tm local;
    if (!localtime_r(&t, &local))
      return m_Value;
    char buffer[80];
    size_t n = std::strftime(buffer, sizeof buffer, formatText.c_str(), &local);
    if (n > 0)
      m_Value.SetStringU8(buffer);
    return m_Value;
  }
};

EXPREVAL_FUNCTION_FACTORY(concat, "Concat")
EXPREVAL_FUNCTION_FACTORY(format, "format")
EXPREVAL_FUNCTION_FACTORY(strftime, "strftime")
}  // namespace

void AppendTextFunctions(std::vector<FunctionFactory*>& factories)
{
  factories.push_back(new concat_FunctionFactory);
  factories.push_back(new format_FunctionFactory);
}

void AppendTimeFunctions(std::vector<FunctionFactory*>& factories)
{
  factories.push_back(new strftime_FunctionFactory);
}
}  // namespace ExprEval
