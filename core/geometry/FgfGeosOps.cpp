// GEOS-backed measures, predicates and constructions on FGF bytes.
#include "internal/FgfGeosOps.h"

#include <wzdb/geometry/c_Fgf.h>

#include "internal/WzGeosContext.h"
#include "internal/WzGeosFgf.h"
#include "internal/WzGeosWkt.h"

namespace
{
// A GEOS geometry of FGF bytes, owned.
struct c_Converted
{
  // `context` is declared before `geometry` and so is initialised first, which the geometry's
  // initialiser relies on. `geometry` is null when the conversion fails, and each caller tests it.
  c_Converted(const void* fgf, int len, e_GeosForm form = e_GeosForOperations)
      : context(WzGeosContext()), geometry(context, WzFgfToGeos(context, fgf, len, form))
  {
  }
  GEOSContextHandle_t context;
  c_GeosGeometry geometry;
};

bool IsCollection(GEOSContextHandle_t context, const GEOSGeometry* g)
{
  return GEOSGeomTypeId_r(context, g) == GEOS_GEOMETRYCOLLECTION;
}

// Splits a collection on either side into its members and is true as soon as any pair of members
// satisfies the predicate. GEOS returns 2 on an exception, and only 1 counts as true.
bool Test(GEOSContextHandle_t context, const GEOSGeometry* a, const GEOSGeometry* b,
          WzFgfGeos::e_Predicate predicate)
{
  if (IsCollection(context, a))
  {
    int n = GEOSGetNumGeometries_r(context, a);
    for (int i = 0; i < n; ++i)
      if (Test(context, GEOSGetGeometryN_r(context, a, i), b, predicate))
        return true;
    return false;
  }
  if (IsCollection(context, b))
  {
    int n = GEOSGetNumGeometries_r(context, b);
    for (int i = 0; i < n; ++i)
      if (Test(context, a, GEOSGetGeometryN_r(context, b, i), predicate))
        return true;
    return false;
  }
  char r = predicate == WzFgfGeos::e_Intersects ? GEOSIntersects_r(context, a, b)
                                                : GEOSTouches_r(context, a, b);
  return r == 1;
}

// Writes a GEOS result into `out`: null when GEOS gave nothing or an empty
// geometry. True when GEOS gave a geometry.
bool Deliver(GEOSContextHandle_t context, GEOSGeometry* result, c_Fgf& out)
{
  // Wrapping the result first frees it on every path, including after the conversion below.
  c_GeosGeometry owned(context, result);
  if (!owned)
  {
    // A missing result leaves `out` with an empty buffer and null.
    out.GetMemBuff().clear();
    out.SetNull();
    return false;
  }
  WzGeosToFgf(context, owned.get(), out);
  // An empty result, such as the intersection of disjoint inputs, becomes null but still returns
  // true.
  if (out.IsEmpty())
    out.SetNull();
  return true;
}
}  // namespace

bool WzFgfGeos::Predicate(const void* a, int lenA, const void* b, int lenB, e_Predicate predicate)
{
  c_Converted left(a, lenA);
  // A failed left conversion returns before the right one is attempted.
  if (!left.geometry)
    return false;
  c_Converted right(b, lenB);
  if (!right.geometry)
    return false;
  return Test(left.context, left.geometry.get(), right.geometry.get(), predicate);
}

bool WzFgfGeos::Area(const void* fgf, int len, double& area)
{
  c_Converted g(fgf, len);
  // `area` is meaningful only when true; a failed conversion never reaches GEOS.
  return g.geometry && GEOSArea_r(g.context, g.geometry.get(), &area) == 1;
}

bool WzFgfGeos::Length(const void* fgf, int len, double& length)
{
  c_Converted g(fgf, len);
  return g.geometry && GEOSLength_r(g.context, g.geometry.get(), &length) == 1;
}

bool WzFgfGeos::PointOnSurface(const void* fgf, int len, double& x, double& y)
{
  c_Converted g(fgf, len);
  if (!g.geometry)
    return false;
  // The point is owned, so it is freed after its coordinates are read.
  c_GeosGeometry point(g.context, GEOSPointOnSurface_r(g.context, g.geometry.get()));
  return point && GEOSGeomGetX_r(g.context, point.get(), &x) == 1 &&
         GEOSGeomGetY_r(g.context, point.get(), &y) == 1;
}

bool WzFgfGeos::Centroid(const void* fgf, int len, c_Fgf& out)
{
  c_Converted g(fgf, len);
  // A failed conversion passes null, so Deliver nulls `out` and returns false.
  return Deliver(g.context, g.geometry ? GEOSGetCentroid_r(g.context, g.geometry.get()) : nullptr,
                 out);
}

bool WzFgfGeos::Intersection(const void* a, int lenA, const void* b, int lenB, c_Fgf& out)
{
  c_Converted left(a, lenA);
  c_Converted right(b, lenB);
  GEOSGeometry* result = nullptr;
  if (left.geometry && right.geometry)
    result = GEOSIntersection_r(left.context, left.geometry.get(), right.geometry.get());
  // Deliver runs even when either conversion failed, so `out` is always reset.
  return Deliver(left.context, result, out);
}

bool WzFgfGeos::Buffer(const void* fgf, int len, double distance, c_Fgf& out)
{
  c_Converted g(fgf, len);
  // 8 is the GEOS quadrant segment count, the number of segments per quarter circle of rounding.
  return Deliver(g.context,
                 g.geometry ? GEOSBuffer_r(g.context, g.geometry.get(), distance, 8) : nullptr, out);
}

bool WzFgfGeos::Text(const void* fgf, int len, int precision, std::string& out)
{
  c_Converted g(fgf, len, e_GeosForText);
  if (!g.geometry)
    return false;
  // GEOS's own writer would format the numbers in the global C++ locale.
  std::string text;
  // The text is written into a local string, and `out` changes only on success through the swap
  // below.
  if (!WzGeosWriteWkt(g.context, g.geometry.get(), precision, text))
    return false;
  out.swap(text);
  return true;
}

bool WzFgfGeos::Converts(const void* fgf, int len)
{
  c_Converted g(fgf, len);
  return static_cast<bool>(g.geometry);
}
