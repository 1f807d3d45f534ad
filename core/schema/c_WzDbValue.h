// c_WzDbValue: the tagged value cell exchanged by readers, statements, bind
// vectors and the expression evaluator. c_WzDbValueContainer: an owning pool
// of heap values that statements and providers hand out by pointer.
#pragma once

#include <wzdb/exchange/c_WzMemBuff.h>
#include <wzdb/geometry/c_WzDbGeometry.h>
#include <wzdb/platform/WzExport.h>
#include <wzdb/schema/c_WzDbDateTime.h>

#include <string>
#include <vector>

// A type code plus one payload slot per kind of content. The slots are
// separate: a setter writes the type and its own slot only, and every slot
// keeps its memory when the value is set to null or to another type, so one
// cell reused for every row of a reader allocates only when a larger payload
// arrives. Nothing here throws; when a buffer cannot grow it is left empty and
// the value keeps the type being set.
//
// Wide strings are the platform's wchar_t strings (UTF-32 units here): the
// byte size of a wide string counts sizeof(wchar_t) bytes per unit.
class WZDB_API c_WzDbValue
{
public:
  enum e_WzDbValueType : int
  {
    e_Null = 0,
    e_DateTime = 3,
    e_Double = 5,
    e_Int64 = 9,
    e_StringU16 = 10,
    e_StringU8 = 11,
    e_Blob = 12,
    e_Geometry = 14
  };

  // Null; no string memory, a 64-byte geometry block holding the empty
  // geometry.
  c_WzDbValue();
  // An empty value assigned from `other` (see operator=).
  c_WzDbValue(const c_WzDbValue& other);
  // Integers of every width and booleans (1/0) are held as e_Int64; float is
  // widened to e_Double. The long overload keeps int64_t arguments
  // unambiguous on this platform.
  c_WzDbValue(unsigned char value);
  c_WzDbValue(short int value);
  c_WzDbValue(int value);
  c_WzDbValue(long value);
  c_WzDbValue(long long value);
  c_WzDbValue(bool value);
  c_WzDbValue(float value);
  c_WzDbValue(double value);
  ~c_WzDbValue();

  // Copies the type; for a non-null source also the payload of that type
  // (date-time; string and blob bytes; FGF bytes; both numbers otherwise).
  // The target keeps its other slots and its memory.
  c_WzDbValue& operator=(const c_WzDbValue& other);
  // Same type and payload: doubles within 5e-06, strings and blobs byte for
  // byte (a buffer that never got memory equals nothing), geometries by their
  // FGF bytes. Two nulls are equal; there is no equality across types.
  bool operator==(const c_WzDbValue& other) const;
  bool operator!=(const c_WzDbValue& other) const { return !(*this == other); }

  // Type e_Null; nothing is freed.
  void SetNull();
  void Dealloc() { SetNull(); }

  void SetInt16(short int value);
  void SetInt32(int value);
  void SetInt64(long long value);
  void SetDouble(double value);
  // e_StringU8 with the text and its NUL; a null pointer gives an e_StringU8
  // value with empty content (byte size 0).
  void SetStringU8(const char* text);
  // e_StringU8 with size()+1 bytes (the text and a NUL).
  void SetStringU8(const std::string& text);
  // e_StringU16 with the units and a NUL unit; a null pointer makes the value
  // null.
  void SetStringU16(const wchar_t* text);
  // e_StringU16 holding the wide form of the UTF-8 text (ill-formed bytes
  // become U+FFFD); a null pointer makes the value null.
  void SetStringU16(const char* utf8);
  // e_DateTime with a copy; a null pointer makes the value null.
  void SetDateTime(const c_WzDbDateTime* value);
  // e_DateTime holding the current UTC date and time.
  void SetDateTime_Now();
  // e_Geometry with a copy of the FGF bytes; a null pointer makes the value
  // null.
  void SetGeometry(const c_WzDbGeometry* geometry);
  // e_Geometry with `length` bytes of FGF; a null pointer or a length <= 0
  // gives an empty geometry (type word 0, byte count 0).
  void SetGeometry(const void* fgf, int length);
  // e_Blob with `length` bytes; a null pointer or a length of 0 gives an
  // empty blob.
  void SetBlob(const void* data, unsigned int length);

  bool IsNull() const { return m_Type == e_Null; }
  e_WzDbValueType GetValueType() const { return m_Type; }
  // The low 16 bits of the int64 slot.
  short int GetInt() const { return static_cast<short int>(m_Int64); }
  long long GetInt64() const { return m_Int64; }
  double GetDouble() const { return m_Double; }
  // The string bytes; an empty text (never null) when the buffer holds
  // nothing. Valid until the value is next set, assigned or destroyed.
  const char* GetStringU8() const;
  const wchar_t* GetStringU16() const;
  const c_WzDbDateTime& GetDateTime() const { return m_DateTime; }
  const c_WzDbGeometry& GetGeometry() const { return m_Geometry; }
  // The blob bytes (may be null for an empty blob); `length` receives the
  // byte count. Valid as GetStringU8.
  const void* GetBlobData(unsigned int& length) const;
  // 10 for a date-time, 8 for numbers, the buffer length for strings (the
  // terminator included) and blobs, the FGF byte count for geometries, 0 for
  // null and unknown codes.
  int GetByteSize() const;

