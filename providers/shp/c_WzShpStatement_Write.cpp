// The shapefile statement: insert, update and delete, with every value
// checked before anything is written.
#include "c_WzShpStatement.h"

#include "c_WzShpConnection.h"
#include "c_WzShpFileIo.h"
#include "c_WzShpLibAccess.h"
#include "c_WzShpUtil.h"

#include <wzdb/exchange/c_WzCodePageConversion.h>
#include <wzdb/geometry/c_WzCsTransform.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>

#include <wzdb/platform/WzNumberText.h>
#include <wzdb/platform/WzUnicode.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Carries out insert, update and delete on the connection's shape and DBF handles. Each DoExecute_
// method checks the statement's state, the read-only flag and the binding destinations found by
// EnsureBindsPrepared. It then builds the shape with MakeShape into m_Shape and the checked DBF
// texts with CheckDbfValues into m_Pending, and only then lets WriteShape and WriteDbfValues touch
// the files. A failing step records its code and message through Fail and returns, so later steps
// never run. Values come from GetBindValue or the bound source reader, with texts passed through
// m_CodePageConv or m_Codec.
const c_WzDbBindProperty* c_WzShpStatement::FindGeometryBind() const
{
  const c_WzDbBindPropertyVector* binds =
      const_cast<c_WzShpStatement*>(this)->GetBinds_Column();
  // When the class has no geometry column, no geometry binding is looked for.
  if (!binds || !m_ClassDef || !m_ClassDef->IsGeometryColumn())
    return nullptr;
  // Bindings and m_BindDest are walked in step up to the shorter of the two. The first binding
  // whose destination is -2 wins, so a later geometry binding is ignored.
  for (int i = 0; i < binds->GetCount() && i < static_cast<int>(m_BindDest.size()); ++i)
    if (m_BindDest[static_cast<size_t>(i)] == -2)
      return binds->Get(i);
  return nullptr;
}

const c_WzDbValue* c_WzShpStatement::GetBindValue(const c_WzDbBindProperty* bind) const
{
  // Static and copied bindings give their own value. A reader binding gives null when no reader is
  // bound or the reader lacks the binding's column, and any other source gives null.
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
  // A field outside the header's fields returns false without setting an error, unlike the
  // failures below.
  if (field < 0 || field >= static_cast<int>(m_Fields.size()))
    return false;
  s_PendingValue p{field, c_WzShpDbfValue::e_Null, std::string()};
  c_WzDbValue encoded;
  // In UTF-8 mode (m_Codec set), a text value is first encoded into the file's code page. After
  // that, `value` may point at the local `encoded`, which lives until Format has used it.
  if (value && m_Codec && !EncodeText(field, value, encoded))
    return false;
  // A null value pointer keeps the e_Null action, so a missing value becomes a DBF null write.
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
  // Format may answer e_Skip. Such a value adds no pending write and leaves the field as stored.
  if (p.m_Action != c_WzShpDbfValue::e_Skip)
    pending.push_back(std::move(p));
  return true;
}

bool c_WzShpStatement::EncodeText(int field, const c_WzDbValue*& value, c_WzDbValue& encoded)
{
  std::string text;
  // Only UTF-8 and UTF-16 texts are encoded, and UTF-16 is first turned into UTF-8 because the
  // codec encodes from UTF-8. Every other type passes unchanged with true.
  if (value->GetValueType() == c_WzDbValue::e_StringU8)
    text = value->GetStringU8();
  else if (value->GetValueType() == c_WzDbValue::e_StringU16)
    text = WzWideToUtf8(value->GetStringU16());
  else
    return true;
  std::string stored;
  // Encode fails when the code page cannot hold a character, and the message then names the value,
  // the field and the code page.
  if (!m_Codec->Encode(text.data(), text.size(), stored))
  {
    Fail(e_ErrValue, "value \"" + text + "\" for DBF field \"" +
                         m_Fields[static_cast<size_t>(field)].m_Name +
                         "\" holds a character that code page " +
                         std::to_string(m_Codec->GetCodePage()) + " of the file cannot store");
    return false;
  }
  encoded.SetStringU8(stored.c_str());
  // The caller's pointer is redirected to the caller-owned `encoded`, so the stored text lives as
  // long as that local.
  value = &encoded;
  return true;
}

