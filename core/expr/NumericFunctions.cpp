// The numeric functions: abs, mod, ipart, fpart, ceil, floor, min, max, sqrt,
// sin, cos, tan. Arguments are numbers (e_Int64 or e_Double, anything else
// InvalidValueTypeException); results are e_Double. mod, sqrt, sin, cos and
// tan report the C library's domain and range errors as MathException with
// the function's name.
#include "internal/DefaultFunctions.h"
#include "internal/FunctionFactoryOf.h"

#include <wzdb/expr/Exception.h>

#include <cerrno>
#include <cmath>

namespace ExprEval
{
namespace
{
// A function of one number computed by `Fn`.
template <double (*Fn)(double), bool ReportsErrors>
class c_UnaryNode : public FunctionNode
{
public:
  explicit c_UnaryNode(Expression* e) : FunctionNode(e, 1, 1, 0, 0) {}
  c_WzDbValue& Compute() override
  {
    double x = EvaluateNumber(0);
    // errno is cleared just before the call, so an error left behind by the
    // argument's evaluation is not taken for this function's.
    if (ReportsErrors)
      errno = 0;
    double r = Fn(x);
    if (ReportsErrors && (errno == EDOM || errno == ERANGE))
      throw MathException(GetName());
    m_Value.SetDouble(r);
    return m_Value;
  }
};

double Abs(double x) { return std::fabs(x); }
double IntegerPart(double x) { double i; std::modf(x, &i); return i; }
double FractionPart(double x) { double i; return std::modf(x, &i); }
double Ceil(double x) { return std::ceil(x); }
double Floor(double x) { return std::floor(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Tan(double x) { return std::tan(x); }

using abs_FunctionNode = c_UnaryNode<Abs, false>;
using ipart_FunctionNode = c_UnaryNode<IntegerPart, false>;
using fpart_FunctionNode = c_UnaryNode<FractionPart, false>;
using ceil_FunctionNode = c_UnaryNode<Ceil, false>;
using floor_FunctionNode = c_UnaryNode<Floor, false>;
using sqrt_FunctionNode = c_UnaryNode<Sqrt, true>;
using sin_FunctionNode = c_UnaryNode<Sin, true>;
using cos_FunctionNode = c_UnaryNode<Cos, true>;
using tan_FunctionNode = c_UnaryNode<Tan, true>;

// fmod: the remainder of x / y with the sign of x.
class mod_FunctionNode : public FunctionNode
{
public:
  explicit mod_FunctionNode(Expression* e) : FunctionNode(e, 2, 2, 0, 0) {}
  c_WzDbValue& Compute() override
  {
    double x = EvaluateNumber(0);
    double y = EvaluateNumber(1);
    errno = 0;
    double r = std::fmod(x, y);
    if (errno == EDOM || errno == ERANGE)
      throw MathException(GetName());
    m_Value.SetDouble(r);
    return m_Value;
  }
};

// min / max of two or more numbers, left to right: a later argument replaces
// the running result only when it compares smaller (larger), so a NaN in
// first place stays and a later one is passed over.
template <bool Largest>
class c_ExtremeNode : public FunctionNode
{
public:
  explicit c_ExtremeNode(Expression* e) : FunctionNode(e, 2, -1, 0, 0) {}
  c_WzDbValue& Compute() override
  {
    double result = EvaluateNumber(0);
    for (size_t i = 1; i < GetArgumentCount(); ++i)
    {
      double x = EvaluateNumber(i);
      if (Largest ? x > result : x < result)
        result = x;
    }
    m_Value.SetDouble(result);
    return m_Value;
  }
};

using min_FunctionNode = c_ExtremeNode<false>;
using max_FunctionNode = c_ExtremeNode<true>;

EXPREVAL_FUNCTION_FACTORY(abs, "abs")
EXPREVAL_FUNCTION_FACTORY(mod, "mod")
EXPREVAL_FUNCTION_FACTORY(ipart, "ipart")
EXPREVAL_FUNCTION_FACTORY(fpart, "fpart")
EXPREVAL_FUNCTION_FACTORY(ceil, "ceil")
EXPREVAL_FUNCTION_FACTORY(floor, "floor")
EXPREVAL_FUNCTION_FACTORY(min, "min")
EXPREVAL_FUNCTION_FACTORY(max, "max")
EXPREVAL_FUNCTION_FACTORY(sqrt, "sqrt")
EXPREVAL_FUNCTION_FACTORY(sin, "sin")
EXPREVAL_FUNCTION_FACTORY(cos, "cos")
EXPREVAL_FUNCTION_FACTORY(tan, "tan")
}  // namespace

void AppendNumericFunctions(std::vector<FunctionFactory*>& factories)
{
  factories.push_back(new abs_FunctionFactory);
  factories.push_back(new mod_FunctionFactory);
  factories.push_back(new ipart_FunctionFactory);
  factories.push_back(new fpart_FunctionFactory);
  factories.push_back(new ceil_FunctionFactory);
  factories.push_back(new floor_FunctionFactory);
  factories.push_back(new min_FunctionFactory);
  factories.push_back(new max_FunctionFactory);
  factories.push_back(new sqrt_FunctionFactory);
  factories.push_back(new sin_FunctionFactory);
  factories.push_back(new cos_FunctionFactory);
  factories.push_back(new tan_FunctionFactory);
}

void AppendDefaultFunctions(std::vector<FunctionFactory*>& factories)
{
  AppendNumericFunctions(factories);
  AppendTextFunctions(factories);
  AppendGeometryFunctions(factories);
  AppendTimeFunctions(factories);
}
}  // namespace ExprEval
