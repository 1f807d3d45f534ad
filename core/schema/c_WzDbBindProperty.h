// Bindings that tell a statement where the value of one destination column
// comes from: c_WzDbBindProperty (a value held elsewhere, a value held in the
// binding, or a column of a source reader) and c_WzDbBindPropertyVector, its
// owning list, in which a binding is known by its destination column name
// (compared ignoring letter case).
#pragma once

#include <wzdb/platform/WzExport.h>
#include <wzdb/schema/c_WzDbValue.h>

#include <memory>
#include <string>
#include <vector>

class c_WzCsTransform;
class c_WzDbClassDefinition;
class c_WzDbNameValueCollection;
class c_WzDbProperty;
class c_WzDbReader;

// One binding. Properties, the static value, the reader and the callback's
// user data are borrowed and must outlive the binding's use. The coordinate
// transform is shared by a binding and its copies and destroyed with the last
// of them.
class WZDB_API c_WzDbBindProperty
{
public:
  enum e_BindValueSource : int
  {
    e_BindStatic = 1,  // a c_WzDbValue held elsewhere, kept by pointer
    e_BindCopy = 2,    // the binding's own value
    e_BindReader = 3,  // a column of the source reader passed to GetValue
  };

  // Rewrites a geometry before it is stored: receives the FGF bytes and gives
  // the bytes to store (which stay the callback's) through the last two
  // arguments; false when it failed.
  typedef bool (*t_GeomTransfromCallback)(c_WzDbBindProperty* binding, void* userData,
                                          const char* fgfIn, int lengthIn, const char*& fgfOut,
                                          int& lengthOut);

  // Source e_BindReader, everything else empty or null, reader index -1.
  c_WzDbBindProperty();
  // All fields; the value copied, the pointers shared.
  c_WzDbBindProperty(const c_WzDbBindProperty& other);
  c_WzDbBindProperty& operator=(const c_WzDbBindProperty& other);
  ~c_WzDbBindProperty();

  e_BindValueSource GetSource() const { return m_Source; }

  // The position of the destination column in a provider's own store; kept
  // for the provider, 0 in a new binding.
  int GetDestIndex() const { return m_DestIndex; }
  void SetDestIndex(int index) { m_DestIndex = index; }

  // Source e_BindStatic: the value is read from `value` when asked for.
  void SetValue_Static(const c_WzDbValue* value);
  const c_WzDbValue* GetValue_Static() const { return m_StaticValue; }
  // Source e_BindCopy with a copy of `value`.
  void SetValue_Copy(const c_WzDbValue& value);
  // Source e_BindCopy; the own value for the caller to fill.
  c_WzDbValue& ValueCopy();
  // The own value, the source unchanged.
  c_WzDbValue* GetValueCopy() { return &m_Value; }
  const c_WzDbValue* GetValueCopy() const { return &m_Value; }

  // Source e_BindCopy, the own value set as the c_WzDbValue setters do (a
  // null text gives an empty string, a null or non-positive geometry the
  // empty geometry).
  void SetNull();
  void SetInt64(long long value);
  void SetDouble(double value);
  void SetStringU8(const char* text);
  void SetGeometry(const void* fgf, int length);

  // Source e_BindReader from the source column name (null empties it), the
  // source property and a reader index (-1: resolved on first use).
  void SetValue_Reader(const char* sourceColumn, const c_WzDbProperty* sourceProperty,
                       int readerIndex);
  const std::string& GetSourceColumnName() const { return m_SourceName; }
  const c_WzDbProperty* GetSourceProperty() const { return m_SourceProperty; }

  // The value for the current row: the static value for e_BindStatic; for
  // e_BindReader with a reader, the reader's value of the source column read
  // into the own value (left as it was when the reader has no such column);
  // otherwise the own value unchanged. A text column whose destination
  // declares another type (GetDestColumnType) is read at that type
  // (c_WzDbReader::GetWzDbValueAs: the reader parses the text); every other
  // column at its own type. Valid until the next call or a change of the
  // binding.
  const c_WzDbValue* GetValue(const c_WzDbReader* reader) const;
  // The name of the source column: the source column name, else the source
  // property's name, else the reader's name of a resolved reader index, else
  // the destination property's name; null when none applies.
  const char* GetSourceColumn(const c_WzDbReader* reader) const;
  // The reader index of the source column: a resolved index at once;
  // otherwise the reader's index of GetSourceColumn, which is stored (-1 is
  // asked again next time); -1 without a reader.
  int GetReaderIndex(const c_WzDbReader* reader) const;

