// c_WzStmtExpVariableCallBack: the variable callback that binds the names of
// an expression to the columns of a reader and copies the bound columns of
// the reader's current row into the cells the expression reads.
#pragma once

#include <wzdb/expr/c_ExpVariableCallBack.h>
#include <wzdb/platform/WzExport.h>
#include <wzdb/schema/c_WzDbValue.h>

#include <string>
#include <vector>

class c_WzDbReader;

class WZDB_API c_WzStmtExpVariableCallBack : public ExprEval::c_ExpVariableCallBack
{
public:
  // One column an expression named: the name as written, the reader's index
  // and declared type of the column, and the cell holding its value in the
  // current row.
  struct s_BoundColumn
  {
    std::string m_Name;
    int m_Index;
    c_WzDbValue::e_WzDbValueType m_Type;
    c_WzDbValue m_Value;
  };

  // `reader` (not owned, may be null) must outlive the callback's last use.
  explicit c_WzStmtExpVariableCallBack(c_WzDbReader* reader);
  // Deletes the bound-column records.
  ~c_WzStmtExpVariableCallBack() override;
  c_WzStmtExpVariableCallBack(const c_WzStmtExpVariableCallBack&) = delete;
  c_WzStmtExpVariableCallBack& operator=(const c_WzStmtExpVariableCallBack&) = delete;

  // The cell of the column named exactly `name`, bound now when it is not
  // yet (its value is null until the next RefreshValues). Null when there is
  // no reader or the reader has no such column. The cell stays at its
  // address as long as the callback lives. Errors of the reader pass on.
  c_WzDbValue* GetVariable(const std::string& name) override;

  // Reads every bound column of the reader's current row into its cell,
  // converted to the column's declared type. Errors of the reader pass on.
  void RefreshValues();

  c_WzDbReader* GetReader() const { return m_Reader; }
  // The bound columns in order of binding; borrowed.
  size_t GetBoundCount() const { return m_Bound.size(); }
  const s_BoundColumn* GetBound(size_t i) const { return m_Bound.at(i); }

private:
  c_WzDbReader* m_Reader;
  std::vector<s_BoundColumn*> m_Bound;
};
