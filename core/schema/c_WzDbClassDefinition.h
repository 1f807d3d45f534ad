// c_WzDbClassDefinition: the schema of one table (name, code page, default
// geometry column, columns, identity columns, remote-table stamps) with its
// JSON form. c_wzdbClassProperties: the owning column list inside it.
// c_wzdbPropVector: a borrowing, ordered selection of columns.
#pragma once

#include <wzdb/platform/WzExport.h>
#include <wzdb/schema/c_WzDbProperty.h>

#include <string>
#include <vector>

class c_WzDbClassDefinition;
class c_WzDbNameValueCollection;
class c_WzSchemaJson;

namespace tvkapi
{
class c_TvkTable;
}

// Owns its properties: Add hands a property over, Delete and the destructor
// delete them. Find and Get lend pointers that stay valid until the property
// is deleted. When the list belongs to a class definition, a property that
// leaves it also leaves the definition's identity list and default-geometry
// cache. Copies are deep: new properties equal to the originals.
class WZDB_API c_wzdbClassProperties
{
public:
  c_wzdbClassProperties();
  // A list of its own (belonging to no definition) with copies of the
  // properties.
  c_wzdbClassProperties(const c_wzdbClassProperties& other);
  // Deletes the held properties and holds copies of the other's. In a
  // definition's list the identity list then holds the copied primary-key
  // columns in column order and the default-geometry cache is reset.
  c_wzdbClassProperties& operator=(const c_wzdbClassProperties& other);
  // Deletes every property.
  ~c_wzdbClassProperties();

  // Takes ownership; inserts at the front when `atFront`, else appends. A
  // null pointer is ignored; a property must not be added twice.
  void Add(c_WzDbProperty* property, bool atFront);
  // Removes the first entry equal to the pointer and deletes the property;
  // false when the list does not hold it.
  bool Delete(c_WzDbProperty* property);

  // The first property whose name equals `name` ignoring ASCII letter case;
  // null when none (or for a null name).
  c_WzDbProperty* Find(const char* name);
  const c_WzDbProperty* Find(const char* name) const;
  c_WzDbProperty* Find(const std::string& name);
  const c_WzDbProperty* Find(const std::string& name) const;
  // Index of the first property whose name equals `name` exactly; -1 when none.
  int FindItemIndex(const char* name) const;
  int FindItemIndex(const std::string& name) const;
  // Index of the pointer; -1 when absent.
  int FindPropertyIndex(const c_WzDbProperty* property) const;

  // The property at `index`; std::out_of_range for an index outside the list.
  c_WzDbProperty* Get(int index);
  const c_WzDbProperty* Get(int index) const;
  int GetCount() const { return static_cast<int>(m_Props.size()); }

  // Clears the primary-key flag of every property that has it; with `remove`
  // those properties are also taken out of the list and deleted.
  void ClearIsPrimaryKey(bool remove);

  // Appends the columns to `out` (not cleared): with a non-empty prefix each
  // entry is prefix."name" as name, else "name"; entries joined by ','.
  // Returns the number of columns written.
  int GetSqlColumnList2(std::string& out, const char* prefix) const;

private:
  friend class c_WzDbClassDefinition;

  // Takes the property out of the owning definition's lists.
  void Forget(const c_WzDbProperty* property);

  std::vector<c_WzDbProperty*> m_Props;
  c_WzDbClassDefinition* m_Owner;  // the definition this list lives in, or null
};

// Borrows its pointers: nothing is deleted by the vector. The properties must
// outlive their use through it.
class WZDB_API c_wzdbPropVector
{
public:
  c_wzdbPropVector();
  c_wzdbPropVector(const c_wzdbPropVector& other);
  c_wzdbPropVector& operator=(const c_wzdbPropVector& other);
  ~c_wzdbPropVector();

  // Inserts at the front when `atFront`, else appends; null is ignored.
  void Add(const c_WzDbProperty* property, bool atFront);
  // Appends every pointer of the other vector, every property of the list.
  void Add(const c_wzdbPropVector* other);
  void Add(const c_wzdbClassProperties* properties);
  // Appends the columns a column-list text names (tokens separated by tabs,
  // blanks, ',' and ';', looked up ignoring letter case; unknown names are
  // skipped, repeated names appended again); a null or empty text appends
  // every column. Returns the number appended.
  int Add(const c_WzDbClassDefinition* classDef, const char* columns);

  // Removes the first entry equal to the pointer; false when not held.
  bool Remove(const c_WzDbProperty* property);
  void RemoveAll();

  // The first property whose name equals `name` exactly; null when none.
  const c_WzDbProperty* Find(const char* name) const;
  const c_WzDbProperty* Find(const std::string& name) const;
  const c_WzDbProperty* FindItem(const char* name) const { return Find(name); }
  const c_WzDbProperty* FindItem(const std::string& name) const { return Find(name); }
  // Index of the first exact name match; -1 when none.
  int FindItemIndex(const char* name) const;
  int FindItemIndex(const std::string& name) const;
  // Index of the pointer; -1 when absent.
  int FindPropertyIndex(const c_WzDbProperty* property) const;

  // The pointer at `index`; null when the index is outside the vector.
  const c_WzDbProperty* Get(int index) const;
  const c_WzDbProperty* GetItem(int index) const { return Get(index); }
  int GetCount() const { return static_cast<int>(m_Props.size()); }

  // Appends "prefixname" entries joined by ',' to `out` (not cleared); the
  // prefix stands inside the double quotes. Returns the number of columns.
  int GetSqlColumnList(std::string& out, const char* prefix) const;
  // As c_wzdbClassProperties::GetSqlColumnList2.
  int GetSqlColumnList2(std::string& out, const char* prefix) const;