bool c_WzShpStatement::CheckDbfValues(const c_WzDbBindPropertyVector* binds,
                                      c_WzDbReader* reader, std::vector<s_PendingValue>& pending)
{
  // Without column bindings there is nothing to check, and no DBF value is written.
  if (!binds)
    return true;
  // One `converted` value serves every binding, because each turn's value is checked and formatted
  // into `pending` before the next turn overwrites it.
  c_WzDbValue converted;
  // Every binding is checked before any is written. The first failing one stops the loop with the
  // error set.
  for (int i = 0; i < binds->GetCount() && i < static_cast<int>(m_BindDest.size()); ++i)
  {
    const c_WzDbBindProperty* bind = binds->Get(i);
    const int field = m_BindDest[static_cast<size_t>(i)];
    // Destinations below 0 (geometry, feature id, none) carry no DBF value.
    if (field < 0)
      continue;
    const c_WzDbBindProperty::e_BindValueSource source = bind->GetSource();
    if (source != c_WzDbBindProperty::e_BindStatic && source != c_WzDbBindProperty::e_BindCopy &&
        source != c_WzDbBindProperty::e_BindReader)
    {
      Fail(e_ErrValue, "a binding has an unknown value source");
      return false;
    }
    // A reader binding whose column the source reader lacks leaves its field untouched rather than
    // writing a null.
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
      // When the conversion answers null, the original text is kept.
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
  // Without a DBF there is nothing to write, and the call succeeds.
  if (!dbf)
    return true;
  std::string messages;
  // Shapelib's messages during these writes are gathered into `messages` while `collect` lives,
  // and they end up in the error text.
  c_WzShpFileIo::c_MessageScope collect(messages);
  // A new record is appended blank first, so that a row without values (or
  // a DBF without fields) still gets its record.
  if (record == DBFGetRecordCount(dbf))
  {
    if (!c_WzShpLibAccess::EnsureDbfRecordBuffer(dbf))
    {
      Fail(e_ErrWrite, "the DBF record could not be appended");
      return false;
    }
    // The blank record is that many spaces, built only after the record buffer is known to exist.
    std::string blank(static_cast<size_t>(c_WzShpLibAccess::GetDbfRecordLength(dbf)), ' ');
    if (!DBFWriteTuple(dbf, record, &blank[0]))
    {
      Fail(e_ErrWrite, "the DBF record could not be appended");
      return false;
    }
  }
  // Fields are written in `pending`'s order. A failure part-way leaves the fields before it
  // written.
  for (const s_PendingValue& p : pending)
  {
    int ok;
    // A null action goes through DBFWriteNULLAttribute. Other texts were already formatted for the
    // field by Format, so they are written directly.
    if (p.m_Action == c_WzShpDbfValue::e_Null)
      ok = DBFWriteNULLAttribute(dbf, record, p.m_Field);
    else
      ok = DBFWriteAttributeDirectly(dbf, record, p.m_Field,
                                     const_cast<char*>(p.m_Text.c_str()));
    if (!ok)
    {
      Fail(e_ErrWrite, "writing DBF field \"" + m_Fields[static_cast<size_t>(p.m_Field)].m_Name +
                           "\" failed" + (messages.empty() ? std::string() : ": " + messages));
      return false;
    }
  }
  return true;
}

bool c_WzShpStatement::SetDbfValue(int record, int field, const c_WzDbValue* value)
{
  // A negative field (feature id or geometry) is refused without setting an error.
  if (field < 0)
    return false;
  // A single value takes the same check-then-write path as a whole row, with its own local pending
  // list.
  std::vector<s_PendingValue> pending;
  return CheckDbfValue(field, value, pending) && WriteDbfValues(record, pending);
}

bool c_WzShpStatement::SetDbfValue_Reader(int record, int field, c_WzDbReader* reader,
                                          int readerColumn)
{
  if (field < 0 || !reader)
    return false;
  c_WzDbValue value;
  reader->GetWzDbValue(readerColumn, value);
  // Reader texts get the same code-page conversion as in CheckDbfValues before they are checked.
  if (value.GetValueType() == c_WzDbValue::e_StringU8 && m_CodePageConv)
    if (const char* text = m_CodePageConv->Convert(value.GetStringU8()))
      value.SetStringU8(text);
  return SetDbfValue(record, field, &value);
}

bool c_WzShpStatement::SetDbfValue(int record, const c_WzDbBindPropertyVector* binds,
                                   c_WzDbReader* reader)
{
  // A local list is used here, so m_Pending of a running insert or update is not disturbed.
  std::vector<s_PendingValue> pending;
  return CheckDbfValues(binds, reader, pending) && WriteDbfValues(record, pending);
}

bool c_WzShpStatement::MakeShape(const c_WzDbBindProperty* bind, c_WzShpShape::s_Shape& shape)
{
  // The shape is cleared first, so every early true leaves a null shape.
  shape.Clear();
  SHPHandle shp = GetShpHandle();
  const c_WzDbValue* value = bind ? GetBindValue(bind) : nullptr;
  // Without a shape handle, a value, a geometry type or any FGF bytes, the result is a null shape.
  // The exception is a value of some other non-null type, which fails.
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
  // FromFgf turns the FGF bytes into the shape form, and its error text becomes the statement's
  // message.
  if (!c_WzShpShape::FromFgf(fgf, length, shape, error))
  {
    Fail(e_ErrGeometry, error);
    return false;
  }
  // A point table holds multipoints too, a point file does not: a point
  // file that is still empty becomes a multipoint file when the first shape
  // written to it is a multipoint (WriteShape switches the type).
  int fileType = 0;
  SHPGetInfo(shp, nullptr, &fileType, nullptr, nullptr);
  if (GetShpRecords() == 0 && c_WzShpUtil::GetShapeFamily(fileType) == SHPT_POINT &&
      c_WzShpUtil::GetShapeFamily(shape.m_Type) == SHPT_MULTIPOINT)
    fileType += SHPT_MULTIPOINT - SHPT_POINT;
  // The shape is matched against the file type, possibly the switched one. Its error text becomes
  // the message.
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
  int fileType = 0;
  SHPGetInfo(shp, nullptr, &fileType, nullptr, nullptr);
  // A null shape fits any file. Another type must equal the file's type, unless the file has no
  // records yet, in which case the file takes the shape's type.
  if (shape.m_Type != SHPT_NULL && shape.m_Type != fileType)
  {
    if (GetShpRecords() != 0)
    {
      Fail(e_ErrGeometry, "the shape does not match the shape file's type");
      return false;
    }
    c_WzShpLibAccess::SetShapeType(shp, shape.m_Type);  // an empty point file becomes a multipoint file
  }
  SHPObject* object = shape.CreateObject();
  if (!object)
  {
    Fail(e_ErrWrite, "the shape could not be made");
    return false;
  }
  std::string messages;
  {
    c_WzShpFileIo::c_MessageScope collect(messages);
    // A record of -1 appends. SHPWriteObject answers the record number it wrote, or a value below
    // 0 on failure.
    written = SHPWriteObject(shp, record, object);
  }
  // The object is destroyed whether the write succeeded or not.
  SHPDestroyObject(object);
  if (written < 0)
  {
    Fail(e_ErrWrite, "the shape could not be written to the shape file" +
                         (messages.empty() ? std::string() : ": " + messages));
    return false;
  }
  return true;
}

bool c_WzShpStatement::GetRecordNumber(long long& record)
{
  // The record number is the first filter binding's value, and any further filter values are not
  // read.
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
        // A double must be finite and smaller than 9e18 in size to fit a long long. Its fraction
        // is cut, so 3.7 gives record 3.
        ok = std::isfinite(value->GetDouble()) && std::fabs(value->GetDouble()) < 9e18;
        record = ok ? static_cast<long long>(value->GetDouble()) : 0;
        break;
      case c_WzDbValue::e_StringU8:
      case c_WzDbValue::e_StringU16:
      {
        // A UTF-16 text is turned into text by AppendAsText before parsing, while a UTF-8 text is
        // parsed as it is.
        std::string text = value->GetValueType() == c_WzDbValue::e_StringU8
                               ? value->GetStringU8()
                               : std::string();
        if (value->GetValueType() == c_WzDbValue::e_StringU16)
          value->AppendAsText(text);
        int64_t parsed = 0;
        ok = WzNumberText::ParseInt64(text, parsed);
        record = parsed;
        break;
      }
      default:
        break;
    }
  }
  // The range 0..INT_MAX lets the number become the int that shapelib takes. For example, -1 and
  // 2147483648 both fail.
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
  if (!m_UpsertKeyColumn.empty())
    return Fail(e_ErrNotSupported, "a shapefile cannot merge rows (upsert on column \"" +
                                       m_UpsertKeyColumn + "\"): it only appends records");
  if (GetShpConn()->IsReadOnly())
    return Fail(e_ErrReadOnly, "the file set is open read-only");
  EnsureBindsPrepared();
  if (!CheckBindDestinations())
    return e_Error;
  SHPHandle shp = GetShpHandle();
  DBFHandle dbf = GetDbfHandle();

  // The new record's number is the shape count when there is a shape file, else the DBF count. For
  // example, 10 shapes give record 10.
  int record = shp ? GetShpRecords() : (dbf ? DBFGetRecordCount(dbf) : 0);
  // A shape file ahead of the DBF is refused before anything is written, while a DBF ahead of the
  // shape file is allowed.
  if (shp && dbf && record > DBFGetRecordCount(dbf))
    return Fail(e_ErrRecord, "the shape file has more records than the DBF; no record appended");

  // Check everything before writing anything.
  c_WzShpShape::s_Shape& shape = m_Shape;
  // The shape and the DBF values are both built before either file is written, so a bad geometry
  // or value leaves both files untouched.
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
    // The DBF record follows the number shapelib gave the shape, which keeps both files on the
    // same record.
    record = written;
  }
  // Without a shape file, record equals the DBF count, so WriteDbfValues appends a blank record
  // before writing the fields.
  if (dbf && !WriteDbfValues(record, pending))
    return e_Error;
  return e_Done;
}

