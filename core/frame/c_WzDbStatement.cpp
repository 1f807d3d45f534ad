// The statement base: settings, bind selection, prepare dispatch, code-page
// conversion of bound readers, and the statement scope.
#include "c_WzDbStatement.h"

#include "c_WzDbConnection.h"

// Row limit and offset start at 0, and the filter geometry index starts at -1 until it is looked
// up. The static bind pointers start null, so GetBinds_Column and GetBinds_Filter give the
// statement's own vectors until a static set is given.
c_WzDbStatement::c_WzDbStatement(const c_WzDbConnection* connection, e_StatementType type)
    : m_Type(type),
      m_Connection(connection),
      m_RowLimit(0),
      m_RowOffset(0),
      m_IsIntersectFilter(false),
      m_FilterGeomIndex(-1),
      m_EmbedTvkTable(false),
      m_UpsertUpdateExisting(false),
      m_BoundReader(nullptr),
      m_CloseConnection(false),
      m_StaticColumnBinds(nullptr),
      m_StaticFilterBinds(nullptr)
{
}

c_WzDbStatement::~c_WzDbStatement()
{
  m_CodePageConv.reset();
  // The connection is closed only after SetCloseConnection(true). It is never deleted here,
  // because the statement does not own it.
  if (m_CloseConnection && m_Connection)
    m_Connection->Close();
}

bool c_WzDbStatement::Prepare()
{
  // Each Prepare_* is pure virtual, so the actual preparation is done by the provider's derived
  // statement.
  switch (m_Type)
  {
    case e_Select:
      return Prepare_Select();
    case e_Insert:
      return Prepare_Insert();
    case e_Update:
      return Prepare_Update();
    case e_Delete:
      return Prepare_Delete();
    case e_Sql:
      return Prepare_Sql();
    default:
      return false;
  }
}

void c_WzDbStatement::SetCloseConnection(bool close)
{
  m_CloseConnection = close;
}

const c_WzDbBindPropertyVector* c_WzDbStatement::GetBinds_Column()
{
  // A null static pointer falls back to the own vector, so SetBinds_Column_Static(nullptr) returns
  // to the own binds.
  return m_StaticColumnBinds ? m_StaticColumnBinds : &m_OwnColumnBinds;
}

const c_WzDbBindPropertyVector* c_WzDbStatement::GetBinds_Filter()
{
  return m_StaticFilterBinds ? m_StaticFilterBinds : &m_OwnFilterBinds;
}

bool c_WzDbStatement::BindReader2(c_WzDbReader* source)
{
  // Only the pointer is kept, replacing any earlier source; passing null unbinds.
  m_BoundReader = source;
  return true;
}

bool c_WzDbStatement::BindReader2_Batch(c_WzDbReader*)
{
  return false;
}

bool c_WzDbStatement::BindReader2_CodePageConv(unsigned int from, unsigned int to)
{
  // With equal pages the conversion object is deleted, so GetCodePageConversion returns null.
  if (from == to)
  {
    m_CodePageConv.reset();
    return true;
  }
  // An existing conversion object is reused, and only its pages change.
  if (!m_CodePageConv)
    m_CodePageConv.reset(new c_WzCodePageConversion);
  m_CodePageConv->SetFromCP(from);
  m_CodePageConv->SetToCP(to);
  return true;
}

const c_WzDbConnection* c_WzDbStatement::GetConnection() const
{
  return m_Connection;
}

namespace
{
void AssignOrClear(std::string& field, const char* text)
{
  // A null text clears the field, because assigning a std::string from a null pointer is
  // undefined.
  if (text)
    field.assign(text);
  else
    field.clear();
}
}  // namespace

void c_WzDbStatement::SetSql(const char* sql)
{
  AssignOrClear(m_Sql, sql);
}

void c_WzDbStatement::SetColumnList(const char* columns)
{
  AssignOrClear(m_ColumnList, columns);
}

void c_WzDbStatement::SetFilter_Sql(const char* filter)
{
  AssignOrClear(m_FilterSql, filter);
}

void c_WzDbStatement::SetOrderBy(const char* orderBy)
{
  AssignOrClear(m_OrderBy, orderBy);
}

void c_WzDbStatement::SetFilter_Envelope(const c_WzDbEnvelope* envelope, const char* geomColumn)
{
  if (envelope)
    m_FilterEnvelope = *envelope;
  else
    m_FilterEnvelope.Clear();
  AssignOrClear(m_FilterGeomColumn, geomColumn);
}

void c_WzDbStatement::SetFilter_Intersect(const c_WzDbGeometry* geometry, const char* geomColumn)
{
  if (geometry)
  {
    // Only the FGF bytes are copied; the caller's geometry is not kept.
    m_IntersectGeometry.SetFgf(geometry->GetFgf());
  }
  else
  {
    // Emptying the bytes and marking the geometry null makes IsSet false, which turns the
    // intersect filter off.
    m_IntersectGeometry.GetFgf().GetMemBuff().clear();
    m_IntersectGeometry.SetNull();
  }
  AssignOrClear(m_FilterGeomColumn, geomColumn);
  m_IsIntersectFilter = m_IntersectGeometry.IsSet();
  // The prepared form of the previous geometry is dropped, so it has to be built again from the
  // new bytes.
  m_IntersectPrepared.Clear();
}

void c_WzDbStatement::SetInSelect(const c_WzDbInSelectDesc& desc)
{
  m_InSelect = desc;
}

void c_WzDbStatement::SetBinds_Column_Static(const c_WzDbBindPropertyVector* binds)
{
  // Only the pointer is kept; the caller must keep the vector alive while the statement uses it.
  m_StaticColumnBinds = binds;
}

void c_WzDbStatement::SetBinds_Filter_Static(const c_WzDbBindPropertyVector* binds)
{
  m_StaticFilterBinds = binds;
}

void c_WzDbStatement::SetUpsert(const char* keyColumn, bool updateExisting, const char* text)
{
  AssignOrClear(m_UpsertKeyColumn, keyColumn);
  m_UpsertUpdateExisting = updateExisting;
  AssignOrClear(m_UpsertText, text);
}

c_WzDbStatementScope::~c_WzDbStatementScope()
{
  Release();
}

void c_WzDbStatementScope::Release()
{
  if (m_Statement)
  {
    // FinalizeStatement is pure virtual, so it must run before delete; once destruction starts,
    // the derived override is gone.
    m_Statement->FinalizeStatement();
    delete m_Statement;
    m_Statement = nullptr;
  }
}

c_WzDbStatementScope& c_WzDbStatementScope::operator=(c_WzDbStatement* statement)
{
  // Without this check, assigning the held statement would finalise and delete it, and then keep a
  // dangling pointer to it.
  if (statement != m_Statement)
  {
    Release();
    m_Statement = statement;
  }
  return *this;
}
