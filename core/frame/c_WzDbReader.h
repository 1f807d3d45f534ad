// c_WzDbReader: the one cursor of the library, a forward-only sequence of
// rows whose columns (numbered from 0) are read as typed values. Statements,
// the in-memory, XML and intersect readers derive from it.
//
// Pointers returned by the getters belong to the reader and stay valid until
// the next call for the same column, the next ReadNext or the reader's
// destruction; readers that convert data keep the result in the column's
// c_ColumnBuffer. A reader is used by one thread at a time and is deleted
// through c_WzDbReader* (e.g. by c_WzDbReaderScope).
#pragma once

#include <wzdb/geometry/c_WzDbGeometry.h>
#include <wzdb/platform/WzExport.h>
#include <wzdb/schema/c_WzDbDateTime.h>
#include <wzdb/schema/c_WzDbValue.h>

#include <string>
#include <vector>

class c_WzDbClassDefinition;
class c_WzDbNameValueCollection;
class c_WzDbProperty;
class c_wzdbClassProperties;
namespace tvkapi
{
class c_TvkTable;
}

// Scratch storage of one column, owned by its reader; each call for the
// column overwrites it.
class WZDB_API c_ColumnBuffer
{
public:
  explicit c_ColumnBuffer(int column) : m_Column(column) {}

  int m_Column;
  c_WzDbGeometry m_Geometry;  // 64 bytes of capacity, empty at first
  c_WzDbDateTime m_DateTime;  // unset at first
  std::string m_TextU8;
  std::wstring m_TextU16;
};

class WZDB_API c_WzDbReader
{
public:
  c_WzDbReader();
  virtual ~c_WzDbReader();
  c_WzDbReader(const c_WzDbReader&) = delete;
  c_WzDbReader& operator=(const c_WzDbReader&) = delete;

  // Time stamp of the data behind the reader; 0 when the source has none.
  virtual long long GetDataEpochTime() const = 0;
  // The remote table description behind the reader; null for others.
  virtual tvkapi::c_TvkTable* GetExtraInfo_TvkTable() const;
  // Column index of a name, -1 when absent.
  virtual int GetPropertyIndex(const std::string& name) const = 0;
  virtual int GetPropertyIndex(const char* name) const = 0;
  virtual int GetPropertyCount() const = 0;
  // Column name (UTF-8), null for an index without a column.
  virtual const char* GetPropertyName(int i) const = 0;
  // Declared type of a column; e_Null for an index without a column.
  virtual c_WzDbValue::e_WzDbValueType GetColumnType(int i) const = 0;
  // Type of the current row's value: e_Null when null, else the declared one.
  virtual c_WzDbValue::e_WzDbValueType GetValueType(int i) const = 0;
  virtual const char* GetColumnTableName(int i) const;
  virtual const char* GetColumnOriginName(int i) const;
  // Ends reading and releases what the reader holds for it.
  virtual bool CloseReader() const = 0;
  // Moves to the next row; false at the end.
  virtual bool ReadNext() const = 0;
  virtual bool IsNull(int i) const = 0;
  virtual const c_WzDbDateTime* GetDateTime(int i) const = 0;
  // The date-time as ISO-like text.
  virtual const char* GetDateTimeText(int i) const = 0;
  virtual double GetDouble(int i) const = 0;
  virtual long long GetInt64(int i) const = 0;
  // GetInt64 truncated to 32 bits.
  virtual int GetInt32(int i) const;
  virtual const wchar_t* GetStringU16(int i) const = 0;
  virtual const char* GetStringU8(int i) const = 0;
  // The bytes and their count.
  virtual const void* GetBlob(int i, unsigned int& size) const = 0;
  virtual const c_WzDbGeometry* GetGeometry(int i) const = 0;
  // The geometry as FGF bytes and their count.
  virtual const char* GetGeometryFgf(int i, int& size) const = 0;

  // The column's value as its declared type (null when the column is null).
  void GetWzDbValue(int i, c_WzDbValue& out) const;
  // The column's value read as `type`: e_StringU8 (and any type the value
  // model does not know) through GetStringU8, giving an empty string for a
  // null text; e_StringU16, e_DateTime and e_Geometry give null when the
  // getter gives null; e_Blob gives an empty blob then.
  void GetWzDbValueAs(int i, c_WzDbValue::e_WzDbValueType type, c_WzDbValue& out) const;
  // Appends one name-value per column to `out`; returns the column count.
  int GetAllValues(c_WzDbNameValueCollection& out) const;
  // Appends one property per column (name and declared type; geometry
  // columns allow every kind) to `def`; returns the column count.
  int GetTableDefintion(c_WzDbClassDefinition& def) const;
  // The scratch buffer of column i, made on first request; owned by the
  // reader.
  c_ColumnBuffer* GetColumnBuff(int i) const;

private:
  // In order of first request; m_BufferByColumn finds them by index.
  mutable std::vector<c_ColumnBuffer*> m_ColumnBuffers;
  mutable std::vector<c_ColumnBuffer*> m_BufferByColumn;
};

// For each property of a class, the reader column of the same name.
class WZDB_API c_WzDbReader_PropIndex
{
public:
  struct s_Entry
  {
    const c_WzDbProperty* m_Property;
    int m_ReaderIndex;  // -1 when the reader has no such column
  };

  c_WzDbReader_PropIndex() = default;
  ~c_WzDbReader_PropIndex();
  c_WzDbReader_PropIndex(const c_WzDbReader_PropIndex&) = delete;
  c_WzDbReader_PropIndex& operator=(const c_WzDbReader_PropIndex&) = delete;

  // Appends an entry (property, reader's index of its name) per property.
  void Set(const c_WzDbReader* reader, const c_wzdbClassProperties* props);
  int GetCount() const { return static_cast<int>(m_Entries.size()); }
  const s_Entry* Get(int index) const { return m_Entries.at(index); }

private:
  std::vector<s_Entry*> m_Entries;
};

// Owns one reader: at destruction it is closed (CloseReader) and deleted.
class WZDB_API c_WzDbReaderScope
{
public:
  c_WzDbReaderScope() : m_Reader(nullptr) {}
  explicit c_WzDbReaderScope(c_WzDbReader* reader) : m_Reader(reader) {}
  ~c_WzDbReaderScope();
  c_WzDbReaderScope(const c_WzDbReaderScope&) = delete;
  c_WzDbReaderScope& operator=(const c_WzDbReaderScope&) = delete;

  // Closes and deletes the held reader (unless it is `reader` itself) and
  // holds `reader`.
  c_WzDbReaderScope& operator=(c_WzDbReader* reader);

  c_WzDbReader* operator->() const { return m_Reader; }
  c_WzDbReader& operator*() const { return *m_Reader; }
  operator c_WzDbReader*() const { return m_Reader; }
  c_WzDbReader* f() const { return m_Reader; }

private:
  void Release();
  c_WzDbReader* m_Reader;
};
