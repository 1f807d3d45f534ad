// Property-value entries, their owning vector and its XML feature fragment.
#include <wzdb/schema/c_WzDbPropertyValue.h>

#include "internal/WzOwnedList.h"
#include "internal/WzXmlText.h"

#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbNameValue.h>
#include <wzdb/schema/c_WzDbProperty.h>

// ---- c_WzDbPropertyValue ----

c_WzDbPropertyValue::c_WzDbPropertyValue() : m_Property(nullptr) {}

// The property is borrowed and never deleted by the entry.
c_WzDbPropertyValue::c_WzDbPropertyValue(const c_WzDbProperty* property) : m_Property(property) {}

c_WzDbPropertyValue::c_WzDbPropertyValue(const c_WzDbPropertyValue& other)
    : m_Property(other.m_Property), m_Value(other.m_Value)
{
}

c_WzDbPropertyValue& c_WzDbPropertyValue::operator=(const c_WzDbPropertyValue& other)
{
  // Skips the copy when an entry is assigned to itself.
  if (this != &other)
  {
    m_Property = other.m_Property;
    m_Value = other.m_Value;
  }
  return *this;
}

c_WzDbPropertyValue::~c_WzDbPropertyValue() = default;

// ---- c_WzDbPropertyValueVector ----

c_WzDbPropertyValueVector::c_WzDbPropertyValueVector() = default;

c_WzDbPropertyValueVector::c_WzDbPropertyValueVector(const c_WzDbPropertyValueVector& other)
{
  // New entries share the property pointers but hold copied values.
  wzdb_schema::AppendCopies(m_Entries, other.m_Entries);
}

c_WzDbPropertyValueVector& c_WzDbPropertyValueVector::operator=(
    const c_WzDbPropertyValueVector& other)
{
  // Per the header, the old entries are deleted before copies of the other vector's entries are
  // appended.
  wzdb_schema::AssignCopies(m_Entries, other.m_Entries);
  return *this;
}

c_WzDbPropertyValueVector::~c_WzDbPropertyValueVector()
{
  // Deletes every owned entry.
  Clear();
}

void c_WzDbPropertyValueVector::Clear()
{
  wzdb_schema::DeleteAll(m_Entries);
}

int c_WzDbPropertyValueVector::FindIndex(const c_WzDbProperty* property) const
{
  for (size_t i = 0; i < m_Entries.size(); ++i)
  {
    // Entries match by pointer identity. A different property object with the same name does not
    // match.
    if (m_Entries[i]->GetProperty() == property)
      return static_cast<int>(i);
  }
  return -1;
}

int c_WzDbPropertyValueVector::FindIndex(const char* name) const
{
  if (!name)
    return -1;
  for (size_t i = 0; i < m_Entries.size(); ++i)
  {
    const c_WzDbProperty* property = m_Entries[i]->GetProperty();
    // The name comparison is exact and case-sensitive; entries without a property are skipped.
    if (property && property->GetPropNameU8() == name)
      return static_cast<int>(i);
  }
  return -1;
}

c_WzDbPropertyValue* c_WzDbPropertyValueVector::Add(const c_WzDbProperty* property)
{
  // A null property adds nothing. An existing entry is returned unchanged, which keeps at most one
  // entry per property.
  if (!property)
    return nullptr;
  int index = FindIndex(property);
  if (index >= 0)
    return m_Entries[static_cast<size_t>(index)];
  c_WzDbPropertyValue* entry = new c_WzDbPropertyValue(property);
  m_Entries.push_back(entry);
  return entry;
}

int c_WzDbPropertyValueVector::Add(const c_WzDbPropertyValueVector* other)
{
  if (!other)
    return 0;
  int count = 0;
  // Counted up front: adding a vector to itself must not walk the entries it adds.
  const size_t size = other->m_Entries.size();
  for (size_t i = 0; i < size; ++i)
  {
    const c_WzDbPropertyValue* entry = other->m_Entries[i];
    // Entries without a property have no key to store under, so they are skipped and not counted.
    if (!entry->GetProperty())
      continue;
    // SetValue copies the value, so this vector does not share values with `other`.
    SetValue(entry->GetProperty(), entry->GetValue());
    ++count;
  }
  return count;
}

int c_WzDbPropertyValueVector::Add(const c_WzDbClassDefinition* classDef, const char* columnList)
{
  if (!classDef)
    return 0;
  // The selection goes through a temporary property vector. The returned count is the selection's
  // count, so properties already present are counted even though Add appends nothing new for them.
  c_wzdbPropVector selected;
  int count = selected.Add(classDef, columnList);
  for (int i = 0; i < selected.GetCount(); ++i)
    Add(selected.Get(i));
  return count;
}

