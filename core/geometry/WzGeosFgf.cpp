// GEOS geometry to FGF through GEOS's WKB writer.
#include "internal/WzGeosFgf.h"

#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/geometry/c_Wkb.h>

#include "internal/WzGeosContext.h"

#include <climits>

bool WzGeosToFgf(GEOSContextHandle_t context, const GEOSGeometry* geometry, c_Fgf& target)
{
  target.GetMemBuff().clear();
  target.SetNull();
  if (!context || !geometry)
    return false;
  int dimension = GEOSGeom_getCoordinateDimension_r(context, geometry);
  c_GeosWkbWriter writer(context, GEOSWKBWriter_create_r(context));
  if (!writer || dimension < 2)
    return false;
  GEOSWKBWriter_setOutputDimension_r(context, writer.get(), dimension);
  GEOSWKBWriter_setFlavor_r(context, writer.get(), GEOS_WKB_ISO);
  GEOSWKBWriter_setByteOrder_r(context, writer.get(), GEOS_WKB_NDR);
  size_t size = 0;
  unsigned char* wkb = GEOSWKBWriter_write_r(context, writer.get(), geometry, &size);
  if (!wkb)
    return false;
  bool ok = size > 0 && size <= INT_MAX && target.SetFromWkb(wkb, static_cast<int>(size));
  GEOSFree_r(context, wkb);
  if (!ok)
  {
    target.GetMemBuff().clear();
    target.SetNull();
  }
  return ok;
}
