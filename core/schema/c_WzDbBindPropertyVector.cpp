// The owning list of bindings, known by destination column name.
#include <wzdb/schema/c_WzDbBindProperty.h>

#include <wzdb/frame/c_WzDbReader.h>
#include "internal/WzOwnedList.h"
#include "internal/WzNameCompare.h"

#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbNameValue.h>
#include <wzdb/schema/c_WzDbProperty.h>

c_WzDbBindPropertyVector::c_WzDbBindPropertyVector() = default;

// The destructor deletes every binding through Clear, so a copy must not share other's pointers.
// The bindings are taken through wzdb_schema::AppendCopies, not by copying m_Binds as it is.
c_WzDbBindPropertyVector::c_WzDbBindPropertyVector(const c_WzDbBindPropertyVector& other)
{
  wzdb_schema::AppendCopies(m_Binds, other.m_Binds);
}

c_WzDbBindPropertyVector& c_WzDbBindPropertyVector::operator=(
    const c_WzDbBindPropertyVector& other)
{
  wzdb_schema::AssignCopies(m_Binds, other.m_Binds);
  return *this;
}

// The list owns its bindings. Clear deletes them, so any pointer returned earlier by Add, Find or
// a setter is invalid after destruction.
c_WzDbBindPropertyVector::~c_WzDbBindPropertyVector()
{
  Clear();
}

void c_WzDbBindPropertyVector::Clear()
{
  wzdb_schema::DeleteAll(m_Binds);
}

// This is a linear scan over the destination column names that ignores letter case and returns the
// first match. For example, a binding made for "Name" is found by "NAME" or "name". A null name
// gives -1 rather than reaching the comparison.
int c_WzDbBindPropertyVector::FindIndex(const char* destName) const
{
  if (!destName)
    return -1;
  for (size_t i = 0; i < m_Binds.size(); ++i)
  {
    if (WzNames::EqualsNoCase(m_Binds[i]->GetDestColumnName(), destName))
      return static_cast<int>(i);
  }
  return -1;
}

// Add finds or creates a binding, which keeps one binding per destination name regardless of case.
// An existing binding is returned as it is, with its value left alone. A null name returns
// nullptr, and every name-based setter below relies on that to skip its work.
c_WzDbBindProperty* c_WzDbBindPropertyVector::Add(const char* destName)
{
  if (!destName)
    return nullptr;
  int index = FindIndex(destName);
  if (index >= 0)
    return m_Binds[static_cast<size_t>(index)];
  c_WzDbBindProperty* bind = new c_WzDbBindProperty;
  bind->SetDestColumnName(destName);
  m_Binds.push_back(bind);
  return bind;
}

// The lookup uses the property's name, but a new binding gets the property itself through
// SetDestProperty. A binding found by name, including one made earlier by name only, is returned
// without its destination property being set here.
c_WzDbBindProperty* c_WzDbBindPropertyVector::Add(const c_WzDbProperty* dest)
{
  if (!dest)
    return nullptr;
  int index = FindIndex(dest->GetPropNameU8().c_str());
  if (index >= 0)
    return m_Binds[static_cast<size_t>(index)];
  c_WzDbBindProperty* bind = new c_WzDbBindProperty;
  bind->SetDestProperty(dest);
  m_Binds.push_back(bind);
  return bind;
}

// A null sourceColumn returns nullptr before anything is added. A null destName makes Add return
// nullptr, so no reader source is set. The -1 is passed to SetValue_Reader together with the
// column name.
c_WzDbBindProperty* c_WzDbBindPropertyVector::Add(const char* sourceColumn, const char* destName)
{
  if (!sourceColumn)
    return nullptr;
  c_WzDbBindProperty* bind = Add(destName);
  if (bind)
    bind->SetValue_Reader(sourceColumn, nullptr, -1);
  return bind;
}

// This overload also calls SetDestProperty on a binding that already existed, unlike Add(dest). A
// binding first made by name therefore gets its destination property attached. A null dest returns
// nullptr from Add(dest) and nothing is set.
c_WzDbBindProperty* c_WzDbBindPropertyVector::Add(const c_WzDbProperty* source,
                                                  const c_WzDbProperty* dest)
{
  if (!source)
    return nullptr;
  c_WzDbBindProperty* bind = Add(dest);
  if (bind)
  {
    bind->SetDestProperty(dest);
    bind->SetValue_Reader(nullptr, source, -1);
  }
  return bind;
}

