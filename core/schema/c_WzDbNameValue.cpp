// Name-value entries and their owning collection.
#include <wzdb/schema/c_WzDbNameValue.h>

#include "internal/WzOwnedList.h"
#include "internal/WzNameCompare.h"

#include <wzdb/schema/c_WzDbProperty.h>

#include <algorithm>

// ---- c_WzDbNameValue ----

c_WzDbNameValue::c_WzDbNameValue() = default;

// Copies the name and the value, so the copy shares no state with the source entry.
c_WzDbNameValue::c_WzDbNameValue(const c_WzDbNameValue& other)
    : m_Name(other.m_Name), m_Value(other.m_Value)
{
}

c_WzDbNameValue& c_WzDbNameValue::operator=(const c_WzDbNameValue& other)
{
  // Skips the copy when an entry is assigned to itself.
  if (this != &other)
  {
    m_Name = other.m_Name;
    m_Value = other.m_Value;
  }
  return *this;
}

c_WzDbNameValue::~c_WzDbNameValue() = default;

c_WzDbNameValue* c_WzDbNameValue::Create(const char* name)
{
  // The entry is allocated on the heap for the caller to delete, or to hand to a collection that
  // takes ownership. A null name leaves the name empty.
  c_WzDbNameValue* entry = new c_WzDbNameValue;
  if (name)
    entry->m_Name = name;
  return entry;
}

c_WzDbNameValue* c_WzDbNameValue::Create(const std::string& name)
{
  c_WzDbNameValue* entry = new c_WzDbNameValue;
  entry->m_Name = name;
  return entry;
}

c_WzDbNameValue* c_WzDbNameValue::Create(const c_WzDbProperty* property)
{
  // The entry takes the property's UTF-8 name. A null property gives null, not an entry.
  return property ? Create(property->GetPropNameU8()) : nullptr;
}

c_WzDbNameValue* c_WzDbNameValue::Create(const std::string& name,
                                         c_WzDbValue::e_WzDbValueType type,
                                         const std::string& text)
{
  c_WzDbNameValue* entry = Create(name);
  // An empty text skips Parse and leaves the value null. When the text fails to parse, the entry
  // just made is deleted, so the caller gets null and no entry is left over.
  if (!text.empty() && !entry->m_Value.Parse(type, text.c_str()))
  {
    delete entry;
    return nullptr;
  }
  return entry;
}

// ---- c_WzDbNameValueCollection ----

c_WzDbNameValueCollection::c_WzDbNameValueCollection() = default;

c_WzDbNameValueCollection::c_WzDbNameValueCollection(const c_WzDbNameValueCollection& other)
{
  // Each entry is copied into a new object, so the two collections each own and delete their own
  // entries.
  wzdb_schema::AppendCopies(m_Entries, other.m_Entries);
}

c_WzDbNameValueCollection& c_WzDbNameValueCollection::operator=(
    const c_WzDbNameValueCollection& other)
{
  wzdb_schema::AssignCopies(m_Entries, other.m_Entries);
  return *this;
}

c_WzDbNameValueCollection::~c_WzDbNameValueCollection()
{
  // Deletes every owned entry through Delete().
  Delete();
}

void c_WzDbNameValueCollection::Add(c_WzDbNameValue* entry)
{
  // The collection now owns the pointer and deletes it along with its other entries.
  if (entry)
    m_Entries.push_back(entry);
}

void c_WzDbNameValueCollection::Add(const c_WzDbNameValue& entry)
{
  m_Entries.push_back(new c_WzDbNameValue(entry));
}

int c_WzDbNameValueCollection::Add(const c_WzDbNameValueCollection& other)
{
  // The count is taken before appending. Adding a collection to itself therefore returns the
  // original count and not the doubled one.
  const int count = other.GetCount();
  wzdb_schema::AppendCopies(m_Entries, other.m_Entries);
  return count;
}

c_WzDbValue* c_WzDbNameValueCollection::Add(const char* name)
{
  // A null name returns null without touching the list; otherwise FindOrAdd finds the entry or
  // appends a new one.
  return name ? &FindOrAdd(name)->GetValue() : nullptr;
}

int c_WzDbNameValueCollection::FindIndex(const char* name) const
{
  for (size_t i = 0; i < m_Entries.size(); ++i)
  {
    // A linear scan ignoring letter case; the first match wins, so duplicates appended through
    // Add(entry) hide the later ones.
    if (WzNames::EqualsNoCase(m_Entries[i]->GetPropName(), name))
      return static_cast<int>(i);
  }
  return -1;
}

c_WzDbNameValue* c_WzDbNameValueCollection::FindOrAdd(const char* name)
{
  int index = FindIndex(name);
  if (index >= 0)
    return m_Entries[static_cast<size_t>(index)];
  // Only reached when no entry matches, so the name stays unique among entries made through this
  // path.
  c_WzDbNameValue* entry = c_WzDbNameValue::Create(name);
  m_Entries.push_back(entry);
  return entry;
}

c_WzDbNameValue* c_WzDbNameValueCollection::Find(const std::string& name)
{
  int index = FindIndex(name.c_str());
  return index >= 0 ? m_Entries[static_cast<size_t>(index)] : nullptr;
}

const c_WzDbNameValue* c_WzDbNameValueCollection::Find(const std::string& name) const
{
  int index = FindIndex(name.c_str());
  return index >= 0 ? m_Entries[static_cast<size_t>(index)] : nullptr;
}

