// Conversion between UTF-8 byte strings and the platform's wide strings
// (wchar_t, one UTF-32 unit per character on Linux).
//
// Both directions accept any input: ill-formed UTF-8 (stray continuation bytes,
// truncated or overlong sequences, encoded surrogates, values above U+10FFFF)
// gives U+FFFD for each maximal ill-formed subpart; wide units that are not
// Unicode scalar values give U+FFFD, except that a high surrogate followed by a
// low surrogate (text that came from UTF-16) is joined into one character.
// Surrogates are never produced.
#pragma once

#include "WzExport.h"

#include <cstddef>
#include <string>

// Appends the wide form of `length` bytes of UTF-8 at `text` to `out`.
WZDB_API void WzAppendUtf8AsWide(std::wstring& out, const char* text, size_t length);
// Appends the UTF-8 form of `length` wide units at `text` to `out`.
WZDB_API void WzAppendWideAsUtf8(std::string& out, const wchar_t* text, size_t length);

// The wide form of UTF-8 text; a null pointer gives an empty string.
WZDB_API std::wstring WzUtf8ToWide(const char* text);
WZDB_API std::wstring WzUtf8ToWide(const std::string& text);
// The UTF-8 form of wide text; a null pointer gives an empty string.
WZDB_API std::string WzWideToUtf8(const wchar_t* text);
WZDB_API std::string WzWideToUtf8(const std::wstring& text);
