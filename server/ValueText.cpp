// Value texts read by the column's type.
#include "ValueText.h"

#include "DateTimeText.h"
#include "RequestError.h"

#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/platform/WzNumberText.h>

#include <cmath>

namespace WzServe
{
namespace
{
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Strips only space, tab, CR and LF from both ends, as a view without copying.
std::string_view Trimmed(std::string_view text)
{
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

int HexDigit(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// A short, printable excerpt of a bad text for a message.
std::string Excerpt(std::string_view text)
{
  // Keeps at most 40 bytes, shows control bytes below 0x20 as '?', and adds "..." when the text
  // was longer.
  std::string out;
  for (char c : text.substr(0, 40))
    out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  if (text.size() > 40)
    out += "...";
  return out;
}
}  // namespace

bool ReadInt64Text(std::string_view text, int64_t& out)
{
  text = Trimmed(text);
  // The integer form is tried first so large values keep every digit; only then is a decimal form
  // accepted. For example, "5.00" gives 5 while "5.5" fails the floor test. NaN also fails that
  // comparison, and infinities fail the range test.
  if (WzNumberText::ParseInt64(text.data(), text.data() + text.size(), out))
    return true;
  double value = 0;
  if (!WzNumberText::ParseDouble(text.data(), text.data() + text.size(), value))
    return false;
  // 2^63 as a double is out of range; -2^63 is in range.
  if (!(std::floor(value) == value) || value < -9223372036854775808.0 ||
      value >= 9223372036854775808.0)
    return false;
  out = static_cast<int64_t>(value);
  return true;
}

bool ReadDoubleText(std::string_view text, double& out)
{
  text = Trimmed(text);
  double value = 0;
  if (!WzNumberText::ParseDouble(text.data(), text.data() + text.size(), value) ||
      std::isnan(value))
    return false;
  out = value;
  return true;
}

bool ReadHexText(std::string_view text, std::string& out)
{
  text = Trimmed(text);
  // An odd digit count fails before decoding. On any failure `out` is left as it was, since the
  // bytes reach it only by the swap at the end. For example, "0aFF" gives bytes 0x0A and 0xFF.
  if (text.size() % 2 != 0)
    return false;
  std::string bytes;
  bytes.resize(text.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i)
  {
    int high = HexDigit(text[2 * i]), low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0)
      return false;
    bytes[i] = static_cast<char>(high * 16 + low);
  }
  out.swap(bytes);
  return true;
}

bool ReadWktText(std::string_view text, s_Value& out)
{
  text = Trimmed(text);
  // An embedded NUL is refused because the parser receives a C string and would stop there.
  if (text.empty() || text.find('\0') != std::string_view::npos)
    return false;
  // Each thread has its own parser and buffer, reused across calls, so request threads never share
  // them.
  thread_local c_Fgf fgf;
  thread_local std::string scratch;
  scratch.assign(text.data(), text.size());
  if (!fgf.ParseFromWkt(scratch.c_str()) || fgf.IsNull())
    return false;
  out.kind = s_Value::e_Geometry;
  out.bytes.assign(fgf.GetFgf_data(), static_cast<size_t>(fgf.GetFgf_count()));
  s_Box box;
  // The box is marked set only when an envelope exists and the geometry is not empty.
  box.set = fgf.GetEnvelope(box.minX, box.maxX, box.minY, box.maxY) && !fgf.IsEmpty();
  out.box = box;
  return true;
}

bool GeometryKindAllowed(const std::string& bytes, int geomTypes)
{
  // Bit 1 admits points, bit 2 lines and bit 4 polygons, and 0 admits every kind. With 3, a point
  // or a line passes, and a mixed collection passes only with all three bits.
  if (geomTypes == 0)
    return true;
  c_Fgf fgf;
  fgf.SetFgf(bytes.data(), static_cast<int>(bytes.size()));
  if ((geomTypes & 1) && fgf.IsPoint())
    return true;
  if ((geomTypes & 2) && fgf.IsLine())
    return true;
  if ((geomTypes & 4) && fgf.IsPolygon())
    return true;
  // A collection of mixed kinds fits a column that takes every kind.
  return fgf.IsMultiGeometry() && (geomTypes & 7) == 7;
}

void ReadValueText(const s_ColumnDef& column, std::string_view text, s_Value& out,
                   const std::string& where)
{
  // Builds the 400 message from the column, the `where` suffix and an excerpt of the raw text;
  // each case assigns `kind` only after its read succeeds.
  auto fail = [&](const char* what) {
    ThrowBadRequest("column \"" + column.name + "\"" + where + ": \"" + Excerpt(text) +
                    "\" is not " + what);
  };
  switch (column.type)
  {
  case e_TypeInt64:
    if (!ReadInt64Text(text, out.i))
      fail("an int64 value");
    out.kind = s_Value::e_Int64;
    break;
  case e_TypeDouble:
    if (!ReadDoubleText(text, out.d))
      fail("a double value");
    out.kind = s_Value::e_Double;
    break;
  case e_TypeTextU16:
  case e_TypeTextU8:
    // Text columns take the bytes as given, untrimmed and without a UTF-8 check here.
    out.kind = s_Value::e_Text;
    out.bytes.assign(text.data(), text.size());
    break;
  case e_TypeBlob:
    if (!ReadHexText(text, out.bytes))
      fail("hexadecimal blob text");
    out.kind = s_Value::e_Blob;
    break;
  case e_TypeDateTime:
    if (!ParseDateTimeText(text, out.dateTime))
      fail("a date-time (dd.mm.yyyy hh:mm:ss or yyyy-mm-dd hh:mm:ss, a date or a time)");
    out.kind = s_Value::e_DateTime;
    break;
  case e_TypeGeometry:
    // ReadWktText sets the kind, bytes and box itself, and the kind check then runs on the parsed
    // bytes.
    if (!ReadWktText(text, out))
      fail("WKT geometry text");
    if (!GeometryKindAllowed(out.bytes, column.geomTypes))
      ThrowBadRequest("column \"" + column.name + "\"" + where +
                      ": the geometry's kind does not suit the column");
    break;
  default:
    ThrowBadRequest("column \"" + column.name + "\" has a type without value texts");
  }
}
}  // namespace WzServe
