// The C run-time's number texts of the C locale, on std::to_chars and
// std::from_chars.
#include "internal/WzCText.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace WzCText
{
namespace
{
template <typename t_Char>
bool IsDigit(t_Char c)
{
  // Comparing with ASCII codes works alike for char, wchar_t and the long codes that c_Input
  // returns.
  return c >= '0' && c <= '9';
}

template <typename t_Char>
bool IsHexDigit(t_Char c)
{
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// ASCII letters to lower case; every other character unchanged.
template <typename t_Char>
long Lower(t_Char c)
{
  // Widening to long lets char, wchar_t and c_Input's long codes be compared the same way; a
  // negative char stays negative and never matches a letter.
  long v = static_cast<long>(c);
  return v >= 'A' && v <= 'Z' ? v - 'A' + 'a' : v;
}

// Whether `text` starts with the lower-case ASCII `word`, letters in any case.
template <typename t_Char>
bool StartsWithWord(const t_Char* text, const char* word)
{
  // The loop stops at the end of `word`, so `text` needs only as many characters as `word`; a
  // shorter text fails on its NUL, which equals no letter.
  for (; *word; ++word, ++text)
    if (Lower(*text) != *word)
      return false;
  return true;
}

void AppendNonFinite(std::string& out, double value)
{
  // A NaN whose sign bit is set is written "-nan", as printf writes it in the C locale.
  if (std::signbit(value))
    out += '-';
  out += std::isnan(value) ? "nan" : "inf";
}

// A decimal or binary exponent as written, saturated far beyond any double.
template <typename t_Char>
const t_Char* ReadExponentDigits(const t_Char* p, long& exponent)
{
  bool negative = false;
  if (*p == '+' || *p == '-')
    negative = *p++ == '-';
  long value = 0;
  // Once the value reaches 100000000, further digits are still consumed but no longer added, so
  // the long stays below 1e9: "e1234567890123" gives 123456789.
  for (; IsDigit(*p); ++p)
    if (value < 100000000)
      value = value * 10 + (*p - '0');
  exponent = negative ? -value : value;
  return p;
}

// strtod's grammar from `text` (no blanks); the number converted by
// from_chars<t_Value>. See ReadDouble.
template <typename t_Value, typename t_Char>
size_t ReadNumber(const t_Char* text, t_Value& out)
{
  const t_Char* p = text;
  bool negative = false;
  // The sign is read here and applied by multiplying, so the digits handed to from_chars never
  // carry one.
  if (*p == '+' || *p == '-')
    negative = *p++ == '-';
  const t_Value sign = negative ? t_Value(-1) : t_Value(1);

  if (StartsWithWord(p, "inf"))
  {
    // "infinity" is taken whole only when all eight letters are there; "infin" uses just three
    // characters.
    p += StartsWithWord(p, "infinity") ? 8 : 3;
    out = sign * std::numeric_limits<t_Value>::infinity();
    return static_cast<size_t>(p - text);
  }
  if (StartsWithWord(p, "nan"))
  {
    p += 3;
    // A parenthesised run of letters, digits and underscores belongs to the NaN only when its ')'
    // is present; otherwise only "nan" is used.
    if (*p == '(')
    {
      const t_Char* q = p + 1;
      while (IsDigit(*q) || (Lower(*q) >= 'a' && Lower(*q) <= 'z') || *q == '_')
        ++q;
      if (*q == ')')
        p = q + 1;
    }
    // copysign sets the sign bit directly, which multiplying a NaN by -1 need not do.
    out = std::copysign(std::numeric_limits<t_Value>::quiet_NaN(), sign);
    return static_cast<size_t>(p - text);
  }

  // The digits (and point) of the mantissa, then the exponent, copied as
  // ASCII for from_chars.
  const bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
  // from_chars in hex format takes no "0x" prefix, so the mantissa starts after it.
  const t_Char* m = hex ? p + 2 : p;
  std::string digits;
  bool anyDigit = false, point = false;
  long leadingPosition = 0;  // digits before the point, less leading zeros
  bool seenNonZero = false;
  long zerosAfterPoint = 0;  // zeros between the point and the first non-zero digit
  // Only the first point is taken; a second one ends the mantissa. For "0.0025e3" the loop copies
  // "0.0025" with leadingPosition 0 and zerosAfterPoint 2.
  for (;; ++m)
  {
    if (hex ? IsHexDigit(*m) : IsDigit(*m))
    {
      anyDigit = true;
      if (*m != '0')
        seenNonZero = true;
      if (!point && seenNonZero)
        ++leadingPosition;
      if (point && !seenNonZero)
        ++zerosAfterPoint;
      digits += static_cast<char>(*m);
    }
    else if (*m == '.' && !point)
    {
      point = true;
      digits += '.';
    }
    else
      break;
  }
  if (!anyDigit)
  {
    // A lone point, or no digit at all, reads nothing and returns 0.
    if (!hex)
      return 0;
    // "0x" without digits: the 0 alone is the number.
    out = sign * t_Value(0);
    return static_cast<size_t>(p + 1 - text);
  }
  long exponent = 0;
  const char mark = hex ? 'p' : 'e';
  // The exponent mark counts only when a digit follows it, after an optional sign; for "2e+" the
  // number is "2" and one character is used.
  if (Lower(*m) == mark)
  {
    const t_Char* e = m + 1;
    if (*e == '+' || *e == '-')
      ++e;
    if (IsDigit(*e))
    {
      m = ReadExponentDigits(m + 1, exponent);
      digits += mark;
      // The saturated exponent is written back in decimal, which from_chars also expects after the
      // 'p' of a hex number.
      digits += std::to_string(exponent);
    }
  }
  const size_t used = static_cast<size_t>(m - text);

  t_Value value = 0;
  const std::from_chars_result r =
      std::from_chars(digits.data(), digits.data() + digits.size(), value,
                      hex ? std::chars_format::hex : std::chars_format::general);
  // from_chars leaves `value` unchanged on this error. "1e400" has leadingPosition 1, so magnitude
  // 401 gives infinity; "0.001e-400" has zerosAfterPoint 2, so magnitude -402 gives 0. A hex digit
  // stands for four bits, hence scale 4.
  if (r.ec == std::errc::result_out_of_range)
  {
    // Too large or too small: which one follows from where the first
    // significant digit stands.
    const long scale = hex ? 4 : 1;
    const long magnitude = leadingPosition > 0 ? scale * leadingPosition + exponent
                                               : exponent - scale * zerosAfterPoint;
    value = magnitude > 0 ? std::numeric_limits<t_Value>::infinity() : t_Value(0);
  }
  else if (r.ec != std::errc())
    return 0;
  // Underflow to zero keeps the sign: "-1e-400" gives -0.
  out = sign * value;
  return used;
}

template <typename t_Char>
size_t ReadInteger(const t_Char* text, long long& out, bool& overflow)
{
  const t_Char* p = text;
  bool negative = false;
  if (*p == '+' || *p == '-')
    negative = *p++ == '-';
  if (!IsDigit(*p))
    return 0;
  // A negative text may reach LLONG_MAX + 1, the magnitude of LLONG_MIN.
  const unsigned long long limit =
      negative ? static_cast<unsigned long long>(LLONG_MAX) + 1 : LLONG_MAX;
  unsigned long long value = 0;
  overflow = false;
  for (; IsDigit(*p); ++p)
  {
    const unsigned digit = static_cast<unsigned>(*p - '0');
    // This is value * 10 + digit > limit, tested without overflowing: for a positive text,
    // 922337203685477580 followed by 7 still fits, but followed by 8 it overflows.
    if (overflow || value > (limit - digit) / 10)
      overflow = true;
    else
      value = value * 10 + digit;
  }
  // After an overflow every digit is still consumed, and the result saturates at LLONG_MIN or
  // LLONG_MAX.
  if (overflow)
    out = negative ? LLONG_MIN : LLONG_MAX;
  else if (negative)
    out = value == limit ? LLONG_MIN : -static_cast<long long>(value);
  else
    out = static_cast<long long>(value);
  return static_cast<size_t>(p - text);
}

// ---- scanning, after the C library's formatted input ----

const long kEnd = -1;  // the C library's EOF

// The characters of a NUL-terminated text, read one at a time with one step
// back, as the C library's scanner reads its stream.
template <typename t_Char>
class c_Input
{
public:
  explicit c_Input(const t_Char* text) : m_P(text) {}
  long Get()
  {
    if (!*m_P)
      return kEnd;
    // Code passes a char through unsigned char, so a byte above 0x7F gives a positive code and
    // never equals kEnd.
    return Code(*m_P++);
  }
  void Unget(long c)
  {
    // At the end, Get did not advance, so ungetting kEnd must not step back.
    if (c != kEnd)
      --m_P;
  }
  void SkipSpace()
  {
    while (*m_P && IsSpace(*m_P))
      ++m_P;
  }
  bool AtEnd() const { return !*m_P; }

private:
  static long Code(char c) { return static_cast<unsigned char>(c); }
  static long Code(wchar_t c) { return static_cast<long>(c); }
  const t_Char* m_P;
};

enum e_Outcome
{
  e_Stored,
  e_Mismatch,  // a conversion that read no number: scanning stops
  e_Ended      // the text ended before the conversion read anything
};

template <typename t_Char>
e_Outcome ScanInt(c_Input<t_Char>& in, int width, int& out)
{
  // ScanText has already skipped blanks. The width counts the sign, and a sign with no digit after
  // it gives ReadInteger nothing, so it is a mismatch with the sign left consumed.
  long c = in.Get();
  if (c == kEnd)
    return e_Ended;
  std::string buffer;
  if (c == '-' || c == '+')
  {
    buffer += static_cast<char>(c);
    if (width > 0)
      --width;
    c = in.Get();
  }
  while (c != kEnd && width != 0 && IsDigit(c))
  {
    buffer += static_cast<char>(c);
    if (width > 0)
      --width;
    c = in.Get();
  }
  // The first character not taken goes back for the next directive.
  in.Unget(c);
  long long value = 0;
  bool overflow = false;
  if (ReadInteger(buffer.c_str(), value, overflow) == 0)
    return e_Mismatch;
  // %d stores the long the C library read, cut to an int.
  const long asLong = overflow ? (value < 0 ? LONG_MIN : LONG_MAX) : static_cast<long>(value);
  // Going through unsigned types cuts the long to the low bits of an int: 4294967297 stores 1, and
  // an overflowing text saturated to LONG_MAX stores -1.
  out = static_cast<int>(static_cast<unsigned int>(static_cast<unsigned long>(asLong)));
  return e_Stored;
}

// The characters of one floating-point conversion, gathered as the C
// library gathers them before it converts them with strtod.
template <typename t_Char>
e_Outcome GatherFloat(c_Input<t_Char>& in, int width, std::string& buffer, bool& negative)
{
  // Each character taken counts the width down; a width of -1 means no limit and never reaches 0.
  // The sign is not put into `buffer`, and ScanFloat applies `negative` after converting.
  long c = in.Get();
  if (width > 0)
    --width;
  if (c == kEnd)
    return e_Ended;
  negative = false;
  if (c == '-' || c == '+')
  {
    negative = c == '-';
    // A sign that fills the whole width, or ends the text, is a mismatch.
    if (width == 0 || (c = in.Get()) == kEnd)
      return e_Mismatch;
    if (width > 0)
      --width;
  }
  // Reads the next character, which must be `expected` (any case).
  auto take = [&](char expected) {
    if (width == 0 || (c = in.Get()) == kEnd || Lower(c) != expected)
      return false;
    if (width > 0)
      --width;
    buffer += static_cast<char>(c);
    return true;
  };
  // The NaN must be complete, and no parenthesised part is gathered after it.
  if (Lower(c) == 'n')
  {
    buffer += static_cast<char>(c);
    return take('a') && take('n') ? e_Stored : e_Mismatch;
  }
  if (Lower(c) == 'i')
  {
    buffer += static_cast<char>(c);
    if (!take('n') || !take('f'))
      return e_Mismatch;
    // After "inf", a next character other than 'i' is put back and "inf" alone is the number; a
    // width that runs out after "inf" also stops here.
    if (width != 0 && (c = in.Get()) != kEnd)
    {
      if (Lower(c) != 'i')
      {
        in.Unget(c);
        return e_Stored;
      }
      if (width > 0)
        --width;
      buffer += static_cast<char>(c);
      // Once "infi" is read, the rest of "infinity" must follow.
      return take('n') && take('i') && take('t') && take('y') ? e_Stored : e_Mismatch;
    }
    return e_Stored;
  }

  bool gotDigit = false, gotDot = false, gotExponent = false, hex = false;
  char exponentMark = 'e';
  // A leading 0 counts as a digit unless an 'x' follows it, so "0x" alone, or "0xp", is refused
  // below.
  if (width != 0 && c == '0')
  {
    buffer += '0';
    c = in.Get();
    if (width > 0)
      --width;
    if (width != 0 && Lower(c) == 'x')
    {
      buffer += static_cast<char>(c);
      hex = true;
      exponentMark = 'p';
      c = in.Get();
      if (width > 0)
        --width;
    }
    else
      gotDigit = true;
  }
  for (;;)
  {
    // Hex digits count only before the exponent, whose digits are decimal.
    if (IsDigit(c) || (!gotExponent && hex && IsHexDigit(c)))
    {
      buffer += static_cast<char>(c);
      gotDigit = true;
    }
    else if (gotExponent && buffer.back() == exponentMark && (c == '-' || c == '+'))
      buffer += static_cast<char>(c);
    else if (gotDigit && !gotExponent && Lower(c) == exponentMark)
    {
      buffer += exponentMark;
      // The mark needs a digit before it. Setting gotDot as well makes a point after the exponent
      // end the number: "1.5e+3.2" gathers "1.5e+3".
      gotExponent = gotDot = true;
    }
    else if (!gotDot && c == '.')
    {
      buffer += '.';
      gotDot = true;
    }
    else
    {
      in.Unget(c);
      break;
    }
    // Gathering stops when the width is used up or the text ends, with nothing to put back.
    if (width == 0 || (c = in.Get()) == kEnd)
      break;
    if (width > 0)
      --width;
  }
  // Nothing, or only the "0x" of a hexadecimal number.
  if (buffer.empty() || (hex && buffer.size() == 2))
    return e_Mismatch;
  return e_Stored;
}

template <typename t_Char>
e_Outcome ScanFloat(c_Input<t_Char>& in, int width, const s_ScanTarget& target)
{
  std::string buffer;
  bool negative = false;
  e_Outcome outcome = GatherFloat(in, width, buffer, negative);
  if (outcome != e_Stored)
    return outcome;
  // The target's kind, already checked by LayoutMatches, picks the float or the double conversion;
  // applying the sign afterwards makes "-0" store -0.
  if (target.kind == s_ScanTarget::e_Float)
  {
    float value = 0;
    if (ReadNumber(buffer.c_str(), value) == 0)
      return e_Mismatch;
    *static_cast<float*>(target.target) = negative ? -value : value;
  }
  else
  {
    double value = 0;
    if (ReadNumber(buffer.c_str(), value) == 0)
      return e_Mismatch;
    *static_cast<double*>(target.target) = negative ? -value : value;
  }
  return e_Stored;
}

// The conversions of `layout` in order: their kinds, checked against the
// targets before anything is read.
bool LayoutMatches(const char* layout, const s_ScanTarget* targets, size_t count)
{
  size_t n = 0;
  for (const char* f = layout; *f; ++f)
  {
    if (*f != '%')
      continue;
    ++f;
    // Width digits are skipped. Only %d, %f, %g, %lf and %lg are known, and any other conversion,
    // "%%" included, refuses the whole layout.
    while (IsDigit(*f))
      ++f;
    bool isLong = false;
    if (*f == 'l')
    {
      isLong = true;
      ++f;
    }
    s_ScanTarget::e_Kind kind;
    if (*f == 'd' && !isLong)
      kind = s_ScanTarget::e_Int;
    else if (*f == 'g' || *f == 'f')
      kind = isLong ? s_ScanTarget::e_Double : s_ScanTarget::e_Float;
    else
      return false;
    // Each conversion needs a non-null target of its own kind, and the counts must match exactly,
    // so ScanText can index `targets` without a bound check.
    if (n >= count || targets[n].kind != kind || !targets[n].target)
      return false;
    ++n;
  }
  return n == count;
}

template <typename t_Char>
int ScanText(const t_Char* text, const char* layout, const s_ScanTarget* targets, size_t count)
{
  // A null text, a null layout or a refused layout returns 0 before any character is read.
  if (!text || !layout || !LayoutMatches(layout, targets, count))
    return 0;
  c_Input<t_Char> in(text);
  int done = 0;
  size_t next = 0;
  bool skipSpace = false;
  // As with scanf, text that ends before the first conversion is stored gives -1; later, the count
  // stored so far.
  auto ended = [&done] { return done == 0 ? -1 : done; };
  for (const char* f = layout; *f;)
  {
    // A blank in the layout only allows blanks before the next literal; conversions skip blanks on
    // their own.
    if (IsSpace(*f))
    {
      skipSpace = true;
      ++f;
      continue;
    }
    if (*f != '%')
    {
      long c = in.Get();
      if (c == kEnd)
        return ended();
      if (skipSpace)
      {
        while (IsSpace(c))
          if ((c = in.Get()) == kEnd)
            return ended();
        skipSpace = false;
      }
      // A literal that differs from the text stops scanning with the count so far, and the
      // differing character stays consumed.
      if (c != static_cast<unsigned char>(*f))
        return done;
      ++f;
      continue;
    }
    ++f;
    int width = 0;
    // The width stops growing once it passes 100000, so a long run of digits cannot overflow the
    // int.
    for (; IsDigit(*f); ++f)
      if (width < 100000)
        width = width * 10 + (*f - '0');
    // A missing width, or 0, becomes -1, meaning no limit in ScanInt and GatherFloat.
    if (width == 0)
      width = -1;
    // LayoutMatches has already paired the 'l' with a double target, so here it is only skipped.
    if (*f == 'l')
      ++f;
    const char conversion = *f++;
    in.SkipSpace();
    skipSpace = false;
    const s_ScanTarget& target = targets[next++];
    // Only 'd' scans an int; 'f' and 'g' both go to ScanFloat, which follows the target's kind.
    e_Outcome outcome = conversion == 'd'
                            ? ScanInt(in, width, *static_cast<int*>(target.target))
                            : ScanFloat(in, width, target);
    if (outcome == e_Ended)
      return ended();
    if (outcome == e_Mismatch)
      return done;
    ++done;
  }
  return done;
}
}  // namespace

void AppendFixed(std::string& out, double value, int decimals)
{
  if (!std::isfinite(value))
  {
    AppendNonFinite(out, value);
    return;
  }
  // Negative decimals count as 0. There is no upper limit, because the buffer grows with the
  // number of decimals.
  if (decimals < 0)
    decimals = 0;
  // At most 309 digits before the point, the sign and the point itself.
  std::string buffer(static_cast<size_t>(decimals) + 320, '\0');
  // If to_chars fails, nothing is appended.
  const std::to_chars_result r = std::to_chars(&buffer[0], &buffer[0] + buffer.size(), value,
                                               std::chars_format::fixed, decimals);
  if (r.ec == std::errc())
    out.append(&buffer[0], r.ptr);
}

void AppendGeneral(std::string& out, double value, int width)
{
  char buffer[64];
  size_t length;
  bool finite = std::isfinite(value);
  if (finite)
  {
    // Precision 6 in general format matches printf's "%g": 1234567 gives "1.23457e+06".
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    length = static_cast<size_t>(r.ptr - buffer);
  }
  else
  {
    std::string text;
    AppendNonFinite(text, value);
    std::memcpy(buffer, text.data(), text.size());
    length = text.size();
  }
  // The width counts the whole text, sign included. A finite number is padded with zeros after its
  // sign ("-1.5" at width 6 gives "-001.5"); "inf" and "nan" get leading spaces.
  const size_t pad = width > 0 && static_cast<size_t>(width) > length
                         ? static_cast<size_t>(width) - length
                         : 0;
  if (!finite)
  {
    out.append(pad, ' ');
    out.append(buffer, length);
    return;
  }
  size_t signLength = buffer[0] == '-' ? 1 : 0;
  out.append(buffer, signLength);
  out.append(pad, '0');
  out.append(buffer + signLength, length - signLength);
}

void AppendInt(std::string& out, long long value, int width)
{
  char buffer[24];
  // The magnitude is taken in unsigned arithmetic, so LLONG_MIN, whose negation overflows, still
  // gives its digits.
  const unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
  const size_t digits = static_cast<size_t>(r.ptr - buffer);
  const size_t length = digits + (value < 0 ? 1 : 0);
  if (value < 0)
    out += '-';
  // The width includes the sign and the zeros go after it: -42 at width 5 gives "-0042".
  if (width > 0 && static_cast<size_t>(width) > length)
    out.append(static_cast<size_t>(width) - length, '0');
  out.append(buffer, digits);
}

size_t ReadDouble(const char* text, double& out)
{
  // A null text reads nothing and returns 0, as text without a number does.
  return text ? ReadNumber(text, out) : 0;
}

size_t ReadDouble(const wchar_t* text, double& out)
{
  return text ? ReadNumber(text, out) : 0;
}

size_t ReadFloat(const char* text, float& out)
{
  return text ? ReadNumber(text, out) : 0;
}

size_t ReadInt64(const char* text, long long& out, bool& overflow)
{
  // `overflow` is cleared even when the text is null.
  overflow = false;
  return text ? ReadInteger(text, out, overflow) : 0;
}

size_t ReadInt64(const wchar_t* text, long long& out, bool& overflow)
{
  overflow = false;
  return text ? ReadInteger(text, out, overflow) : 0;
}

int Scan(const char* text, const char* layout, const s_ScanTarget* targets, size_t count)
{
  return ScanText(text, layout, targets, count);
}

int Scan(const wchar_t* text, const char* layout, const s_ScanTarget* targets, size_t count)
{
  return ScanText(text, layout, targets, count);
}
}  // namespace WzCText
