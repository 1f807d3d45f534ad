// Static conversions between UTF-8 and the platform's wide strings (wchar_t,
// UTF-32 here) for the value model.
#pragma once

#include <wzdb/platform/WzExport.h>

#include <string>

// Every call appends to its output and never clears it first. The input is
// read up to its first NUL (a null pointer appends nothing). Ill-formed input
// becomes U+FFFD; a UTF-16 surrogate pair in wide input is joined.
class WZDB_API c_UnicodeConverter
{
public:
  static void toUTF16(const char* utf8, std::wstring& out);
  static void toUTF16(const std::string& utf8, std::wstring& out);
  static void toUTF8(const wchar_t* wide, std::string& out);
  static void toUTF8(const std::wstring& wide, std::string& out);
};
