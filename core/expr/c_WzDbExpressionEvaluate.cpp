// The evaluator of one expression over a reader's rows: parsing with the
// column binding, evaluation as a value or a filter, and the translation of
// the expression evaluator's exceptions into c_WzDbException.
#include <wzdb/expr/c_WzDbExpressionEvaluate.h>

#include <wzdb/expr/Exception.h>
#include <wzdb/expr/Expression.h>
#include <wzdb/expr/FunctionNode.h>
#include <wzdb/expr/c_WzStmtExpVariableCallBack.h>
#include <wzdb/frame/c_WzDbException.h>

#include <exception>
#include <strings.h>

c_WzDbExpressionEvaluate::c_WzDbExpressionEvaluate() = default;

c_WzDbExpressionEvaluate::c_WzDbExpressionEvaluate(const char* expressionText,
                                                   c_WzDbReader* reader)
    : m_Text(expressionText ? expressionText : ""), m_Reader(reader)
{
}

c_WzDbExpressionEvaluate::~c_WzDbExpressionEvaluate()
{
  // The tree refers to the callback's cells and the list's factories.
  m_Expression.reset();
  // Reset after the expression so the tree never outlives the cells it reads; the function list
  // goes last, by member destruction.
  m_Callback.reset();
}

bool c_WzDbExpressionEvaluate::ParseExpression(const char* expressionText)
{
  if (expressionText)
    m_Text = expressionText;
  // Returns before the reset below, so an expression parsed earlier stays held and IsValid keeps
  // its result.
  if (m_Text.empty())
    return true;

  // The old tree goes first, because the next lines replace the function list and the callback it
  // refers to.
  m_Expression.reset();
  m_Expression = std::make_unique<ExprEval::Expression>();
  m_Functions = std::make_unique<ExprEval::FunctionList>();
  m_Functions->AddDefaultFunctions();
  m_Expression->SetFunctionList(m_Functions.get());
  m_Callback = std::make_unique<c_WzStmtExpVariableCallBack>(m_Reader);
  m_Expression->SetExpVariableCallBack(m_Callback.get());
  try
  {
    m_Expression->Parse(m_Text);
  }
  catch (ExprEval::Exception& e)
  {
    // Only the expression is dropped, which makes IsValid false; the new callback and function
    // list stay until the next parse or destruction.
    m_Expression.reset();
    // Names stand for the reader's columns here: a name the reader does not
    // have is an unknown column.
    if (e.GetType() == 7 && e.GetStart() != ExprEval::Exception::NoPosition &&
        e.GetEnd() != ExprEval::Exception::NoPosition && e.GetEnd() < m_Text.size() &&
        e.GetStart() <= e.GetEnd())
    {
      // Positions are inclusive: start 0 and end 5 in "NOSUCH > 5" give the 6 characters NOSUCH,
      // and the checks above keep both positions within the text.
      const std::string name = m_Text.substr(e.GetStart(), e.GetEnd() - e.GetStart() + 1);
      std::string description = "unknown column " + name;
      // Compared without regard to case, so NULL or Null written as a bare name also gets the
      // hint.
      if (name.size() == 4 && ::strncasecmp(name.c_str(), "null", 4) == 0)
        description += " (a test for null is written \"is null\" with a blank after it)";
      e.SetDescription(description);
    }
    // The message is e.what() followed by the quoted text; the ExprEval exception being handled is
    // nested in the c_WzDbException thrown.
    std::throw_with_nested(c_WzDbException(c_WzDbException::e_ErrExprParse,
                                           std::string(e.what()) + " in \"" + m_Text + "\""));
  }
  return true;
}

bool c_WzDbExpressionEvaluate::IsValid() const
{
  return m_Expression && m_Expression->IsParsed();
}

const c_WzDbValue& c_WzDbExpressionEvaluate::EvaulateExpression()
{
  if (!IsValid() || !m_Callback)
    return m_Null;
  // Outside the try, so a failure here passes out as it is rather than as e_ErrExprEvaluate.
  m_Callback->RefreshValues();
  try
  {
    return m_Expression->Evaluate();
  }
  catch (const ExprEval::Exception& e)
  {
    std::throw_with_nested(c_WzDbException(c_WzDbException::e_ErrExprEvaluate,
                                           std::string("Error Evaluate expression: ") + e.what()));
  }
}

bool c_WzDbExpressionEvaluate::EvaulateFilter()
{
  if (!IsValid() || !m_Callback)
    return false;
  m_Callback->RefreshValues();
  try
  {
    const c_WzDbValue& result = m_Expression->Evaluate();
    // Only an e_Int64 counts, so a null, a text or a double such as 1.0 gives false.
    return result.GetValueType() == c_WzDbValue::e_Int64 && result.GetInt64() != 0;
  }
  catch (const ExprEval::Exception& e)
  {
    std::throw_with_nested(c_WzDbException(c_WzDbException::e_ErrExprEvaluate,
                                           std::string("Error Evaluate filter: ") + e.what()));
  }
}
