// The in-memory reader: rows of name-value entries built from bind vectors.
#include "c_WzDbReader_Values.h"

#include <wzdb/schema/c_WzDbBindProperty.h>
#include <wzdb/schema/c_WzDbNameValue.h>

#include "schema/internal/WzNameCompare.h"

#include <memory>

// A row index of -1 marks a reader that has not read yet, so the first ReadNext starts at row 0
// instead of advancing.
c_WzDbReader_Values::c_WzDbReader_Values()
    : m_RowIndex(-1), m_PastEnd(false), m_CurrentRow(nullptr)
{
}

c_WzDbReader_Values* c_WzDbReader_Values::Create()
{
  return new c_WzDbReader_Values;
}

c_WzDbReader_Values::~c_WzDbReader_Values()
{
  // The rows are held as raw pointers owned by this reader.
  for (c_WzDbNameValueCollection* row : m_Rows)
    delete row;
}

void c_WzDbReader_Values::AddRow(const c_WzDbBindPropertyVector& bindings)
{
  // The row stays in a unique_ptr while it is built, so an allocation failure frees it.
  auto row = std::make_unique<c_WzDbNameValueCollection>();
  for (int b = 0; b < bindings.GetCount(); ++b)
  {
    const c_WzDbBindProperty* binding = bindings.Get(b);
    const char* name = binding->GetDestColumnName();
    // A binding without a destination name is stored under the empty name, so all such bindings
    // share one entry.
    const std::string key = name ? name : "";
    // Example: bindings A=1, B=2, A=3 give a row of two entries, A=3 then B=2; the repeated name
    // keeps its first position.
    c_WzDbNameValue* entry = row->Find(key);
    if (!entry)
    {
      entry = c_WzDbNameValue::Create(key);
      row->Add(entry);
    }
    entry->GetValue() = *binding->GetValueCopy();
  }
  // The push comes before release: if push_back throws, the unique_ptr still frees the row.
  m_Rows.push_back(row.get());
  row.release();
}

const c_WzDbNameValue* c_WzDbReader_Values::CheckForValue(int i) const
{
  if (!m_CurrentRow || i < 0 || i >= m_CurrentRow->GetCount())
    return nullptr;
  return m_CurrentRow->Get(i);
}

const c_WzDbValue* c_WzDbReader_Values::ValueAt(int i) const
{
  const c_WzDbNameValue* entry = CheckForValue(i);
  return entry ? &entry->GetValue() : nullptr;
}

// ---- the reader's rows ----

long long c_WzDbReader_Values::GetDataEpochTime() const
{
  return 0;
}

tvkapi::c_TvkTable* c_WzDbReader_Values::GetExtraInfo_TvkTable() const
{
  return nullptr;
}

int c_WzDbReader_Values::GetPropertyIndex(const std::string& name) const
{
  return GetPropertyIndex(name.c_str());
}

int c_WzDbReader_Values::GetPropertyIndex(const char* name) const
{
  // A linear scan ignoring ASCII letter case; with two matching names, the earlier index wins.
  if (!m_CurrentRow || !name)
    return -1;
  for (int i = 0; i < m_CurrentRow->GetCount(); ++i)
    if (WzNames::EqualsNoCase(m_CurrentRow->GetName(i), name))
      return i;
  return -1;
}

int c_WzDbReader_Values::GetPropertyCount() const
{
  return m_CurrentRow ? m_CurrentRow->GetCount() : 0;
}

const char* c_WzDbReader_Values::GetPropertyName(int i) const
{
  const c_WzDbNameValue* entry = CheckForValue(i);
  return entry ? entry->GetPropName().c_str() : nullptr;
}

c_WzDbValue::e_WzDbValueType c_WzDbReader_Values::GetColumnType(int i) const
{
  const c_WzDbValue* value = ValueAt(i);
  return value ? value->GetValueType() : c_WzDbValue::e_Null;
}

c_WzDbValue::e_WzDbValueType c_WzDbReader_Values::GetValueType(int i) const
{
  // Columns come from each row, so the value type and the column type are the same thing here.
  return GetColumnType(i);
}

const char* c_WzDbReader_Values::GetColumnTableName(int) const
{
  return nullptr;
}

const char* c_WzDbReader_Values::GetColumnOriginName(int) const
{
  return nullptr;
}

bool c_WzDbReader_Values::CloseReader() const
{
  // m_RowIndex is left alone, so the next ReadNext goes on after the detached row.
  m_CurrentRow = nullptr;
  return true;
}

bool c_WzDbReader_Values::ReadNext() const
{
  const int count = static_cast<int>(m_Rows.size());
  if (count == 0)
    return false;
  // Past the end the index stays on the first row not yet read, so rows
  // added after the end are read by the next call.
  if (m_RowIndex < 0)
    m_RowIndex = 0;
  else if (!m_PastEnd)
    ++m_RowIndex;
  // Example with two rows: calls give index 0, then 1, then 2 (false, row 1 stays current). After
  // AddRow makes three rows, the next call does not advance and reads index 2.
  m_PastEnd = m_RowIndex >= count;
  if (m_PastEnd)
    return false;
  m_CurrentRow = m_Rows[static_cast<size_t>(m_RowIndex)];
  return true;
}

