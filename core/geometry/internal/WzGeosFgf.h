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

// What a GEOS geometry made from FGF is for.
enum e_GeosForm
{
  // Measures, predicates and constructions: 2D, and members of collections
  // that are empty are left out (they change no result, and GEOS 3.11
  // crashes on some of them, e.g. the point on surface of a multi line with
  // an empty member).
  e_GeosForOperations,
  // WKT output: Z kept when the FGF has it (GEOS keeps no M), every member
  // kept.
  e_GeosForText
};

// A new GEOS geometry holding the FGF geometry of `length` bytes at `fgf`
// (never read past). Null for null or malformed FGF, for X or Y that are
// infinite or NaN (GEOS's overlay code crashes on them; a point whose X and
// Y are both NaN is the empty point), and for shapes GEOS refuses (a line of
// one position, an unclosed ring). The caller destroys it.
WZDB_API GEOSGeometry* WzFgfToGeos(GEOSContextHandle_t context, const void* fgf, int length,
                                   e_GeosForm form);
