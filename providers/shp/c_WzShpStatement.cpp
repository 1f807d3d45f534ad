// The shapefile statement: preparation, dispatch and the reader of a select.
#include "c_WzShpStatement.h"

#include "c_WzShpConnection.h"
#include "c_WzShpFileIo.h"
#include "c_WzShpLibAccess.h"
#include "c_WzShpShape.h"
#include "c_WzShpUtil.h"

#include <wzdb/frame/c_WzDbException.h>
#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/geometry/c_FgfRead.h>
#include <wzdb/platform/WzNumberText.h>
#include <wzdb/platform/WzUnicode.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbEnvelope.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <strings.h>

namespace
{
// A double truncated toward zero into 64 bits, saturating; 0 for NaN.
long long TruncateToInt64(double v)
{
  // NaN has no integer value, so it reads as 0 rather than reaching a cast whose result is
  // undefined.
  if (std::isnan(v))
    return 0;
  // The constant rounds to 2^63 as a double, so any value at or above it saturates; 1e19 gives the
  // largest long long.
  if (v >= 9223372036854775807.0)
    return std::numeric_limits<long long>::max();
  // -2^63 is exact as a double and is the smallest long long, so only values below the range
  // saturate here; -1e19 gives the minimum.
  if (v <= -9223372036854775808.0)
    return std::numeric_limits<long long>::min();
  // In range, the cast truncates toward zero: -7.8 gives -7 and 7.8 gives 7.
  return static_cast<long long>(v);
}

// Whether the text (blanks around it allowed) is a plain integer.
bool IsIntegerText(const char* s)
{
  // Only spaces count as blanks, not tabs. "  -42 " passes; "4.5", "+", "" and "1 2" do not,
  // because at least one digit must follow the sign and nothing but spaces may follow the digits.
  while (*s == ' ')
    ++s;
  if (*s == '+' || *s == '-')
    ++s;
  if (*s < '0' || *s > '9')
    return false;
  while (*s >= '0' && *s <= '9')
    ++s;
  while (*s == ' ')
    ++s;
  return *s == '\0';
}

}  // namespace

// The current record of the statement over all of the table's columns, for
// the filter text: it reads through the statement's own getters, so the
// record and the column buffers are the statement's.
class c_WzShpStatement::c_FullRow : public c_WzDbReader
{
public:
  // Column indices here are table columns, not positions in the select list, so a filter may name
  // columns the select leaves out.
  explicit c_FullRow(const c_WzShpStatement& statement) : m_Statement(statement) {}

  // Every getter forwards to the statement's table-column getter, so values always come from the
  // statement's current record.
  long long GetDataEpochTime() const override { return 0; }
  int GetPropertyIndex(const std::string& name) const override
  {
    return m_Statement.GetTableColumnIndex(name.c_str());
  }
  int GetPropertyIndex(const char* name) const override
  {
    return m_Statement.GetTableColumnIndex(name);
  }
  int GetPropertyCount() const override { return m_Statement.GetTableColumnCount(); }
  const char* GetPropertyName(int i) const override { return m_Statement.GetTableColumnName(i); }
  c_WzDbValue::e_WzDbValueType GetColumnType(int i) const override
  {
    return m_Statement.GetTableColumnType(i);
  }
  c_WzDbValue::e_WzDbValueType GetValueType(int i) const override
  {
    return m_Statement.IsNullAt(i) ? c_WzDbValue::e_Null : m_Statement.GetTableColumnType(i);
  }
  bool CloseReader() const override { return true; }
  // The statement moves from record to record.
  bool ReadNext() const override { return false; }
  bool IsNull(int i) const override { return m_Statement.IsNullAt(i); }
  const c_WzDbDateTime* GetDateTime(int i) const override { return m_Statement.GetDateTimeAt(i); }
  const char* GetDateTimeText(int i) const override { return m_Statement.GetDateTimeTextAt(i); }
  double GetDouble(int i) const override { return m_Statement.GetDoubleAt(i); }
  long long GetInt64(int i) const override { return m_Statement.GetInt64At(i); }
  const wchar_t* GetStringU16(int i) const override { return m_Statement.GetStringU16At(i); }
  const char* GetStringU8(int i) const override { return m_Statement.GetStringU8At(i); }
  // DBF fields never map to blobs, so no column has blob data.
  const void* GetBlob(int, unsigned int& size) const override
  {
    size = 0;
    return nullptr;
  }
  const c_WzDbGeometry* GetGeometry(int i) const override { return m_Statement.GetGeometryAt(i); }
  // GetGeometryAt always returns a geometry object, null for a non-geometry column, so the
  // dereference has a target.
  const char* GetGeometryFgf(int i, int& size) const override
  {
    const c_WzDbGeometry* geom = m_Statement.GetGeometryAt(i);
    size = geom->GetFgf_count();
    return geom->GetFgf_data();
  }

private:
  const c_WzShpStatement& m_Statement;
};

