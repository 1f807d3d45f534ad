// Class definitions, their owning property list and borrowing property
// vectors: lookups, identity columns, column-list texts and SQL column lists.
#include <wzdb/schema/c_WzDbClassDefinition.h>

#include <wzdb/exchange/c_WzCodePageConversion.h>
#include <wzdb/schema/c_WzDbNameValue.h>

#include "internal/WzAssignText.h"
#include "internal/WzNameCompare.h"
#include "internal/WzOwnedList.h"

#include <algorithm>
#include <memory>

namespace
{
// A quoted SQL identifier: the text inside double quotes, each double quote
// in it doubled.
void AppendQuotedPart(std::string& out, const char* text)
{
  // For example, a"b is appended as a""b, which is how a double quote is written inside a quoted
  // identifier.
  for (; *text; ++text)
  {
    if (*text == '"')
      out += '"';
    out += *text;
  }
}

// The prefix and the name go inside one pair of quotes, forming a single identifier rather than a
// qualified name. For example, prefix t_ and name id give "t_id".
void AppendQuoted(std::string& out, const char* prefix, const std::string& name)
{
  out += '"';
  if (prefix)
    AppendQuotedPart(out, prefix);
  for (char c : name)
  {
    if (c == '"')
      out += '"';
    out += c;
  }
  out += '"';
}

// Letters, digits, '_' and bytes of multi-byte UTF-8 characters, not starting
// with a digit: such a name can stand unquoted in SQL.
bool IsPlainIdentifier(const std::string& name)
{
  // An empty name, or one starting with a digit, needs quotes. For example, "2nd" and "my col" are
  // not plain, while "road_id" is. Bytes of 0x80 and above pass so that UTF-8 names stay bare.
  if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
    return false;
  for (char c : name)
  {
    unsigned char u = static_cast<unsigned char>(c);
    bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u >= 0x80;
    if (!ok)
      return false;
  }
  return true;
}

// The entries of GetSqlColumnList2 for a run of properties.
template <typename t_Iter>
int AppendSqlColumnList2(std::string& out, const char* prefix, t_Iter begin, t_Iter end)
{
  // With a non-empty prefix, each entry takes the form prefix."name" as alias, and the prefix is
  // appended unquoted. For example, prefix t gives t."Id" as Id for Id, and t."Road Id" as "Road
  // Id" for Road Id. Without a prefix, only the quoted name is written. The return value is the
  // number of entries.
  bool withPrefix = prefix && *prefix;
  int count = 0;
  for (t_Iter it = begin; it != end; ++it, ++count)
  {
    const std::string& name = (*it)->GetPropNameU8();
    if (count)
      out += ',';
    if (withPrefix)
    {
      out += prefix;
      out += '.';
      AppendQuoted(out, nullptr, name);
      out += " as ";
      // The alias stands bare unless the name could not be read that way.
      if (IsPlainIdentifier(name))
        out += name;
      else
        AppendQuoted(out, nullptr, name);
    }
    else
    {
      AppendQuoted(out, nullptr, name);
    }
  }
  return count;
}

bool IsColumnSeparator(char c)
{
  return c == '\t' || c == ' ' || c == ',' || c == ';';
}

// Properties are matched by pointer identity, not by name.
template <typename t_Vector, typename t_Pointer>
int IndexOf(const t_Vector& props, t_Pointer property)
{
  auto it = std::find(props.begin(), props.end(), property);
  return it == props.end() ? -1 : static_cast<int>(it - props.begin());
}

// The index of the first property named exactly `name` (letter case counts),
// or -1.
template <typename t_Vector, typename t_Name>
int IndexOfName(const t_Vector& props, const t_Name& name)
{
  for (size_t i = 0; i < props.size(); ++i)
    if (props[i]->GetPropNameU8() == name)
      return static_cast<int>(i);
  return -1;
}
}  // namespace

// ---- c_wzdbClassProperties ----

c_wzdbClassProperties::c_wzdbClassProperties() : m_Owner(nullptr)
{
}

// The copy starts with m_Owner null, so it reports deletions to no class definition until an owner
// sets the field.
c_wzdbClassProperties::c_wzdbClassProperties(const c_wzdbClassProperties& other)
    : m_Props(wzdb_schema::Copies(other.m_Props)), m_Owner(nullptr)
{
}

