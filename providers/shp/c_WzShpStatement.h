// c_WzShpStatement: select, insert, update and delete over the shapelib
// handles of a c_WzShpConnection, and the reader of a select.
//
// A select walks the records in file order, skipping records marked deleted
// in the DBF, records whose stored box misses the filter envelope, records
// whose shape does not intersect the intersect geometry (records with a null
// shape are kept by both) and records for which the SQL filter text (the
// library's expression language over the record's columns) does not
// hold; then it skips the row offset and stops after the row limit. An
// order-by text or a sub-select, which it cannot honour, makes Execute fail
// with a message. The columns of the table are "__FeatID" (the record
// number), "GEOMETRY" when the file set has a shape file, then the DBF
// fields. A select's column list (names cut at tabs, blanks, ',' and ';',
// compared ignoring letter case; the feature id and the geometry may be
// named, a name may repeat) makes the reader's columns those columns in
// that order; a name that is no column of the table makes Execute fail with
// a message naming it, and an empty list hands out every column. The filter
// text is evaluated over the whole record, whatever the list holds.
// Insert appends a shape and a DBF record, update rewrites both at the
// record number given as first filter value, delete sets the DBF deletion
// mark. Values come from the column binds and the bound source reader;
// binding by index is not supported.
//
// A write checks everything first (read-only connection, record number,
// every column binding's destination, geometry kind against the shape file,
// every value against its DBF field) and writes nothing when anything fails:
// Execute then answers e_Error with GetLastErrCode()/GetLastErrMessage()
// telling why, and GetRowsAffected() 0. Upsert settings cannot be honoured
// (an insert fails). The destinations of the column bindings are kept by
// the statement; the binding vector is not changed.
//
// On a connection in UTF-8 mode, texts are read from the set's code page
// into UTF-8 and written from UTF-8 into it; a text the code page cannot
// hold fails the write.
//
// The statement must not outlive its connection.
#pragma once

#include <wzdb/frame/c_WzDbStatement.h>
#include <wzdb/schema/c_WzDbValue.h>

#include "c_WzShpDbfValue.h"
#include "c_WzShpShape.h"
#include "c_WzShpTextCodec.h"

#include <wzdb/expr/c_WzDbExpressionEvaluate.h>

#include <shapefil.h>

#include <memory>
#include <string>
#include <vector>

class c_WzShpConnection;
class c_WzDbClassDefinition;

class c_WzShpStatement : public c_WzDbStatement
{
public:
  // Error codes of GetLastErrCode (0: the last execution succeeded).
  enum e_ErrorCode
  {
    e_ErrNone = 0,
    e_ErrNotPrepared = 1,   // no definition: the files are missing or Prepare was not called
    e_ErrReadOnly = 2,      // the connection was opened read-only
    e_ErrRecord = 3,        // no or a bad record number, or the files disagree on it
    e_ErrGeometry = 4,      // the geometry cannot be stored in this shape file
    e_ErrValue = 5,         // a value does not fit its DBF field
    e_ErrWrite = 6,         // shapelib refused a write
    e_ErrNotSupported = 7,  // SQL statements, unknown statement types, settings not honoured
    e_ErrBind = 8,          // a column binding names no DBF field, geometry or feature id
    e_ErrFilter = 9,        // the filter text does not parse or cannot be evaluated
    e_ErrData = 10,         // the files are damaged: what is whole is read
    e_ErrColumn = 11        // the column list names a column the table does not have
  };

  ~c_WzShpStatement() override;

  // Reader.
  long long GetDataEpochTime() const override;
  // Index of the column whose name equals `name` ignoring letter case.
  int GetPropertyIndex(const std::string& name) const override;
  int GetPropertyIndex(const char* name) const override;
  int GetPropertyCount() const override;
  const char* GetPropertyName(int i) const override;
  c_WzDbValue::e_WzDbValueType GetColumnType(int i) const override;
  c_WzDbValue::e_WzDbValueType GetValueType(int i) const override;
  bool CloseReader() const override;
  bool ReadNext() const override;
  bool IsNull(int i) const override;
  const c_WzDbDateTime* GetDateTime(int i) const override;
  const char* GetDateTimeText(int i) const override;
  double GetDouble(int i) const override;
  long long GetInt64(int i) const override;
  const wchar_t* GetStringU16(int i) const override;
  const char* GetStringU8(int i) const override;
  const void* GetBlob(int i, unsigned int& size) const override;
  const c_WzDbGeometry* GetGeometry(int i) const override;
  const char* GetGeometryFgf(int i, int& size) const override;