// m_PreparedBindCount starts at -1 so the first EnsureBindsPrepared always differs from the real
// count (0 when there are no bindings) and runs PrepareBinds. m_RowsLeft -1 means no row limit.
c_WzShpStatement::c_WzShpStatement(const c_WzShpConnection* connection, const char* table,
                                   e_StatementType type)
    : c_WzDbStatement(connection, type),
      m_ClassDef(nullptr),
      m_Record(-1),
      m_RecordCount(0),
      m_GeomColumn(-1),
      m_PreparedBinds(nullptr),
      m_PreparedBindCount(-1),
      m_GeomRecord(-1),
      m_EnvelopeSet(false),
      m_Envelope{0, 0, 0, 0},
      m_SkipLeft(0),
      m_RowsLeft(-1),
      m_UsePrepared(false),
      m_FilterIsBox(false),
      m_FilterBox{0, 0, 0, 0},
      m_FilterBoxSet(false),
      m_ErrCode(e_ErrNone),
      m_RowsAffected(0)
{
  // An SQL statement has no table; for the others a null table leaves the name empty, and
  // DescribeWzDbClass then gets null.
  if (type != e_Sql && table)
    m_TableName = table;
}

c_WzShpStatement::~c_WzShpStatement() = default;

const c_WzShpConnection* c_WzShpStatement::GetShpConn() const
{
  return static_cast<const c_WzShpConnection*>(m_Connection);
}

DBFHandle c_WzShpStatement::GetDbfHandle() const
{
  // Without a connection there is no file; callers treat null as no DBF or no SHP.
  return m_Connection ? GetShpConn()->GetDbfHandle() : nullptr;
}

SHPHandle c_WzShpStatement::GetShpHandle() const
{
  return m_Connection ? GetShpConn()->GetShpHandle() : nullptr;
}

// ---------------------------------------------------------------------------
// Preparation

bool c_WzShpStatement::PrepareDefinition()
{
  // Everything derived from an earlier definition is dropped first, so a failed preparation leaves
  // no stale mapping behind.
  m_ClassDef = nullptr;
  m_ColumnToField.clear();
  m_Selected.clear();
  m_Fields.clear();
  m_GeomColumn = -1;
  m_PreparedBinds = nullptr;
  m_PreparedBindCount = -1;
  if (!m_Connection)
    return false;
  m_ClassDef = GetShpConn()->DescribeWzDbClass(m_TableName.empty() ? nullptr
                                                                    : m_TableName.c_str());
  if (!m_ClassDef)
    return false;

  // Column -> DBF field, skipping fields the definition left out (names it
  // already had), exactly as the description added them.
  const c_wzdbClassProperties* props = m_ClassDef->GetProperties();
  const int columns = props->GetCount();
  // Map codes: -1 is the feature id (column 0), -2 the geometry column, -3 a column with no DBF
  // field; values of 0 or more are DBF field numbers.
  m_ColumnToField.assign(static_cast<size_t>(columns), -3);
  if (columns > 0)
    m_ColumnToField[0] = -1;
  int next = 1;
  // The geometry column, when there is one, is always column 1, so DBF-backed columns start at 1
  // or 2.
  if (m_ClassDef->IsGeometryColumn() && columns > 1)
  {
    m_ColumnToField[1] = -2;
    m_GeomColumn = 1;
    next = 2;
  }
  DBFHandle dbf = GetDbfHandle();
  if (dbf)
  {
    // Every field that maps to a value type is a column, in field order
    // (see c_WzShpUtil::AddDbfFieldsToWzClass).
    const int count = DBFGetFieldCount(dbf);
    // m_Fields gets every field, indexed by DBF field number, while only fields with a value type
    // take a column. With fields A (text), B (no value type) and C (number) and a geometry column,
    // columns 2 and 3 map to fields 0 and 2.
    for (int f = 0; f < count; ++f)
    {
      c_WzShpDbfValue::s_Field field;
      char name[XBASE_FLDNAME_LEN_READ + 1] = {0};
      const DBFFieldType kind = DBFGetFieldInfo(dbf, f, name, &field.m_Width, &field.m_Decimals);
      field.m_Name = name;
      field.m_Kind = DBFGetNativeFieldType(dbf, f);
      m_Fields.push_back(field);
      if (c_WzShpUtil::GetWzDbValueType(static_cast<c_WzShpUtil::t_DbfFieldType>(kind),
                                        field.m_Width,
                                        field.m_Decimals) == c_WzDbValue::e_Null)
        continue;
      // Mapping stops once the definition's columns are used up, so extra fields stay unmapped
      // instead of writing past the map.
      if (next < columns)
        m_ColumnToField[static_cast<size_t>(next++)] = f;
    }
  }
  m_Codec.reset();
  // A codec exists only in UTF-8 mode with a DBF; GetFieldText returns raw DBF text when it is
  // absent.
  if (GetShpConn()->IsUtf8Mode() && dbf)
    m_Codec = std::make_unique<c_WzShpTextCodec>(GetShpConn()->GetDbfCodePage());
  return true;
}

bool c_WzShpStatement::Prepare_Select()
{
  if (!PrepareDefinition())
    return false;
  // A name that is no column is reported by Execute.
  std::string missing;
  // The result is ignored here; DoExecute_Select selects again and fails then on a name that is
  // not a column.
  SelectColumns(missing);
  return true;
}

bool c_WzShpStatement::Prepare_Insert()
{
  if (!PrepareDefinition())
    return false;
  // Destinations are resolved against the bindings present now; EnsureBindsPrepared redoes this if
  // they change later.
  PrepareBinds();
  return true;
}

bool c_WzShpStatement::Prepare_Update()
{
  // Update and delete need the same definition and binding destinations as insert.
  return Prepare_Insert();
}

bool c_WzShpStatement::Prepare_Delete()
{
  return Prepare_Insert();
}

