// WKT text of a GEOS geometry, laid out exactly as the GEOS 3.11 WKT writer
// lays it out (output dimension 3, fixed decimals, no trimming), but with the
// numbers written by the library itself: GEOS formats them through a string
// stream in the process's global C++ locale, so a host that installed a
// comma-decimal locale would get "1,5000" (and thousands separators) in WKT.
#pragma once

#include <wzdb/platform/WzExport.h>

#include <geos_c.h>

#include <string>

// Appends the WKT of `geometry` to `out`, each ordinate with `precision`
// decimals (a negative precision means 16, GEOS's default for floating
// coordinates). Z is written when the geometry has it (a missing Z as 0);
// GEOS keeps no M. False, with `out` unchanged, when GEOS cannot describe the
// geometry.
WZDB_API bool WzGeosWriteWkt(GEOSContextHandle_t context, const GEOSGeometry* geometry,
                             int precision, std::string& out);
