// The shapefile statement: insert, update and delete, with every value
// checked before anything is written.
#include "c_WzShpStatement.h"

#include "c_WzShpConnection.h"

#include <wzdb/exchange/c_WzCodePageConversion.h>
#include <wzdb/geometry/c_WzCsTransform.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <strings.h>

const c_WzDbBindProperty* c_WzShpStatement::FindGeometryBind() const
{
  const c_WzDbBindPropertyVector* binds =
      const_cast<c_WzShpStatement*>(this)->GetBinds_Column();
  if (!binds || !m_ClassDef || !m_ClassDef->IsGeometryColumn())
    return nullptr;
  for (int i = 0; i < binds->GetCount(); ++i)
  {
    const c_WzDbBindProperty* bind = binds->Get(i);
    const char* name = bind->GetDestColumnName();
    if (bind->GetDestIndex() == -2 ||
        (name && strcasecmp(name, m_ClassDef->GetGeometryColumn()) == 0))
      return bind;
  }
  return nullptr;
}

const c_WzDbValue* c_WzShpStatement::GetBindValue(const c_WzDbBindProperty* bind) const
{
  switch (bind->GetSource())
  {
    case c_WzDbBindProperty::e_BindStatic:
      return bind->GetValue_Static();
    case c_WzDbBindProperty::e_BindCopy:
      return bind->GetValueCopy();
    case c_WzDbBindProperty::e_BindReader:
      if (!m_BoundReader || bind->GetReaderIndex(m_BoundReader) < 0)
        return nullptr;
      return bind->GetValue(m_BoundReader);
    default:
      return nullptr;
  }
}

bool c_WzShpStatement::CheckDbfValue(int field, const c_WzDbValue* value,
                                     std::vector<s_PendingValue>& pending)
{
  if (field < 0 || field >= static_cast<int>(m_Fields.size()))
    return false;
  s_PendingValue p{field, c_WzShpDbfValue::e_Null, std::string()};
  if (value)
  {
    std::string error;
    if (!c_WzShpDbfValue::Format(m_Fields[static_cast<size_t>(field)], *value, p.m_Action,
                                 p.m_Text, error))
    {
      Fail(e_ErrValue, error);
      return false;
    }
  }
  if (p.m_Action != c_WzShpDbfValue::e_Skip)
    pending.push_back(std::move(p));
  return true;
}

bool c_WzShpStatement::CheckDbfValues(const c_WzDbBindPropertyVector* binds,
                                      c_WzDbReader* reader, std::vector<s_PendingValue>& pending)
{
  if (!binds)
    return true;
  c_WzDbValue converted;
  for (int i = 0; i < binds->GetCount(); ++i)
  {
    const c_WzDbBindProperty* bind = binds->Get(i);
    const int field = bind->GetDestIndex();
    if (field < 0)
      continue;
    const c_WzDbBindProperty::e_BindValueSource source = bind->GetSource();
    if (source != c_WzDbBindProperty::e_BindStatic && source != c_WzDbBindProperty::e_BindCopy &&
        source != c_WzDbBindProperty::e_BindReader)
    {
      Fail(e_ErrValue, "a binding has an unknown value source");
      return false;
    }
    if (source == c_WzDbBindProperty::e_BindReader &&
        (!reader || bind->GetReaderIndex(reader) < 0))
      continue;  // the reader has no such column
    const c_WzDbValue* value = source == c_WzDbBindProperty::e_BindReader
                                   ? bind->GetValue(reader)
                                   : GetBindValue(bind);
    // Texts from the source reader go through the code-page conversion.
    if (source == c_WzDbBindProperty::e_BindReader && value &&
        value->GetValueType() == c_WzDbValue::e_StringU8 && m_CodePageConv)
    {
      if (const char* text = m_CodePageConv->Convert(value->GetStringU8()))
      {
        converted.SetStringU8(text);
        value = &converted;
      }
    }
    if (!CheckDbfValue(field, value, pending))
      return false;
  }
  return true;
}

bool c_WzShpStatement::WriteDbfValues(int record, const std::vector<s_PendingValue>& pending)
{
  DBFHandle dbf = GetDbfHandle();
  if (!dbf)
    return true;
  // A new record is appended blank first, so that a row without values (or
  // a DBF without fields) still gets its record.
  if (record == DBFGetRecordCount(dbf))
  {
    // shapelib makes its record buffer when the first field is added; a DBF
    // without fields (a table of geometries only) needs it for its records.
    if (!dbf->pszCurrentRecord)
    {
      if (dbf->nFields != 0 || dbf->nRecordLength < 1)
      {
        Fail(e_ErrWrite, "the DBF record could not be appended");
        return false;
      }
      dbf->pszCurrentRecord = static_cast<char*>(std::malloc(dbf->nRecordLength));
      if (!dbf->pszCurrentRecord)
      {
        Fail(e_ErrWrite, "out of memory");
        return false;
      }
    }
    std::string blank(static_cast<size_t>(dbf->nRecordLength), ' ');
    if (!DBFWriteTuple(dbf, record, &blank[0]))
    {
      Fail(e_ErrWrite, "the DBF record could not be appended");
      return false;
    }
  }
  for (const s_PendingValue& p : pending)
  {
    int ok;
    if (p.m_Action == c_WzShpDbfValue::e_Null)
      ok = DBFWriteNULLAttribute(dbf, record, p.m_Field);
    else
      ok = DBFWriteAttributeDirectly(dbf, record, p.m_Field,
                                     const_cast<char*>(p.m_Text.c_str()));
    if (!ok)
    {
      Fail(e_ErrWrite, "writing DBF field \"" + m_Fields[static_cast<size_t>(p.m_Field)].m_Name +
                           "\" failed");
      return false;
    }
  }
  return true;
}

