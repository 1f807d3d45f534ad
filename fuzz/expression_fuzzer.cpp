// Fuzzes the expression evaluator: arbitrary bytes are parsed as an
// expression and evaluated (twice, so the kept patterns and geometries are
// reused) against a few variables of every type and the library's
// functions. Only ExprEval exceptions may come out. The same text is then
// run as a filter over two rows of a reader with columns of the same names,
// where only c_WzDbException 8 (parse) and 9 (evaluation) may come out.
// Every failure must say in words what is wrong.
#include <wzdb/expr/Exception.h>
#include <wzdb/expr/Expression.h>
#include <wzdb/expr/FunctionNode.h>
#include <wzdb/expr/ValueList.h>
#include <wzdb/expr/c_WzDbExpressionEvaluate.h>
#include <wzdb/frame/c_WzDbException.h>
#include <wzdb/frame/c_WzDbReader.h>
#include <wzdb/schema/c_WzDbValue.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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
// Rows of values under the names and types of the value list's items (the
// constants and the set-only ones aside); the second row is all null.
class c_RowsReader : public c_WzDbReader
{
public:
  explicit c_RowsReader(const ExprEval::ValueList& values)
  {
    std::vector<c_WzDbValue> first;
    for (size_t i = 0; i < values.Count(); ++i)
    {
      std::string name;
      c_WzDbValue value;
      values.Item(i, &name, &value);
      m_Names.push_back(name);
      m_Types.push_back(value.GetValueType());
      first.push_back(value);
    }
    m_Rows.push_back(first);
    m_Rows.emplace_back(first.size());
  }

  long long GetDataEpochTime() const override { return 0; }
  int GetPropertyIndex(const std::string& name) const override
  {
    return GetPropertyIndex(name.c_str());
  }
  int GetPropertyIndex(const char* name) const override
  {
    for (size_t i = 0; i < m_Names.size(); ++i)
      if (m_Names[i] == name)
        return static_cast<int>(i);
    return -1;
  }
  int GetPropertyCount() const override { return static_cast<int>(m_Names.size()); }
  const char* GetPropertyName(int i) const override { return Valid(i) ? m_Names[i].c_str() : nullptr; }
  c_WzDbValue::e_WzDbValueType GetColumnType(int i) const override
  {
    return Valid(i) ? m_Types[i] : c_WzDbValue::e_Null;
  }
  c_WzDbValue::e_WzDbValueType GetValueType(int i) const override
  {
    return IsNull(i) ? c_WzDbValue::e_Null : GetColumnType(i);
  }
  bool CloseReader() const override { return true; }
  bool ReadNext() const override { return ++m_Row < static_cast<int>(m_Rows.size()); }
  bool IsNull(int i) const override { return !At(i) || At(i)->IsNull(); }
  const c_WzDbDateTime* GetDateTime(int i) const override
  {
    return IsNull(i) ? nullptr : &At(i)->GetDateTime();
  }
  const char* GetDateTimeText(int) const override { return nullptr; }
  double GetDouble(int i) const override { return IsNull(i) ? 0 : At(i)->GetDouble(); }
  long long GetInt64(int i) const override { return IsNull(i) ? 0 : At(i)->GetInt64(); }
  const wchar_t* GetStringU16(int i) const override
  {
    return IsNull(i) ? nullptr : At(i)->GetStringU16();
  }
  const char* GetStringU8(int i) const override { return IsNull(i) ? nullptr : At(i)->GetStringU8(); }
  const void* GetBlob(int i, unsigned int& size) const override
  {
    size = 0;
    return IsNull(i) ? nullptr : At(i)->GetBlobData(size);
  }
  const c_WzDbGeometry* GetGeometry(int i) const override
  {
    return IsNull(i) ? nullptr : &At(i)->GetGeometry();
  }
  const char* GetGeometryFgf(int i, int& size) const override
  {
    size = 0;
    if (IsNull(i))
      return nullptr;
    size = At(i)->GetGeometry().GetFgf_count();
    return At(i)->GetGeometry().GetFgf_data();
  }

private:
  bool Valid(int i) const { return i >= 0 && static_cast<size_t>(i) < m_Names.size(); }
  const c_WzDbValue* At(int i) const
  {
    if (!Valid(i) || m_Row < 0 || m_Row >= static_cast<int>(m_Rows.size()))
      return nullptr;
    return &m_Rows[m_Row][i];
  }

  std::vector<std::string> m_Names;
  std::vector<c_WzDbValue::e_WzDbValueType> m_Types;
  std::vector<std::vector<c_WzDbValue>> m_Rows;
  mutable int m_Row = -1;
};

// Every failure says in words what is wrong: a text of its own that does not
// start with a class name (names from the input may follow).
void CheckWords(const char* what)
{
  if (!what || !*what)
    __builtin_trap();
  const char* end = what + std::strcspn(what, " :");
  const size_t n = static_cast<size_t>(end - what);
  if (n >= 9 && std::strncmp(end - 9, "Exception", 9) == 0)
    __builtin_trap();
}

// Only the evaluator's two errors may leave c_WzDbExpressionEvaluate.
bool IsExpressionError(const c_WzDbException& e, c_WzDbException::e_ErrorId id)
{
  CheckWords(e.what());
  try
  {
    std::rethrow_if_nested(e);
  }
  catch (const ExprEval::Exception& inner)
  {
    CheckWords(inner.what());
    struct c_Peek : c_WzDbException
    {
      explicit c_Peek(const c_WzDbException& x) : c_WzDbException(x) {}
      e_ErrorId Id() const { return m_ErrorId; }
    };
    return c_Peek(e).Id() == id;
  }
  return false;
}

void FilterRows(const std::string& text, const ExprEval::ValueList& values)
{
  c_RowsReader reader(values);
  c_WzDbExpressionEvaluate filter(text.c_str(), &reader);
  try
  {
    filter.ParseExpression(nullptr);
  }
  catch (const c_WzDbException& e)
  {
    if (!IsExpressionError(e, c_WzDbException::e_ErrExprParse) || filter.IsValid())
      __builtin_trap();
    return;
  }
  while (reader.ReadNext())
  {
    try
    {
      filter.EvaulateFilter();
      std::string out;
      filter.EvaulateExpression().AppendAsText(out);
    }
    catch (const c_WzDbException& e)
    {
      if (!IsExpressionError(e, c_WzDbException::e_ErrExprEvaluate) || !filter.IsValid())
        __builtin_trap();
    }
  }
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
  catch (const ExprEval::Exception& e)
  {
    CheckWords(e.what());
    if (expression.IsParsed())
      __builtin_trap();  // a failed parse leaves no tree
    FilterRows(text, values);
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
    catch (const ExprEval::Exception& e)
    {
      CheckWords(e.what());
      if (!expression.IsParsed())
        __builtin_trap();  // a failed evaluation keeps the tree
    }
  }
  FilterRows(text, values);
  return 0;
}
