// Values paired with the properties of a class definition:
// c_WzDbPropertyValue (one property pointer and one value) and
// c_WzDbPropertyValueVector, its owning list with at most one entry per
// property, which also renders itself as an XML feature fragment.
#pragma once

#include <wzdb/platform/WzExport.h>
#include <wzdb/schema/c_WzDbValue.h>

#include <string>
#include <vector>

class c_WzDbClassDefinition;
class c_WzDbNameValueCollection;
class c_WzDbProperty;
class c_wzdbPropVector;

// The property is borrowed: it belongs to a class definition that must
// outlive the entry.
class WZDB_API c_WzDbPropertyValue
{
public:
  // No property, null value.
  c_WzDbPropertyValue();
  explicit c_WzDbPropertyValue(const c_WzDbProperty* property);
  // Property pointer and value copied.
  c_WzDbPropertyValue(const c_WzDbPropertyValue& other);
  c_WzDbPropertyValue& operator=(const c_WzDbPropertyValue& other);
  ~c_WzDbPropertyValue();

  const c_WzDbProperty* GetProperty() const { return m_Property; }
  c_WzDbValue& GetValue() { return m_Value; }
  const c_WzDbValue& GetValue() const { return m_Value; }

private:
  const c_WzDbProperty* m_Property;
  c_WzDbValue m_Value;
};

// An owning list of property-value entries in insertion order. Entries are
// found by property pointer, or by the property's exact name. Returned entry
// and value pointers stay valid until the entry is deleted or the vector is
// cleared or destroyed. Operations given a null property or vector change
// nothing and return null (or 0).
class WZDB_API c_WzDbPropertyValueVector
{
public:
  c_WzDbPropertyValueVector();
  // Deep copies: new entries with the same property pointers and copied values.
  c_WzDbPropertyValueVector(const c_WzDbPropertyValueVector& other);
  c_WzDbPropertyValueVector& operator=(const c_WzDbPropertyValueVector& other);
  // Deletes every entry.
  ~c_WzDbPropertyValueVector();

  // Deletes every entry.
  void Clear();

  // The entry for the property, or a new one with a null value appended.
  c_WzDbPropertyValue* Add(const c_WzDbProperty* property);
  // SetValue(property, value) here for each entry of `other` that has a
  // property; returns the number of such entries.
  int Add(const c_WzDbPropertyValueVector* other);
  // Add(property) for each property the column list names (tokens separated
  // by tab, blank, ',' or ';', looked up ignoring case, unknown names
  // skipped); returns the number added. A null or empty list adds every
  // property of the class and returns the class's property count.
  int Add(const c_WzDbClassDefinition* classDef, const char* columnList);
  // A new vector filled by Add(classDef, columnList), owned by the caller.
  static c_WzDbPropertyValueVector* Create(const c_WzDbClassDefinition* classDef,
                                           const char* columnList);
  // For each entry of the collection in order, the class property of that
  // name (ignoring case) receives its value; names without a property are
  // skipped. Returns the number of values copied (0 when either is null).
  int CopyFromNameValue(const c_WzDbClassDefinition* classDef,
                        const c_WzDbNameValueCollection* values);

  // The entry for the property and its position in `index`; null (index
  // untouched) when there is none.
  c_WzDbPropertyValue* Find(const c_WzDbProperty* property, int& index);
  const c_WzDbPropertyValue* Find(const c_WzDbProperty* property, int& index) const;
  // The first entry whose property's name equals `name` exactly.
  c_WzDbPropertyValue* Find(const char* name);
  const c_WzDbPropertyValue* Find(const char* name) const;
  c_WzDbValue* FindValue(const c_WzDbProperty* property);
  const c_WzDbValue* FindValue(const c_WzDbProperty* property) const;

  // Bounds-tested access: an index outside the list throws std::out_of_range.
  c_WzDbPropertyValue* GetPropValue(int index);
  const c_WzDbPropertyValue* GetPropValue(int index) const;
  int GetCount() const { return static_cast<int>(m_Entries.size()); }

  // Delete the first matching entry (by pointer, or by exact name); false
  // when there is none.
  bool Delete(const c_WzDbProperty* property);
  bool Delete(const char* name);

  // The value of the entry for the property, unchanged, or of a new entry
  // with a null value.
  c_WzDbValue* SetValue(const c_WzDbProperty* property);
  // Copies `value` into the entry for the property (made when missing);
  // returns the stored value.
  c_WzDbValue* SetValue(const c_WzDbProperty* property, const c_WzDbValue& value);

  // Typed setters by property; each returns the stored value.
  c_WzDbValue* SetInt64(const c_WzDbProperty* property, long long value);
  c_WzDbValue* SetDouble(const c_WzDbProperty* property, double value);
  // As c_WzDbValue::SetGeometry(const void*, int).
  c_WzDbValue* SetGeometryFgf(const c_WzDbProperty* property, const void* fgf, int length);
  // The bytes; an empty blob for a null pointer or a length of 0 or less.
  c_WzDbValue* SetBlob(const c_WzDbProperty* property, const void* data, int length);
  // The text, or a null value for a null text.
  c_WzDbValue* SetStringU16(const c_WzDbProperty* property, const wchar_t* text);
  c_WzDbValue* SetStringU8(const c_WzDbProperty* property, const char* text);
  c_WzDbValue* SetDateTime_Now(const c_WzDbProperty* property);

  // Typed setters by name: the property is looked up in `properties` by
  // exact name; null (nothing set) when the vector or the property is missing.
  c_WzDbValue* SetInt64(const c_wzdbPropVector* properties, const char* name, long long value);
  c_WzDbValue* SetDouble(const c_wzdbPropVector* properties, const char* name, double value);
  c_WzDbValue* SetGeometryFgf(const c_wzdbPropVector* properties, const char* name,
                              const void* fgf, int length);
  c_WzDbValue* SetBlob(const c_wzdbPropVector* properties, const char* name, const void* data,
                       int length);
  c_WzDbValue* SetDateTime_Now(const c_wzdbPropVector* properties, const char* name);

  // Appends (without clearing `out`) one feature: "<Feature>", then per entry
  // "<Property><Name>name</Name><Value>text</Value></Property>", then
  // "</Feature>", without white space. The text is the value's narrow text
  // form (nothing for a null value). Names and texts are escaped so that the
  // fragment is always well-formed XML: '&', '<' and '>' as entities, a
  // carriage return as "&#13;", characters XML cannot carry (other C0
  // controls, U+FFFE, U+FFFF) and ill-formed UTF-8 as U+FFFD.
  void ToXml(std::string& out) const;

private:
  int FindIndex(const c_WzDbProperty* property) const;
  int FindIndex(const char* name) const;

  std::vector<c_WzDbPropertyValue*> m_Entries;
};