c_WzDbPropertyValueVector* c_WzDbPropertyValueVector::Create(const c_WzDbClassDefinition* classDef,
                                                             const char* columnList)
{
  c_WzDbPropertyValueVector* vector = new c_WzDbPropertyValueVector;
  // The caller owns the returned vector and must delete it.
  vector->Add(classDef, columnList);
  return vector;
}

int c_WzDbPropertyValueVector::CopyFromNameValue(const c_WzDbClassDefinition* classDef,
                                                 const c_WzDbNameValueCollection* values)
{
  if (!classDef || !values)
    return 0;
  int count = 0;
  for (int i = 0; i < values->GetCount(); ++i)
  {
    const c_WzDbNameValue* entry = values->Get(i);
    // The class definition resolves the name; the header says the lookup ignores case.
    const c_WzDbProperty* property = classDef->FindProperty(entry->GetPropName());
    if (!property)
      continue;
    // SetValue overwrites any existing value. If two names resolve to the same property, the later
    // value wins and both are counted.
    SetValue(property, entry->GetValue());
    ++count;
  }
  return count;
}

c_WzDbPropertyValue* c_WzDbPropertyValueVector::Find(const c_WzDbProperty* property, int& index)
{
  int found = FindIndex(property);
  if (found < 0)
    return nullptr;
  // The index is written only on success, so the caller's index stays as it was when nothing is
  // found.
  index = found;
  return m_Entries[static_cast<size_t>(found)];
}

const c_WzDbPropertyValue* c_WzDbPropertyValueVector::Find(const c_WzDbProperty* property,
                                                           int& index) const
{
  // The const overload reuses the non-const search, which does not change the vector.
  return const_cast<c_WzDbPropertyValueVector*>(this)->Find(property, index);
}

c_WzDbPropertyValue* c_WzDbPropertyValueVector::Find(const char* name)
{
  int index = FindIndex(name);
  return index >= 0 ? m_Entries[static_cast<size_t>(index)] : nullptr;
}

const c_WzDbPropertyValue* c_WzDbPropertyValueVector::Find(const char* name) const
{
  int index = FindIndex(name);
  return index >= 0 ? m_Entries[static_cast<size_t>(index)] : nullptr;
}

c_WzDbValue* c_WzDbPropertyValueVector::FindValue(const c_WzDbProperty* property)
{
  int index = FindIndex(property);
  // Returns the entry's own value, or null when the property has no entry; nothing is added.
  return index >= 0 ? &m_Entries[static_cast<size_t>(index)]->GetValue() : nullptr;
}

const c_WzDbValue* c_WzDbPropertyValueVector::FindValue(const c_WzDbProperty* property) const
{
  int index = FindIndex(property);
  return index >= 0 ? &m_Entries[static_cast<size_t>(index)]->GetValue() : nullptr;
}

c_WzDbPropertyValue* c_WzDbPropertyValueVector::GetPropValue(int index)
{
  return wzdb_schema::CheckedAt(m_Entries, index);
}

const c_WzDbPropertyValue* c_WzDbPropertyValueVector::GetPropValue(int index) const
{
  return wzdb_schema::CheckedAt(m_Entries, index);
}

bool c_WzDbPropertyValueVector::Delete(const c_WzDbProperty* property)
{
  // A null property returns false without a search.
  int index = property ? FindIndex(property) : -1;
  if (index < 0)
    return false;
  // The entry is deleted before its slot is erased.
  delete m_Entries[static_cast<size_t>(index)];
  m_Entries.erase(m_Entries.begin() + index);
  return true;
}

bool c_WzDbPropertyValueVector::Delete(const char* name)
{
  int index = FindIndex(name);
  if (index < 0)
    return false;
  // Deletes the first entry whose property's name matches exactly.
  delete m_Entries[static_cast<size_t>(index)];
  m_Entries.erase(m_Entries.begin() + index);
  return true;
}

c_WzDbValue* c_WzDbPropertyValueVector::SetValue(const c_WzDbProperty* property)
{
  // Goes through Add, so an existing entry's value is returned unchanged and a new entry starts
  // with a null value.
  c_WzDbPropertyValue* entry = Add(property);
  return entry ? &entry->GetValue() : nullptr;
}

c_WzDbValue* c_WzDbPropertyValueVector::SetValue(const c_WzDbProperty* property,
                                                 const c_WzDbValue& value)
{
  c_WzDbValue* stored = SetValue(property);
  // Skips the copy when `value` is already the stored value.
  if (stored && stored != &value)
    *stored = value;
  return stored;
}

c_WzDbValue* c_WzDbPropertyValueVector::SetInt64(const c_WzDbProperty* property, long long value)
{
  // A null property yields null and stores nothing; the same holds for every typed setter below.
  c_WzDbValue* stored = SetValue(property);
  if (stored)
    stored->SetInt64(value);
  return stored;
}