bool c_WzShpStatement::Prepare_Sql()
{
  // Preparation of SQL statements always fails; DoExecute_SQL reports why.
  return false;
}

void c_WzShpStatement::FinalizeStatement() {}

void c_WzShpStatement::Reset() {}

void c_WzShpStatement::PrepareBinds()
{
  const c_WzDbBindPropertyVector* binds = GetBinds_Column();
  // The bindings pointer and count are remembered so EnsureBindsPrepared can tell when they
  // change.
  m_PreparedBinds = binds;
  m_PreparedBindCount = binds ? binds->GetCount() : 0;
  // m_BindDest always has one entry per binding, -3 until a destination is found, so
  // CheckBindDestinations can index it by binding position.
  m_BindDest.assign(static_cast<size_t>(m_PreparedBindCount), -3);
  if (!binds || !m_ClassDef)
    return;
  const c_WzDbProperty* identity =
      m_ClassDef->GetIdentityProperties()->GetCount() > 0
          ? m_ClassDef->GetIdentityProperties()->Get(0)
          : nullptr;
  const c_wzdbClassProperties* props = m_ClassDef->GetProperties();
  for (int i = 0; i < binds->GetCount(); ++i)
  {
    const char* name = binds->Get(i)->GetDestColumnName();
    int index = -3;
    if (name && *name)
    {
      // A column of the definition (derived names included), a field name
      // as stored, a full name CreateTable shortened; the geometry column;
      // the feature id.
      const c_WzDbProperty* prop = props->Find(name);
      const int column = prop ? props->FindPropertyIndex(prop) : -1;
      const int field = GetShpConn()->FindDbfField(name);
      // A stored DBF field name wins when no column has the name, or when the name is one
      // CreateTable shortened. Otherwise a column that has a DBF field is used, then the geometry
      // column (-2), then the identity property (-1); geometry and identity names are compared
      // without regard to case.
      if (field >= 0 && (column < 0 || GetShpConn()->IsShortenedName(name)))
        index = field;
      else if (column >= 0 && ReaderIndexToDbfIndex(column) >= 0)
        index = ReaderIndexToDbfIndex(column);
      else if (m_ClassDef->IsGeometryColumn() &&
               strcasecmp(name, m_ClassDef->GetGeometryColumn()) == 0)
        index = -2;
      else if (identity && strcasecmp(name, identity->GetPropNameU8().c_str()) == 0)
        index = -1;
    }
    m_BindDest[static_cast<size_t>(i)] = index;
  }
}

bool c_WzShpStatement::CheckBindDestinations()
{
  const c_WzDbBindPropertyVector* binds = GetBinds_Column();
  if (!binds)
    return true;
  for (int i = 0; i < binds->GetCount(); ++i)
  {
    // Only -3 entries lack a destination; -1 (feature id) and -2 (geometry) are valid.
    if (m_BindDest[static_cast<size_t>(i)] != -3)
      continue;
    const char* name = binds->Get(i)->GetDestColumnName();
    // Reports the first binding without a destination and stops.
    Fail(e_ErrBind, std::string("the binding of column \"") + (name ? name : "") +
                        "\" has no destination: the table has no such DBF field" +
                        (m_ClassDef && m_ClassDef->IsGeometryColumn()
                             ? std::string(" and its geometry column is \"") +
                                   m_ClassDef->GetGeometryColumn() + "\""
                             : std::string(" and no geometry column")));
    return false;
  }
  return true;
}

void c_WzShpStatement::EnsureBindsPrepared()
{
  // Bindings added after Prepare would otherwise keep the destination 0 of
  // a new binding, which is the first DBF field.
  const c_WzDbBindPropertyVector* binds = GetBinds_Column();
  // A changed vector pointer or a changed binding count both trigger PrepareBinds; a null vector
  // counts as 0 bindings.
  if (binds != m_PreparedBinds || (binds ? binds->GetCount() : 0) != m_PreparedBindCount)
    PrepareBinds();
}

// ---------------------------------------------------------------------------
// Binding by index: not supported

bool c_WzShpStatement::BindValue(int, const c_WzDbValue*, const c_WzDbProperty*) { return false; }
bool c_WzShpStatement::BindNull(int) { return false; }
bool c_WzShpStatement::BindValueInt64(int index, long long value)
{
  // The value is added to m_Values before being handed to the index form of BindValue.
  return BindValue(index, m_Values.NewValue(value), nullptr);
}
bool c_WzShpStatement::BindValueDouble(int index, double value)
{
  return BindValue(index, m_Values.NewValue(value), nullptr);
}
bool c_WzShpStatement::BindValueTextU8(int index, const char* text)
{
  return BindValue(index, m_Values.NewValue(text), nullptr);
}
bool c_WzShpStatement::BindValueTextU16(int index, const wchar_t* text)
{
  return BindValue(index, m_Values.NewValue(text), nullptr);
}
bool c_WzShpStatement::BindValueFgf(int index, void* fgf, unsigned int size, int)
{
  return BindValue(index, m_Values.NewValueFgf(fgf, size), nullptr);
}
bool c_WzShpStatement::BindValueBlob(int, void*, unsigned int) { return false; }
bool c_WzShpStatement::BindEnvelope(const c_WzDbEnvelope*) { return false; }
bool c_WzShpStatement::BindFilterValue(int, const c_WzDbValue*) { return false; }
bool c_WzShpStatement::BindValue(const char*, const c_WzDbValue*) { return false; }

// ---------------------------------------------------------------------------
// Execution

