// c_WzDbStatement: a statement on one table (or one SQL text) of one
// connection. It is configured with filters, binds and limits, prepared,
// executed and, for a select, read as a reader. Providers derive their
// statements from it and honour the settings they support.
//
// Life: created by a connection's CreateStatement_*, configured, Prepare(),
// Execute() (again after Reset() with new values), ReadNext() while true for a
// select, FinalizeStatement(), deletion (c_WzDbStatementScope does the last
// two). Failures are return values: false from Prepare*, e_Error from
// Execute, with GetLastErrCode() and GetLastErrMessage() telling more.
#pragma once

#include <wzdb/exchange/c_WzCodePageConversion.h>
#include <wzdb/frame/c_WzDbReader.h>
#include <wzdb/frame/e_ExecuteResult.h>
#include <wzdb/geometry/c_WzDbGeometry.h>
#include <wzdb/platform/WzExport.h>
#include <wzdb/schema/c_WzDbBindProperty.h>
#include <wzdb/schema/c_WzDbEnvelope.h>

#include <memory>
#include <string>

class c_WzDbConnection;

// Description of a sub-select ("column in (select ... from table ...)") that
// a statement stores and copies for the providers that support it.
class WZDB_API c_WzDbInSelectDesc
{
public:
  std::string m_Column;        // column of the statement's table
  std::string m_Table;         // table of the sub-select; empty: no sub-select
  std::string m_TableColumn;   // its column matched against m_Column
  std::string m_FilterSql;     // its filter
  std::string m_GeomColumn;    // its geometry column for m_Envelope
  c_WzDbEnvelope m_Envelope;   // its envelope filter (when set)
  std::string m_OrderBy;       // its order
  std::string m_ColumnList;    // its column list
};

class WZDB_API c_WzDbStatement : public c_WzDbReader
{
public:
  enum e_StatementType
  {
    e_Select = 0,
    e_Insert = 1,
    e_Update = 2,
    e_Delete = 3,
    e_Sql = 4,  // free SQL text
  };

  // Providers create statements through their connection's CreateStatement_*.
  c_WzDbStatement(const c_WzDbConnection* connection, e_StatementType type);
  // Deletes the code-page conversion and, when asked to, closes the
  // connection (a pooled one goes back to its pool).
  virtual ~c_WzDbStatement();

  // Calls Prepare_Select ... Prepare_Sql by type; false for any other type.
  virtual bool Prepare();
  virtual bool Prepare_Select() = 0;
  virtual bool Prepare_Insert() = 0;
  virtual bool Prepare_Update() = 0;
  virtual bool Prepare_Delete() = 0;
  virtual bool Prepare_Sql() = 0;
  // Close the connection when the statement is destroyed.
  virtual void SetCloseConnection(bool close);
  // Releases what execution acquired.
  virtual void FinalizeStatement() = 0;
  // Makes the statement ready to be executed again with new values.
  virtual void Reset() = 0;
  // The static binds when set, else the statement's own.
  virtual const c_WzDbBindPropertyVector* GetBinds_Column();
  virtual const c_WzDbBindPropertyVector* GetBinds_Filter();
  // Binding by index; index 1 is the first filter value.
  virtual bool BindValue(int index, const c_WzDbValue* value, const c_WzDbProperty* prop) = 0;
  virtual bool BindNull(int index) = 0;
  virtual bool BindValueInt64(int index, long long value) = 0;
  virtual bool BindValueDouble(int index, double value) = 0;
  virtual bool BindValueTextU8(int index, const char* text) = 0;
  virtual bool BindValueTextU16(int index, const wchar_t* text) = 0;
  virtual bool BindValueFgf(int index, void* fgf, unsigned int size, int flags) = 0;
  virtual bool BindValueBlob(int index, void* data, unsigned int size) = 0;
  virtual bool BindEnvelope(const c_WzDbEnvelope* envelope) = 0;
  virtual bool BindFilterValue(int index, const c_WzDbValue* value) = 0;
  // Rows come from `source` (not owned; it must outlive the execution):
  // bindings that name a source column read it for the current row.
  virtual bool BindReader2(c_WzDbReader* source);
  // Batch binding is not supported: false.
  virtual bool BindReader2_Batch(c_WzDbReader* source);
  // Texts taken from the bound reader are converted from code page `from`
  // to `to`; equal code pages remove the conversion. Returns true.
  virtual bool BindReader2_CodePageConv(unsigned int from, unsigned int to);
  virtual e_ExecuteResult Execute() = 0;
  virtual e_ExecuteResult ExecuteNonQuery() = 0;
  virtual unsigned int GetRowsAffected() = 0;
  // A reader over the values of the last inserted row (owned by the
  // statement), or null.
  virtual const c_WzDbReader* GetLastInsertReader() = 0;
  virtual const char* GetLastErrMessage() = 0;
  virtual int GetLastErrCode() = 0;
  virtual const c_WzDbConnection* GetConnection() const;

