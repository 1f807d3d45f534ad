// Escaping of text written into XML character data.
#include "internal/WzXmlText.h"

#include <wzdb/platform/WzUnicode.h>

namespace wzdb_xml
{
namespace
{
const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

void AppendAsciiChar(std::string& out, unsigned int c)
{
  switch (c)
  {
  case '&': out += "&amp;"; return;
  case '<': out += "&lt;"; return;
  case '>': out += "&gt;"; return;
  case '\r': out += "&#13;"; return;
  case '\t':
  case '\n': out += static_cast<char>(c); return;
  default:
    if (c < 0x20)
      out += kReplacement;  // no XML 1.0 form exists for the other C0 controls
    else
      out += static_cast<char>(c);
  }
}
}  // namespace

void AppendEscaped(std::string& out, const char* text, size_t length)
{
  if (!text)
    return;
  size_t i = 0;
  for (; i < length; ++i)
  {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80)
      break;
    AppendAsciiChar(out, c);
  }
  if (i == length)
    return;

  // The rest goes through the wide form, which replaces ill-formed UTF-8.
  std::wstring wide;
  WzAppendUtf8AsWide(wide, text + i, length - i);
  for (wchar_t w : wide)
  {
    if (static_cast<unsigned int>(w) < 0x80)
      AppendAsciiChar(out, static_cast<unsigned int>(w));
    else if (w == 0xFFFE || w == 0xFFFF)
      out += kReplacement;
    else
      WzAppendWideAsUtf8(out, &w, 1);
  }
}
}  // namespace wzdb_xml
