// c_UnicodeConverter on the platform layer's UTF-8 <-> wide conversion.
#include <wzdb/exchange/c_UnicodeConverter.h>
#include <wzdb/platform/WzUnicode.h>

#include <cstring>
#include <cwchar>

// Appends the conversion of the text up to its first NUL; a null pointer leaves out untouched.
void c_UnicodeConverter::toUTF16(const char* utf8, std::wstring& out)
{
  if (utf8)
    WzAppendUtf8AsWide(out, utf8, std::strlen(utf8));
}

void c_UnicodeConverter::toUTF16(const std::string& utf8, std::wstring& out)
{
  // Passes c_str, so an embedded NUL ends the input early.
  toUTF16(utf8.c_str(), out);
}

void c_UnicodeConverter::toUTF8(const wchar_t* wide, std::string& out)
{
  if (wide)
    WzAppendWideAsUtf8(out, wide, std::wcslen(wide));
}

void c_UnicodeConverter::toUTF8(const std::wstring& wide, std::string& out)
{
  // As with the UTF-8 overload, the input stops at its first NUL.
  toUTF8(wide.c_str(), out);
}