e_ExecuteResult c_WzShpStatement::Fail(e_ErrorCode code, const std::string& message)
{
  // Setting m_RowsAffected to 0 and returning e_Error lets callers write `return Fail(...)` in one
  // step.
  m_ErrCode = code;
  m_ErrMessage = message;
  m_RowsAffected = 0;
  return e_Error;
}

e_ExecuteResult c_WzShpStatement::Execute()
{
  // Error state and shapelib messages from an earlier run are cleared, and m_RowsAffected starts
  // at 1, so each run reports only its own outcome.
  m_ReadMessages.clear();
  m_ErrCode = e_ErrNone;
  m_ErrMessage.clear();
  m_RowsAffected = 1;
  switch (m_Type)
  {
    case e_Select:
      return DoExecute_Select();
    case e_Insert:
      return DoExecute_Insert();
    case e_Update:
      return DoExecute_Update();
    case e_Delete:
      return DoExecute_Delete();
    case e_Sql:
      return DoExecute_SQL();
    default:
      return Fail(e_ErrNotSupported, "unknown statement type");
  }
}

e_ExecuteResult c_WzShpStatement::ExecuteNonQuery()
{
  return Execute();
}

e_ExecuteResult c_WzShpStatement::DoExecute_SQL()
{
  return Fail(e_ErrNotSupported, "SQL statements are not supported by shapefiles");
}

unsigned int c_WzShpStatement::GetRowsAffected()
{
  return m_RowsAffected;
}

const c_WzDbReader* c_WzShpStatement::GetLastInsertReader()
{
  return nullptr;
}

const char* c_WzShpStatement::GetLastErrMessage()
{
  return m_ErrMessage.c_str();
}

int c_WzShpStatement::GetLastErrCode()
{
  return m_ErrCode;
}

e_ExecuteResult c_WzShpStatement::DoExecute_Select()
{
  // m_Record -1 puts the cursor before the first record, so the first ReadNext moves to record 0.
  // m_GeomRecord -1 drops the cached geometry.
  m_Record = -1;
  m_GeomRecord = -1;
  m_RecordCount = 0;
  m_SqlFilter.reset();
  // Without a definition the select yields no rows but is not an error.
  if (!m_ClassDef)
    return e_Done;
  std::string missing;
  if (!SelectColumns(missing))
    return Fail(e_ErrColumn, "the column list names \"" + missing +
                                 "\", which is not a column of the table");
  if (!PrepareSelectFilters())
    return e_Error;
  // The SHP record count is used when there is a SHP file, else the DBF's; a negative count
  // becomes 0.
  if (GetShpHandle())
    m_RecordCount = GetShpRecords();
  else if (DBFHandle dbf = GetDbfHandle())
    m_RecordCount = DBFGetRecordCount(dbf);
  m_RecordCount = std::max(m_RecordCount, 0);
  // A damaged DBF: its whole records are read and the rest is reported.
  if (const long long missing = GetShpConn()->GetDbfMissingRecords())
  {
    m_ErrCode = e_ErrData;
    m_ErrMessage = "the DBF file is cut off: " + std::to_string(missing) +
                   " record(s) its header announces are missing and not read";
  }

  m_UsePrepared = false;
  m_FilterIsBox = false;
  m_FilterBoxSet = false;
  if (m_IsIntersectFilter)
  {
    m_FilterGeomIndex = m_GeomColumn;
    // Preparation is tried once per statement; if it fails, PassesIntersect falls back to the
    // geometry's own Intersect.
    m_UsePrepared = m_IntersectPrepared.IsPrepared() || m_IntersectPrepared.Prepare(m_IntersectGeometry);
    const c_Fgf& fgf = m_IntersectGeometry.GetFgf();
    m_FilterBoxSet =
        fgf.GetEnvelope(m_FilterBox[0], m_FilterBox[1], m_FilterBox[2], m_FilterBox[3]);
    // An axis-aligned rectangle holds every geometry whose box lies in it.
    if (m_FilterBoxSet && fgf.GetType() == c_Fgf::Gtype_Polygon &&
        fgf.GetFgf_count() == 12 + 4 + 5 * 16 && fgf.GetDim() == c_Fgf::CoordDim_XY)
    {
      const char* p = fgf.GetFgf_data() + 16;
      bool box = true;
      for (int k = 0; k < 5 && box; ++k)
      {
        double xy[2];
        // Each of the five points must sit on a corner of the envelope: x equal to minx or maxx
        // and y equal to miny or maxy. The envelope must also have a positive width and height.
        std::memcpy(xy, p + 16 * k, 16);
        box = (xy[0] == m_FilterBox[0] || xy[0] == m_FilterBox[1]) &&
              (xy[1] == m_FilterBox[2] || xy[1] == m_FilterBox[3]);
      }
      m_FilterIsBox = box && m_FilterBox[0] < m_FilterBox[1] && m_FilterBox[2] < m_FilterBox[3];
    }
  }
  if (m_SqlFilter)
  {
    try
    {
      // Parsing happens at execute time, so a bad filter fails the execute with no rows instead of
      // failing on the first ReadNext.
      m_SqlFilter->ParseExpression(nullptr);
    }
    catch (const std::exception& e)
    {
      const std::string message =
          std::string("the filter cannot be read: ") + c_WzDbException::FullMessage(e);
      m_SqlFilter.reset();
      // A record count of 0 makes any later ReadNext end at once.
      m_RecordCount = 0;
      return Fail(e_ErrFilter, message);
    }
  }
  // e_Row only promises that records exist; filters may still reject all of them in ReadNext.
  return m_RecordCount > 0 ? e_Row : e_Done;
}

