// A statement (and reader) over rows held in memory, for the frame's tests:
// it records what the frame calls on it and can be told to throw.
#pragma once

#include <wzdb/frame/c_WzDbStatement.h>

#include <atomic>
#include <strings.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace wztest
{
// Shared through a pointer by every statement a c_TestConnection makes, so it sums calls over all
// of them.
struct s_StatementLog
{
  int prepared = 0;
  int executed = 0;
  int executedNonQuery = 0;
  int finalized = 0;
  int deleted = 0;
  int closedReaders = 0;
};

// Columns are declared with a name and type; each row holds one value per
// column (a null value is a null column).
class c_TestStatement : public c_WzDbStatement
{
public:
  // `log` may be null; every counting step checks it, and such a statement records nothing.
  c_TestStatement(const c_WzDbConnection* connection, e_StatementType type, s_StatementLog* log)
      : c_WzDbStatement(connection, type), m_Log(log)
  {
  }
  ~c_TestStatement() override
  {
    if (m_Log)
      ++m_Log->deleted;
  }

  // Declare every column before AddRow: a row is sized to the columns declared when it is added.
  void AddColumn(const char* name, c_WzDbValue::e_WzDbValueType type)
  {
    m_Names.push_back(name);
    m_Types.push_back(type);
  }
  // The row starts with one default value per column. The returned reference is invalidated by the
  // next AddRow, since the vector may reallocate.
  std::vector<c_WzDbValue>& AddRow()
  {
    m_Rows.emplace_back(m_Names.size());
    return m_Rows.back();
  }

  bool throwOnPrepare = false;
  bool throwOnExecute = false;
  // The prepare result, when it does not throw.
  bool prepareResult = true;

  // Reader.
  long long GetDataEpochTime() const override { return 0; }
  int GetPropertyIndex(const std::string& name) const override
  {
    return GetPropertyIndex(name.c_str());
  }
  // A null name or a name not found gives -1; for example "name" finds a column declared "NAME".
  int GetPropertyIndex(const char* name) const override
  {
    // Names compare ignoring letter case, as the providers' readers do.
    for (size_t i = 0; i < m_Names.size(); ++i)
      if (name && ::strcasecmp(m_Names[i].c_str(), name) == 0)
        return static_cast<int>(i);
    return -1;
  }
  int GetPropertyCount() const override { return static_cast<int>(m_Names.size()); }
  const char* GetPropertyName(int i) const override
  {
    return Valid(i) ? m_Names[i].c_str() : nullptr;
  }
  c_WzDbValue::e_WzDbValueType GetColumnType(int i) const override
  {
    return Valid(i) ? m_Types[i] : c_WzDbValue::e_Null;
  }
  c_WzDbValue::e_WzDbValueType GetValueType(int i) const override
  {
    return IsNull(i) ? c_WzDbValue::e_Null : GetColumnType(i);
  }
  bool CloseReader() const override
  {
    if (m_Log)
      ++m_Log->closedReaders;
    return true;
  }
  // m_Row starts at -1, so with two rows the calls return true, true, then false; past the end
  // Current gives null and every column reads as null.
  bool ReadNext() const override { return ++m_Row < static_cast<int>(m_Rows.size()); }
  // A column is null when the index is out of range, no row is current, or the stored value is
  // null.
  bool IsNull(int i) const override { return !Current(i) || Current(i)->IsNull(); }
  const c_WzDbDateTime* GetDateTime(int i) const override
  {
    return IsNull(i) ? nullptr : &Current(i)->GetDateTime();
  }
  const char* GetDateTimeText(int i) const override
  {
    if (IsNull(i))
      return nullptr;
    c_ColumnBuffer* b = GetColumnBuff(i);
    Current(i)->GetDateTime().ToString(b->m_TextU8);
    return b->m_TextU8.c_str();
  }
  double GetDouble(int i) const override { return IsNull(i) ? 0 : Current(i)->GetDouble(); }
  long long GetInt64(int i) const override { return IsNull(i) ? 0 : Current(i)->GetInt64(); }
  // nullU16 forces null even for filled columns. The buffer is cleared first because AppendAsText
  // appends.
  const wchar_t* GetStringU16(int i) const override
  {
    if (IsNull(i) || nullU16)
      return nullptr;
    c_ColumnBuffer* b = GetColumnBuff(i);
    b->m_TextU16.clear();
    Current(i)->AppendAsText(b->m_TextU16);
    return b->m_TextU16.c_str();
  }
  const char* GetStringU8(int i) const override
  {
    if (IsNull(i) || nullU8)
      return nullptr;
    c_ColumnBuffer* b = GetColumnBuff(i);
    b->m_TextU8.clear();
    Current(i)->AppendAsText(b->m_TextU8);
    return b->m_TextU8.c_str();
  }
  const void* GetBlob(int i, unsigned int& size) const override
  {
    // Set before the null check so a null column reports size 0.
    size = 0;
    return IsNull(i) ? nullptr : Current(i)->GetBlobData(size);
  }
  const c_WzDbGeometry* GetGeometry(int i) const override
  {
    return IsNull(i) ? nullptr : &Current(i)->GetGeometry();
  }
  const char* GetGeometryFgf(int i, int& size) const override
  {
    size = 0;
    if (IsNull(i))
      return nullptr;
    size = Current(i)->GetGeometry().GetFgf_count();
    return Current(i)->GetGeometry().GetFgf_data();
  }
  // Make GetStringU8 / GetStringU16 answer null for every column.
  bool nullU8 = false;
  bool nullU16 = false;

  // Statement.
  bool Prepare_Select() override { return Prep(); }
  bool Prepare_Insert() override { return Prep(); }
  bool Prepare_Update() override { return Prep(); }
  bool Prepare_Delete() override { return Prep(); }
  bool Prepare_Sql() override { return Prep(); }
  void FinalizeStatement() override
  {
    if (m_Log)
      ++m_Log->finalized;
  }
  // Rewinds to before the first row, so the next ReadNext returns row 0 again.
  void Reset() override { m_Row = -1; }
  // Every bind reports failure; these statements take no parameters.
  bool BindValue(int, const c_WzDbValue*, const c_WzDbProperty*) override { return false; }
  bool BindNull(int) override { return false; }
  bool BindValueInt64(int, long long) override { return false; }
  bool BindValueDouble(int, double) override { return false; }
  bool BindValueTextU8(int, const char*) override { return false; }
  bool BindValueTextU16(int, const wchar_t*) override { return false; }
  bool BindValueFgf(int, void*, unsigned int, int) override { return false; }
  bool BindValueBlob(int, void*, unsigned int) override { return false; }
  bool BindEnvelope(const c_WzDbEnvelope*) override { return false; }
  bool BindFilterValue(int, const c_WzDbValue*) override { return false; }
  // Counted before the optional throw. Select statements report e_Row, all other types e_Done.
  e_ExecuteResult Execute() override
  {
    if (m_Log)
      ++m_Log->executed;
    if (throwOnExecute)
      throw std::runtime_error("execute failed");
    m_Row = -1;
    return m_Type == e_Select ? e_Row : e_Done;
  }
  // Also calls Execute, so one call raises both executedNonQuery and executed.
  e_ExecuteResult ExecuteNonQuery() override
  {
    if (m_Log)
      ++m_Log->executedNonQuery;
    return Execute();
  }
  unsigned int GetRowsAffected() override { return 0; }
  const c_WzDbReader* GetLastInsertReader() override { return nullptr; }
  const char* GetLastErrMessage() override { return ""; }
  int GetLastErrCode() override { return 0; }

  // The fields the frame filled, for checks.
  using c_WzDbStatement::m_CodePageConv;
  using c_WzDbStatement::m_StaticColumnBinds;
  using c_WzDbStatement::m_StaticFilterBinds;

private:
  // Counts before throwing, so a throwing prepare still shows in the log.
  bool Prep()
  {
    if (m_Log)
      ++m_Log->prepared;
    if (throwOnPrepare)
      throw std::runtime_error("prepare failed");
    return prepareResult;
  }
  bool Valid(int i) const { return i >= 0 && static_cast<size_t>(i) < m_Names.size(); }
  const c_WzDbValue* Current(int i) const
  {
    if (!Valid(i) || m_Row < 0 || m_Row >= static_cast<int>(m_Rows.size()))
      return nullptr;
    return &m_Rows[m_Row][i];
  }

  s_StatementLog* m_Log;
  std::vector<std::string> m_Names;
  std::vector<c_WzDbValue::e_WzDbValueType> m_Types;
  std::vector<std::vector<c_WzDbValue>> m_Rows;
  // -1 means before the first row. It is mutable because the const ReadNext advances it.
  mutable int m_Row = -1;
};
}  // namespace wztest