// The property is looked up through FindProperty. An unknown name makes FindProperty yield no
// property, and Add then returns nullptr without adding anything.
c_WzDbBindProperty* c_WzDbBindPropertyVector::AddColumn(const c_WzDbClassDefinition* classDef,
                                                        const char* name)
{
  if (!classDef || !name)
    return nullptr;
  return Add(classDef->FindProperty(name));
}

// The count returned is the number of properties selected from the list, not the number of new
// bindings. For example, "ID,ID" selects ID twice and returns 2, yet Add(dest) leaves only one
// binding for ID.
int c_WzDbBindPropertyVector::AddColumnList(const c_WzDbClassDefinition* classDef,
                                            const char* columnList)
{
  if (!classDef)
    return 0;
  c_wzdbPropVector selected;
  int count = selected.Add(classDef, columnList);
  for (int i = 0; i < selected.GetCount(); ++i)
    Add(selected.Get(i));
  return count;
}

// The caller owns the returned vector. With a null classDef, AddColumnList adds nothing and an
// empty vector comes back.
c_WzDbBindPropertyVector* c_WzDbBindPropertyVector::CreateColumnList(
    const c_WzDbClassDefinition* classDef, const char* columnList)
{
  c_WzDbBindPropertyVector* vector = new c_WzDbBindPropertyVector;
  vector->AddColumnList(classDef, columnList);
  return vector;
}

// One binding is added per identity property. Any binding that already exists keeps its current
// value.
void c_WzDbBindPropertyVector::AddPrimaryKey(const c_WzDbClassDefinition* classDef)
{
  if (!classDef)
    return;
  const c_wzdbPropVector* identity = classDef->GetIdentityProperties();
  for (int i = 0; i < identity->GetCount(); ++i)
    Add(identity->Get(i));
}

// Each entry is bound by its name, and the binding receives the address of the entry's value
// through SetValue_Static. When two entries share a name regardless of case, they land on one
// binding and the later entry's value is the one set last.
void c_WzDbBindPropertyVector::Add(const c_WzDbNameValueCollection& values)
{
  for (int i = 0; i < values.GetCount(); ++i)
  {
    const c_WzDbNameValue* entry = values.Get(i);
    Add(entry->GetPropName().c_str())->SetValue_Static(&entry->GetValue());
  }
}

void c_WzDbBindPropertyVector::Add(const c_WzDbBindPropertyVector& other)
{
  // Counted up front: adding a vector to itself must not walk what it adds.
  const size_t count = other.m_Binds.size();
  for (size_t i = 0; i < count; ++i)
  {
    const c_WzDbBindProperty* source = other.m_Binds[i];
    // Add returns an existing binding with the same destination name, if there is one, and the
    // whole binding is then assigned from source. A matching binding in this list is therefore
    // overwritten, not duplicated.
    c_WzDbBindProperty* target = Add(source->GetDestColumnName());
    *target = *source;
  }
}

// Each destination property is paired with the source class property of the same name through
// FindProperty. Destination properties without a match get no binding. Each pair becomes a reader
// binding from the source property, as in Add(source, dest).
void c_WzDbBindPropertyVector::AddEqualColumnNames_WzClass(const c_WzDbClassDefinition* source,
                                                           const c_WzDbClassDefinition* dest)
{
  if (!source || !dest)
    return;
  const c_wzdbClassProperties* props = dest->GetProperties();
  for (int i = 0; i < props->GetCount(); ++i)
  {
    const c_WzDbProperty* destProp = props->Get(i);
    const c_WzDbProperty* sourceProp = source->FindProperty(destProp->GetPropNameU8());
    if (sourceProp)
      Add(sourceProp, destProp);
  }
}

// The only check is whether the reader has a column of the same name. The binding made here gets
// its destination property but no value source.
void c_WzDbBindPropertyVector::AddEqualColumnNames_Rdr(const c_WzDbReader* reader,
                                                       const c_WzDbClassDefinition* dest)
{
  if (!reader || !dest)
    return;
  const c_wzdbClassProperties* props = dest->GetProperties();
  for (int i = 0; i < props->GetCount(); ++i)
  {
    const c_WzDbProperty* destProp = props->Get(i);
    if (reader->GetPropertyIndex(destProp->GetPropNameU8()) >= 0)
      Add(destProp);
  }
}

