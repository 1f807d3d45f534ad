// c_WzDbExpressionEvaluate: one expression text evaluated over the rows of a
// reader, as a value or as a filter. Parsing binds every name of the text to
// a column of the reader; each evaluation reads the bound columns of the row
// the reader stands on (the evaluator never moves the reader).
#pragma once

#include <wzdb/platform/WzExport.h>
#include <wzdb/schema/c_WzDbValue.h>

#include <memory>
#include <string>

class c_WzDbReader;
class c_WzStmtExpVariableCallBack;
namespace ExprEval
{
class Expression;
class FunctionList;
}  // namespace ExprEval

class WZDB_API c_WzDbExpressionEvaluate
{
public:
  // Empty text, no reader, nothing parsed.
  c_WzDbExpressionEvaluate();
  // Stores the text (null: empty) and the reader (not owned); parses nothing.
  c_WzDbExpressionEvaluate(const char* expressionText, c_WzDbReader* reader);
  // Deletes the callback and the expression.
  ~c_WzDbExpressionEvaluate();
  c_WzDbExpressionEvaluate(const c_WzDbExpressionEvaluate&) = delete;
  c_WzDbExpressionEvaluate& operator=(const c_WzDbExpressionEvaluate&) = delete;

  // A non-null text replaces the stored one. An empty stored text returns
  // true and changes nothing else. Otherwise the text is parsed with the
  // library's functions, every name bound to a column of the current reader.
  // A parse failure leaves the evaluator unparsed and throws
  // c_WzDbException e_ErrExprParse whose message says in words what is wrong
  // and where, followed by the expression text: 'unknown column NOSUCH at
  // characters 1-6 in "NOSUCH > 5"'. The expression evaluator's own exception
  // (type, text, positions, the same description) is nested in it
  // (std::rethrow_if_nested). Errors of the reader pass on.
  bool ParseExpression(const char* expressionText);
  // True while a parsed expression is held.
  bool IsValid() const;

  // The expression's value over the reader's current row; a null value when
  // nothing is parsed. The reference stays valid until the next evaluation
  // or parse. An evaluation failure throws c_WzDbException
  // e_ErrExprEvaluate "Error Evaluate expression: " followed by what is
  // wrong in words ("division by zero", "a number is needed, not text"), the
  // evaluator's exception nested; the expression stays usable for the next
  // row.
  const c_WzDbValue& EvaulateExpression();
  // True exactly when the expression gives a non-zero e_Int64 over the
  // current row (comparisons and logic do); false when nothing is parsed.
  // Failures as above, with "Error Evaluate filter: ".
  bool EvaulateFilter();

  c_WzDbReader* GetWzStmt() const { return m_Reader; }
  // The new reader is bound by the next ParseExpression; until then the
  // parsed expression keeps reading the previous one.
  void SetWzStmt(c_WzDbReader* reader) { m_Reader = reader; }
  const std::string& GetExpressionText() const { return m_Text; }

private:
  std::string m_Text;
  c_WzDbReader* m_Reader = nullptr;
  // Declared before the expression so that the tree goes first.
  std::unique_ptr<ExprEval::FunctionList> m_Functions;
  std::unique_ptr<c_WzStmtExpVariableCallBack> m_Callback;
  std::unique_ptr<ExprEval::Expression> m_Expression;
  c_WzDbValue m_Null;
};
