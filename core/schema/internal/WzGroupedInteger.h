// Narrow integer texts as the value model reads them: POCO's number parser
// with ',' as thousands separator, made exact over the whole 64-bit range.
#pragma once

namespace wzdb_number
{
// Reads a 64-bit integer from the whole text (leading white space, an optional
// sign, digits and ',' separators anywhere after the first digit, as POCO's
// tryParse64 accepts them); false when it does not read or does not fit.
bool ParseInt64Grouped(const char* text, long long& out);
}  // namespace wzdb_number