  // Destination column: the stored name, else the destination property's
  // name; the type: the stored type, else the property's, else e_Null.
  const char* GetDestColumnName() const;
  c_WzDbValue::e_WzDbValueType GetDestColumnType() const;
  const c_WzDbProperty* GetDestProperty() const { return m_DestProperty; }
  void SetDestColumnName(const char* name);
  void SetDestColumnType(c_WzDbValue::e_WzDbValueType type) { m_DestType = type; }
  void SetDestProperty(const c_WzDbProperty* property) { m_DestProperty = property; }

  // Stores the geometry callback and its user data; true.
  bool SetGeomTransfromCallback(t_GeomTransfromCallback callback, void* userData);
  bool IsGeomTransfromCallback() const { return m_GeomCallback != nullptr; }
  t_GeomTransfromCallback GetGeomTransfromCallback() const { return m_GeomCallback; }
  void* GetGeomTransfromCallback_UserData() const { return m_GeomCallbackData; }

  // Gives up the transform held (destroyed when no copy shares it), then,
  // when both coordinate system texts are given, makes a transform between
  // them. Returns the transform held afterwards: null when a text is null or
  // the two systems cannot be set up or need no transformation. The transform
  // belongs to the binding and its copies.
  c_WzCsTransform* SetWzCsTransform(const char* sourceCs, const char* destCs);
  c_WzCsTransform* GetWzCsTransform() const { return m_CsTransform.get(); }

  // A provider's handle for spatial index updates; opaque here.
  void* SetUpdateSpatialIndexHandle(void* handle);
  void* GetUpdateSpatialIndexHandle() const { return m_SpatialIndexHandle; }

private:
  int m_DestIndex;
  e_BindValueSource m_Source;
  std::string m_DestName;
  c_WzDbValue::e_WzDbValueType m_DestType;
  const c_WzDbProperty* m_DestProperty;
  const c_WzDbValue* m_StaticValue;
  mutable c_WzDbValue m_Value;  // receives the row value of a reader binding
  mutable int m_ReaderIndex;    // resolved on first use
  const c_WzDbProperty* m_SourceProperty;
  std::string m_SourceName;
  t_GeomTransfromCallback m_GeomCallback;
  void* m_GeomCallbackData;
  std::shared_ptr<c_WzCsTransform> m_CsTransform;
  void* m_SpatialIndexHandle;
};

// An owning list of bindings, at most one per destination name when filled
// through its Add and set operations. Operations that return a binding return
// the one stored in the vector, valid until it is deleted or the vector is
// cleared or destroyed; a null name, property or class gives null (or 0) and
// changes nothing.
class WZDB_API c_WzDbBindPropertyVector
{
public:
  c_WzDbBindPropertyVector();
  // Deep copies: a new copy of every binding (sharing its borrowed pointers
  // and its coordinate transform).
  c_WzDbBindPropertyVector(const c_WzDbBindPropertyVector& other);
  c_WzDbBindPropertyVector& operator=(const c_WzDbBindPropertyVector& other);
  // Deletes every binding.
  ~c_WzDbBindPropertyVector();
  void Clear();