  // Statement.
  bool Prepare_Select() override;
  bool Prepare_Insert() override;
  bool Prepare_Update() override;
  bool Prepare_Delete() override;
  bool Prepare_Sql() override;
  void FinalizeStatement() override;
  void Reset() override;
  // Binding by index is not supported: every form answers false.
  bool BindValue(int index, const c_WzDbValue* value, const c_WzDbProperty* prop) override;
  bool BindNull(int index) override;
  bool BindValueInt64(int index, long long value) override;
  bool BindValueDouble(int index, double value) override;
  bool BindValueTextU8(int index, const char* text) override;
  bool BindValueTextU16(int index, const wchar_t* text) override;
  bool BindValueFgf(int index, void* fgf, unsigned int size, int flags) override;
  bool BindValueBlob(int index, void* data, unsigned int size) override;
  bool BindEnvelope(const c_WzDbEnvelope* envelope) override;
  bool BindFilterValue(int index, const c_WzDbValue* value) override;
  bool BindValue(const char* name, const c_WzDbValue* value);
  e_ExecuteResult Execute() override;
  e_ExecuteResult ExecuteNonQuery() override;
  // 1 after a successful execution, 0 after a failed one.
  unsigned int GetRowsAffected() override;
  const c_WzDbReader* GetLastInsertReader() override;
  const char* GetLastErrMessage() override;
  int GetLastErrCode() override;

protected:
  friend class c_WzShpConnection;
  c_WzShpStatement(const c_WzShpConnection* connection, const char* table, e_StatementType type);

  const c_WzShpConnection* GetShpConn() const;
  DBFHandle GetDbfHandle() const;
  SHPHandle GetShpHandle() const;

  e_ExecuteResult DoExecute_Select();
  e_ExecuteResult DoExecute_Insert();
  e_ExecuteResult DoExecute_Update();
  e_ExecuteResult DoExecute_Delete();
  e_ExecuteResult DoExecute_SQL();

  // Finds the destination of every column binding: the DBF field index, -2
  // for the geometry column, -1 for the feature id, -3 for none. Kept by the
  // statement, one per binding, in the bindings' order.
  void PrepareBinds();
  // Writes one value into a DBF field after checking it; false (with the
  // statement's error set) when it cannot be stored, or for a field below 0.
  bool SetDbfValue(int record, int field, const c_WzDbValue* value);
  // Writes the source reader's value of `readerColumn` into DBF field `field`.
  bool SetDbfValue_Reader(int record, int field, c_WzDbReader* reader, int readerColumn);
  // Writes every binding with a DBF destination into the record, after
  // checking all of them (nothing is written when one fails).
  bool SetDbfValue(int record, const c_WzDbBindPropertyVector* binds, c_WzDbReader* reader);
  // The DBF field of reader column i: -1 for the feature id (i <= 0), -2 for
  // the geometry column, else the field index (-3 for an index without one).
  int ReaderIndexToDbfIndex(int i) const;

private:
  // The whole record as a reader over the table's columns, whatever the
  // column list; the filter text is evaluated on it.
  class c_FullRow;

  // A checked value waiting to be written.
  struct s_PendingValue
  {
    int m_Field;
    c_WzShpDbfValue::e_Action m_Action;
    std::string m_Text;
  };

