// Conversion of GEOS geometries to FGF (through WKB with ISO type codes, so
// that Z survives), shared by WKT reading and the GEOS-backed operations.
#pragma once

#include <wzdb/platform/WzExport.h>

#include <geos_c.h>

class c_Fgf;

// Replaces the content of `target` with `geometry` in FGF. A null geometry,
// or one GEOS cannot write, leaves the target null (type 0) and answers false.
WZDB_API bool WzGeosToFgf(GEOSContextHandle_t context, const GEOSGeometry* geometry,
                          c_Fgf& target);