  // The binding with that destination name, or a new one for it appended.
  c_WzDbBindProperty* Add(const char* destName);
  // The binding with the property's name, or a new one for the property.
  c_WzDbBindProperty* Add(const c_WzDbProperty* dest);
  // The binding found or made for `destName` reads the reader column named
  // `sourceColumn` (no source property, reader index unresolved).
  c_WzDbBindProperty* Add(const char* sourceColumn, const char* destName);
  // The binding found or made for `dest` gets `dest` as its destination
  // property and reads the column of `source` (reader index unresolved).
  c_WzDbBindProperty* Add(const c_WzDbProperty* source, const c_WzDbProperty* dest);
  // Add of the class property with that name (ignoring case).
  c_WzDbBindProperty* AddColumn(const c_WzDbClassDefinition* classDef, const char* name);
  // Add(property) for each property the column list names (tokens separated
  // by tab, blank, ',' or ';', looked up ignoring case, unknown names
  // skipped); returns the number found. A null or empty list adds every
  // property of the class and returns their count.
  int AddColumnList(const c_WzDbClassDefinition* classDef, const char* columnList);
  // A new vector filled by AddColumnList, owned by the caller.
  static c_WzDbBindPropertyVector* CreateColumnList(const c_WzDbClassDefinition* classDef,
                                                    const char* columnList);
  // Add(property) for each identity property of the class, in identity order.
  void AddPrimaryKey(const c_WzDbClassDefinition* classDef);
  // For each entry, the binding for its name points at the entry's value
  // (e_BindStatic); the collection must outlive the vector's use.
  void Add(const c_WzDbNameValueCollection& values);
  // For each binding of `other`, the binding with its destination name here
  // becomes a copy of it.
  void Add(const c_WzDbBindPropertyVector& other);
  // Add(source property, dest property) for each property of `dest`, in
  // column order, that `source` has a property of the same name for.
  void AddEqualColumnNames_WzClass(const c_WzDbClassDefinition* source,
                                   const c_WzDbClassDefinition* dest);
  // Add(property) for each property of `dest`, in column order, whose name
  // the reader knows.
  void AddEqualColumnNames_Rdr(const c_WzDbReader* reader, const c_WzDbClassDefinition* dest);
  // For each entry whose name is a property of the class (ignoring case), the
  // binding for that property holds a copy of the value (e_BindCopy).
  // Returns the number copied; 0 when either is null.
  int CopyFromNameValue(const c_WzDbClassDefinition* classDef,
                        const c_WzDbNameValueCollection* values);

  // The first binding whose destination name matches ignoring case.
  c_WzDbBindProperty* Find(const char* destName) const;
  // GetValue(reader) of the binding found by destination name; null when none.
  const c_WzDbValue* FindValue(const char* destName, const c_WzDbReader* reader) const;

  // Bounds-tested access: an index outside the list throws std::out_of_range.
  c_WzDbBindProperty* Get(int index);
  const c_WzDbBindProperty* Get(int index) const;
  int GetCount() const { return static_cast<int>(m_Binds.size()); }

  // Deletes the first binding whose destination name matches ignoring case;
  // false when there is none.
  bool Delete(const char* destName);
  // Deletes the binding at the index; nothing for an index outside the list.
  void RemoveAt(int index);
  // Deletes every binding whose destination property is read-only.
  void RemoveReadOnly();

  // Value setters: Add(...), source e_BindCopy, the own value set; each
  // returns the binding. A null text gives an empty string.
  c_WzDbBindProperty* SetNull(const char* destName);
  c_WzDbBindProperty* SetInt64(const char* destName, long long value);
  c_WzDbBindProperty* SetDouble(const char* destName, double value);
  c_WzDbBindProperty* SetStringU8(const char* destName, const char* text);
  c_WzDbBindProperty* SetGeometryFgf(const char* destName, const void* fgf, int length);
  // An empty blob for a null pointer or a length of 0 or less.
  c_WzDbBindProperty* SetBlob(const char* destName, const void* data, int length);
  c_WzDbBindProperty* SetDateTime_Now(const char* destName);
  c_WzDbBindProperty* SetValue(const char* destName, const c_WzDbValue& value);
  c_WzDbBindProperty* SetNull(const c_WzDbProperty* dest);
  c_WzDbBindProperty* SetInt64(const c_WzDbProperty* dest, long long value);
  c_WzDbBindProperty* SetDouble(const c_WzDbProperty* dest, double value);
  c_WzDbBindProperty* SetStringU8(const c_WzDbProperty* dest, const char* text);
  c_WzDbBindProperty* SetGeometryFgf(const c_WzDbProperty* dest, const void* fgf, int length);
  c_WzDbBindProperty* SetBlob(const c_WzDbProperty* dest, const void* data, int length);
  c_WzDbBindProperty* SetDateTime_Now(const c_WzDbProperty* dest);
  c_WzDbBindProperty* SetValue(const c_WzDbProperty* dest, const c_WzDbValue& value);
  // The binding's own value, unchanged, for the caller to fill (the source
  // becomes e_BindCopy).
  c_WzDbValue* SetValue(const char* destName);
  c_WzDbValue* SetValue(const c_WzDbProperty* dest);

private:
  int FindIndex(const char* destName) const;

  std::vector<c_WzDbBindProperty*> m_Binds;
};