bool c_WzShpStatement::SetDbfValue(int record, int field, const c_WzDbValue* value)
{
  if (field < 0)
    return false;
  std::vector<s_PendingValue> pending;
  return CheckDbfValue(field, value, pending) && WriteDbfValues(record, pending);
}

bool c_WzShpStatement::SetDbfValue_Reader(int record, const c_WzDbBindProperty* bind,
                                          c_WzDbReader* reader, int readerColumn)
{
  if (!bind || bind->GetDestIndex() < 0 || !reader)
    return false;
  c_WzDbValue value;
  reader->GetWzDbValue(readerColumn, value);
  if (value.GetValueType() == c_WzDbValue::e_StringU8 && m_CodePageConv)
    if (const char* text = m_CodePageConv->Convert(value.GetStringU8()))
      value.SetStringU8(text);
  return SetDbfValue(record, bind->GetDestIndex(), &value);
}

bool c_WzShpStatement::SetDbfValue(int record, const c_WzDbBindPropertyVector* binds,
                                   c_WzDbReader* reader)
{
  std::vector<s_PendingValue> pending;
  return CheckDbfValues(binds, reader, pending) && WriteDbfValues(record, pending);
}

bool c_WzShpStatement::MakeShape(const c_WzDbBindProperty* bind, c_WzShpShape::s_Shape& shape)
{
  shape.Clear();
  SHPHandle shp = GetShpHandle();
  const c_WzDbValue* value = bind ? GetBindValue(bind) : nullptr;
  if (!shp || !value || value->GetValueType() != c_WzDbValue::e_Geometry ||
      value->GetGeometry().GetFgf_count() < 1)
  {
    if (value && value->GetValueType() != c_WzDbValue::e_Geometry &&
        value->GetValueType() != c_WzDbValue::e_Null)
    {
      Fail(e_ErrGeometry, "the value bound to the geometry column is not a geometry");
      return false;
    }
    return true;  // a null shape
  }
  const c_WzDbGeometry& geometry = value->GetGeometry();
  const char* fgf = geometry.GetFgf_data();
  int length = geometry.GetFgf_count();
  // The transform works on a copy: the bound value stays as it was.
  c_WzDbGeometry transformed;
  if (c_WzCsTransform* transform = bind->GetWzCsTransform())
  {
    transformed = geometry;
    if (!transform->Transform(&transformed))
    {
      Fail(e_ErrGeometry, "the geometry could not be transformed to the file's coordinate system");
      return false;
    }
    fgf = transformed.GetFgf_data();
    length = transformed.GetFgf_count();
  }
  std::string error;
  if (!c_WzShpShape::FromFgf(fgf, length, shape, error))
  {
    Fail(e_ErrGeometry, error);
    return false;
  }
  // A point table holds multipoints too, a point file does not: a point
  // file that is still empty becomes a multipoint file when the first shape
  // written to it is a multipoint (WriteShape switches the type).
  int fileType = shp->nShapeType;
  if (shp->nRecords == 0 && c_WzShpShape::GetFamily(fileType) == SHPT_POINT &&
      c_WzShpShape::GetFamily(shape.m_Type) == SHPT_MULTIPOINT)
    fileType += SHPT_MULTIPOINT - SHPT_POINT;
  if (!c_WzShpShape::FitToFileType(shape, fileType, error))
  {
    Fail(e_ErrGeometry, error);
    return false;
  }
  return true;
}

bool c_WzShpStatement::WriteShape(int record, c_WzShpShape::s_Shape& shape, int& written)
{
  SHPHandle shp = GetShpHandle();
  if (shape.m_Type != SHPT_NULL && shape.m_Type != shp->nShapeType)
  {
    if (shp->nRecords != 0)
    {
      Fail(e_ErrGeometry, "the shape does not match the shape file's type");
      return false;
    }
    shp->nShapeType = shape.m_Type;  // an empty point file becomes a multipoint file
  }
  SHPObject* object = shape.CreateObject();
  if (!object)
  {
    Fail(e_ErrWrite, "the shape could not be made");
    return false;
  }
  written = SHPWriteObject(shp, record, object);
  SHPDestroyObject(object);
  if (written < 0)
  {
    Fail(e_ErrWrite, "the shape could not be written to the shape file");
    return false;
  }
  return true;
}

