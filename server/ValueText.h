// Value texts of batch and feature texts, read by the column's type: int64
// and double as decimal texts (exact; "5.00" still reads into an int64
// column), texts as they stand, blobs as hexadecimal, geometry as WKT with
// Z and M kept, date-times in the forms of DateTimeText.h.
#pragma once

#include "ServerValue.h"
#include "TableDef.h"

#include <string>
#include <string_view>

namespace WzServe
{
// Reads `text` for `column` into `out` (never null). Throws
// c_RequestError(400) naming the column and `where` (e.g. " in row 3", may
// be empty) when the text is not a value of the column's type, or when a
// geometry's kind does not suit the column.
void ReadValueText(const s_ColumnDef& column, std::string_view text, s_Value& out,
                   const std::string& where);

// Reads a number text as an int64 (also an integral decimal text such as
// "5.00"); false when it is none.
bool ReadInt64Text(std::string_view text, int64_t& out);
// Reads a number text as a double; false when it is none (NaN included).
bool ReadDoubleText(std::string_view text, double& out);
// Decodes hexadecimal digits (either case, even count); false when invalid.
bool ReadHexText(std::string_view text, std::string& out);
// Reads WKT into FGF bytes with the box; false when GEOS-free parsing fails.
bool ReadWktText(std::string_view text, s_Value& out);
// Whether the geometry kind of `fgf` suits the allowed-kinds set.
bool GeometryKindAllowed(const std::string& fgf, int geomTypes);
}  // namespace WzServe