int c_WzShpStatement::GetShpRecords() const
{
  return GetShpConn()->GetShpRecordCount();
}

bool c_WzShpStatement::PrepareSelectFilters()
{
  // Only orderings and sub-selects are refused; an envelope filter that names no column is
  // accepted for the geometry column.
  if (!m_OrderBy.empty())
  {
    Fail(e_ErrNotSupported, "a shapefile select cannot order its rows (order by \"" + m_OrderBy +
                                "\"); the rows come in file order");
    return false;
  }
  if (!m_InSelect.m_Table.empty())
  {
    Fail(e_ErrNotSupported, "a shapefile select cannot filter by a sub-select");
    return false;
  }
  m_EnvelopeSet = false;
  if (m_FilterEnvelope.IsSet())
  {
    if (!m_FilterGeomColumn.empty() &&
        (!m_ClassDef->IsGeometryColumn() ||
         strcasecmp(m_FilterGeomColumn.c_str(), m_ClassDef->GetGeometryColumn()) != 0))
    {
      Fail(e_ErrFilter, "the envelope filter names column \"" + m_FilterGeomColumn +
                            "\", which is not the table's geometry column");
      return false;
    }
    m_EnvelopeSet = true;
    // The envelope is stored as minx, maxx, miny, maxy, the same order ReadRecordBox fills.
    m_Envelope[0] = m_FilterEnvelope.GetMinX();
    m_Envelope[1] = m_FilterEnvelope.GetMaxX();
    m_Envelope[2] = m_FilterEnvelope.GetMinY();
    m_Envelope[3] = m_FilterEnvelope.GetMaxY();
  }
  // A negative offset skips nothing, and a limit of 0 or less means no limit (-1).
  m_SkipLeft = std::max(m_RowOffset, 0ll);
  m_RowsLeft = m_RowLimit > 0 ? m_RowLimit : -1;
  if (!m_FilterSql.empty())
  {
    // The full-row reader is made once and kept, since it only refers to this statement; the
    // evaluator is rebuilt on every execute.
    if (!m_FullRow)
      m_FullRow = std::make_unique<c_FullRow>(*this);
    m_SqlFilter = std::make_unique<c_WzDbExpressionEvaluate>(m_FilterSql.c_str(), m_FullRow.get());
  }
  return true;
}

bool c_WzShpStatement::SelectColumns(std::string& missing)
{
  m_Selected.clear();
  if (!m_ClassDef)
    return true;
  // Cut as the library's column lists are: at tabs, blanks, ',' and ';'.
  const c_wzdbClassProperties* props = m_ClassDef->GetProperties();
  std::vector<int> selected;
  const std::string& list = m_ColumnList;
  size_t at = 0;
  // "ID, NAME;GEOM" gives three names. Runs of separators make empty tokens, which the stop > at
  // test skips. An empty list leaves m_Selected empty, which means all table columns. A repeated
  // name is selected twice.
  while (at < list.size())
  {
    const size_t end = list.find_first_of("\t ,;", at);
    const size_t stop = end == std::string::npos ? list.size() : end;
    if (stop > at)
    {
      const std::string name = list.substr(at, stop - at);
      const c_WzDbProperty* prop = props->Find(name);
      if (!prop)
      {
        // The first unknown name is reported; the earlier selection stays cleared.
        missing = name;
        return false;
      }
      selected.push_back(props->FindPropertyIndex(prop));
    }
    at = stop + 1;
  }
  m_Selected.swap(selected);
  return true;
}

bool c_WzShpStatement::PassesSqlFilter() const
{
  try
  {
    // A thrown error sets e_ErrFilter, which ReadNext checks to stop reading instead of only
    // skipping the record.
    return m_SqlFilter->EvaulateFilter();
  }
  catch (const std::exception& e)
  {
    const std::string message = std::string("the filter cannot be evaluated at record ") +
                                std::to_string(m_Record) + ": " +
                                c_WzDbException::FullMessage(e);
    m_ErrCode = e_ErrFilter;
    m_ErrMessage = message;
    return false;
  }
}

// ---------------------------------------------------------------------------
// Reader

long long c_WzShpStatement::GetDataEpochTime() const
{
  return 0;
}

int c_WzShpStatement::GetTableColumnCount() const
{
  return m_ClassDef ? m_ClassDef->GetProperties()->GetCount() : 0;
}

int c_WzShpStatement::GetTableColumnIndex(const char* name) const
{
  if (!m_ClassDef || !name)
    return -1;
  const c_WzDbProperty* prop = m_ClassDef->GetProperties()->Find(name);
  return prop ? m_ClassDef->GetProperties()->FindPropertyIndex(prop) : -1;
}

const char* c_WzShpStatement::GetTableColumnName(int column) const
{
  if (column < 0 || column >= GetTableColumnCount())
    return nullptr;
  return m_ClassDef->GetProperties()->Get(column)->GetPropNameU8().c_str();
}

c_WzDbValue::e_WzDbValueType c_WzShpStatement::GetTableColumnType(int column) const
{
  if (column < 0 || column >= GetTableColumnCount())
    return c_WzDbValue::e_Null;
  return m_ClassDef->GetProperties()->Get(column)->GetValueType();
}

