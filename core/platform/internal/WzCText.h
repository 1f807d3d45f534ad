// Number texts in the exact forms of the C run-time's printf and scanf
// families as they behave in the C locale, written without calling them, so
// that no process locale (setlocale, std::locale::global) reaches the
// library's number texts. Narrow texts are bytes, wide texts wchar_t code
// points; only ASCII characters ever take part in a number.
#pragma once

#include <wzdb/platform/WzExport.h>

#include <cstddef>
#include <string>

namespace WzCText
{
// White space as the C locale classifies it: blank, tab, line feed, vertical
// tab, form feed and carriage return.
template <typename t_Char>
inline bool IsSpace(t_Char c)
{
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// printf("%.*f", decimals, value): NaN as "nan" or "-nan" (the sign bit
// shows, as the C library prints it), infinities as "inf" and "-inf".
// `decimals` below 0 counts as 0.
WZDB_API void AppendFixed(std::string& out, double value, int decimals);

// printf("%0*g", width, value): six significant digits, trailing zeros
// dropped, exponent form outside 1e-4 .. 1e6, zero padding after the sign up
// to `width` characters (NaN and infinities are padded with blanks).
WZDB_API void AppendGeneral(std::string& out, double value, int width);

// printf("%0*lld", width, value).
WZDB_API void AppendInt(std::string& out, long long value, int width);

// strtod / wcstod in the C locale, from `text` on without skipping blanks:
// the longest number there (an optional sign, then decimal digits with an
// optional point and exponent, "0x" hexadecimal digits with an optional
// point and "p" exponent, "inf", "infinity", "nan" or "nan(chars)", letters
// in any case). Returns the count of characters read, 0 when no number starts
// there (`out` unchanged then). A value beyond the range becomes infinite, one
// below it 0 (or the nearest subnormal), as strtod gives them. `text` ends at
// its first NUL.
WZDB_API size_t ReadDouble(const char* text, double& out);
WZDB_API size_t ReadDouble(const wchar_t* text, double& out);
// The same rounded once to the nearest float (strtof / wcstof).
WZDB_API size_t ReadFloat(const char* text, float& out);

// strtoll / wcstoll in base 10 from `text` on without skipping blanks: an
// optional sign and decimal digits. Returns the count of characters read, 0
// when there is no digit. Beyond 64 bits `overflow` is set and `out` holds the
// nearest limit, as strtoll gives it.
WZDB_API size_t ReadInt64(const char* text, long long& out, bool& overflow);
WZDB_API size_t ReadInt64(const wchar_t* text, long long& out, bool& overflow);

// One conversion target of Scan.
struct s_ScanTarget
{
  enum e_Kind
  {
    e_Int,    // %<w>d  into an int
    e_Float,  // %<w>g or %<w>f  into a float
    e_Double  // %<w>lg or %<w>lf  into a double
  };
  e_Kind kind;
  void* target;
};

// sscanf / swscanf of `text` with `layout` as the C library reads it in the
// C locale. The layout holds conversions %d, %g, %f, %lg, %lf (each with an
// optional maximum width), white space (matching any run of white space,
// none included) and other characters (matching themselves). Conversions
// skip leading white space. Answers the count of conversions stored, or -1
// when the text ended before the first one; the targets of the conversions
// not reached keep their values. `targets` must match the layout's
// conversions in number and kind (otherwise 0 and nothing stored).
WZDB_API int Scan(const char* text, const char* layout, const s_ScanTarget* targets,
                  size_t count);
WZDB_API int Scan(const wchar_t* text, const char* layout, const s_ScanTarget* targets,
                  size_t count);

namespace detail
{
inline s_ScanTarget Target(int* p) { return {s_ScanTarget::e_Int, p}; }
inline s_ScanTarget Target(float* p) { return {s_ScanTarget::e_Float, p}; }
inline s_ScanTarget Target(double* p) { return {s_ScanTarget::e_Double, p}; }
}  // namespace detail

// Scan with the targets given as pointers, as to sscanf.
template <typename t_Char, typename... t_Targets>
int Scan(const t_Char* text, const char* layout, t_Targets*... targets)
{
  const s_ScanTarget list[] = {detail::Target(targets)...};
  return Scan(text, layout, list, sizeof...(t_Targets));
}
}  // namespace WzCText
