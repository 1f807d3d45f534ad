// Conversion between GEOS geometries and FGF.
#include "internal/WzGeosFgf.h"

#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/geometry/c_Wkb.h>

#include "internal/FgfLayout.h"
#include "internal/WzGeosContext.h"

#include <climits>
#include <cmath>
#include <vector>

// The geometry goes through WKB. GEOS writes ISO little-endian WKB, and c_Fgf::SetFromWkb parses
// it into FGF. The target is cleared and nulled first, so every false return leaves it null.
bool WzGeosToFgf(GEOSContextHandle_t context, const GEOSGeometry* geometry, c_Fgf& target)
{
  target.GetMemBuff().clear();
  target.SetNull();
  if (!context || !geometry)
    return false;
  int dimension = GEOSGeom_getCoordinateDimension_r(context, geometry);
  c_GeosWkbWriter writer(context, GEOSWKBWriter_create_r(context));
  // A coordinate dimension below 2 is treated as a failure, as is a writer that could not be
  // created.
  if (!writer || dimension < 2)
    return false;
  // The output dimension is the geometry's own, so a Z present is written. The ISO flavor marks Z
  // in the type code, and NDR gives the little-endian order that SetFromWkb reads.
  GEOSWKBWriter_setOutputDimension_r(context, writer.get(), dimension);
  GEOSWKBWriter_setFlavor_r(context, writer.get(), GEOS_WKB_ISO);
  GEOSWKBWriter_setByteOrder_r(context, writer.get(), GEOS_WKB_NDR);
  size_t size = 0;
  unsigned char* wkb = GEOSWKBWriter_write_r(context, writer.get(), geometry, &size);
  if (!wkb)
    return false;
  // SetFromWkb takes an int length, so a WKB larger than INT_MAX is refused before the cast. The
  // WKB is freed on the next line whatever the outcome.
  bool ok = size > 0 && size <= INT_MAX && target.SetFromWkb(wkb, static_cast<int>(size));
  GEOSFree_r(context, wkb);
  // A failed parse may have left bytes behind, so they are cleared again and the result is a null
  // geometry.
  if (!ok)
  {
    target.GetMemBuff().clear();
    target.SetNull();
  }
  return ok;
}

namespace
{
using namespace WzGeomBytes;

// Builds GEOS geometries from a bounded walk over FGF bytes.
class c_FgfToGeos
{
public:
  // The form decides two things. Only e_GeosForText keeps Z; the other forms build XY. Only
  // e_GeosForOperations drops empty members from collections.
  c_FgfToGeos(GEOSContextHandle_t context, e_GeosForm form)
      : m_Context(context), m_KeepZ(form == e_GeosForText), m_DropEmptyMembers(form == e_GeosForOperations)
  {
  }

