// Conversion between GEOS geometries and FGF, shared by WKT reading and the
// GEOS-backed operations. GEOS to FGF goes through WKB with ISO type codes,
// so that Z survives; FGF to GEOS builds the geometry from coordinate
// sequences directly.
#pragma once

#include <wzdb/platform/WzExport.h>

#include <geos_c.h>

class c_Fgf;

// Replaces the content of `target` with `geometry` in FGF. A null geometry,
// or one GEOS cannot write, leaves the target null (type 0) and answers false.
WZDB_API bool WzGeosToFgf(GEOSContextHandle_t context, const GEOSGeometry* geometry,
                          c_Fgf& target);

// A new GEOS geometry holding the FGF geometry of `length` bytes at `fgf`
// (never read past), in 2D, or with Z when `keepZ` and the FGF has Z (GEOS
// keeps no M). Null for null or malformed FGF and for shapes GEOS refuses
// (a line of one position, an unclosed ring). The caller destroys it.
WZDB_API GEOSGeometry* WzFgfToGeos(GEOSContextHandle_t context, const void* fgf, int length,
                                   bool keepZ);
