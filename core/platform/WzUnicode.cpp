// UTF-8 <-> UTF-32 conversion with U+FFFD for every ill-formed subpart.
#include "WzUnicode.h"

#include <cstdint>
#include <cstring>
#include <cwchar>

namespace
{
const char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char b)
{
  return (b & 0xC0) == 0x80;
}

// Decodes one character at text[i] (i < length), advancing i past the maximal
// well-formed sequence or past the maximal ill-formed subpart.
char32_t DecodeOne(const unsigned char* text, size_t length, size_t& i)
{
  unsigned char b0 = text[i++];
  if (b0 < 0x80)
    return b0;

  int extra;
  char32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF)
  {
    extra = 1;
    cp = b0 & 0x1F;
  }
  else if (b0 >= 0xE0 && b0 <= 0xEF)
  {
    extra = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0)
      lo = 0xA0;  // no overlongs
    else if (b0 == 0xED)
      hi = 0x9F;  // no surrogates
  }
  else if (b0 >= 0xF0 && b0 <= 0xF4)
  {
    extra = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0)
      lo = 0x90;  // no overlongs
    else if (b0 == 0xF4)
      hi = 0x8F;  // nothing above U+10FFFF
  }
  else
  {
    return kReplacement;  // continuation byte, C0, C1 or F5..FF
  }

  for (int k = 0; k < extra; ++k)
  {
    if (i >= length)
      return kReplacement;
    unsigned char b = text[i];
    if (k == 0 ? (b < lo || b > hi) : !IsContinuation(b))
      return kReplacement;  // the offending byte starts the next character
    cp = (cp << 6) | (b & 0x3F);
    ++i;
  }
  return cp;
}

void EncodeOne(std::string& out, char32_t cp)
{
  if (cp < 0x80)
  {
    out.push_back(static_cast<char>(cp));
  }
  else if (cp < 0x800)
  {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  else if (cp < 0x10000)
  {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  else
  {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}
}  // namespace

void WzAppendUtf8AsWide(std::wstring& out, const char* text, size_t length)
{
  if (!text)
    return;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  out.reserve(out.size() + length);
  size_t i = 0;
  while (i < length)
  {
    // Fast path for runs of ASCII.
    if (bytes[i] < 0x80)
    {
      out.push_back(static_cast<wchar_t>(bytes[i++]));
      continue;
    }
    out.push_back(static_cast<wchar_t>(DecodeOne(bytes, length, i)));
  }
}

void WzAppendWideAsUtf8(std::string& out, const wchar_t* text, size_t length)
{
  if (!text)
    return;
  out.reserve(out.size() + length);
  for (size_t i = 0; i < length; ++i)
  {
    // wchar_t is signed on Linux: look at the unit as an unsigned 32-bit value.
    char32_t u = static_cast<char32_t>(static_cast<uint32_t>(text[i]));
    if (u < 0x80)
    {
      out.push_back(static_cast<char>(u));
      continue;
    }
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < length)
    {
      char32_t low = static_cast<char32_t>(static_cast<uint32_t>(text[i + 1]));
      if (low >= 0xDC00 && low <= 0xDFFF)
      {
        EncodeOne(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    if ((u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF)
      u = kReplacement;
    EncodeOne(out, u);
  }
}

std::wstring WzUtf8ToWide(const char* text)
{
  std::wstring out;
  if (text)
    WzAppendUtf8AsWide(out, text, std::strlen(text));
  return out;
}

std::wstring WzUtf8ToWide(const std::string& text)
{
  std::wstring out;
  WzAppendUtf8AsWide(out, text.data(), text.size());
  return out;
}

std::string WzWideToUtf8(const wchar_t* text)
{
  std::string out;
  if (text)
    WzAppendWideAsUtf8(out, text, std::wcslen(text));
  return out;
}

std::string WzWideToUtf8(const std::wstring& text)
{
  std::string out;
  WzAppendWideAsUtf8(out, text.data(), text.size());
  return out;
}