  e_ExecuteResult Fail(e_ErrorCode code, const std::string& message);
  bool PrepareDefinition();
  void EnsureBindsPrepared();
  // e_Error unless every column binding has a destination.
  bool CheckBindDestinations();
  // Sets up the select's filters; false (with the error set) when one cannot
  // be honoured.
  bool PrepareSelectFilters();
  // The reader's columns from the column list (all of the table's for an
  // empty list); false, with every column handed out, when a name is no
  // column of the table: `missing` is that name.
  bool SelectColumns(std::string& missing);
  // The table column of reader column i: i itself without a column list,
  // the table's column count (no column) for an index outside the list.
  int TableColumn(int i) const
  {
    if (m_Selected.empty())
      return i;
    return i >= 0 && i < static_cast<int>(m_Selected.size())
               ? m_Selected[static_cast<size_t>(i)]
               : static_cast<int>(m_ColumnToField.size());
  }
  // The reader's getters over the table's columns (index as in the class
  // definition); the public getters and c_FullRow call these.
  int GetTableColumnCount() const;
  int GetTableColumnIndex(const char* name) const;
  const char* GetTableColumnName(int column) const;
  c_WzDbValue::e_WzDbValueType GetTableColumnType(int column) const;
  bool IsNullAt(int column) const;
  const c_WzDbDateTime* GetDateTimeAt(int column) const;
  const char* GetDateTimeTextAt(int column) const;
  double GetDoubleAt(int column) const;
  long long GetInt64At(int column) const;
  const wchar_t* GetStringU16At(int column) const;
  const char* GetStringU8At(int column) const;
  const c_WzDbGeometry* GetGeometryAt(int column) const;
  // Whether the current record passes the SQL filter text.
  bool PassesSqlFilter() const;
  // The stored text of the field in the form handed out (UTF-8 in UTF-8 mode).
  const char* GetFieldText(int i, int& field) const;
  // A value's text in the set's code page (UTF-8 mode); false with the error
  // set when the code page cannot hold it.
  bool EncodeText(int field, const c_WzDbValue*& value, c_WzDbValue& encoded);
  const c_WzDbBindProperty* FindGeometryBind() const;
  // The value a binding gives for the current row; null when it has none.
  const c_WzDbValue* GetBindValue(const c_WzDbBindProperty* bind) const;
  // Checks the value for the field and appends it to `pending`.
  bool CheckDbfValue(int field, const c_WzDbValue* value, std::vector<s_PendingValue>& pending);
  bool CheckDbfValues(const c_WzDbBindPropertyVector* binds, c_WzDbReader* reader,
                      std::vector<s_PendingValue>& pending);
  bool WriteDbfValues(int record, const std::vector<s_PendingValue>& pending);
  // The shape of the geometry binding for writing (a null shape without
  // one); false with the error set when it cannot be stored.
  bool MakeShape(const c_WzDbBindProperty* bind, c_WzShpShape::s_Shape& shape);
  bool WriteShape(int record, c_WzShpShape::s_Shape& shape, int& written);
  int GetShpRecords() const;
  bool GetRecordNumber(long long& record);

  // Reading helpers.
  const char* ReadDbfText(int i, int& field) const;
  bool ReadRecordBox(int record, int& shapeType, double box[4]) const;
  void LoadGeometry() const;
  bool PassesIntersect() const;

  const c_WzDbClassDefinition* m_ClassDef;
  mutable int m_Record;
  int m_RecordCount;
  c_WzDbValueContainer m_Values;

  // Column -> DBF field, built from the definition at preparation.
  std::vector<int> m_ColumnToField;
  // Reader column -> table column, from the column list; empty: all.
  std::vector<int> m_Selected;
  // Destination of each column binding (see PrepareBinds).
  std::vector<int> m_BindDest;
  int m_GeomColumn;
  // The DBF fields as the header describes them.
  std::vector<c_WzShpDbfValue::s_Field> m_Fields;
  // Binding preparation done for this vector with this many bindings.
  const c_WzDbBindPropertyVector* m_PreparedBinds;
  int m_PreparedBindCount;

  // Geometry of the current record, read once per row.
  mutable int m_GeomRecord;
  // Filters of the current execution: the envelope, the SQL text, the rows
  // still to skip and to hand out (-1: no limit).
  bool m_EnvelopeSet;
  double m_Envelope[4];  // minimum X, maximum X, minimum Y, maximum Y
  // The filter's reader outlives the filter.
  std::unique_ptr<c_FullRow> m_FullRow;
  std::unique_ptr<c_WzDbExpressionEvaluate> m_SqlFilter;
  mutable long long m_SkipLeft;
  mutable long long m_RowsLeft;
  // Texts of UTF-8 mode.
  mutable std::unique_ptr<c_WzShpTextCodec> m_Codec;
  mutable std::string m_ReadMessages;
  // Intersect filter state of the current execution.
  bool m_UsePrepared;
  bool m_FilterIsBox;
  double m_FilterBox[4];  // minimum X, maximum X, minimum Y, maximum Y
  bool m_FilterBoxSet;

  // Reused by every write: the shape and the checked values of a row.
  c_WzShpShape::s_Shape m_Shape;
  std::vector<s_PendingValue> m_Pending;

  mutable int m_ErrCode;
  mutable std::string m_ErrMessage;
  unsigned int m_RowsAffected;
  mutable std::string m_Scratch;
};
