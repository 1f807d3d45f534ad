// Number texts that never depend on the process locale: a host that called
// setlocale with a comma-decimal locale still reads and writes 1.5 as "1.5".
// Exchange and wire texts use AppendDouble, whose text reads back to the very
// same double; display texts use AppendFixed with the decimals they show.
#pragma once

#include <wzdb/platform/WzExport.h>

#include <cstdint>
#include <string>

namespace WzNumberText
{
// Appends the shortest decimal text that reads back to exactly `value`
// ("0.1", "3.14159", "1e+300", "-0"); NaN as "nan", infinities as "inf" and
// "-inf".
WZDB_API void AppendDouble(std::string& out, double value);
WZDB_API std::string FormatDouble(double value);

// Appends `value` with exactly `decimals` digits after the point (0 to 100),
// as printf's "%.*f" does in the C locale; NaN and infinities as above.
WZDB_API void AppendFixed(std::string& out, double value, int decimals);

// Reads a double from the whole of [first, last): an optional sign, digits
// with an optional point and exponent, or "inf"/"infinity"/"nan" in any
// case. No blanks, no hexadecimal, nothing left over. A value beyond the
// range of a double is refused (false) rather than turned into infinity.
// `out` is unchanged on failure.
WZDB_API bool ParseDouble(const char* first, const char* last, double& out);
WZDB_API bool ParseDouble(const std::string& text, double& out);

// Reads a signed 64-bit integer from the whole of [first, last): an optional
// sign and decimal digits, nothing left over; false on overflow.
WZDB_API bool ParseInt64(const char* first, const char* last, int64_t& out);
WZDB_API bool ParseInt64(const std::string& text, int64_t& out);
}  // namespace WzNumberText