c_WzDbValue* c_WzDbPropertyValueVector::SetDouble(const c_WzDbProperty* property, double value)
{
  c_WzDbValue* stored = SetValue(property);
  if (stored)
    stored->SetDouble(value);
  return stored;
}

c_WzDbValue* c_WzDbPropertyValueVector::SetGeometryFgf(const c_WzDbProperty* property,
                                                       const void* fgf, int length)
{
  c_WzDbValue* stored = SetValue(property);
  if (stored)
    stored->SetGeometry(fgf, length);
  return stored;
}

c_WzDbValue* c_WzDbPropertyValueVector::SetBlob(const c_WzDbProperty* property, const void* data,
                                                int length)
{
  c_WzDbValue* stored = SetValue(property);
  if (stored)
  {
    // A negative length would read far beyond the caller's bytes: empty instead.
    stored->SetBlob(length > 0 ? data : nullptr, length > 0 ? static_cast<unsigned int>(length) : 0);
  }
  return stored;
}

c_WzDbValue* c_WzDbPropertyValueVector::SetStringU16(const c_WzDbProperty* property,
                                                     const wchar_t* text)
{
  c_WzDbValue* stored = SetValue(property);
  if (!stored)
    return nullptr;
  // A null text stores a null value, not an empty string.
  if (text)
    stored->SetStringU16(text);
  else
    stored->SetNull();
  return stored;
}

c_WzDbValue* c_WzDbPropertyValueVector::SetStringU8(const c_WzDbProperty* property,
                                                    const char* text)
{
  c_WzDbValue* stored = SetValue(property);
  if (!stored)
    return nullptr;
  if (text)
    stored->SetStringU8(text);
  else
    stored->SetNull();
  return stored;
}

c_WzDbValue* c_WzDbPropertyValueVector::SetDateTime_Now(const c_WzDbProperty* property)
{
  c_WzDbValue* stored = SetValue(property);
  if (stored)
    stored->SetDateTime_Now();
  return stored;
}

namespace
{
const c_WzDbProperty* FindByName(const c_wzdbPropVector* properties, const char* name)
{
  // Either argument being null yields null, so the by-name setters return without creating an
  // entry.
  return properties && name ? properties->Find(name) : nullptr;
}
}  // namespace

c_WzDbValue* c_WzDbPropertyValueVector::SetInt64(const c_wzdbPropVector* properties,
                                                 const char* name, long long value)
{
  const c_WzDbProperty* property = FindByName(properties, name);
  // An unknown name returns null and adds no entry.
  return property ? SetInt64(property, value) : nullptr;
}

c_WzDbValue* c_WzDbPropertyValueVector::SetDouble(const c_wzdbPropVector* properties,
                                                  const char* name, double value)
{
  const c_WzDbProperty* property = FindByName(properties, name);
  return property ? SetDouble(property, value) : nullptr;
}

c_WzDbValue* c_WzDbPropertyValueVector::SetGeometryFgf(const c_wzdbPropVector* properties,
                                                       const char* name, const void* fgf,
                                                       int length)
{
  const c_WzDbProperty* property = FindByName(properties, name);
  return property ? SetGeometryFgf(property, fgf, length) : nullptr;
}

c_WzDbValue* c_WzDbPropertyValueVector::SetBlob(const c_wzdbPropVector* properties,
                                                const char* name, const void* data, int length)
{
  const c_WzDbProperty* property = FindByName(properties, name);
  return property ? SetBlob(property, data, length) : nullptr;
}

c_WzDbValue* c_WzDbPropertyValueVector::SetDateTime_Now(const c_wzdbPropVector* properties,
                                                        const char* name)
{
  const c_WzDbProperty* property = FindByName(properties, name);
  return property ? SetDateTime_Now(property) : nullptr;
}

void c_WzDbPropertyValueVector::ToXml(std::string& out) const
{
  out += "<Feature>";
  // The text buffer is reused across entries and cleared before each value is rendered.
  std::string text;
  for (const c_WzDbPropertyValue* entry : m_Entries)
  {
    out += "<Property><Name>";
    // An entry without a property still writes its Property element, with an empty Name.
    if (entry->GetProperty())
      wzdb_xml::AppendEscaped(out, entry->GetProperty()->GetPropNameU8());
    out += "</Name><Value>";
    // A null value leaves the Value element empty. For example, a property named "a<b" with a null
    // value gives "<Feature><Property><Name>a&lt;b</Name><Value></Value></Property></Feature>".
    if (!entry->GetValue().IsNull())
    {
      text.clear();
      entry->GetValue().AppendAsText(text);
      wzdb_xml::AppendEscaped(out, text);
    }
    out += "</Value></Property>";
  }
  out += "</Feature>";
}
