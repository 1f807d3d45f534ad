// Fuzzes the decoding of code page designation texts (code page files,
// "LDID/87", "8859-1", "windows-1252", ...).
#include <wzdb/exchange/c_WzCodePageConversion.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
bool InTable(const c_WzCodePageConversion::s_cp_desc* row, int cp)
{
  for (; row->codepage != 0; ++row)
    if (row->codepage == cp)
      return true;
  return false;
}

std::string WithCase(const std::string& text, bool upper)
{
  std::string out = text;
  for (char& c : out)
  {
    if (upper && c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    else if (!upper && c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string text(reinterpret_cast<const char*>(data), size);  // NUL-terminated copy
  int cp = c_WzCodePageConversion::ParseCodePageText(text.c_str());
  if (cp != -1 && cp <= 0)
    __builtin_trap();
  // A found code page comes from a table (the language drivers add 1000 and
  // 10006, both also reachable otherwise only through those rows).
  if (cp != -1 && !InTable(c_WzCodePageConversion::GetListSHP(), cp) &&
      !InTable(c_WzCodePageConversion::GetListWin(), cp) && cp != 1000 && cp != 10006)
    __builtin_trap();
  // Every rule ignores the letter case.
  if (c_WzCodePageConversion::ParseCodePageText(WithCase(text, true).c_str()) != cp ||
      c_WzCodePageConversion::ParseCodePageText(WithCase(text, false).c_str()) != cp)
    __builtin_trap();
  return 0;
}