e_ExecuteResult c_WzShpStatement::DoExecute_Update()
{
  if (!m_Connection || !m_ClassDef)
    return Fail(e_ErrNotPrepared, "the statement is not prepared: the file set could not be opened");
  long long number = 0;
  // The record number is read before the read-only check, so a bad number reports e_ErrRecord even
  // on a read-only set.
  if (!GetRecordNumber(number))
    return e_Error;
  if (GetShpConn()->IsReadOnly())
    return Fail(e_ErrReadOnly, "the file set is open read-only");
  EnsureBindsPrepared();
  if (!CheckBindDestinations())
    return e_Error;
  SHPHandle shp = GetShpHandle();
  DBFHandle dbf = GetDbfHandle();
  int record = static_cast<int>(number);
  // Each file that is present must already hold the record, because update never appends.
  if (shp && record >= GetShpRecords())
    return Fail(e_ErrRecord, "record " + std::to_string(record) + " is not in the shape file");
  if (dbf && record >= DBFGetRecordCount(dbf))
    return Fail(e_ErrRecord, "record " + std::to_string(record) + " is not in the DBF");

  // Without a geometry binding the stored shape stays as it is, and only the bound DBF fields
  // change.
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
    // The DBF is written at the number shapelib reports for the rewritten shape.
    record = written;
  }
  if (dbf && !WriteDbfValues(record, pending))
    return e_Error;
  return e_Done;
}

e_ExecuteResult c_WzShpStatement::DoExecute_Delete()
{
  // Delete needs only the connection, not the class definition.
  if (!m_Connection)
    return Fail(e_ErrNotPrepared, "the statement has no connection");
  long long number = 0;
  if (!GetRecordNumber(number))
    return e_Error;
  DBFHandle dbf = GetDbfHandle();
  // Without a DBF there is no deletion mark to set, so the delete answers e_Done and leaves the
  // shape file unchanged.
  if (!dbf)
    return e_Done;
  const int record = static_cast<int>(number);
  if (record >= DBFGetRecordCount(dbf))
    return Fail(e_ErrRecord, "record " + std::to_string(record) + " is not in the DBF");
  if (GetShpConn()->IsReadOnly())
    return Fail(e_ErrReadOnly, "the file set is open read-only");
  // An already deleted record is left as it is and still counts as done, so deleting it twice
  // succeeds.
  if (!DBFIsRecordDeleted(dbf, record) && !DBFMarkRecordDeleted(dbf, record, 1))
    return Fail(e_ErrWrite, "the deletion mark could not be set");
  return e_Done;
}