  // Settings; a null text clears the field.
  void SetSql(const char* sql);
  void SetColumnList(const char* columns);
  void SetFilter_Sql(const char* filter);
  void SetOrderBy(const char* orderBy);
  // Copies the envelope (with its set flag) or, for null, marks it unset;
  // stores the geometry column name.
  void SetFilter_Envelope(const c_WzDbEnvelope* envelope, const char* geomColumn);
  // Copies the geometry's FGF bytes (null empties them) and stores the
  // geometry column name; the intersect filter is on exactly when the bytes
  // are at least 4 long and their type is not 0.
  void SetFilter_Intersect(const c_WzDbGeometry* geometry, const char* geomColumn);
  void SetInSelect(const c_WzDbInSelectDesc& desc);
  void SetRowLimit(long long limit) { m_RowLimit = limit; }
  void SetRowOffset(long long offset) { m_RowOffset = offset; }
  // Use `binds` (kept by the caller while the statement uses it) instead of
  // the statement's own; null returns to the own ones.
  void SetBinds_Column_Static(const c_WzDbBindPropertyVector* binds);
  void SetBinds_Filter_Static(const c_WzDbBindPropertyVector* binds);
  void SetUpsert(const char* keyColumn, bool updateExisting, const char* text);
  void SetEmbedTvkTable(bool embed) { m_EmbedTvkTable = embed; }
  bool GetEmbedTvkTable() const { return m_EmbedTvkTable; }

  e_StatementType GetStatementType() const { return m_Type; }
  const std::string& GetSql() const { return m_Sql; }
  const std::string& GetTableName() const { return m_TableName; }
  const std::string& GetColumnList() const { return m_ColumnList; }
  const std::string& GetFilter_Sql() const { return m_FilterSql; }
  const std::string& GetOrderBy() const { return m_OrderBy; }
  const c_WzDbInSelectDesc& GetInSelect() const { return m_InSelect; }
  long long GetRowLimit() const { return m_RowLimit; }
  long long GetRowOffset() const { return m_RowOffset; }
  const std::string& GetFilterGeomColumn() const { return m_FilterGeomColumn; }
  const c_WzDbEnvelope& GetFilter_Envelope() const { return m_FilterEnvelope; }
  bool IsFilter_Intersect() const { return m_IsIntersectFilter; }
  const c_WzDbGeometry& GetFilter_IntersectGeometry() const { return m_IntersectGeometry; }
  const std::string& GetUpsertKeyColumn() const { return m_UpsertKeyColumn; }
  bool GetUpsertUpdateExisting() const { return m_UpsertUpdateExisting; }
  const std::string& GetUpsertText() const { return m_UpsertText; }
  bool GetCloseConnection() const { return m_CloseConnection; }
  // The statement's own binds, for the caller to fill.
  c_WzDbBindPropertyVector& GetOwnBinds_Column() { return m_OwnColumnBinds; }
  c_WzDbBindPropertyVector& GetOwnBinds_Filter() { return m_OwnFilterBinds; }
  c_WzDbReader* GetBoundReader() const { return m_BoundReader; }
  // The conversion of texts from the bound reader, or null.
  c_WzCodePageConversion* GetCodePageConversion() const { return m_CodePageConv.get(); }

protected:
  e_StatementType m_Type;
  const c_WzDbConnection* m_Connection;  // not owned
  std::string m_Sql;
  std::string m_TableName;  // set by the provider's statement constructor
  std::string m_ColumnList;
  std::string m_FilterSql;
  c_WzDbInSelectDesc m_InSelect;
  std::string m_OrderBy;
  long long m_RowLimit;
  long long m_RowOffset;
  std::string m_FilterGeomColumn;
  c_WzDbEnvelope m_FilterEnvelope;
  bool m_IsIntersectFilter;
  c_WzDbGeometry m_IntersectGeometry;
  // For providers that test many rows against the intersect geometry.
  c_WzDbGeometry_Prepared m_IntersectPrepared;
  int m_FilterGeomIndex;  // reader column of m_FilterGeomColumn, -1 until looked up
  bool m_EmbedTvkTable;
  std::string m_UpsertKeyColumn;
  bool m_UpsertUpdateExisting;
  std::string m_UpsertText;
  c_WzDbBindPropertyVector m_OwnColumnBinds;
  c_WzDbBindPropertyVector m_OwnFilterBinds;
  c_WzDbReader* m_BoundReader;  // not owned
  std::unique_ptr<c_WzCodePageConversion> m_CodePageConv;
  bool m_CloseConnection;
  const c_WzDbBindPropertyVector* m_StaticColumnBinds;  // not owned
  const c_WzDbBindPropertyVector* m_StaticFilterBinds;  // not owned
};

// Owns one statement: at destruction it is finalised and deleted.
class WZDB_API c_WzDbStatementScope
{
public:
  c_WzDbStatementScope() : m_Statement(nullptr) {}
  explicit c_WzDbStatementScope(c_WzDbStatement* statement) : m_Statement(statement) {}
  ~c_WzDbStatementScope();
  c_WzDbStatementScope(const c_WzDbStatementScope&) = delete;
  c_WzDbStatementScope& operator=(const c_WzDbStatementScope&) = delete;

  // Finalises and deletes the held statement (unless it is `statement`
  // itself) and holds `statement`.
  c_WzDbStatementScope& operator=(c_WzDbStatement* statement);

  c_WzDbStatement* operator->() const { return m_Statement; }
  c_WzDbStatement& operator*() const { return *m_Statement; }
  operator c_WzDbStatement*() const { return m_Statement; }
  c_WzDbStatement* f() const { return m_Statement; }

private:
  void Release();
  c_WzDbStatement* m_Statement;
};