int c_WzShpStatement::GetPropertyIndex(const std::string& name) const
{
  return GetPropertyIndex(name.c_str());
}

int c_WzShpStatement::GetPropertyIndex(const char* name) const
{
  const int column = GetTableColumnIndex(name);
  // With no select list, reader and table indices are the same. Otherwise the result is the
  // column's position in the list, the first one if it is listed twice, or -1 if it is not
  // selected.
  if (m_Selected.empty() || column < 0)
    return column;
  const auto it = std::find(m_Selected.begin(), m_Selected.end(), column);
  return it == m_Selected.end() ? -1 : static_cast<int>(it - m_Selected.begin());
}

int c_WzShpStatement::GetPropertyCount() const
{
  return m_Selected.empty() ? GetTableColumnCount() : static_cast<int>(m_Selected.size());
}

const char* c_WzShpStatement::GetPropertyName(int i) const
{
  return GetTableColumnName(TableColumn(i));
}

c_WzDbValue::e_WzDbValueType c_WzShpStatement::GetColumnType(int i) const
{
  return GetTableColumnType(TableColumn(i));
}

c_WzDbValue::e_WzDbValueType c_WzShpStatement::GetValueType(int i) const
{
  const int column = TableColumn(i);
  return IsNullAt(column) ? c_WzDbValue::e_Null : GetTableColumnType(column);
}

bool c_WzShpStatement::CloseReader() const
{
  return true;
}

bool c_WzShpStatement::IsNull(int i) const
{
  return IsNullAt(TableColumn(i));
}

const c_WzDbDateTime* c_WzShpStatement::GetDateTime(int i) const
{
  return GetDateTimeAt(TableColumn(i));
}

const char* c_WzShpStatement::GetDateTimeText(int i) const
{
  return GetDateTimeTextAt(TableColumn(i));
}

double c_WzShpStatement::GetDouble(int i) const
{
  return GetDoubleAt(TableColumn(i));
}

long long c_WzShpStatement::GetInt64(int i) const
{
  return GetInt64At(TableColumn(i));
}

const wchar_t* c_WzShpStatement::GetStringU16(int i) const
{
  return GetStringU16At(TableColumn(i));
}

const char* c_WzShpStatement::GetStringU8(int i) const
{
  return GetStringU8At(TableColumn(i));
}

const void* c_WzShpStatement::GetBlob(int, unsigned int& size) const
{
  size = 0;
  return nullptr;
}

const c_WzDbGeometry* c_WzShpStatement::GetGeometry(int i) const
{
  return GetGeometryAt(TableColumn(i));
}

const char* c_WzShpStatement::GetGeometryFgf(int i, int& size) const
{
  const c_WzDbGeometry* geom = GetGeometryAt(TableColumn(i));
  size = geom->GetFgf_count();
  return geom->GetFgf_data();
}

int c_WzShpStatement::ReaderIndexToDbfIndex(int i) const
{
  // Index 0 and below is the feature id, which has no DBF field; indices past the map count as
  // having no field (-3).
  if (i <= 0)
    return -1;
  if (i >= static_cast<int>(m_ColumnToField.size()))
    return -3;
  return m_ColumnToField[static_cast<size_t>(i)];
}

bool c_WzShpStatement::ReadRecordBox(int record, int& shapeType, double box[4]) const
{
  // The record header, the shape type and the box (or the point) that
  // start every record; read without reading the whole shape.
  unsigned char bytes[8 + 4 + 32];
  // 44 bytes are enough for the 8-byte record header, the 4-byte shape type and the 32-byte
  // bounding box that begins every non-point record.
  const size_t got =
      c_WzShpLibAccess::ReadRecordStart(GetShpHandle(), record, bytes, sizeof(bytes));
  if (got < 12)
    return false;
  int32_t type;
  std::memcpy(&type, bytes + 8, 4);
  shapeType = type;
  if (type == SHPT_NULL)
    return true;
  double v[4];
  const int family = c_WzShpUtil::GetShapeFamily(type);
  // A point record has only x and y after the type, so its box collapses to that point: (3,5)
  // gives minx=maxx=3 and miny=maxy=5.
  if (family == SHPT_POINT)
  {
    if (got < 8 + 4 + 16)
      return false;
    std::memcpy(v, bytes + 12, 16);
    box[0] = box[1] = v[0];
    box[2] = box[3] = v[1];
    return true;
  }
  if (got < sizeof(bytes))
    return false;
  // The file stores xmin, ymin, xmax, ymax; they are reordered into minx, maxx, miny, maxy.
  std::memcpy(v, bytes + 12, 32);  // xmin, ymin, xmax, ymax
  box[0] = v[0];
  box[1] = v[2];
  box[2] = v[1];
  box[3] = v[3];
  return true;
}

void c_WzShpStatement::LoadGeometry() const
{
  if (m_GeomColumn < 0)
    return;
  c_ColumnBuffer* buff = GetColumnBuff(m_GeomColumn);
  // The geometry is read once per record; later getters on the same record use the cached FGF.
  if (m_GeomRecord == m_Record)
    return;
  m_GeomRecord = m_Record;
  SHPHandle shp = GetShpHandle();
  SHPObject* shape = nullptr;
  if (shp && m_Record >= 0)
  {
    // The scope gathers shapelib's messages during the read into m_ReadMessages.
    c_WzShpFileIo::c_MessageScope collect(m_ReadMessages);
    shape = SHPReadObject(shp, m_Record);
  }
  // A null shape, whether the record is empty or unreadable, becomes a null geometry.
  c_WzShpShape::ToFgf(shape, buff->m_Geometry.GetFgf());
  if (shape)
    SHPDestroyObject(shape);
  else if (!m_ReadMessages.empty() && m_ErrCode == e_ErrNone)
  {
    // A shape that cannot be read is a null geometry; shapelib says why.
    m_ErrCode = e_ErrData;
    m_ErrMessage = "record " + std::to_string(m_Record) + ": " + m_ReadMessages;
  }
  m_ReadMessages.clear();
}

