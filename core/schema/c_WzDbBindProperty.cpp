// One binding of a destination column to a static value, an own value or a
// source reader column.
#include <wzdb/schema/c_WzDbBindProperty.h>

#include <wzdb/frame/c_WzDbReader.h>

#include <wzdb/geometry/c_WzCsTransform.h>
#include <wzdb/schema/c_WzDbProperty.h>

#include "internal/WzAssignText.h"

// A new binding reads from a reader and looks its source column up by name on first use, because
// the reader index starts at -1.
c_WzDbBindProperty::c_WzDbBindProperty()
    : m_DestIndex(0),
      m_Source(e_BindReader),
      m_DestType(c_WzDbValue::e_Null),
      m_DestProperty(nullptr),
      m_StaticValue(nullptr),
      m_ReaderIndex(-1),
      m_SourceProperty(nullptr),
      m_GeomCallback(nullptr),
      m_GeomCallbackData(nullptr),
      m_SpatialIndexHandle(nullptr)
{
}

// Member-wise copy: the own value is copied, and the borrowed pointers are shared. The shared_ptr
// makes the copy co-own the coordinate transform. A resolved reader index carries over too, so a
// copy used with a different reader keeps that index.
c_WzDbBindProperty::c_WzDbBindProperty(const c_WzDbBindProperty& other)
    : m_DestIndex(other.m_DestIndex),
      m_Source(other.m_Source),
      m_DestName(other.m_DestName),
      m_DestType(other.m_DestType),
      m_DestProperty(other.m_DestProperty),
      m_StaticValue(other.m_StaticValue),
      m_Value(other.m_Value),
      m_ReaderIndex(other.m_ReaderIndex),
      m_SourceProperty(other.m_SourceProperty),
      m_SourceName(other.m_SourceName),
      m_GeomCallback(other.m_GeomCallback),
      m_GeomCallbackData(other.m_GeomCallbackData),
      m_CsTransform(other.m_CsTransform),
      m_SpatialIndexHandle(other.m_SpatialIndexHandle)
{
}

c_WzDbBindProperty& c_WzDbBindProperty::operator=(const c_WzDbBindProperty& other)
{
  // Self-assignment returns at once; otherwise every field is copied as in the copy constructor.
  if (this == &other)
    return *this;
  m_DestIndex = other.m_DestIndex;
  m_Source = other.m_Source;
  m_DestName = other.m_DestName;
  m_DestType = other.m_DestType;
  m_DestProperty = other.m_DestProperty;
  m_StaticValue = other.m_StaticValue;
  m_Value = other.m_Value;
  m_ReaderIndex = other.m_ReaderIndex;
  m_SourceProperty = other.m_SourceProperty;
  m_SourceName = other.m_SourceName;
  m_GeomCallback = other.m_GeomCallback;
  m_GeomCallbackData = other.m_GeomCallbackData;
  m_CsTransform = other.m_CsTransform;
  m_SpatialIndexHandle = other.m_SpatialIndexHandle;
  return *this;
}

c_WzDbBindProperty::~c_WzDbBindProperty() = default;

// Only the pointer is kept, and GetValue returns it as is. Later changes to the pointed value
// therefore show up, and a null pointer is handed back as null.
void c_WzDbBindProperty::SetValue_Static(const c_WzDbValue* value)
{
  m_Source = e_BindStatic;
  m_StaticValue = value;
}

void c_WzDbBindProperty::SetValue_Copy(const c_WzDbValue& value)
{
  m_Source = e_BindCopy;
  // The address test lets a caller pass the binding's own value (GetValueCopy) back in without
  // copying it onto itself.
  if (&value != &m_Value)
    m_Value = value;
}

// Changing the source here is what turns a reader or static binding into one that holds its own
// value when any of the typed setters below is called. The value itself is left as it was.
c_WzDbValue& c_WzDbBindProperty::ValueCopy()
{
  m_Source = e_BindCopy;
  return m_Value;
}

void c_WzDbBindProperty::SetNull()
{
  ValueCopy().SetNull();
}

void c_WzDbBindProperty::SetInt64(long long value)
{
  ValueCopy().SetInt64(value);
}

void c_WzDbBindProperty::SetDouble(double value)
{
  ValueCopy().SetDouble(value);
}

void c_WzDbBindProperty::SetStringU8(const char* text)
{
  ValueCopy().SetStringU8(text);
}

void c_WzDbBindProperty::SetGeometry(const void* fgf, int length)
{
  ValueCopy().SetGeometry(fgf, length);
}

// The own value is kept. A reader index of -1 makes GetReaderIndex look the column up by name on
// the first GetValue.
void c_WzDbBindProperty::SetValue_Reader(const char* sourceColumn,
                                         const c_WzDbProperty* sourceProperty, int readerIndex)
{
  m_Source = e_BindReader;
  wzdb_schema::AssignOrClear(m_SourceName, sourceColumn);
  m_SourceProperty = sourceProperty;
  m_ReaderIndex = readerIndex;
}

namespace
{
bool IsTextType(c_WzDbValue::e_WzDbValueType type)
{
  return type == c_WzDbValue::e_StringU8 || type == c_WzDbValue::e_StringU16;
}

// The types a reader's getters can deliver a column as.
bool IsReadableType(c_WzDbValue::e_WzDbValueType type)
{
  switch (type)
  {
    case c_WzDbValue::e_DateTime:
    case c_WzDbValue::e_Double:
    case c_WzDbValue::e_Int64:
    case c_WzDbValue::e_StringU16:
    case c_WzDbValue::e_StringU8:
    case c_WzDbValue::e_Blob:
    case c_WzDbValue::e_Geometry:
      return true;
    default:
      return false;
  }
}
}  // namespace