// This is a copy-and-swap. m_Owner stays as it was, and the owner's identity list is rebuilt
// because its pointers referred to the old properties. Those old properties are deleted when copy
// leaves scope, which happens after RebuildIdentity has run.
c_wzdbClassProperties& c_wzdbClassProperties::operator=(const c_wzdbClassProperties& other)
{
  if (this == &other)
    return *this;
  c_wzdbClassProperties copy(other);
  m_Props.swap(copy.m_Props);  // the old properties go with `copy`
  if (m_Owner)
    m_Owner->RebuildIdentity();
  return *this;
}

c_wzdbClassProperties::~c_wzdbClassProperties()
{
  wzdb_schema::DeleteAll(m_Props);
}

// The owning definition drops its identity entries and cached default geometry for the property.
// The callers do this before deleting the property, so no stale pointer remains.
void c_wzdbClassProperties::Forget(const c_WzDbProperty* property)
{
  if (m_Owner)
    m_Owner->ForgetProperty(property);
}

// The list takes ownership of the property. Identity is not updated here; AddPropDefintion does
// that.
void c_wzdbClassProperties::Add(c_WzDbProperty* property, bool atFront)
{
  if (!property)
    return;
  if (atFront)
    m_Props.insert(m_Props.begin(), property);
  else
    m_Props.push_back(property);
}

// A property not in the list returns false and is not deleted. Otherwise the property is erased,
// forgotten by the owner and then deleted, in that order.
bool c_wzdbClassProperties::Delete(c_WzDbProperty* property)
{
  auto it = std::find(m_Props.begin(), m_Props.end(), property);
  if (it == m_Props.end())
    return false;
  m_Props.erase(it);
  Forget(property);
  delete property;
  return true;
}

c_WzDbProperty* c_wzdbClassProperties::Find(const char* name)
{
  return const_cast<c_WzDbProperty*>(static_cast<const c_wzdbClassProperties*>(this)->Find(name));
}

// Names are compared ignoring case, and the first match wins. A null name returns nullptr.
const c_WzDbProperty* c_wzdbClassProperties::Find(const char* name) const
{
  if (!name)
    return nullptr;
  for (const c_WzDbProperty* property : m_Props)
    if (WzNames::EqualsNoCase(property->GetPropNameU8(), name))
      return property;
  return nullptr;
}

c_WzDbProperty* c_wzdbClassProperties::Find(const std::string& name)
{
  return const_cast<c_WzDbProperty*>(static_cast<const c_wzdbClassProperties*>(this)->Find(name));
}

const c_WzDbProperty* c_wzdbClassProperties::Find(const std::string& name) const
{
  for (const c_WzDbProperty* property : m_Props)
    if (WzNames::EqualsNoCase(property->GetPropNameU8(), name))
      return property;
  return nullptr;
}

// This comparison is case-sensitive, unlike Find. For example, if the property is named "Id",
// Find("ID") finds it but FindItemIndex("ID") returns -1.
int c_wzdbClassProperties::FindItemIndex(const char* name) const
{
  return name ? IndexOfName(m_Props, name) : -1;
}

int c_wzdbClassProperties::FindItemIndex(const std::string& name) const
{
  return IndexOfName(m_Props, name);
}

int c_wzdbClassProperties::FindPropertyIndex(const c_WzDbProperty* property) const
{
  return IndexOf(m_Props, property);
}

c_WzDbProperty* c_wzdbClassProperties::Get(int index)
{
  return wzdb_schema::CheckedAt(m_Props, index);
}

const c_WzDbProperty* c_wzdbClassProperties::Get(int index) const
{
  return const_cast<c_wzdbClassProperties*>(this)->Get(index);
}

// Every primary-key property loses its flag. With remove set, those properties also leave the list
// and are deleted, and the remaining properties keep their order.
void c_wzdbClassProperties::ClearIsPrimaryKey(bool remove)
{
  std::vector<c_WzDbProperty*> kept;
  kept.reserve(m_Props.size());
  std::vector<c_WzDbProperty*> removed;
  for (c_WzDbProperty* property : m_Props)
  {
    if (property->IsPrimaryKey())
    {
      property->SetIsPrimaryKey(false);
      if (remove)
      {
        removed.push_back(property);
        continue;
      }
    }
    kept.push_back(property);
  }
  m_Props.swap(kept);
  // Nothing else owns the properties taken out: they are deleted here.
  for (c_WzDbProperty* property : removed)
  {
    Forget(property);
    delete property;
  }
}