bool c_WzShpStatement::PassesIntersect() const
{
  LoadGeometry();
  const c_WzDbGeometry& geom = GetColumnBuff(m_GeomColumn)->m_Geometry;
  // A record without geometry passes the spatial filter.
  if (geom.IsNull())
    return true;
  const c_Fgf& fgf = geom.GetFgf();
  if (m_FilterIsBox && !fgf.IsEmpty())
  {
    double b[4];
    // When the filter is an axis-aligned rectangle, a geometry whose envelope lies inside it must
    // intersect it, so the exact test is skipped.
    if (fgf.GetEnvelope(b[0], b[1], b[2], b[3]) && b[0] >= m_FilterBox[0] &&
        b[1] <= m_FilterBox[1] && b[2] >= m_FilterBox[2] && b[3] <= m_FilterBox[3])
      return true;
  }
  if (m_UsePrepared)
    return m_IntersectPrepared.Intersect(fgf.GetFgf_data(), fgf.GetFgf_count());
  return geom.Intersect(m_IntersectGeometry);
}

bool c_WzShpStatement::ReadNext() const
{
  DBFHandle dbf = GetDbfHandle();
  while (true)
  {
    ++m_Record;
    // m_RowsLeft 0 means the limit is used up; -1 never reaches 0. Parking the cursor at
    // m_RecordCount makes every getter see an out-of-range record.
    if (m_Record >= m_RecordCount || m_RowsLeft == 0)
    {
      m_Record = m_RecordCount;
      return false;
    }
    const bool boxTest = m_IsIntersectFilter || m_EnvelopeSet;
    if (boxTest)
    {
      // With a box or intersect filter but no geometry column, reading ends at once with no rows.
      if (m_GeomColumn < 0)
        return false;  // no geometry column: nothing can meet the filter
      // Records whose stored box misses the filter's are passed over
      // without reading their shape.
      int type = -1;
      double box[4];
      // If the record header cannot be read, or the record is null, the cheap test is skipped and
      // the full tests decide.
      if (ReadRecordBox(m_Record, type, box) && type != SHPT_NULL)
      {
        // Boxes are disjoint when one's max is below the other's min on either axis. A record box
        // 0..1 by 0..1 against a filter with minx 2 is passed over without reading its shape.
        if (m_IsIntersectFilter && m_FilterBoxSet &&
            (box[1] < m_FilterBox[0] || box[0] > m_FilterBox[1] || box[3] < m_FilterBox[2] ||
             box[2] > m_FilterBox[3]))
          continue;
        if (m_EnvelopeSet && (box[1] < m_Envelope[0] || box[0] > m_Envelope[1] ||
                              box[3] < m_Envelope[2] || box[2] > m_Envelope[3]))
          continue;
      }
    }
    if (dbf)
    {
      // A SHP file longer than its DBF: records beyond the DBF are skipped.
      if (m_Record >= DBFGetRecordCount(dbf))
        continue;
      if (DBFIsRecordDeleted(dbf, m_Record))
        continue;
    }
    if (m_IsIntersectFilter && !PassesIntersect())
      continue;
    if (m_SqlFilter && !PassesSqlFilter())
    {
      if (m_ErrCode == e_ErrFilter)
      {
        m_Record = m_RecordCount;
        return false;  // the filter failed: reading ends, the error says why
      }
      continue;
    }
    // The offset and the limit count only records that passed every filter. With offset 2 and
    // limit 3, the first two matches are skipped, the next three returned, and the sixth call ends
    // with m_RowsLeft 0.
    if (m_SkipLeft > 0)
    {
      --m_SkipLeft;
      continue;
    }
    if (m_RowsLeft > 0)
      --m_RowsLeft;
    return true;
  }
}

const char* c_WzShpStatement::ReadDbfText(int i, int& field) const
{
  field = ReaderIndexToDbfIndex(i);
  DBFHandle dbf = GetDbfHandle();
  // Null for the feature id and the geometry column, for unmapped columns, with no DBF, when the
  // cursor is outside the records, or when the record is past the DBF's end.
  if (field < 0 || !dbf || m_Record < 0 || m_Record >= m_RecordCount ||
      m_Record >= DBFGetRecordCount(dbf))
    return nullptr;
  return DBFReadStringAttribute(dbf, m_Record, field);
}

const char* c_WzShpStatement::GetFieldText(int i, int& field) const
{
  const char* text = ReadDbfText(i, field);
  if (!text || !m_Codec)
    return text;
  // UTF-8 mode: the text decoded from the set's code page.
  m_Codec->Decode(text, std::strlen(text), m_Scratch);
  return m_Scratch.c_str();
}

