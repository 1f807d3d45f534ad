/*
 * Checks UTF-8 by the well-formed-sequence rules. Utf8SequenceAt measures one sequence,
 * IsWellFormedUtf8 walks the text and stops at the first bad one, and Utf8Repaired copies good
 * sequences while putting U+FFFD in place of each bad byte.
 */
#include "Utf8Text.h"

namespace WzServe
{
// `pos` must be below text.size(). Lead bytes 0x80 to 0xC1 and above 0xF4 fall through to 0.
size_t Utf8SequenceAt(std::string_view text, size_t pos)
{
  const size_t left = text.size() - pos;
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[pos + k]); };
  auto tail = [&](size_t k) { return (byte(k) & 0xC0) == 0x80; };
  unsigned char c = byte(0);
  if (c < 0x80)
    return 1;
  if (c >= 0xC2 && c <= 0xDF)
    return left >= 2 && tail(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF)
  {
    if (left < 3 || !tail(1) || !tail(2))
      return 0;
    if (c == 0xE0 && byte(1) < 0xA0)
      return 0;  // overlong
    if (c == 0xED && byte(1) >= 0xA0)
      return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4)
  {
    if (left < 4 || !tail(1) || !tail(2) || !tail(3))
      return 0;
    if (c == 0xF0 && byte(1) < 0x90)
      return 0;  // overlong
    if (c == 0xF4 && byte(1) >= 0x90)
      return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

bool IsWellFormedUtf8(std::string_view text)
{
  for (size_t i = 0; i < text.size();)
  {
    size_t n = Utf8SequenceAt(text, i);
    if (n == 0)
      return false;
    i += n;
  }
  return true;
}

std::string Utf8Repaired(std::string_view text)
{
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();)
  {
    size_t n = Utf8SequenceAt(text, i);
    if (n == 0)
    {
      out += "\xEF\xBF\xBD";
      // Because this advances one byte, a truncated E2 82 yields two replacements.
      ++i;
    }
    else
    {
      out.append(text.data() + i, n);
      i += n;
    }
  }
  return out;
}
}  // namespace WzServe