  // The geometry at the cursor; `required` is the type a multi member must
  // have (0: any of 1 to 7).
  GEOSGeometry* Read(c_Cursor& c, int depth, int32_t required)
  {
    int32_t type;
    // A non-zero `required` rejects a member of another type, for example a LineString inside a
    // MultiPoint. Types outside 1 to 7, curves included, give null.
    if (!c.Read32(type) || (required && type != required))
      return nullptr;
    switch (type)
    {
      case c_Fgf::Gtype_Point:
        return ReadPoint(c);
      case c_Fgf::Gtype_LineString:
        return ReadLine(c);
      case c_Fgf::Gtype_Polygon:
        return ReadPolygon(c);
      case c_Fgf::Gtype_MultiPoint:
        return ReadCollection(c, depth, GEOS_MULTIPOINT, c_Fgf::Gtype_Point);
      case c_Fgf::Gtype_MultiLineString:
        return ReadCollection(c, depth, GEOS_MULTILINESTRING, c_Fgf::Gtype_LineString);
      case c_Fgf::Gtype_MultiPolygon:
        return ReadCollection(c, depth, GEOS_MULTIPOLYGON, c_Fgf::Gtype_Polygon);
      case c_Fgf::Gtype_MultiGeometry:
        return ReadCollection(c, depth, GEOS_GEOMETRYCOLLECTION, 0);
      default:
        return nullptr;
    }
  }

private:
  // n positions of `dim` as a GEOS sequence (XY, or XYZ when kept).
  GEOSCoordSequence* ReadSequence(c_Cursor& c, int32_t dim, int32_t n)
  {
    // The stride is bytes per stored position; XYZM gives 4 ordinates, so 32. Checking n against
    // left / stride avoids overflowing n * stride for a huge count.
    const size_t stride = 8 * static_cast<size_t>(Ordinates(dim));
    if (n < 0 || static_cast<size_t>(n) > c.left / stride)
      return nullptr;
    const char* p = c.Take(static_cast<size_t>(n) * stride);
    // Z is kept only for dims with bit 0 set (XYZ, XYZM) and sits at offset 16. M is never copied.
    // For XYM, the bytes at offset 16 are M and are skipped.
    const bool z = m_KeepZ && (dim & 1);
    const int out = z ? 3 : 2;
    // m_Coords is scratch space reused across sequences. It is handed to
    // GEOSCoordSeq_copyFromBuffer_r, whose two flags say whether Z is present and that M is not.
    m_Coords.resize(static_cast<size_t>(n) * out);
    double* d = m_Coords.data();
    for (int32_t i = 0; i < n; ++i, p += stride, d += out)
    {
      std::memcpy(d, p, 16);
      // GEOS's overlay code crashes on infinite or NaN coordinates; such a
      // geometry is not handed to it.
      if (!std::isfinite(d[0]) || !std::isfinite(d[1]))
        return nullptr;
      if (z)
        std::memcpy(d + 2, p + 16, 8);
    }
    return GEOSCoordSeq_copyFromBuffer_r(m_Context, m_Coords.data(), static_cast<unsigned>(n),
                                         z ? 1 : 0, 0);
  }

  // An empty sequence of the dimension the geometry is given (so that an
  // empty member does not change the dimension of its collection).
  GEOSCoordSequence* EmptySequence(int32_t dim)
  {
    return GEOSCoordSeq_create_r(m_Context, 0, m_KeepZ && (dim & 1) ? 3 : 2);
  }

  // Dims outside the four known values are rejected here, before any size is computed from them.
  bool ReadDim(c_Cursor& c, int32_t& dim) { return c.Read32(dim) && IsKnownDim(dim); }

  GEOSGeometry* ReadPoint(c_Cursor& c)
  {
    int32_t dim;
    // The whole position must be present before X and Y are peeked at.
    if (!ReadDim(c, dim) || !c.Has(8 * static_cast<size_t>(Ordinates(dim))))
      return nullptr;
    // A point whose X and Y are both NaN stands for an empty point, as in WKB.
    if (std::isnan(LoadD(c.p)) && std::isnan(LoadD(c.p + 8)))
    {
      // The NaN position's bytes are still consumed, so the member after it starts at the right
      // offset.
      c.Take(8 * static_cast<size_t>(Ordinates(dim)));
      GEOSCoordSequence* none = EmptySequence(dim);
      return none ? GEOSGeom_createPoint_r(m_Context, none) : nullptr;
    }
    GEOSCoordSequence* seq = ReadSequence(c, dim, 1);
    return seq ? GEOSGeom_createPoint_r(m_Context, seq) : nullptr;
  }

  GEOSGeometry* ReadLine(c_Cursor& c)
  {
    int32_t dim, n;
    if (!ReadDim(c, dim) || !c.Read32(n))
      return nullptr;
    if (n == 0)
    {
      GEOSCoordSequence* none = EmptySequence(dim);
      return none ? GEOSGeom_createLineString_r(m_Context, none) : nullptr;
    }
    GEOSCoordSequence* seq = ReadSequence(c, dim, n);
    return seq ? GEOSGeom_createLineString_r(m_Context, seq) : nullptr;
  }