c_WzDbNameValue* c_WzDbNameValueCollection::Get(int index)
{
  return wzdb_schema::CheckedAt(m_Entries, index);
}

const c_WzDbNameValue* c_WzDbNameValueCollection::Get(int index) const
{
  return wzdb_schema::CheckedAt(m_Entries, index);
}

const char* c_WzDbNameValueCollection::GetName(int index) const
{
  // The pointer refers to the entry's own string and stays valid only while that entry exists.
  return Get(index)->GetPropName().c_str();
}

c_WzDbValue* c_WzDbNameValueCollection::GetValue(int index)
{
  return &Get(index)->GetValue();
}

const c_WzDbValue* c_WzDbNameValueCollection::GetValue(int index) const
{
  return &Get(index)->GetValue();
}

void c_WzDbNameValueCollection::Delete()
{
  wzdb_schema::DeleteAll(m_Entries);
}

bool c_WzDbNameValueCollection::Delete(const char* name)
{
  if (!name)
    return false;
  int index = FindIndex(name);
  if (index < 0)
    return false;
  // The entry is deleted before its slot is erased; erasing first would lose the pointer.
  delete m_Entries[static_cast<size_t>(index)];
  m_Entries.erase(m_Entries.begin() + index);
  return true;
}

bool c_WzDbNameValueCollection::Delete(c_WzDbNameValue* entry)
{
  // Remove returns null for an entry that is not held, and deleting null does nothing, so that
  // case yields false.
  c_WzDbNameValue* removed = Remove(entry);
  delete removed;
  return removed != nullptr;
}

c_WzDbNameValue* c_WzDbNameValueCollection::Remove(c_WzDbNameValue* entry)
{
  if (!entry)
    return nullptr;
  // The entry is matched by pointer identity, not by name.
  auto it = std::find(m_Entries.begin(), m_Entries.end(), entry);
  if (it == m_Entries.end())
    return nullptr;
  m_Entries.erase(it);
  return entry;
}

c_WzDbValue* c_WzDbNameValueCollection::SetValue(const char* name, const c_WzDbValue& value)
{
  if (!name)
    return nullptr;
  c_WzDbValue& stored = FindOrAdd(name)->GetValue();
  // Skips the copy when the caller passes the stored value itself, for example the result of an
  // earlier SetValue on the same name.
  if (&stored != &value)
    stored = value;
  return &stored;
}

c_WzDbValue* c_WzDbNameValueCollection::SetValue(const std::string& name,
                                                 const c_WzDbValue& value)
{
  return SetValue(name.c_str(), value);
}

c_WzDbValue* c_WzDbNameValueCollection::SetInt64(const char* name, long long value)
{
  // Add returns null for a null name, so nothing is created or set.
  c_WzDbValue* stored = Add(name);
  if (stored)
    stored->SetInt64(value);
  return stored;
}

c_WzDbValue* c_WzDbNameValueCollection::SetDouble(const char* name, double value)
{
  c_WzDbValue* stored = Add(name);
  if (stored)
    stored->SetDouble(value);
  return stored;
}

c_WzDbValue* c_WzDbNameValueCollection::SetGeometryFgf(const char* name, const char* fgf,
                                                       int length)
{
  c_WzDbValue* stored = Add(name);
  if (stored)
    stored->SetGeometry(fgf, length);
  return stored;
}

c_WzDbValue* c_WzDbNameValueCollection::SetStringU16(const char* name, const wchar_t* text)
{
  c_WzDbValue* stored = Add(name);
  if (!stored)
    return nullptr;
  // A null text stores a null value, not an empty string.
  if (text)
    stored->SetStringU16(text);
  else
    stored->SetNull();
  return stored;
}

c_WzDbValue* c_WzDbNameValueCollection::SetStringU8(const char* name, const char* text)
{
  c_WzDbValue* stored = Add(name);
  if (!stored)
    return nullptr;
  if (text)
    stored->SetStringU8(text);
  else
    stored->SetNull();
  return stored;
}

void c_WzDbNameValueCollection::ParseNameValueString(const char* text)
{
  if (!text)
    return;
  // Traced on "a=1;b;=x,c=p=q": a gets "1", b gets a null value, the pair "=x" is dropped because
  // its name is empty, and c gets "q".
  std::string name, value;
  bool inValue = false;
  // The loop also visits the terminating '\0', so the last pair is stored like the others.
  for (const char* p = text;; ++p)
  {
    const char c = *p;
    if (c == ',' || c == ';' || c == '\0')
    {
      if (!name.empty())
      {
        // An empty value, as in "b" or "b=", stores null. Add cannot return null here because the
        // name is not empty.
        if (value.empty())
          Add(name.c_str())->SetNull();
        else
          SetStringU8(name.c_str(), value.c_str());
      }
      if (c == '\0')
        break;
      // The buffers are reset so that the next pair starts fresh.
      name.clear();
      value.clear();
      inValue = false;
    }
    else if (c == '=')
    {
      // The first '=' ends the name; every further one restarts the value.
      inValue = true;
      value.clear();
    }
    else if (inValue)
      value += c;
    else
      name += c;
  }
}

void c_WzDbNameValueCollection::NamesToString(std::string& out) const
{
  for (size_t i = 0; i < m_Entries.size(); ++i)
  {
    // A comma goes only between names; names that contain commas are not escaped.
    if (i > 0)
      out += ',';
    out += m_Entries[i]->GetPropName();
  }
}
