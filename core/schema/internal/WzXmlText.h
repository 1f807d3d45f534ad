// Text written into XML character data: markup characters escaped and
// characters XML cannot carry replaced, so any byte string gives well-formed
// element content.
#pragma once

#include <cstddef>
#include <string>

namespace wzdb_xml
{
// Appends `length` bytes of UTF-8 text at `text` to `out` as XML character
// data: '&', '<' and '>' become entity references (quotes need none in element
// content and are copied), a carriage return becomes "&#13;" (so parsers do
// not fold it into a line feed), and whatever XML 1.0 cannot hold (C0 control
// characters other than tab, line feed and carriage return, U+FFFE, U+FFFF,
// ill-formed UTF-8) becomes U+FFFD. Any other text is copied unchanged.
void AppendEscaped(std::string& out, const char* text, size_t length);
inline void AppendEscaped(std::string& out, const std::string& text)
{
  AppendEscaped(out, text.data(), text.size());
}
}  // namespace wzdb_xml
