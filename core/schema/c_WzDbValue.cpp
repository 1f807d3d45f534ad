// The value cell: setters, getters, copy and equality, type names, text
// rendering and parsing.
#include <wzdb/schema/c_WzDbValue.h>

#include "internal/WzGroupedInteger.h"
#include "internal/WzOwnedList.h"

#include <wzdb/platform/WzFormat.h>
#include <wzdb/platform/WzNumberText.h>
#include <wzdb/platform/WzUnicode.h>

#include "platform/internal/WzCText.h"

#include <Poco/NumberParser.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <cwchar>

namespace
{
// Returned by GetStringU8 whenever the buffer holds no bytes, so callers always get a readable,
// terminated text instead of a null pointer.
const char kEmptyText[1] = {0};
const wchar_t kEmptyWide[1] = {0};

// One row of the name-to-code table read by GetValueTypeFromString; several names share a code,
// for example "boolean", "byte", "int16", "int32" and "int64" all give e_Int64.
struct s_TypeName
{
  const char* name;
  c_WzDbValue::e_WzDbValueType type;
};

// Tested in this order; the first exact match wins.
const s_TypeName kTypeNames[] = {
    {"geometry", c_WzDbValue::e_Geometry}, {"boolean", c_WzDbValue::e_Int64},
    {"byte", c_WzDbValue::e_Int64},        {"datetime", c_WzDbValue::e_DateTime},
    {"single", c_WzDbValue::e_Double},     {"double", c_WzDbValue::e_Double},
    {"decimal", c_WzDbValue::e_Double},    {"int16", c_WzDbValue::e_Int64},
    {"int32", c_WzDbValue::e_Int64},       {"int64", c_WzDbValue::e_Int64},
    {"stringu8", c_WzDbValue::e_StringU8}, {"string", c_WzDbValue::e_StringU8},
    {"stringu16", c_WzDbValue::e_StringU16}, {"blob", c_WzDbValue::e_Blob},
    {"clob", c_WzDbValue::e_StringU8},
};

// Value of one hexadecimal digit in either case, for example 'b' gives 11 and 'F' gives 15; any
// other character gives -1, which ParseHexBlob treats as a rejection.
template <typename t_Char>
int HexNibble(t_Char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// Each byte becomes two upper-case digits, high nibble first, so 0x3C gives "3C"; reserving once
// keeps the loop from reallocating.
template <typename t_String>
void AppendHex(t_String& out, const unsigned char* bytes, unsigned int length)
{
  static const char kDigits[] = "0123456789ABCDEF";
  out.reserve(out.size() + 2 * static_cast<size_t>(length));
  for (unsigned int i = 0; i < length; ++i)
  {
    out.push_back(static_cast<typename t_String::value_type>(kDigits[bytes[i] >> 4]));
    out.push_back(static_cast<typename t_String::value_type>(kDigits[bytes[i] & 0x0F]));
  }
}

// Only blanks may follow a wide number, and something must have been read.
bool IsWholeWideNumber(const wchar_t* text, const wchar_t* end)
{
  // A conversion that consumed nothing leaves end at the start, and that is not a number.
  if (end == text)
    return false;
  // Only the space character is skipped here; a trailing tab or newline makes the number fail.
  while (*end == L' ')
    ++end;
  return *end == 0;
}

// Where the C library's wide conversions start reading: after leading white
// space.
const wchar_t* SkipWideSpace(const wchar_t* text)
{
  // Callers add the count returned by the reader to this pointer, so the end position is measured
  // from here rather than from the raw text.
  while (WzCText::IsSpace(*text))
    ++text;
  return text;
}

// Appends an ASCII text to a wide string.
void AppendWide(std::wstring& out, const std::string& ascii)
{
  // Each char becomes one wchar_t unit; the rendered numbers passed in are ASCII, so no decoding
  // is needed.
  out.append(ascii.begin(), ascii.end());
}
}  // namespace

// ---- construction, copy, equality ----

c_WzDbValue::c_WzDbValue() : m_Type(e_Null), m_Int64(0), m_Double(0)
{
}

// Delegating to the default constructor initializes every slot first, because operator= copies
// only the slot of the source's type.
c_WzDbValue::c_WzDbValue(const c_WzDbValue& other) : c_WzDbValue()
{
  *this = other;
}

c_WzDbValue::c_WzDbValue(unsigned char value) : m_Type(e_Int64), m_Int64(value), m_Double(0)
{
}

c_WzDbValue::c_WzDbValue(short int value) : m_Type(e_Int64), m_Int64(value), m_Double(0)
{
}

c_WzDbValue::c_WzDbValue(int value) : m_Type(e_Int64), m_Int64(value), m_Double(0)
{
}

c_WzDbValue::c_WzDbValue(long value) : m_Type(e_Int64), m_Int64(value), m_Double(0)
{
}

c_WzDbValue::c_WzDbValue(long long value) : m_Type(e_Int64), m_Int64(value), m_Double(0)
{
}

// Booleans are stored as 1 or 0 in the integer slot, so GetInt64 reads them back as numbers.
c_WzDbValue::c_WzDbValue(bool value) : m_Type(e_Int64), m_Int64(value ? 1 : 0), m_Double(0)
{
}

c_WzDbValue::c_WzDbValue(float value) : m_Type(e_Double), m_Int64(0), m_Double(value)
{
}

c_WzDbValue::c_WzDbValue(double value) : m_Type(e_Double), m_Int64(0), m_Double(value)
{
}

c_WzDbValue::~c_WzDbValue() = default;

c_WzDbValue& c_WzDbValue::operator=(const c_WzDbValue& other)
{
  // Without this guard, m_Buff would be assigned from itself.
  if (this == &other)
    return *this;
  // The type is copied first and then drives which single payload slot is copied; the target's
  // other slots keep whatever they held.
  m_Type = other.m_Type;
  switch (m_Type)
  {
  case e_Null:
    break;  // the old payloads stay and no longer count
  case e_DateTime:
    m_DateTime = other.m_DateTime;
    break;
  case e_StringU16:
  case e_StringU8:
  case e_Blob:
    m_Buff = other.m_Buff;
    break;
  case e_Geometry:
    m_Geometry = other.m_Geometry;
    break;
  // e_Double, e_Int64 and any unknown code copy both numeric slots, since the code does not tell
  // which one is in use.
  default:
    m_Double = other.m_Double;
    m_Int64 = other.m_Int64;
    break;
  }
  return *this;
}

bool c_WzDbValue::operator==(const c_WzDbValue& other) const
{
  // A null value equals only another null, whatever the payload slots still hold.
  if (m_Type == e_Null)
    return other.m_Type == e_Null;
  if (other.m_Type != m_Type)
    return false;
  switch (m_Type)
  {
  case e_DateTime:
    return m_DateTime == other.m_DateTime;
  case e_Double:
    // The tolerance is absolute, not relative: 1.0 and 1.000004 are equal, 1.0 and 1.00001 are
    // not, and at large magnitudes only bitwise-close doubles compare equal.
    return std::fabs(m_Double - other.m_Double) <= 5e-06;
  case e_Int64:
    return m_Int64 == other.m_Int64;
  case e_StringU16:
  case e_StringU8:
  case e_Blob:
    // A buffer without memory equals nothing.
    return m_Buff == other.m_Buff;
  case e_Geometry:
    return m_Geometry == other.m_Geometry;
  // Unknown codes never compare equal, not even to a value with the same code.
  default:
    return false;
  }
}

// ---- setters ----

void c_WzDbValue::SetNull()
{
  // Only the code changes, so GetInt64, GetDouble and the other getters still return the previous
  // payload after this call.
  m_Type = e_Null;
}

void c_WzDbValue::SetInt16(short int value)
{
  m_Type = e_Int64;
  // The short is sign-extended, so -1 is stored as the 64-bit value -1.
  m_Int64 = value;
}

void c_WzDbValue::SetInt32(int value)
{
  m_Type = e_Int64;
  m_Int64 = value;
}

void c_WzDbValue::SetInt64(long long value)
{
  m_Type = e_Int64;
  m_Int64 = value;
}

void c_WzDbValue::SetDouble(double value)
{
  m_Type = e_Double;
  m_Double = value;
}

void c_WzDbValue::SetStringU8(const char* text)
{
  m_Type = e_StringU8;
  m_Buff.assign(text);  // null empties the buffer
}

void c_WzDbValue::SetStringU8(const std::string& text)
{
  m_Type = e_StringU8;
  m_Buff.assign(text);
}

void c_WzDbValue::SetStringU16(const wchar_t* text)
{
  if (!text)
  {
    // Unlike SetStringU8(const char*), a null pointer here makes the whole value null rather than
    // an empty string.
    SetNull();
    return;
  }
  m_Type = e_StringU16;
  m_Buff.assign(text);
}

void c_WzDbValue::SetStringU16(const char* utf8)
{
  if (!utf8)
  {
    SetNull();
    return;
  }
  m_Type = e_StringU16;
  std::wstring wide;
  // The UTF-8 text is converted into a temporary wide string first, then copied into the buffer
  // together with its terminating unit.
  WzAppendUtf8AsWide(wide, utf8, std::strlen(utf8));
  m_Buff.assign(wide);
}

void c_WzDbValue::SetDateTime(const c_WzDbDateTime* value)
{
  if (!value)
  {
    SetNull();
    return;
  }
  m_Type = e_DateTime;
  m_DateTime = *value;
}

void c_WzDbValue::SetDateTime_Now()
{
  m_Type = e_DateTime;
  m_DateTime.SetNow();
}

void c_WzDbValue::SetGeometry(const c_WzDbGeometry* geometry)
{
  if (!geometry)
  {
    SetNull();
    return;
  }
  m_Type = e_Geometry;
  // Only the FGF bytes are taken from the source geometry; this value keeps its own geometry
  // object and memory.
  m_Geometry.SetFgf(geometry->GetFgf());
}

// A negative length is treated like zero, which NewValueFgf relies on when it passes -1 for
// lengths above INT_MAX.
void c_WzDbValue::SetGeometry(const void* fgf, int length)
{
  m_Type = e_Geometry;
  // A null pointer or no bytes leaves the empty geometry: type word 0, no
  // bytes counted.
  m_Geometry.SetFgf(fgf, fgf && length > 0 ? length : 0);
}

void c_WzDbValue::SetBlob(const void* data, unsigned int length)
{
  m_Type = e_Blob;
  // A null pointer forces a length of 0, so a non-zero length with no data still gives an empty
  // blob.
  m_Buff.Copy(data, data ? length : 0);
}

// ---- getters ----

const char* c_WzDbValue::GetStringU8() const
{
  // GetDataSize includes the terminator for strings, so any stored string, even "", has a size of
  // at least 1.
  return m_Buff.GetDataSize() ? m_Buff.GetData() : kEmptyText;
}

const wchar_t* c_WzDbValue::GetStringU16() const
{
  // A buffer smaller than one unit cannot hold the terminating unit, so the shared empty wide text
  // is returned instead of reinterpreting it.
  if (m_Buff.GetDataSize() < sizeof(wchar_t))
    return kEmptyWide;
  return reinterpret_cast<const wchar_t*>(m_Buff.GetData());
}

const void* c_WzDbValue::GetBlobData(unsigned int& length) const
{
  length = m_Buff.GetDataSize();
  return m_Buff.GetData();
}

int c_WzDbValue::GetByteSize() const
{
  switch (m_Type)
  {
  case e_DateTime:
    return c_WzDbDateTime::GetByteSize();
  case e_Double:
  case e_Int64:
    return 8;
  case e_StringU16:
  case e_StringU8:
  case e_Blob:
    return static_cast<int>(m_Buff.GetDataSize());
  case e_Geometry:
    // Reports the FGF byte count, which is 0 for the empty geometry.
    return m_Geometry.GetFgf_count();
  default:
    return 0;
  }
}

// ---- type names ----

const char* c_WzDbValue::GetValueTypeString(e_WzDbValueType type)
{
  switch (type)
  {
  case e_DateTime:
    return "datetime";
  case e_Double:
    return "double";
  case e_Int64:
    return "int64";
  case e_StringU16:
  case e_StringU8:
    return "string";
  case e_Blob:
    return "blob";
  case e_Geometry:
    return "geometry";
  default:
    // Covers e_Null and every code outside the enumeration.
    return "null";
  }
}

c_WzDbValue::e_WzDbValueType c_WzDbValue::GetValueTypeFromString(const char* name)
{
  if (!name)
    return e_Null;
  // The comparison is case-sensitive, so "Int32" gives e_Null; "string" and "stringu8" both give
  // e_StringU8.
  for (const s_TypeName& entry : kTypeNames)
    if (std::strcmp(entry.name, name) == 0)
      return entry.type;
  return e_Null;
}

// ---- text rendering ----

void c_WzDbValue::AppendAsText(std::string& out) const
{
  switch (m_Type)
  {
  case e_Null:
    out += "NULL";
    break;
  case e_DateTime:
  {
    std::string text;
    m_DateTime.ToString_DateDot(text);
    out += text;
    break;
  }
  case e_Double:
    // For example, 3.14159 renders as "3.14".
    WzCText::AppendFixed(out, m_Double, 2);  // "%.2lf"
    break;
  case e_Int64:
    WzCText::AppendInt(out, m_Int64, 0);
    break;
  case e_StringU16:
  {
    // The unit count includes the terminator and units - 1 excludes it: "ab" occupies 3 units (12
    // bytes with 4-byte wchar_t), so 2 units are converted.
    unsigned int units = m_Buff.GetDataSize() / sizeof(wchar_t);
    if (units > 1)
      WzAppendWideAsUtf8(out, reinterpret_cast<const wchar_t*>(m_Buff.GetData()), units - 1);
    break;
  }
  case e_StringU8:
    // A size of 1 is the terminator alone, so an empty string appends nothing.
    if (m_Buff.GetDataSize() > 1)
      out.append(m_Buff.GetData(), m_Buff.GetDataSize() - 1);
    break;
  case e_Blob:
    // Blobs carry no terminator, so the whole buffer is rendered; an empty blob appends nothing.
    AppendHex(out, reinterpret_cast<const unsigned char*>(m_Buff.GetData()), m_Buff.GetDataSize());
    break;
  case e_Geometry:
  {
    std::string wkt;
    m_Geometry.GetText(wkt);
    out += wkt;
    break;
  }
  default:
    break;
  }
}

// Only date-times, doubles and geometries render differently here; every other type, null
// included, falls through to AppendAsText.
void c_WzDbValue::AppendAsText_Exact(std::string& out) const
{
  switch (m_Type)
  {
  case e_DateTime:
  {
    std::string text;
    m_DateTime.ToString_DateDot_Exact(text);
    out += text;
    break;
  }
  case e_Double:
    WzNumberText::AppendDouble(out, m_Double);
    break;
  case e_Geometry:
  {
    std::string wkt;
    m_Geometry.GetText_Exact(wkt);
    out += wkt;
    break;
  }
  default:
    AppendAsText(out);
    break;
  }
}

// Mirrors the narrow overload; numbers are formatted as narrow ASCII and then widened, so both
// overloads produce the same digits.
void c_WzDbValue::AppendAsText(std::wstring& out) const
{
  switch (m_Type)
  {
  case e_Null:
    out += L"NULL";
    break;
  case e_DateTime:
  {
    std::wstring text;
    m_DateTime.ToString_DateDot(text);
    out += text;
    break;
  }
  case e_Double:
  {
    std::string text;
    WzCText::AppendFixed(text, m_Double, 2);
    AppendWide(out, text);
    break;
  }
  case e_Int64:
  {
    std::string text;
    WzCText::AppendInt(text, m_Int64, 0);
    AppendWide(out, text);
    break;
  }
  case e_StringU16:
  {
    unsigned int units = m_Buff.GetDataSize() / sizeof(wchar_t);
    if (units > 1)
      out.append(reinterpret_cast<const wchar_t*>(m_Buff.GetData()), units - 1);
    break;
  }
  case e_StringU8:
    if (m_Buff.GetDataSize() > 1)
      WzAppendUtf8AsWide(out, m_Buff.GetData(), m_Buff.GetDataSize() - 1);
    break;
  case e_Blob:
    AppendHex(out, reinterpret_cast<const unsigned char*>(m_Buff.GetData()), m_Buff.GetDataSize());
    break;
  case e_Geometry:
  {
    std::wstring wkt;
    m_Geometry.GetText(wkt);
    out += wkt;
    break;
  }
  default:
    break;
  }
}

// ---- parsing ----

template <typename t_Char>
bool c_WzDbValue::ParseHexBlob(const t_Char* text, size_t length)
{
  // The buffer is emptied before validation, so a rejected text leaves no bytes from an earlier
  // value.
  m_Buff.clear();
  // A lone last character pairs with the terminator, which is no digit.
  bool valid = length % 2 == 0 && length / 2 <= UINT_MAX;
  // The scan stops at the first character that is not a hexadecimal digit.
  for (size_t i = 0; valid && i < length; ++i)
    valid = HexNibble(text[i]) >= 0;
  if (!valid)
  {
    SetNull();
    return false;
  }
  // The buffer grows once to the byte count; a larger block is kept.
  char* bytes = m_Buff.SetSize(static_cast<unsigned int>(length / 2));
  // When the buffer cannot grow, false is returned and the type stays e_Blob instead of becoming
  // null.
  if (!bytes)
    return false;
  for (size_t i = 0; i < length; i += 2)
    bytes[i / 2] = static_cast<char>((HexNibble(text[i]) << 4) | HexNibble(text[i + 1]));
  return true;
}

bool c_WzDbValue::Parse(e_WzDbValueType type, const char* text)
{
  // The requested code is stored before any check, so a successful branch only has to fill its
  // slot; failing branches reset the code through SetNull.
  m_Type = type;
  if (!text)
  {
    SetNull();
    return false;
  }
  switch (type)
  {
  case e_DateTime:
    // A date-time that does not read falls through to the shared failure exit, so the value
    // becomes null; the wide overload differs.
    if (m_DateTime.FromString(text))
      return true;
    break;
  case e_Double:
  {
    double value;
    // '.' is the decimal separator and ',' the thousands separator, so "1,234.5" is expected to
    // give 1234.5.
    if (Poco::NumberParser::tryParseFloat(text, value, '.', ','))
    {
      m_Double = value;
      return true;
    }
    break;
  }
  case e_Int64:
  {
    long long value;
    if (wzdb_number::ParseInt64Grouped(text, value))
    {
      m_Int64 = value;
      return true;
    }
    break;
  }
  case e_StringU16:
  {
    std::wstring wide;
    WzAppendUtf8AsWide(wide, text, std::strlen(text));
    m_Buff.assign(wide);
    return true;
  }
  case e_StringU8:
    m_Buff.assign(text);
    return true;
  case e_Blob:
    // An empty narrow text fails and makes the value null, while the wide overload keeps an empty
    // e_Blob.
    if (*text)
      return ParseHexBlob(text, std::strlen(text));
    break;
  case e_Geometry:
    if (m_Geometry.ParseFromWkt(text))
      return true;
    // The geometry is reset to the empty one and the type stays e_Geometry, so no partly parsed
    // shape remains.
    m_Geometry.SetFgf(nullptr, 0);
    return false;
  default:
    // An unknown code becomes null and still reports success.
    SetNull();
    return true;
  }
  // Shared failure exit for every branch that breaks out of the switch.
  SetNull();
  return false;
}

bool c_WzDbValue::Parse(e_WzDbValueType type, const wchar_t* text)
{
  m_Type = type;
  if (!text)
  {
    SetNull();
    return false;
  }
  switch (type)
  {
  case e_DateTime:
    if (m_DateTime.FromString(text))
      return true;
    // The date-time is cleared but the type stays e_DateTime, unlike the narrow overload, which
    // nulls the value.
    m_DateTime.Clear();
    return false;
  case e_Double:
  {
    // wcstod as in the C locale: a point is the decimal separator whatever
    // locale the process runs in.
    const wchar_t* start = SkipWideSpace(text);
    double value = 0;
    // The reader returns how many characters it consumed, and 0 means no number was found.
    const size_t used = WzCText::ReadDouble(start, value);
    // For example L" 2.5  " is accepted, while L"2.5x" and L"" are rejected.
    if (used && IsWholeWideNumber(text, start + used))
    {
      m_Double = value;
      return true;
    }
    break;
  }
  case e_Int64:
  {
    const wchar_t* start = SkipWideSpace(text);
    long long value = 0;
    bool overflow = false;
    // The reader reports overflow separately, so a too-large value is detected even when
    // characters were consumed.
    const size_t used = WzCText::ReadInt64(start, value, overflow);
    // A number beyond 64 bits is refused rather than clamped.
    if (used && !overflow && IsWholeWideNumber(text, start + used))
    {
      m_Int64 = value;
      return true;
    }
    break;
  }
  case e_StringU16:
    m_Buff.assign(text);
    return true;
  case e_StringU8:
  {
    std::string utf8;
    WzAppendWideAsUtf8(utf8, text, std::wcslen(text));
    m_Buff.assign(utf8);
    return true;
  }
  case e_Blob:
    if (*text)
      return ParseHexBlob(text, std::wcslen(text));
    // An empty wide text leaves an empty e_Blob and reports failure.
    m_Buff.clear();
    return false;
  case e_Geometry:
    if (m_Geometry.ParseFromWkt(text))
      return true;
    m_Geometry.SetFgf(nullptr, 0);
    return false;
  default:
    return true;  // the code stays, nothing is stored
  }
  // Shared failure exit for the number branches.
  SetNull();
  return false;
}

// ---- container ----

c_WzDbValueContainer::c_WzDbValueContainer() = default;

// m_Values starts empty, so the assignment below has no earlier values to replace.
c_WzDbValueContainer::c_WzDbValueContainer(const c_WzDbValueContainer& other)
{
  *this = other;
}

c_WzDbValueContainer& c_WzDbValueContainer::operator=(const c_WzDbValueContainer& other)
{
  wzdb_schema::AssignCopies(m_Values, other.m_Values);
  return *this;
}

c_WzDbValueContainer::~c_WzDbValueContainer()
{
  // Deletes every value the container still owns; values given back through RemoveValue are no
  // longer in the list and survive.
  Empty();
}

c_WzDbValue* c_WzDbValueContainer::Append(c_WzDbValue* value)
{
  // push_back can throw when the vector must grow; the value is deleted before rethrowing, so a
  // pointer passed to InsertValue is gone if the call throws.
  try
  {
    m_Values.push_back(value);
  }
  catch (...)
  {
    delete value;
    throw;
  }
  return value;
}

c_WzDbValue* c_WzDbValueContainer::NewValue(short int value)
{
  return Append(new c_WzDbValue(value));
}

c_WzDbValue* c_WzDbValueContainer::NewValue(int value)
{
  return Append(new c_WzDbValue(value));
}

c_WzDbValue* c_WzDbValueContainer::NewValue(long value)
{
  return Append(new c_WzDbValue(value));
}

c_WzDbValue* c_WzDbValueContainer::NewValue(long long value)
{
  return Append(new c_WzDbValue(value));
}

c_WzDbValue* c_WzDbValueContainer::NewValue(bool value)
{
  return Append(new c_WzDbValue(value));
}

c_WzDbValue* c_WzDbValueContainer::NewValue(unsigned char value)
{
  return Append(new c_WzDbValue(value));
}

c_WzDbValue* c_WzDbValueContainer::NewValue(float value)
{
  return Append(new c_WzDbValue(value));
}

c_WzDbValue* c_WzDbValueContainer::NewValue(double value)
{
  return Append(new c_WzDbValue(value));
}

c_WzDbValue* c_WzDbValueContainer::NewValue(const char* text)
{
  // The value is owned by the container before the setter runs, so nothing leaks if a later step
  // fails.
  c_WzDbValue* value = Append(new c_WzDbValue);
  value->SetStringU8(text);
  return value;
}

c_WzDbValue* c_WzDbValueContainer::NewValue(const wchar_t* text)
{
  c_WzDbValue* value = Append(new c_WzDbValue);
  value->SetStringU16(text);
  return value;
}

c_WzDbValue* c_WzDbValueContainer::NewValue(const c_WzDbDateTime* dateTime)
{
  c_WzDbValue* value = Append(new c_WzDbValue);
  value->SetDateTime(dateTime);
  return value;
}

c_WzDbValue* c_WzDbValueContainer::NewValue(const c_WzDbGeometry* geometry)
{
  c_WzDbValue* value = Append(new c_WzDbValue);
  value->SetGeometry(geometry);
  return value;
}

c_WzDbValue* c_WzDbValueContainer::NewValueFgf(void* data, unsigned int length)
{
  c_WzDbValue* value = Append(new c_WzDbValue);
  // Lengths above INT_MAX become -1, which SetGeometry treats as no bytes: a length of 3000000000
  // gives an empty geometry.
  value->SetGeometry(data, length > static_cast<unsigned int>(INT_MAX) ? -1 : static_cast<int>(length));
  return value;
}

c_WzDbValue* c_WzDbValueContainer::NewValueBlob(void* data, unsigned int length)
{
  c_WzDbValue* value = Append(new c_WzDbValue);
  value->SetBlob(data, length);
  return value;
}

void c_WzDbValueContainer::InsertValue(c_WzDbValue* value)
{
  // A null pointer is ignored, so the container never holds a null entry.
  if (value)
    Append(value);
}

bool c_WzDbValueContainer::RemoveValue(c_WzDbValue* value)
{
  // Linear search by pointer identity; the entry is removed without deleting it, so the caller
  // owns the value afterwards.
  for (auto it = m_Values.begin(); it != m_Values.end(); ++it)
  {
    if (*it == value)
    {
      m_Values.erase(it);
      return true;
    }
  }
  return false;
}

void c_WzDbValueContainer::Empty()
{
  wzdb_schema::DeleteAll(m_Values);
}