int c_wzdbClassProperties::GetSqlColumnList2(std::string& out, const char* prefix) const
{
  return AppendSqlColumnList2(out, prefix, m_Props.begin(), m_Props.end());
}

// ---- c_wzdbPropVector ----

c_wzdbPropVector::c_wzdbPropVector() = default;
// This vector borrows its pointers. A copy shares the same property objects, and the default
// destructor deletes none of them.
c_wzdbPropVector::c_wzdbPropVector(const c_wzdbPropVector& other) = default;
c_wzdbPropVector& c_wzdbPropVector::operator=(const c_wzdbPropVector& other) = default;
c_wzdbPropVector::~c_wzdbPropVector() = default;

void c_wzdbPropVector::Add(const c_WzDbProperty* property, bool atFront)
{
  if (!property)
    return;
  if (atFront)
    m_Props.insert(m_Props.begin(), property);
  else
    m_Props.push_back(property);
}

// Adding the vector to itself goes through a copy first, because inserting a vector's own range
// into it is not allowed. For example, [a,b] becomes [a,b,a,b].
void c_wzdbPropVector::Add(const c_wzdbPropVector* other)
{
  if (!other)
    return;
  if (other == this)
  {
    std::vector<const c_WzDbProperty*> copy(m_Props);
    m_Props.insert(m_Props.end(), copy.begin(), copy.end());
    return;
  }
  m_Props.insert(m_Props.end(), other->m_Props.begin(), other->m_Props.end());
}

void c_wzdbPropVector::Add(const c_wzdbClassProperties* properties)
{
  if (!properties)
    return;
  int count = properties->GetCount();
  m_Props.reserve(m_Props.size() + count);
  for (int i = 0; i < count; ++i)
    m_Props.push_back(properties->Get(i));
}

// Null or empty columns select every property and return their count. Otherwise the text is split
// on tab, space, comma and semicolon, so runs of separators yield no empty names. Lookup ignores
// case, unknown names are dropped and repeated names are added again. For example, "id, name;;x"
// with no x adds id and name and returns 2.
int c_wzdbPropVector::Add(const c_WzDbClassDefinition* classDef, const char* columns)
{
  if (!classDef)
    return 0;
  const c_wzdbClassProperties* properties = classDef->GetProperties();
  if (!columns || !*columns)
  {
    Add(properties);
    return properties->GetCount();
  }
  int added = 0;
  std::string token;
  for (const char* p = columns;; ++p)
  {
    if (*p && !IsColumnSeparator(*p))
    {
      token += *p;
      continue;
    }
    if (!token.empty())
    {
      if (const c_WzDbProperty* property = properties->Find(token))
      {
        m_Props.push_back(property);
        ++added;
      }
      token.clear();
    }
    // The terminating null goes through the same branch as a separator, so the last name is looked
    // up before the loop ends.
    if (!*p)
      break;
  }
  return added;
}

// Only the first occurrence is removed. ForgetProperty repeats the call to clear every duplicate.
bool c_wzdbPropVector::Remove(const c_WzDbProperty* property)
{
  auto it = std::find(m_Props.begin(), m_Props.end(), property);
  if (it == m_Props.end())
    return false;
  m_Props.erase(it);
  return true;
}

void c_wzdbPropVector::RemoveAll()
{
  m_Props.clear();
}

// Lookup here goes through FindItemIndex, so letter case counts.
const c_WzDbProperty* c_wzdbPropVector::Find(const char* name) const
{
  int index = FindItemIndex(name);
  return index < 0 ? nullptr : m_Props[index];
}

const c_WzDbProperty* c_wzdbPropVector::Find(const std::string& name) const
{
  int index = FindItemIndex(name);
  return index < 0 ? nullptr : m_Props[index];
}

int c_wzdbPropVector::FindItemIndex(const char* name) const
{
  return name ? IndexOfName(m_Props, name) : -1;
}

int c_wzdbPropVector::FindItemIndex(const std::string& name) const
{
  return IndexOfName(m_Props, name);
}

int c_wzdbPropVector::FindPropertyIndex(const c_WzDbProperty* property) const
{
  return IndexOf(m_Props, property);
}

const c_WzDbProperty* c_wzdbPropVector::Get(int index) const
{
  if (index < 0 || static_cast<size_t>(index) >= m_Props.size())
    return nullptr;
  return m_Props[index];
}

