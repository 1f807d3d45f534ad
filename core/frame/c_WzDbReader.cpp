// The reader base: generic value access on the typed getters, column
// buffers, the property index and the reader scope.
#include "c_WzDbReader.h"

#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbNameValue.h>
#include <wzdb/schema/c_WzDbProperty.h>

c_WzDbReader::c_WzDbReader() = default;

// Deletes every buffer GetColumnBuff made; m_BufferByColumn only points into this list, so its
// entries are not deleted again.
c_WzDbReader::~c_WzDbReader()
{
  for (c_ColumnBuffer* buffer : m_ColumnBuffers)
    delete buffer;
}

tvkapi::c_TvkTable* c_WzDbReader::GetExtraInfo_TvkTable() const
{
  return nullptr;
}

const char* c_WzDbReader::GetColumnTableName(int) const
{
  return nullptr;
}

const char* c_WzDbReader::GetColumnOriginName(int) const
{
  return nullptr;
}

// Reads the 64-bit value and narrows it to int with a cast.
int c_WzDbReader::GetInt32(int i) const
{
  return static_cast<int>(GetInt64(i));
}

// The null test comes first, so the column's type is asked only for a non-null value.
void c_WzDbReader::GetWzDbValue(int i, c_WzDbValue& out) const
{
  if (IsNull(i))
    out.SetNull();
  else
    GetWzDbValueAs(i, GetColumnType(i), out);
}

// A null column gives a null value whatever `type` asks for. A null blob pointer gives an empty
// blob with its size ignored. Any type without a case is read as UTF-8 text, with a null text
// stored as "".
void c_WzDbReader::GetWzDbValueAs(int i, c_WzDbValue::e_WzDbValueType type, c_WzDbValue& out) const
{
  if (IsNull(i))
  {
    out.SetNull();
    return;
  }
  switch (type)
  {
    case c_WzDbValue::e_Null:
      out.SetNull();
      break;
    case c_WzDbValue::e_DateTime:
      out.SetDateTime(GetDateTime(i));
      break;
    case c_WzDbValue::e_Double:
      out.SetDouble(GetDouble(i));
      break;
    case c_WzDbValue::e_Int64:
      out.SetInt64(GetInt64(i));
      break;
    case c_WzDbValue::e_StringU16:
      out.SetStringU16(GetStringU16(i));
      break;
    case c_WzDbValue::e_Blob:
    {
      unsigned int size = 0;
      const void* data = GetBlob(i, size);
      out.SetBlob(data, data ? size : 0);
      break;
    }
    case c_WzDbValue::e_Geometry:
      out.SetGeometry(GetGeometry(i));
      break;
    default:
    {
      const char* text = GetStringU8(i);
      out.SetStringU8(text ? text : "");
      break;
    }
  }
}

// Every column gets an entry, null ones too, so entry k of those added belongs to column k; a null
// column leaves its entry's value as Create made it.
int c_WzDbReader::GetAllValues(c_WzDbNameValueCollection& out) const
{
  const int count = GetPropertyCount();
  for (int i = 0; i < count; ++i)
  {
    const char* name = GetPropertyName(i);
    c_WzDbNameValue* entry = c_WzDbNameValue::Create(name ? name : "");
    out.Add(entry);
    if (IsNull(i))
      continue;
    c_WzDbValue::e_WzDbValueType type = GetColumnType(i);
    switch (type)
    {
      case c_WzDbValue::e_Null:
      case c_WzDbValue::e_DateTime:
      case c_WzDbValue::e_Double:
      case c_WzDbValue::e_Int64:
      case c_WzDbValue::e_StringU16:
      case c_WzDbValue::e_StringU8:
      case c_WzDbValue::e_Blob:
      case c_WzDbValue::e_Geometry:
        GetWzDbValueAs(i, type, entry->GetValue());
        break;
      default:
        break;  // a type the value model does not know stays null
    }
  }
  return count;
}

// Adds one new property per column, named after the column and typed by its value type; the return
// value is the column count.
int c_WzDbReader::GetTableDefintion(c_WzDbClassDefinition& def) const
{
  const int count = GetPropertyCount();
  for (int i = 0; i < count; ++i)
  {
    auto* property = new c_WzDbProperty;
    const char* name = GetPropertyName(i);
    property->SetPropName(name ? name : "");
    c_WzDbValue::e_WzDbValueType type = GetColumnType(i);
    property->SetValueType(type);
    if (type == c_WzDbValue::e_Geometry)
      property->SetAllowedSpecificGeomTypes(15);
    def.AddPropDefintion(property, false);
  }
  return count;
}

// Example: i = 3 with an empty map is direct but not found, so a new buffer is appended, the map
// grows to 4 slots and slot 3 holds it. For i = -1 or 70000 the list is walked, and a new buffer
// goes only into the list.
c_ColumnBuffer* c_WzDbReader::GetColumnBuff(int i) const
{
  // Buffers of the usual column indexes are found directly; any other index
  // by a walk over the list.
  const int kDirectColumns = 1 << 16;
  const bool direct = i >= 0 && i < kDirectColumns;
  if (direct && static_cast<size_t>(i) < m_BufferByColumn.size() && m_BufferByColumn[i])
    return m_BufferByColumn[i];
  if (!direct)
    for (c_ColumnBuffer* existing : m_ColumnBuffers)
      if (existing->m_Column == i)
        return existing;
  auto* buffer = new c_ColumnBuffer(i);
  m_ColumnBuffers.push_back(buffer);
  if (direct)
  {
    if (static_cast<size_t>(i) >= m_BufferByColumn.size())
      m_BufferByColumn.resize(static_cast<size_t>(i) + 1, nullptr);
    m_BufferByColumn[i] = buffer;
  }
  return buffer;
}

c_WzDbReader_PropIndex::~c_WzDbReader_PropIndex()
{
  for (s_Entry* entry : m_Entries)
    delete entry;
}

// A null reader or property list leaves the index unchanged; each call appends one entry per
// property, holding the reader's column index for that property's name.
void c_WzDbReader_PropIndex::Set(const c_WzDbReader* reader, const c_wzdbClassProperties* props)
{
  if (!reader || !props)
    return;
  for (int i = 0; i < props->GetCount(); ++i)
  {
    const c_WzDbProperty* property = props->Get(i);
    m_Entries.push_back(new s_Entry{property, reader->GetPropertyIndex(property->GetPropNameU8())});
  }
}

c_WzDbReaderScope::~c_WzDbReaderScope()
{
  Release();
}

// Closes the reader before deleting it and then forgets it, so a second Release or the destructor
// does nothing.
void c_WzDbReaderScope::Release()
{
  if (m_Reader)
  {
    m_Reader->CloseReader();
    delete m_Reader;
    m_Reader = nullptr;
  }
}

// Assigning the held reader again keeps it open; any other reader first releases the held one.
c_WzDbReaderScope& c_WzDbReaderScope::operator=(c_WzDbReader* reader)
{
  if (reader != m_Reader)
  {
    Release();
    m_Reader = reader;
  }
  return *this;
}