bool c_WzShpStatement::GetRecordNumber(long long& record)
{
  const c_WzDbBindPropertyVector* filter = GetBinds_Filter();
  if (!filter || filter->GetCount() < 1)
  {
    Fail(e_ErrRecord, "no record number: the statement has no filter value");
    return false;
  }
  const c_WzDbValue* value = GetBindValue(filter->Get(0));
  bool ok = false;
  if (value)
  {
    switch (value->GetValueType())
    {
      case c_WzDbValue::e_Int64:
        record = value->GetInt64();
        ok = true;
        break;
      case c_WzDbValue::e_Double:
        ok = std::isfinite(value->GetDouble()) && std::fabs(value->GetDouble()) < 9e18;
        record = ok ? static_cast<long long>(value->GetDouble()) : 0;
        break;
      case c_WzDbValue::e_StringU8:
      case c_WzDbValue::e_StringU16:
      {
        std::string text = value->GetValueType() == c_WzDbValue::e_StringU8
                               ? value->GetStringU8()
                               : std::string();
        if (value->GetValueType() == c_WzDbValue::e_StringU16)
          value->AppendAsText(text);
        char* end = nullptr;
        record = std::strtoll(text.c_str(), &end, 10);
        ok = end && end != text.c_str() && *end == '\0';
        break;
      }
      default:
        break;
    }
  }
  if (!ok || record < 0 || record > INT_MAX)
  {
    Fail(e_ErrRecord, "the first filter value is not a record number");
    return false;
  }
  return true;
}

e_ExecuteResult c_WzShpStatement::DoExecute_Insert()
{
  if (!m_Connection || !m_ClassDef)
    return Fail(e_ErrNotPrepared, "the statement is not prepared: the file set could not be opened");
  if (GetShpConn()->IsReadOnly())
    return Fail(e_ErrReadOnly, "the file set is open read-only");
  EnsureBindsPrepared();
  SHPHandle shp = GetShpHandle();
  DBFHandle dbf = GetDbfHandle();

  int record = shp ? shp->nRecords : (dbf ? DBFGetRecordCount(dbf) : 0);
  if (shp && dbf && record > DBFGetRecordCount(dbf))
    return Fail(e_ErrRecord, "the shape file has more records than the DBF; no record appended");

  // Check everything before writing anything.
  c_WzShpShape::s_Shape& shape = m_Shape;
  if (shp && !MakeShape(FindGeometryBind(), shape))
    return e_Error;
  std::vector<s_PendingValue>& pending = m_Pending;
  pending.clear();
  if (dbf && !CheckDbfValues(GetBinds_Column(), m_BoundReader, pending))
    return e_Error;

  if (shp)
  {
    int written = -1;
    if (!WriteShape(-1, shape, written))
      return e_Error;
    record = written;
  }
  if (dbf && !WriteDbfValues(record, pending))
    return e_Error;
  return e_Done;
}

e_ExecuteResult c_WzShpStatement::DoExecute_Update()
{
  if (!m_Connection || !m_ClassDef)
    return Fail(e_ErrNotPrepared, "the statement is not prepared: the file set could not be opened");
  long long number = 0;
  if (!GetRecordNumber(number))
    return e_Error;
  if (GetShpConn()->IsReadOnly())
    return Fail(e_ErrReadOnly, "the file set is open read-only");
  EnsureBindsPrepared();
  SHPHandle shp = GetShpHandle();
  DBFHandle dbf = GetDbfHandle();
  int record = static_cast<int>(number);
  if (shp && record >= shp->nRecords)
    return Fail(e_ErrRecord, "record " + std::to_string(record) + " is not in the shape file");
  if (dbf && record >= DBFGetRecordCount(dbf))
    return Fail(e_ErrRecord, "record " + std::to_string(record) + " is not in the DBF");

  const c_WzDbBindProperty* geometryBind = shp ? FindGeometryBind() : nullptr;
  c_WzShpShape::s_Shape& shape = m_Shape;
  if (geometryBind && !MakeShape(geometryBind, shape))
    return e_Error;
  std::vector<s_PendingValue>& pending = m_Pending;
  pending.clear();
  if (dbf && !CheckDbfValues(GetBinds_Column(), m_BoundReader, pending))
    return e_Error;

  if (geometryBind)
  {
    int written = -1;
    if (!WriteShape(record, shape, written))
      return e_Error;
    record = written;
  }
  if (dbf && !WriteDbfValues(record, pending))
    return e_Error;
  return e_Done;
}

e_ExecuteResult c_WzShpStatement::DoExecute_Delete()
{
  if (!m_Connection)
    return Fail(e_ErrNotPrepared, "the statement has no connection");
  long long number = 0;
  if (!GetRecordNumber(number))
    return e_Error;
  DBFHandle dbf = GetDbfHandle();
  if (!dbf)
    return e_Done;
  const int record = static_cast<int>(number);
  if (record >= DBFGetRecordCount(dbf))
    return Fail(e_ErrRecord, "record " + std::to_string(record) + " is not in the DBF");
  if (GetShpConn()->IsReadOnly())
    return Fail(e_ErrReadOnly, "the file set is open read-only");
  if (!DBFIsRecordDeleted(dbf, record) && !DBFMarkRecordDeleted(dbf, record, 1))
    return Fail(e_ErrWrite, "the deletion mark could not be set");
  return e_Done;
}
