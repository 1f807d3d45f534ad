// Fuzzes the expression evaluator: arbitrary bytes are parsed as an
// expression and evaluated (twice, so the kept patterns and geometries are
// reused) against a few variables of every type and the library's
// functions. Only ExprEval exceptions may come out.
#include <wzdb/expr/Exception.h>
#include <wzdb/expr/Expression.h>
#include <wzdb/expr/FunctionNode.h>
#include <wzdb/expr/ValueList.h>
#include <wzdb/schema/c_WzDbValue.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
// set(&name, value): writes the value to the variable and gives it, so
// evaluations change variables that other nodes of the tree hold.
class c_SetNode : public ExprEval::FunctionNode
{
public:
  explicit c_SetNode(ExprEval::Expression* e) : FunctionNode(e, 1, 1, 1, 1) {}
  c_WzDbValue& Compute() override
  {
    m_Value = EvaluateArgument(0);
    *GetReference(0) = m_Value;
    return m_Value;
  }
};

class c_SetFactory : public ExprEval::FunctionFactory
{
public:
  std::string GetName() const override { return "set"; }
  ExprEval::FunctionNode* CreateNode(ExprEval::Expression* e) override { return new c_SetNode(e); }
};

// Stops an evaluation after a number of hook calls, as a host would.
class c_Bounded : public ExprEval::Expression
{
public:
  bool DoTestAbort() override { return ++m_Calls > 1000; }

private:
  int m_Calls = 0;
};

void AddVariables(ExprEval::ValueList& values)
{
  values.AddDefaultValues();
  c_WzDbValue v;
  values.Add("n");
  v.SetInt64(1000);
  values.Add("i", &v);
  v.SetInt64(-9223372036854775807LL - 1);
  values.Add("min", &v);
  v.SetDouble(2.5);
  values.Add("d", &v);
  v.SetStringU8("Alpha \xC3\xA9t\xC3\xA9");
  values.Add("s", &v);
  v.SetStringU16(L"POINT (1 2)");
  values.Add("w", &v);
  v.Parse(c_WzDbValue::e_Geometry, "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0))");
  values.Add("g", &v);
  v.SetDateTime_Now();
  values.Add("t", &v, true);
  unsigned char bytes[] = {1, 2, 3};
  v.SetBlob(bytes, 3);
  values.Add("b", &v);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > 4096)
    return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  ExprEval::ValueList values;
  AddVariables(values);
  ExprEval::FunctionList functions;
  functions.AddDefaultFunctions();
  functions.Add(new c_SetFactory);
  c_Bounded expression;
  expression.SetValueList(&values);
  expression.SetFunctionList(&functions);
  expression.SetTestAbortCount(64);
  try
  {
    expression.Parse(text);
  }
  catch (const ExprEval::Exception&)
  {
    if (expression.IsParsed())
      __builtin_trap();  // a failed parse leaves no tree
    return 0;
  }
  for (int round = 0; round < 2; ++round)
  {
    try
    {
      c_WzDbValue& v = expression.Evaluate();
      std::string out;
      v.AppendAsText(out);
    }
    catch (const ExprEval::Exception&)
    {
      if (!expression.IsParsed())
        __builtin_trap();  // a failed evaluation keeps the tree
    }
  }
  return 0;
}
