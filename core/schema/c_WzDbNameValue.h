// Values paired with column names: c_WzDbNameValue (one name and one value)
// and c_WzDbNameValueCollection, its owning list, used where only column
// names are known (parameters given as text, in-memory rows, options parsed
// from "name=value" lists). Names compare ignoring letter case.
#pragma once

#include <wzdb/platform/WzExport.h>
#include <wzdb/schema/c_WzDbValue.h>

#include <string>
#include <vector>

class c_WzDbProperty;

class WZDB_API c_WzDbNameValue
{
public:
  // Empty name, null value.
  c_WzDbNameValue();
  // Name and value copied (the value as c_WzDbValue copies).
  c_WzDbNameValue(const c_WzDbNameValue& other);
  c_WzDbNameValue& operator=(const c_WzDbNameValue& other);
  ~c_WzDbNameValue();

  c_WzDbValue& GetValue() { return m_Value; }
  const c_WzDbValue& GetValue() const { return m_Value; }
  bool IsNull() const { return m_Value.IsNull(); }
  c_WzDbValue::e_WzDbValueType GetValueType() const { return m_Value.GetValueType(); }
  const std::string& GetPropName() const { return m_Name; }

  // New entries with a null value, owned by the caller: named by the text (a
  // null text gives an empty name) or by the property's name (a null property
  // gives null).
  static c_WzDbNameValue* Create(const char* name);
  static c_WzDbNameValue* Create(const std::string& name);
  static c_WzDbNameValue* Create(const c_WzDbProperty* property);
  // A new entry named `name` whose value is `text` parsed as `type` (the
  // narrow c_WzDbValue::Parse); an empty text gives a null value. Null when
  // the text does not parse (nothing is left behind). Owned by the caller.
  static c_WzDbNameValue* Create(const std::string& name, c_WzDbValue::e_WzDbValueType type,
                                 const std::string& text);

private:
  std::string m_Name;
  c_WzDbValue m_Value;
};

// An owning list of name-value entries in insertion order. Pointers handed
// out by Find, Get and the set operations stay valid until the entry is
// deleted or removed, or the collection is emptied or destroyed.
class WZDB_API c_WzDbNameValueCollection
{
public:
  c_WzDbNameValueCollection();
  // A deep copy: new copies of every entry of `other`.
  c_WzDbNameValueCollection(const c_WzDbNameValueCollection& other);
  // Deletes all own entries, then appends copies of the entries of `other`.
  c_WzDbNameValueCollection& operator=(const c_WzDbNameValueCollection& other);
  // Deletes every entry.
  ~c_WzDbNameValueCollection();

  // Appends the entry and takes ownership (no test for a duplicate name); a
  // null pointer is ignored.
  void Add(c_WzDbNameValue* entry);
  // Appends a new copy of the entry (no test for a duplicate name).
  void Add(const c_WzDbNameValue& entry);
  // Appends copies of all entries of `other` in order; returns their number.
  int Add(const c_WzDbNameValueCollection& other);
  // The value of the entry with that name, or of a new entry with a null value
  // appended for it; null for a null name.
  c_WzDbValue* Add(const char* name);

  // The first entry whose name equals `name` ignoring letter case; null when
  // there is none.
  c_WzDbNameValue* Find(const std::string& name);
  const c_WzDbNameValue* Find(const std::string& name) const;

  // Bounds-tested access: an index outside the list throws std::out_of_range.
  c_WzDbNameValue* Get(int index);
  const c_WzDbNameValue* Get(int index) const;
  const char* GetName(int index) const;
  c_WzDbValue* GetValue(int index);
  const c_WzDbValue* GetValue(int index) const;
  int GetCount() const { return static_cast<int>(m_Entries.size()); }

  // Deletes all entries.
  void Delete();
  // Deletes the first entry whose name matches ignoring letter case; false
  // when there is none.
  bool Delete(const char* name);
  // Deletes the entry with that pointer; false when it is not held.
  bool Delete(c_WzDbNameValue* entry);
  // Takes the entry out of the list and returns it, ownership going to the
  // caller; null when it is not held.
  c_WzDbNameValue* Remove(c_WzDbNameValue* entry);

  // Set operations: the entry with that name (ignoring letter case) or a new
  // one appended receives the value; each returns the stored value, or null
  // (and changes nothing) for a null name.
  c_WzDbValue* SetValue(const char* name, const c_WzDbValue& value);
  c_WzDbValue* SetValue(const std::string& name, const c_WzDbValue& value);
  c_WzDbValue* SetInt64(const char* name, long long value);
  c_WzDbValue* SetDouble(const char* name, double value);
  // As c_WzDbValue::SetGeometry(const void*, int).
  c_WzDbValue* SetGeometryFgf(const char* name, const char* fgf, int length);
  // The text, or a null value for a null text.
  c_WzDbValue* SetStringU16(const char* name, const wchar_t* text);
  c_WzDbValue* SetStringU8(const char* name, const char* text);

  // Reads pairs separated by ',' or ';', each a name optionally followed by
  // '=' and a value: the name ends at the pair's first '=', the value starts
  // after its last one; nothing is trimmed. Pairs with an empty name are
  // ignored; a pair without a value makes its entry null, otherwise the value
  // is stored as UTF-8 text. Later pairs overwrite earlier ones of the same
  // name. A null or empty text does nothing.
  void ParseNameValueString(const char* text);
  // Appends all names in order, separated by ',' (the string is not cleared).
  void NamesToString(std::string& out) const;

private:
  int FindIndex(const char* name) const;
  // The entry with that name, or a new one appended; REQUIRES: name not null.
  c_WzDbNameValue* FindOrAdd(const char* name);

  std::vector<c_WzDbNameValue*> m_Entries;
};