// The prefix is placed inside the quotes of each name. Text is appended to out without clearing it
// first, and the count of names is returned.
int c_wzdbPropVector::GetSqlColumnList(std::string& out, const char* prefix) const
{
  int count = 0;
  for (const c_WzDbProperty* property : m_Props)
  {
    if (count++)
      out += ',';
    AppendQuoted(out, prefix, property->GetPropNameU8());
  }
  return count;
}

int c_wzdbPropVector::GetSqlColumnList2(std::string& out, const char* prefix) const
{
  return AppendSqlColumnList2(out, prefix, m_Props.begin(), m_Props.end());
}

// The caller owns the result. The unique_ptr frees the vector if Add throws.
c_wzdbPropVector* c_wzdbPropVector::Create(const c_WzDbClassDefinition* classDef, const char* columns)
{
  std::unique_ptr<c_wzdbPropVector> vector(new c_wzdbPropVector);
  vector->Add(classDef, columns);
  return vector.release();
}

// A null classDef gives an empty vector. Null or empty values select every property. Otherwise
// each name that FindProperty resolves is added in the order of values, and unknown names are
// skipped.
c_wzdbPropVector* c_wzdbPropVector::Create(const c_WzDbClassDefinition* classDef,
                                           const c_WzDbNameValueCollection* values)
{
  std::unique_ptr<c_wzdbPropVector> vector(new c_wzdbPropVector);
  if (!classDef)
    return vector.release();
  if (!values || values->GetCount() == 0)
  {
    vector->Add(classDef->GetProperties());
    return vector.release();
  }
  for (int i = 0; i < values->GetCount(); ++i)
    if (const c_WzDbProperty* property = classDef->FindProperty(values->GetName(i)))
      vector->Add(property, false);
  return vector.release();
}

// ---- c_WzDbClassDefinition ----

c_WzDbClassDefinition::c_WzDbClassDefinition()
    : m_DataEpochTime(0), m_Version(0), m_VersionEpochTime(0), m_TvkTable(nullptr), m_DefGeomCache(nullptr)
{
  // This back pointer lets the property list report deletions, so the identity list and geometry
  // cache can drop them.
  m_Properties.m_Owner = this;
}

// m_Owner points at the new object, never at other, before CopyFrom runs.
c_WzDbClassDefinition::c_WzDbClassDefinition(const c_WzDbClassDefinition& other)
    : m_DataEpochTime(0), m_Version(0), m_VersionEpochTime(0), m_TvkTable(nullptr), m_DefGeomCache(nullptr)
{
  m_Properties.m_Owner = this;
  CopyFrom(other);
}

c_WzDbClassDefinition& c_WzDbClassDefinition::operator=(const c_WzDbClassDefinition& other)
{
  if (this != &other)
    CopyFrom(other);
  return *this;
}

// The copies are built before anything changes, then swapped in. Identity is mapped by position:
// if other's identity holds its property at index 2, the new identity holds copy.m_Props[2].
// Identity entries that are not found in other's properties are dropped.
void c_WzDbClassDefinition::CopyFrom(const c_WzDbClassDefinition& other)
{
  c_wzdbClassProperties copy(other.m_Properties);
  // The identity list maps to the copies by position.
  c_wzdbPropVector identity;
  for (int i = 0; i < other.m_Identity.GetCount(); ++i)
  {
    int index = other.m_Properties.FindPropertyIndex(other.m_Identity.Get(i));
    if (index >= 0)
      identity.Add(copy.m_Props[index], false);
  }
  // Identity and the cache both point into the old properties, which are deleted when copy goes
  // out of scope, so they are cleared first.
  m_Identity.RemoveAll();
  m_DefGeomCache = nullptr;
  m_Properties.m_Props.swap(copy.m_Props);  // the old properties go with `copy`
  m_Identity = identity;

  m_Name = other.m_Name;
  m_CodePage = other.m_CodePage;
  m_DefGeomName = other.m_DefGeomName;
  m_DataEpochTime = other.m_DataEpochTime;
  m_Version = other.m_Version;
  m_VersionEpochTime = other.m_VersionEpochTime;
  // The table pointer itself is taken over, so both definitions refer to the same object.
  m_TvkTable = other.m_TvkTable;
}

c_WzDbClassDefinition::~c_WzDbClassDefinition()
{
  // Identity only borrows pointers. Nulling m_Owner means the property list's destructor does not
  // call back into this half-destroyed object.
  m_Identity.RemoveAll();
  m_DefGeomCache = nullptr;
  m_Properties.m_Owner = nullptr;  // the properties are deleted with the list
}