// Entries whose names are not properties of classDef are skipped and not counted. Duplicate names
// are counted once per entry even though they share one binding, whose value ends up as the last
// one copied.
int c_WzDbBindPropertyVector::CopyFromNameValue(const c_WzDbClassDefinition* classDef,
                                                const c_WzDbNameValueCollection* values)
{
  if (!classDef || !values)
    return 0;
  int count = 0;
  for (int i = 0; i < values->GetCount(); ++i)
  {
    const c_WzDbNameValue* entry = values->Get(i);
    const c_WzDbProperty* property = classDef->FindProperty(entry->GetPropName());
    if (!property)
      continue;
    Add(property)->SetValue_Copy(entry->GetValue());
    ++count;
  }
  return count;
}

c_WzDbBindProperty* c_WzDbBindPropertyVector::Find(const char* destName) const
{
  int index = FindIndex(destName);
  return index >= 0 ? m_Binds[static_cast<size_t>(index)] : nullptr;
}

// The value is resolved by the binding's own GetValue with the given reader. A null result means
// no binding exists for that name.
const c_WzDbValue* c_WzDbBindPropertyVector::FindValue(const char* destName,
                                                       const c_WzDbReader* reader) const
{
  const c_WzDbBindProperty* bind = Find(destName);
  return bind ? bind->GetValue(reader) : nullptr;
}

c_WzDbBindProperty* c_WzDbBindPropertyVector::Get(int index)
{
  return wzdb_schema::CheckedAt(m_Binds, index);
}

const c_WzDbBindProperty* c_WzDbBindPropertyVector::Get(int index) const
{
  return wzdb_schema::CheckedAt(m_Binds, index);
}

bool c_WzDbBindPropertyVector::Delete(const char* destName)
{
  int index = FindIndex(destName);
  if (index < 0)
    return false;
  RemoveAt(index);
  return true;
}

// An index out of range is silently ignored. The binding object is deleted, not merely unlinked,
// so pointers to it that were handed out earlier become invalid.
void c_WzDbBindPropertyVector::RemoveAt(int index)
{
  if (index < 0 || static_cast<size_t>(index) >= m_Binds.size())
    return;
  delete m_Binds[static_cast<size_t>(index)];
  m_Binds.erase(m_Binds.begin() + index);
}

// The list is compacted in place and keeps the order of the bindings that stay. A binding with no
// destination property, such as one made by name only, is never removed here.
void c_WzDbBindPropertyVector::RemoveReadOnly()
{
  size_t kept = 0;
  for (c_WzDbBindProperty* bind : m_Binds)
  {
    const c_WzDbProperty* dest = bind->GetDestProperty();
    if (dest && dest->IsReadOnly())
      delete bind;  // the list owns its bindings: one taken out is gone
    else
      m_Binds[kept++] = bind;
  }
  // Every slot from kept onward held a pointer that was deleted or moved, so the slots are
  // dropped.
  m_Binds.resize(kept);
}

// ---- value setters ----

c_WzDbBindProperty* c_WzDbBindPropertyVector::SetNull(const char* destName)
{
  // Each name-based setter finds or creates the binding and then writes its value. A null name
  // returns nullptr and creates no binding.
  c_WzDbBindProperty* bind = Add(destName);
  if (bind)
    bind->SetNull();
  return bind;
}

c_WzDbBindProperty* c_WzDbBindPropertyVector::SetInt64(const char* destName, long long value)
{
  c_WzDbBindProperty* bind = Add(destName);
  if (bind)
    bind->SetInt64(value);
  return bind;
}

c_WzDbBindProperty* c_WzDbBindPropertyVector::SetDouble(const char* destName, double value)
{
  c_WzDbBindProperty* bind = Add(destName);
  if (bind)
    bind->SetDouble(value);
  return bind;
}

c_WzDbBindProperty* c_WzDbBindPropertyVector::SetStringU8(const char* destName, const char* text)
{
  c_WzDbBindProperty* bind = Add(destName);
  if (bind)
    bind->SetStringU8(text);
  return bind;
}

// The length goes to SetGeometry unchanged, unlike SetBlob, which turns a length of zero or less
// into an empty value.
c_WzDbBindProperty* c_WzDbBindPropertyVector::SetGeometryFgf(const char* destName,
                                                             const void* fgf, int length)
{
  c_WzDbBindProperty* bind = Add(destName);
  if (bind)
    bind->SetGeometry(fgf, length);
  return bind;
}