  // A new vector (the caller deletes it) holding the columns of the text, as
  // Add(classDef, columns).
  static c_wzdbPropVector* Create(const c_WzDbClassDefinition* classDef, const char* columns);
  // A new vector (the caller deletes it) holding, in the collection's order,
  // the class's properties named by the entries (letter case ignored, names
  // without a property skipped); all the class's properties when the
  // collection is null or empty.
  static c_wzdbPropVector* Create(const c_WzDbClassDefinition* classDef,
                                  const c_WzDbNameValueCollection* values);

private:
  std::vector<const c_WzDbProperty*> m_Props;
};

// The schema of one table. Properties added to it belong to it. Copies (copy
// construction, assignment) are deep and keep every field; Copy() goes
// through the JSON form and keeps what that form carries.
class WZDB_API c_WzDbClassDefinition
{
public:
  // Empty texts and lists, stamps 0, no remote-table record.
  c_WzDbClassDefinition();
  c_WzDbClassDefinition(const c_WzDbClassDefinition& other);
  c_WzDbClassDefinition& operator=(const c_WzDbClassDefinition& other);
  // Deletes every property. The remote-table record is not owned.
  virtual ~c_WzDbClassDefinition();

  // The remote table record the remote provider attached; null otherwise.
  virtual tvkapi::c_TvkTable* GetExtraInfo_TvkTable() const;

  // A new definition (the caller deletes it) read from this one's JSON form:
  // string columns come back as e_StringU8, sizes and the autogenerated and
  // system flags as defaults, an e_SridNone descriptor as SRID 0, and the
  // identity list holds the primary-key columns in column order.
  c_WzDbClassDefinition* Copy() const;

  // A null pointer empties the name.
  void SetName(const char* name);
  void SetName(const std::string& name);
  const std::string& GetNameU8() const { return m_Name; }
  // The name, unquoted; valid until the name changes.
  const char* GetSqlName() const { return m_Name.c_str(); }

  // The code page text as the provider stores it; null empties it.
  void SetCodePage(const char* codePage);
  const std::string& GetCodePage() const { return m_CodePage; }
  // The Windows code page number the text stands for; 0 when the text is
  // empty or names no code page.
  int GetCodePageCode() const;

  // The default geometry column's name; setting it resets the lookup cache.
  void SetDefaultGeometryPropertyName(const char* name);
  void SetDefaultGeometryPropertyName(const std::string& name);
  const char* GetGeometryColumn() const { return m_DefGeomName.c_str(); }
  const std::string& GetGeometryColumn_dep() const { return m_DefGeomName; }
  bool IsGeometryColumn() const { return !m_DefGeomName.empty(); }
  // The property named as default geometry column (ignoring letter case), or
  // null. The non-const form remembers a hit until the name changes or the
  // property leaves the definition.
  c_WzDbProperty* GetDefaultGeometry();
  const c_WzDbProperty* GetDefaultGeometry() const;

  c_wzdbClassProperties* GetProperties() { return &m_Properties; }
  const c_wzdbClassProperties* GetProperties() const { return &m_Properties; }
  // The primary-key columns, borrowed from the properties.
  const c_wzdbPropVector* GetIdentityProperties() const { return &m_Identity; }

  // Lookup ignoring letter case; null when none (or for a null name).
  c_WzDbProperty* FindProperty(const char* name) { return m_Properties.Find(name); }
  const c_WzDbProperty* FindProperty(const char* name) const { return m_Properties.Find(name); }
  c_WzDbProperty* FindProperty(const std::string& name) { return m_Properties.Find(name); }
  const c_WzDbProperty* FindProperty(const std::string& name) const { return m_Properties.Find(name); }

  // Takes ownership of the property (null is ignored) and inserts it at the
  // front or the end; a primary-key property joins the identity list at the
  // same end.
  void AddPropDefintion(c_WzDbProperty* property, bool atFront);
  // Sets or clears the named property's primary-key flag and adds it to or
  // removes it from the identity list; true when the property exists.
  bool SetPropertyIsPrimary(const char* name, bool primary);
  // Clears every primary-key flag (with `remove` the primary-key properties
  // are deleted) and empties the identity list.
  void ClearPrimaryKey(bool remove);

  // Replaces `out` with the compact JSON form.
  void WriteAsJson(std::string& out) const;
  // Reads a JSON form into this definition, appending its columns to those
  // already held. False (nothing changed) for text that is not one JSON
  // object; malformed columns are dropped silently.
  bool ReadFromJson(const char* text);

protected:
  // Filled by the remote-table provider when it describes a table.
  long long m_DataEpochTime;     // 0 when not set
  long long m_Version;           // 0 when not set
  long long m_VersionEpochTime;
  tvkapi::c_TvkTable* m_TvkTable;  // not owned

private:
  friend class c_wzdbClassProperties;
  friend class c_WzSchemaJson;

  // A property is leaving the list: drop it from the identity list and the
  // cache.
  void ForgetProperty(const c_WzDbProperty* property);
  // The identity list becomes the primary-key columns in column order.
  void RebuildIdentity();
  void CopyFrom(const c_WzDbClassDefinition& other);

  std::string m_Name;
  std::string m_CodePage;
  std::string m_DefGeomName;
  c_wzdbClassProperties m_Properties;
  c_wzdbPropVector m_Identity;
  c_WzDbProperty* m_DefGeomCache;
};