bool c_WzShpStatement::IsNullAt(int i) const
{
  if (!m_ClassDef || i < 0 || i >= GetTableColumnCount())
    return true;
  // The feature id is null only when the table has no records.
  if (i == 0)
    return m_RecordCount < 1;
  if (i == m_GeomColumn)
    return GetGeometryAt(i)->IsNull();
  int field;
  const char* text = ReadDbfText(i, field);
  if (!text)
    return true;
  // A blank field holds no value, whatever its type; nor does a date field
  // whose text is not a date.
  if (text[std::strspn(text, " ")] == '\0')
    return true;
  int year, month, day;
  // m_Fields is indexed by DBF field number, and field is at least 0 here because ReadDbfText
  // returned text.
  if (m_Fields[static_cast<size_t>(field)].m_Kind == 'D' &&
      !c_WzShpDbfValue::IsDateText(text, year, month, day))
    return true;
  return DBFIsAttributeNULL(GetDbfHandle(), m_Record, field) != 0;
}

long long c_WzShpStatement::GetInt64At(int i) const
{
  // The feature id is the zero-based record number, so column 0 reads as m_Record.
  if (i <= 0)
    return m_Record;
  int field;
  const char* text = ReadDbfText(i, field);
  if (!text)
    return 0;
  if (m_Fields[static_cast<size_t>(field)].m_Kind == 'L')
  {
    // Logical fields: T, t, Y, y are true; everything else is false.
    const char c = *text;
    // A blank or unknown logical value reads as 0.
    return (c == 'T' || c == 't' || c == 'Y' || c == 'y') ? 1 : 0;
  }
  if (IsIntegerText(text))
  {
    // The '+' is skipped and the number ends at its first space, so ParseInt64 sees only the sign
    // and the digits.
    const char* first = text + std::strspn(text, " ");
    if (*first == '+')
      ++first;
    const char* last = first + std::strcspn(first, " ");
    int64_t value = 0;
    if (WzNumberText::ParseInt64(first, last, value))
      return value;
    // Saturates on overflow.
    return *first == '-' ? std::numeric_limits<long long>::min()
                         : std::numeric_limits<long long>::max();
  }
  // Text that is not a plain integer, such as "12.9" or "1e3", goes through ReadNumberPrefix and
  // is truncated toward zero with saturation.
  return TruncateToInt64(c_WzShpDbfValue::ReadNumberPrefix(text));
}

double c_WzShpStatement::GetDoubleAt(int i) const
{
  // Unlike GetInt64At, column 0 reads as 0 here, not as the record number.
  if (i <= 0)
    return 0;
  int field;
  const char* text = ReadDbfText(i, field);
  return text ? c_WzShpDbfValue::ReadNumberPrefix(text) : 0;
}

const char* c_WzShpStatement::GetStringU8At(int i) const
{
  c_ColumnBuffer* buff = GetColumnBuff(i);
  int field;
  const char* text = GetFieldText(i, field);
  // The text is copied into the column's own buffer, so it outlives reads of other columns;
  // missing text gives "".
  if (text)
    buff->m_TextU8.assign(text);
  else
    buff->m_TextU8.clear();
  return buff->m_TextU8.c_str();
}

const wchar_t* c_WzShpStatement::GetStringU16At(int i) const
{
  c_ColumnBuffer* buff = GetColumnBuff(i);
  int field;
  const char* text = GetFieldText(i, field);
  buff->m_TextU16.clear();
  if (text)
    WzAppendUtf8AsWide(buff->m_TextU16, text, std::strlen(text));
  return buff->m_TextU16.c_str();
}

const c_WzDbDateTime* c_WzShpStatement::GetDateTimeAt(int i) const
{
  c_ColumnBuffer* buff = GetColumnBuff(i);
  c_WzDbDateTime& d = buff->m_DateTime;
  // The date is reset on every call, so a missing or invalid date gives a cleared value with
  // seconds 0 and no leftover from an earlier record.
  d.Clear();
  d.SetSeconds(0);
  int field;
  const char* text = ReadDbfText(i, field);
  if (!text)
    return &d;
  int year, month, day;
  if (c_WzShpDbfValue::IsDateText(text, year, month, day))
  {
    d.SetYear(static_cast<short>(year));
    d.SetMonth(static_cast<char>(month));
    d.SetDay(static_cast<char>(day));
  }
  return &d;
}

const char* c_WzShpStatement::GetDateTimeTextAt(int i) const
{
  const c_WzDbDateTime* d = GetDateTimeAt(i);
  c_ColumnBuffer* buff = GetColumnBuff(i);
  // The text goes into the same m_TextU8 buffer that GetStringU8At uses for this column, so each
  // call replaces the other's result.
  d->ToString(buff->m_TextU8);
  return buff->m_TextU8.c_str();
}

const c_WzDbGeometry* c_WzShpStatement::GetGeometryAt(int i) const
{
  // A negative index uses buffer 0, so the result is always a valid geometry object.
  c_ColumnBuffer* buff = GetColumnBuff(i < 0 ? 0 : i);
  if (i <= 0 || i != m_GeomColumn || m_Record < 0 || m_Record >= m_RecordCount)
  {
    // The cache is marked stale because the buffer is overwritten with null here, so the next
    // in-range call reads the shape again.
    if (i == m_GeomColumn)
      m_GeomRecord = -1;
    buff->m_Geometry.GetFgf().SetFgf(nullptr, 0);
    buff->m_Geometry.SetNull();
    return &buff->m_Geometry;
  }
  LoadGeometry();
  return &buff->m_Geometry;
}