namespace
{
void SetBlobOf(c_WzDbBindProperty* bind, const void* data, int length)
{
  // A negative length would read far beyond the caller's bytes: empty instead.
  bind->ValueCopy().SetBlob(length > 0 ? data : nullptr,
                            length > 0 ? static_cast<unsigned int>(length) : 0);
}
}  // namespace

// For example, a length of 0 or -5 stores SetBlob(nullptr, 0), and a length of 12 stores those 12
// bytes.
c_WzDbBindProperty* c_WzDbBindPropertyVector::SetBlob(const char* destName, const void* data,
                                                      int length)
{
  c_WzDbBindProperty* bind = Add(destName);
  if (bind)
    SetBlobOf(bind, data, length);
  return bind;
}

// The current time is written into the binding's own value through ValueCopy.
c_WzDbBindProperty* c_WzDbBindPropertyVector::SetDateTime_Now(const char* destName)
{
  c_WzDbBindProperty* bind = Add(destName);
  if (bind)
    bind->ValueCopy().SetDateTime_Now();
  return bind;
}

c_WzDbBindProperty* c_WzDbBindPropertyVector::SetValue(const char* destName,
                                                       const c_WzDbValue& value)
{
  c_WzDbBindProperty* bind = Add(destName);
  if (bind)
    bind->SetValue_Copy(value);
  return bind;
}

// The property-based setters mirror the name-based ones but go through Add(dest). A null dest
// returns nullptr and adds nothing.
c_WzDbBindProperty* c_WzDbBindPropertyVector::SetNull(const c_WzDbProperty* dest)
{
  c_WzDbBindProperty* bind = Add(dest);
  if (bind)
    bind->SetNull();
  return bind;
}

c_WzDbBindProperty* c_WzDbBindPropertyVector::SetInt64(const c_WzDbProperty* dest, long long value)
{
  c_WzDbBindProperty* bind = Add(dest);
  if (bind)
    bind->SetInt64(value);
  return bind;
}

c_WzDbBindProperty* c_WzDbBindPropertyVector::SetDouble(const c_WzDbProperty* dest, double value)
{
  c_WzDbBindProperty* bind = Add(dest);
  if (bind)
    bind->SetDouble(value);
  return bind;
}

c_WzDbBindProperty* c_WzDbBindPropertyVector::SetStringU8(const c_WzDbProperty* dest,
                                                          const char* text)
{
  c_WzDbBindProperty* bind = Add(dest);
  if (bind)
    bind->SetStringU8(text);
  return bind;
}

c_WzDbBindProperty* c_WzDbBindPropertyVector::SetGeometryFgf(const c_WzDbProperty* dest,
                                                             const void* fgf, int length)
{
  c_WzDbBindProperty* bind = Add(dest);
  if (bind)
    bind->SetGeometry(fgf, length);
  return bind;
}

c_WzDbBindProperty* c_WzDbBindPropertyVector::SetBlob(const c_WzDbProperty* dest,
                                                      const void* data, int length)
{
  c_WzDbBindProperty* bind = Add(dest);
  if (bind)
    SetBlobOf(bind, data, length);
  return bind;
}

c_WzDbBindProperty* c_WzDbBindPropertyVector::SetDateTime_Now(const c_WzDbProperty* dest)
{
  c_WzDbBindProperty* bind = Add(dest);
  if (bind)
    bind->ValueCopy().SetDateTime_Now();
  return bind;
}

c_WzDbBindProperty* c_WzDbBindPropertyVector::SetValue(const c_WzDbProperty* dest,
                                                       const c_WzDbValue& value)
{
  c_WzDbBindProperty* bind = Add(dest);
  if (bind)
    bind->SetValue_Copy(value);
  return bind;
}

// The caller receives a pointer into the binding's own value to fill in directly. It stays valid
// only while that binding remains in the list.
c_WzDbValue* c_WzDbBindPropertyVector::SetValue(const char* destName)
{
  c_WzDbBindProperty* bind = Add(destName);
  return bind ? &bind->ValueCopy() : nullptr;
}

c_WzDbValue* c_WzDbBindPropertyVector::SetValue(const c_WzDbProperty* dest)
{
  c_WzDbBindProperty* bind = Add(dest);
  return bind ? &bind->ValueCopy() : nullptr;
}