// The method is const but writes m_Value and m_ReaderIndex, which are mutable. Two concurrent
// calls on one binding therefore write the same fields.
const c_WzDbValue* c_WzDbBindProperty::GetValue(const c_WzDbReader* reader) const
{
  // A static binding returns the borrowed pointer unchanged, which is null after
  // SetValue_Static(nullptr).
  if (m_Source == e_BindStatic)
    return m_StaticValue;
  // A copy binding, or a reader binding given no reader, falls through to the own value unchanged.
  if (m_Source == e_BindReader && reader)
  {
    int index = GetReaderIndex(reader);
    if (index >= 0)
    {
      // A text column feeding a typed destination (a feature set whose
      // columns are all texts) is read through the reader's getter of the
      // destination's type, which parses the text: numbers, date-times and
      // geometries arrive as such. Typed columns keep their own type: not
      // every reader converts between kinds (the in-memory reader hands out
      // only the part of the value its getter names), and the destination
      // converts typed values itself.
      // (GetWzDbValueAs answers null for a null column itself.)
      const c_WzDbValue::e_WzDbValueType destType = GetDestColumnType();
      const c_WzDbValue::e_WzDbValueType columnType = reader->GetColumnType(index);
      // Example: for an e_Double destination fed by an e_StringU8 column, the column is read as
      // e_Double, so the text "12.5" arrives as a double. An e_Int64 column, or a text or e_Null
      // destination, is read at the column's own type.
      const bool parse = destType != columnType && IsTextType(columnType) &&
                         !IsTextType(destType) && IsReadableType(destType);
      reader->GetWzDbValueAs(index, parse ? destType : columnType, m_Value);
    }
  }
  return &m_Value;
}

// The first source that yields a name wins. The destination property's name is the last fallback,
// which binds a column of the same name.
const char* c_WzDbBindProperty::GetSourceColumn(const c_WzDbReader* reader) const
{
  if (!m_SourceName.empty())
    return m_SourceName.c_str();
  if (m_SourceProperty)
    return m_SourceProperty->GetPropNameU8().c_str();
  // This tests m_ReaderIndex rather than calling GetReaderIndex, because GetReaderIndex calls this
  // method and would recurse.
  if (m_ReaderIndex >= 0 && reader)
    return reader->GetPropertyName(m_ReaderIndex);
  if (m_DestProperty)
    return m_DestProperty->GetPropNameU8().c_str();
  return nullptr;
}

int c_WzDbBindProperty::GetReaderIndex(const c_WzDbReader* reader) const
{
  if (m_ReaderIndex >= 0)
    return m_ReaderIndex;
  if (!reader)
    return -1;
  const char* column = GetSourceColumn(reader);
  // A miss stores -1, so the next call asks the reader again. A hit is kept for every later call,
  // whatever reader is passed.
  m_ReaderIndex = column ? reader->GetPropertyIndex(column) : -1;
  return m_ReaderIndex;
}

const char* c_WzDbBindProperty::GetDestColumnName() const
{
  // A stored name wins over the property. With neither, an empty text is returned, not null.
  if (m_DestName.empty() && m_DestProperty)
    return m_DestProperty->GetPropNameU8().c_str();
  return m_DestName.c_str();
}

c_WzDbValue::e_WzDbValueType c_WzDbBindProperty::GetDestColumnType() const
{
  // e_Null also means "not set", so setting the type to e_Null defers to the destination property.
  if (m_DestType != c_WzDbValue::e_Null)
    return m_DestType;
  if (m_DestProperty)
    return m_DestProperty->GetValueType();
  return c_WzDbValue::e_Null;
}

void c_WzDbBindProperty::SetDestColumnName(const char* name)
{
  wzdb_schema::AssignOrClear(m_DestName, name);
}

bool c_WzDbBindProperty::SetGeomTransfromCallback(t_GeomTransfromCallback callback,
                                                  void* userData)
{
  // A null callback clears it, since IsGeomTransfromCallback tests for null. The result is true in
  // every case.
  m_GeomCallback = callback;
  m_GeomCallbackData = userData;
  return true;
}

c_WzCsTransform* c_WzDbBindProperty::SetWzCsTransform(const char* sourceCs, const char* destCs)
{
  // Copies made earlier keep the transform they share until the last goes.
  m_CsTransform.reset();
  // Every early return leaves the binding without a transform, because the reset above has already
  // run.
  if (!sourceCs || !destCs)
    return nullptr;
  auto transform = std::make_shared<c_WzCsTransform>();
  transform->Set(sourceCs, destCs);
  // The transform is kept only when IsSet reports it ready. Otherwise the local shared_ptr
  // destroys it on return.
  if (!transform->IsSet())
    return nullptr;
  m_CsTransform = std::move(transform);
  return m_CsTransform.get();
}

void* c_WzDbBindProperty::SetUpdateSpatialIndexHandle(void* handle)
{
  // The handle is only stored and returned unchanged; nothing here reads it.
  m_SpatialIndexHandle = handle;
  return handle;
}