  GEOSGeometry* ReadRing(c_Cursor& c, int32_t dim)
  {
    int32_t n;
    if (!c.Read32(n))
      return nullptr;
    // A null from GEOS for the ring is passed on as failure, the same as a short read.
    GEOSCoordSequence* seq = ReadSequence(c, dim, n);
    return seq ? GEOSGeom_createLinearRing_r(m_Context, seq) : nullptr;
  }

  GEOSGeometry* ReadPolygon(c_Cursor& c)
  {
    int32_t dim, rings;
    // The ring count goes through ReadCount with a per-item size of 4, one ring's count field. The
    // hole vector is reserved from it below.
    if (!ReadDim(c, dim) || !c.ReadCount(rings, 4))
      return nullptr;
    if (rings == 0)
    {
      GEOSCoordSequence* none = EmptySequence(dim);
      GEOSGeometry* shell = none ? GEOSGeom_createLinearRing_r(m_Context, none) : nullptr;
      // An empty polygon is built as an empty shell with no holes.
      return shell ? GEOSGeom_createPolygon_r(m_Context, shell, nullptr, 0) : nullptr;
    }
    GEOSGeometry* shell = ReadRing(c, dim);
    if (!shell)
      return nullptr;
    std::vector<GEOSGeometry*> holes;
    holes.reserve(static_cast<size_t>(rings - 1));
    for (int32_t i = 1; i < rings; ++i)
    {
      GEOSGeometry* hole = ReadRing(c, dim);
      if (!hole)
      {
        // Until createPolygon succeeds, the shell and holes belong to this code, so on a failed
        // hole all of them are destroyed here.
        GEOSGeom_destroy_r(m_Context, shell);
        for (GEOSGeometry* h : holes)
          GEOSGeom_destroy_r(m_Context, h);
        return nullptr;
      }
      holes.push_back(hole);
    }
    return GEOSGeom_createPolygon_r(m_Context, shell, holes.data(),
                                    static_cast<unsigned>(holes.size()));
  }

  GEOSGeometry* ReadCollection(c_Cursor& c, int depth, int geosType, int32_t memberType)
  {
    int32_t n;
    // kMaxNesting bounds the recursion. Each nested collection adds one to depth, and an FGF
    // nested too deep gives null.
    if (depth >= kMaxNesting || !c.ReadCount(n, 8))
      return nullptr;
    std::vector<GEOSGeometry*> members;
    members.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
    {
      // memberType forces each member of a multi to its single type. It is 0 for MultiGeometry,
      // which admits any type from 1 to 7, nested collections included.
      GEOSGeometry* member = Read(c, depth + 1, memberType);
      if (!member)
      {
        for (GEOSGeometry* m : members)
          GEOSGeom_destroy_r(m_Context, m);
        return nullptr;
      }
      // GEOSisEmpty_r answers 1 for empty and 2 on error. Only a 1 drops the member. If every
      // member is dropped, the result is an empty collection of geosType.
      if (m_DropEmptyMembers && GEOSisEmpty_r(m_Context, member) == 1)
      {
        GEOSGeom_destroy_r(m_Context, member);
        continue;
      }
      members.push_back(member);
    }
    return GEOSGeom_createCollection_r(m_Context, geosType, members.data(),
                                       static_cast<unsigned>(members.size()));
  }

  GEOSContextHandle_t m_Context;
  bool m_KeepZ;
  bool m_DropEmptyMembers;
  std::vector<double> m_Coords;
};
}  // namespace

GEOSGeometry* WzFgfToGeos(GEOSContextHandle_t context, const void* fgf, int length,
                          e_GeosForm form)
{
  // At least the four bytes of the type code must be present.
  if (!context || !fgf || length < 4)
    return nullptr;
  c_Cursor c{static_cast<const char*>(fgf), static_cast<size_t>(length)};
  c_FgfToGeos reader(context, form);
  return reader.Read(c, 0, 0);
}