// ---- values ----

bool c_WzDbReader_Values::IsNull(int i) const
{
  const c_WzDbValue* value = ValueAt(i);
  return !value || value->IsNull();
}

const c_WzDbDateTime* c_WzDbReader_Values::GetDateTime(int i) const
{
  const c_WzDbValue* value = ValueAt(i);
  return value && value->GetValueType() == c_WzDbValue::e_DateTime ? &value->GetDateTime()
                                                                    : nullptr;
}

const char* c_WzDbReader_Values::GetDateTimeText(int i) const
{
  const c_WzDbDateTime* dt = GetDateTime(i);
  if (!dt)
    return nullptr;
  // The text goes into one shared buffer; the next call for any column overwrites it.
  dt->ToString(m_DateTimeText);
  return m_DateTimeText.c_str();
}

double c_WzDbReader_Values::GetDouble(int i) const
{
  const c_WzDbValue* value = ValueAt(i);
  if (!value)
    return 0;
  // Int64 widens to double; every other kind, text included, gives 0.
  if (value->GetValueType() == c_WzDbValue::e_Double)
    return value->GetDouble();
  if (value->GetValueType() == c_WzDbValue::e_Int64)
    return static_cast<double>(value->GetInt64());
  return 0;
}

long long c_WzDbReader_Values::GetInt64(int i) const
{
  const c_WzDbValue* value = ValueAt(i);
  if (!value)
    return 0;
  if (value->GetValueType() == c_WzDbValue::e_Int64)
    return value->GetInt64();
  // A double in the 64-bit range gives its integer part.
  const double d = value->GetDouble();
  // -2^63 is exact as a double; 2^63 is not in range, so the upper bound is exclusive. 3.9 gives 3
  // and -3.9 gives -3; NaN fails both tests and gives 0.
  if (value->GetValueType() == c_WzDbValue::e_Double && d >= -9223372036854775808.0 &&
      d < 9223372036854775808.0)
    return static_cast<long long>(d);
  return 0;
}

int c_WzDbReader_Values::GetInt32(int i) const
{
  return static_cast<int>(GetInt64(i));
}

bool c_WzDbReader_Values::GetBoolean(int i) const
{
  // Goes through GetInt64, so a double 0.5 reads as 0 and gives false.
  return GetInt64(i) != 0;
}

unsigned char c_WzDbReader_Values::GetByte(int i) const
{
  return static_cast<unsigned char>(GetInt64(i));
}

short int c_WzDbReader_Values::GetInt16(int i) const
{
  return static_cast<short int>(GetInt64(i));
}

float c_WzDbReader_Values::GetSingle(int i) const
{
  return static_cast<float>(GetDouble(i));
}

const wchar_t* c_WzDbReader_Values::GetStringU16(int i) const
{
  // Texts are handed out as UTF-8, except a value stored as a wide string:
  // its column type says e_StringU16, and this is its only getter.
  const c_WzDbValue* value = ValueAt(i);
  return value && value->GetValueType() == c_WzDbValue::e_StringU16 ? value->GetStringU16()
                                                                     : nullptr;
}

const char* c_WzDbReader_Values::GetStringU8(int i) const
{
  const c_WzDbValue* value = ValueAt(i);
  // A null value gives null, not an empty text.
  if (!value || value->IsNull())
    return nullptr;
  if (value->GetValueType() == c_WzDbValue::e_StringU8)
    return value->GetStringU8();
  // Any other kind as its exact text, kept in the column's buffer.
  std::string& text = GetColumnBuff(i)->m_TextU8;
  text.clear();
  value->AppendAsText_Exact(text);
  return text.c_str();
}

const void* c_WzDbReader_Values::GetBlob(int i, unsigned int& size) const
{
  const c_WzDbValue* value = ValueAt(i);
  if (!value)
    return nullptr;
  // When the column is missing, size is left unchanged; only a present value of another kind sets
  // it to 0.
  if (value->GetValueType() != c_WzDbValue::e_Blob)
  {
    size = 0;
    return nullptr;
  }
  return value->GetBlobData(size);
}

const c_WzDbGeometry* c_WzDbReader_Values::GetGeometry(int i) const
{
  const c_WzDbValue* value = ValueAt(i);
  return value && value->GetValueType() == c_WzDbValue::e_Geometry ? &value->GetGeometry()
                                                                    : nullptr;
}

const char* c_WzDbReader_Values::GetGeometryFgf(int i, int& size) const
{
  const c_WzDbGeometry* geometry = GetGeometry(i);
  if (!geometry)
    return nullptr;
  size = geometry->GetFgf_count();
  return geometry->GetFgf_data();
}