tvkapi::c_TvkTable* c_WzDbClassDefinition::GetExtraInfo_TvkTable() const
{
  return m_TvkTable;
}

// This copy is a round trip through JSON rather than CopyFrom. It carries what WriteAsJson writes
// and ReadFromJson reads.
c_WzDbClassDefinition* c_WzDbClassDefinition::Copy() const
{
  std::string json;
  WriteAsJson(json);
  std::unique_ptr<c_WzDbClassDefinition> copy(new c_WzDbClassDefinition);
  copy->ReadFromJson(json.c_str());
  return copy.release();
}

void c_WzDbClassDefinition::SetName(const char* name)
{
  wzdb_schema::AssignOrClear(m_Name, name);
}

void c_WzDbClassDefinition::SetName(const std::string& name)
{
  m_Name = name;
}

void c_WzDbClassDefinition::SetCodePage(const char* codePage)
{
  wzdb_schema::AssignOrClear(m_CodePage, codePage);
}

// An empty code page, or text that parses to zero or less, gives 0.
int c_WzDbClassDefinition::GetCodePageCode() const
{
  if (m_CodePage.empty())
    return 0;
  int codePage = c_WzCodePageConversion::ParseCodePageText(m_CodePage.c_str());
  return codePage > 0 ? codePage : 0;
}

// The cache is reset so that the next GetDefaultGeometry looks up the new name.
void c_WzDbClassDefinition::SetDefaultGeometryPropertyName(const char* name)
{
  wzdb_schema::AssignOrClear(m_DefGeomName, name);
  m_DefGeomCache = nullptr;
}

void c_WzDbClassDefinition::SetDefaultGeometryPropertyName(const std::string& name)
{
  m_DefGeomName = name;
  m_DefGeomCache = nullptr;
}

// The lookup ignores case. A name that matches nothing leaves the cache null, so the search
// repeats on the next call.
c_WzDbProperty* c_WzDbClassDefinition::GetDefaultGeometry()
{
  if (m_DefGeomCache)
    return m_DefGeomCache;
  if (m_DefGeomName.empty())
    return nullptr;
  m_DefGeomCache = m_Properties.Find(m_DefGeomName);
  return m_DefGeomCache;
}

// The const overload never fills the cache and searches on every call.
const c_WzDbProperty* c_WzDbClassDefinition::GetDefaultGeometry() const
{
  if (m_DefGeomName.empty())
    return nullptr;
  return m_Properties.Find(m_DefGeomName);
}

// This keeps identity in step with the flag. With atFront, a primary-key property also goes to the
// front of the identity list.
void c_WzDbClassDefinition::AddPropDefintion(c_WzDbProperty* property, bool atFront)
{
  if (!property)
    return;
  m_Properties.Add(property, atFront);
  if (property->IsPrimaryKey())
    m_Identity.Add(property, atFront);
}

// The lookup ignores case. When the property already has the requested state nothing changes, so
// identity gets no duplicate. The result is false only when the name is unknown.
bool c_WzDbClassDefinition::SetPropertyIsPrimary(const char* name, bool primary)
{
  c_WzDbProperty* property = m_Properties.Find(name);
  if (!property)
    return false;
  if (property->IsPrimaryKey() && !primary)
  {
    property->SetIsPrimaryKey(false);
    m_Identity.Remove(property);
  }
  else if (!property->IsPrimaryKey() && primary)
  {
    property->SetIsPrimaryKey(true);
    m_Identity.Add(property, false);
  }
  return true;
}

void c_WzDbClassDefinition::ClearPrimaryKey(bool remove)
{
  m_Properties.ClearIsPrimaryKey(remove);
  m_Identity.RemoveAll();
}

// Remove takes out one occurrence at a time, so the loop runs until none are left.
void c_WzDbClassDefinition::ForgetProperty(const c_WzDbProperty* property)
{
  while (m_Identity.Remove(property))
  {
  }
  if (m_DefGeomCache == property)
    m_DefGeomCache = nullptr;
}

// Identity is rebuilt in property-list order from the primary-key flags. The cache is cleared
// because it may point at a replaced property.
void c_WzDbClassDefinition::RebuildIdentity()
{
  m_Identity.RemoveAll();
  for (const c_WzDbProperty* property : m_Properties.m_Props)
    if (property->IsPrimaryKey())
      m_Identity.Add(property, false);
  m_DefGeomCache = nullptr;
}
