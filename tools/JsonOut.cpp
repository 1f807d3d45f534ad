/*
 * Writes JSON string and number tokens onto a std::string. Strings are decoded from UTF-8 to wide
 * text, escaped character by character and encoded back. Numbers go through the project's double
 * formatting, with non-finite values written as null.
 */
#include "JsonOut.h"

#include <wzdb/platform/WzNumberText.h>
#include <wzdb/platform/WzUnicode.h>

#include <cmath>
#include <cstdio>

void AppendJsonString(std::string& out, const char* text, size_t length)
{
  // Through wide text and back: ill-formed sequences become U+FFFD.
  std::wstring wide;
  WzAppendUtf8AsWide(wide, text, length);
  out += '"';
  for (wchar_t c : wide)
  {
    switch (c)
    {
      case L'"':
        out += "\\\"";
        break;
      case L'\\':
        out += "\\\\";
        break;
      case L'\n':
        out += "\\n";
        break;
      case L'\r':
        out += "\\r";
        break;
      case L'\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20)
        {
          char escape[8];
          std::snprintf(escape, sizeof(escape), "\\u%04x", static_cast<unsigned>(c));
          out += escape;
        }
        else if (c < 0x80)
          out += static_cast<char>(c);
        else
          WzAppendWideAsUtf8(out, &c, 1);
    }
  }
  out += '"';
}

void AppendJsonString(std::string& out, const std::string& text)
{
  AppendJsonString(out, text.data(), text.size());
}

void AppendJsonNumber(std::string& out, double value)
{
  if (!std::isfinite(value))
    out += "null";
  else
    WzNumberText::AppendDouble(out, value);
}