  // "null", "datetime", "double", "int64", "string" (both string types),
  // "blob", "geometry"; "null" for any other code.
  static const char* GetValueTypeString(e_WzDbValueType type);
  // The type a name stands for ("int32", "clob", "stringu16", ...), compared
  // exactly; e_Null for an unknown name or a null pointer.
  static e_WzDbValueType GetValueTypeFromString(const char* name);

  // Append the text form to `out` (never cleared first): "NULL", the dotted
  // date-time, doubles with two decimals, decimal integers, the string
  // converted as needed, blobs as upper-case hexadecimal pairs, geometries as
  // WKT. An unknown type code appends nothing.
  void AppendAsText(std::string& out) const;
  void AppendAsText(std::wstring& out) const;
  // The text form for exchange: as AppendAsText, except that nothing is
  // rounded: doubles as the shortest text that reads back to the same double
  // (WzNumberText::AppendDouble), geometries as exact WKT
  // (c_WzDbGeometry::GetText_Exact), date-times in the dotted form with
  // exact seconds (c_WzDbDateTime::ToString_DateDot_Exact).
  void AppendAsText_Exact(std::string& out) const;

  // Stores `type` and reads the text as a value of it. Narrow numbers accept
  // ',' as thousands separator; wide numbers may be followed by blanks only.
  // Blobs are read as hexadecimal pairs. On failure the result is false and
  // the value is null, except: a wide date-time that does not read leaves an
  // unset e_DateTime, a geometry that does not read leaves an empty
  // e_Geometry, an empty wide blob text leaves an empty e_Blob. A null text
  // makes the value null and returns false. A type code outside the list
  // gives a null value (narrow) or keeps that code with nothing stored (wide),
  // and true.
  bool Parse(e_WzDbValueType type, const char* text);
  bool Parse(e_WzDbValueType type, const wchar_t* text);

protected:
  // Same as SetNull.
  void Init() { SetNull(); }

private:
  template <typename t_Char>
  bool ParseHexBlob(const t_Char* text, size_t length);

  e_WzDbValueType m_Type;
  c_WzDbGeometry m_Geometry;
  c_WzDbDateTime m_DateTime;
  long long m_Int64;
  double m_Double;
  c_WzMemBuff m_Buff;
};

// Owns every value it created or was given. Pointers handed out stay valid
// until Empty, RemoveValue of that pointer, or destruction. Copies are deep:
// the copy holds new values equal to the originals.
class WZDB_API c_WzDbValueContainer
{
public:
  c_WzDbValueContainer();
  c_WzDbValueContainer(const c_WzDbValueContainer& other);
  c_WzDbValueContainer& operator=(const c_WzDbValueContainer& other);
  // Deletes every held value.
  ~c_WzDbValueContainer();

  // A new value appended and returned, made as the matching constructor or
  // setter of c_WzDbValue makes it.
  c_WzDbValue* NewValue(short int value);
  c_WzDbValue* NewValue(int value);
  c_WzDbValue* NewValue(long value);
  c_WzDbValue* NewValue(long long value);
  c_WzDbValue* NewValue(bool value);
  c_WzDbValue* NewValue(unsigned char value);
  c_WzDbValue* NewValue(float value);
  c_WzDbValue* NewValue(double value);
  // e_StringU8; empty content for a null pointer.
  c_WzDbValue* NewValue(const char* text);
  // e_StringU16; a null value for a null pointer.
  c_WzDbValue* NewValue(const wchar_t* text);
  c_WzDbValue* NewValue(const c_WzDbDateTime* value);
  c_WzDbValue* NewValue(const c_WzDbGeometry* geometry);
  // As SetGeometry(data, length), the length taken as signed.
  c_WzDbValue* NewValueFgf(void* data, unsigned int length);
  // As SetBlob.
  c_WzDbValue* NewValueBlob(void* data, unsigned int length);

  // Takes ownership of a value allocated with new by the caller (a null
  // pointer is ignored). A pointer must not be inserted twice.
  void InsertValue(c_WzDbValue* value);
  // Gives the first entry equal to `value` back to the caller without
  // deleting it; false when the container does not hold it.
  bool RemoveValue(c_WzDbValue* value);
  // Deletes every held value and clears the list.
  void Empty();

  int GetCount() const { return static_cast<int>(m_Values.size()); }

private:
  c_WzDbValue* Append(c_WzDbValue* value);

  std::vector<c_WzDbValue*> m_Values;
};
