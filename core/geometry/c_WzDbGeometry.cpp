// The geometry value and its prepared form.
#include "c_WzDbGeometry.h"

#include "c_FgfRead.h"

#include <wzdb/platform/WzUnicode.h>
#include <wzdb/schema/c_WzDbEnvelope.h>

#include "internal/FgfGeosOps.h"
#include "internal/FgfLayout.h"
#include "internal/WzGeosContext.h"
#include "internal/WzGeosFgf.h"

#include <cstring>
#include <vector>

c_WzDbGeometry::c_WzDbGeometry() = default;
c_WzDbGeometry::c_WzDbGeometry(const c_WzDbGeometry& other) = default;
c_WzDbGeometry::~c_WzDbGeometry() = default;

// Copies the other geometry's FGF into this object's own c_Fgf through SetFgf, so the two objects
// keep separate byte blocks.
c_WzDbGeometry& c_WzDbGeometry::operator=(const c_WzDbGeometry& other)
{
  m_Fgf.SetFgf(other.m_Fgf);
  return *this;
}

c_WzDbGeometry* c_WzDbGeometry::CreateFromFgf(const void* fgf, int count)
{
  c_WzDbGeometry* geometry = new c_WzDbGeometry;
  geometry->SetFgf(fgf, count);
  return geometry;
}

c_WzDbGeometry* c_WzDbGeometry::CreateCopy(const c_WzDbGeometry* other)
{
  return other ? new c_WzDbGeometry(*other) : nullptr;
}

// The unique_ptr deletes the new geometry when parsing fails; release() hands it to the caller
// only on success.
c_WzDbGeometry* c_WzDbGeometry::CreateFromWkt(const char* wkt)
{
  std::unique_ptr<c_WzDbGeometry> geometry(new c_WzDbGeometry);
  return geometry->ParseFromWkt(wkt) ? geometry.release() : nullptr;
}

c_WzDbGeometry* c_WzDbGeometry::CreateFromWkt(const wchar_t* wkt)
{
  std::unique_ptr<c_WzDbGeometry> geometry(new c_WzDbGeometry);
  return geometry->ParseFromWkt(wkt) ? geometry.release() : nullptr;
}

// Parses into a local c_Fgf first, so a text that fails to parse leaves m_Fgf unchanged.
bool c_WzDbGeometry::ParseFromWkt(const char* wkt)
{
  if (!wkt)
    return false;
  c_Fgf parsed;
  if (!parsed.ParseFromWkt(wkt))
    return false;
  m_Fgf.SetFgf(parsed);
  return true;
}

// A null pointer is refused before conversion; otherwise the text goes to UTF-8 and through the
// narrow overload, so both forms share one parser.
bool c_WzDbGeometry::ParseFromWkt(const wchar_t* wkt)
{
  if (!wkt)
    return false;
  std::string utf8 = WzWideToUtf8(wkt);
  return ParseFromWkt(utf8.c_str());
}

// Four bytes hold the type code, so a count of 3 or less cannot name a type. A 4-byte block whose
// type is 0 still answers false.
bool c_WzDbGeometry::IsSet() const
{
  return GetFgf_count() > 3 && m_Fgf.GetType() != c_Fgf::Gtype_None;
}

// Comparing the byte counts first lets memcmp read only bytes both blocks have. Two blocks of 0
// bytes are equal without calling memcmp.
bool c_WzDbGeometry::IsEqual_MemCompare(const c_WzDbGeometry* other) const
{
  if (!other || GetFgf_count() != other->GetFgf_count())
    return false;
  return GetFgf_count() == 0 ||
         std::memcmp(GetFgf_data(), other->GetFgf_data(), GetFgf_count()) == 0;
}

// Differing byte counts answer false even when every ordinate lies within the tolerances; only
// same-sized blocks reach c_Fgf::IsEqual.
bool c_WzDbGeometry::IsEqual(const c_WzDbGeometry* other, double tolXY, double tolZ,
                             double tolM) const
{
  if (!other || GetFgf_count() != other->GetFgf_count())
    return false;
  return m_Fgf.IsEqual(other->m_Fgf, tolXY, tolZ, tolM);
}

bool c_WzDbGeometry::GetEnvelope(c_WzDbEnvelope& envelope) const
{
  return m_Fgf.GetEnvelope(envelope);
}

// When no envelope can be computed, no output is written, so callers keep whatever the variables
// held. Null pointers are skipped one by one.
void c_WzDbGeometry::GetEnvelope(double* minX, double* maxX, double* minY, double* maxY) const
{
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  if (!m_Fgf.GetEnvelope(x1, x2, y1, y2))
    return;
  if (minX)
    *minX = x1;
  if (maxX)
    *maxX = x2;
  if (minY)
    *minY = y1;
  if (maxY)
    *maxY = y2;
}

// IsNull short-circuits, so a null geometry never reaches GEOS.
bool c_WzDbGeometry::GetArea(double& area) const
{
  return !IsNull() && WzFgfGeos::Area(GetFgf_data(), GetFgf_count(), area);
}

bool c_WzDbGeometry::GetLength(double& length) const
{
  return !IsNull() && WzFgfGeos::Length(GetFgf_data(), GetFgf_count(), length);
}

bool c_WzDbGeometry::GetPointOnSurface(double& x, double& y) const
{
  return !IsNull() && WzFgfGeos::PointOnSurface(GetFgf_data(), GetFgf_count(), x, y);
}

// A null geometry on either side answers false before any conversion to GEOS.
bool c_WzDbGeometry::Intersect(const c_WzDbGeometry& other) const
{
  if (IsNull() || other.IsNull())
    return false;
  return WzFgfGeos::Predicate(GetFgf_data(), GetFgf_count(), other.GetFgf_data(),
                              other.GetFgf_count(), WzFgfGeos::e_Intersects);
}

bool c_WzDbGeometry::Intersection(const c_WzDbGeometry& other, c_WzDbGeometry& result) const
{
  return WzFgfGeos::Intersection(GetFgf_data(), GetFgf_count(), other.GetFgf_data(),
                                 other.GetFgf_count(), result.m_Fgf);
}

bool c_WzDbGeometry::Buffer(double distance, c_WzDbGeometry& result) const
{
  return WzFgfGeos::Buffer(GetFgf_data(), GetFgf_count(), distance, result.m_Fgf);
}

// `out` is cleared first, so a null geometry, or one Text refuses, leaves it empty. Coordinates
// are rounded to 4 decimals.
void c_WzDbGeometry::GetText(std::string& out) const
{
  out.clear();
  if (!IsNull())
    WzFgfGeos::Text(GetFgf_data(), GetFgf_count(), 4, out);
}

void c_WzDbGeometry::GetText(std::wstring& out) const
{
  std::string utf8;
  GetText(utf8);
  out = WzUtf8ToWide(utf8);
}

void c_WzDbGeometry::GetText_Exact(std::string& out) const
{
  c_FgfRead::AsText_Exact(GetFgf_data(), GetFgf_count(), out);
}

// The answer is 1 whether or not the conversion succeeded.
int c_WzDbGeometry::TestGeosSpeed() const
{
  WzFgfGeos::Converts(GetFgf_data(), GetFgf_count());
  return 1;
}

// The GEOS objects of a preparation. They are destroyed with the context of
// the thread that destroys them: the preparing thread may have ended.
struct c_WzDbGeometry_Prepared::s_Geos
{
  GEOSGeometry* source = nullptr;
  const GEOSPreparedGeometry* single = nullptr;
  std::vector<const GEOSPreparedGeometry*> members;

  // Each prepared geometry refers to `source`, so the prepared ones are destroyed before `source`.
  // Without a context nothing can be destroyed, so the destructor returns.
  ~s_Geos()
  {
    GEOSContextHandle_t context = WzGeosContext();
    if (!context)
      return;
    if (single)
      GEOSPreparedGeom_destroy_r(context, single);
    for (const GEOSPreparedGeometry* member : members)
      GEOSPreparedGeom_destroy_r(context, member);
    if (source)
      GEOSGeom_destroy_r(context, source);
  }

  // Prepares every non-collection member of `g`, in order, descending into
  // nested collections; false when one cannot be prepared.
  bool PrepareMembers(GEOSContextHandle_t context, const GEOSGeometry* g)
  {
    int n = GEOSGetNumGeometries_r(context, g);
    for (int i = 0; i < n; ++i)
    {
      const GEOSGeometry* member = GEOSGetGeometryN_r(context, g, i);
      if (!member)
        return false;
      // Recursing into nested collections keeps `members` a flat list of non-collections. For
      // example, a collection (A, collection (B, C)) yields A, B, C.
      if (GEOSGeomTypeId_r(context, member) == GEOS_GEOMETRYCOLLECTION)
      {
        if (!PrepareMembers(context, member))
          return false;
        continue;
      }
      // Members prepared before a failure stay in `members` and are destroyed with this object.
      const GEOSPreparedGeometry* prepared = GEOSPrepare_r(context, member);
      if (!prepared)
        return false;
      members.push_back(prepared);
    }
    return true;
  }
};

c_WzDbGeometry_Prepared::c_WzDbGeometry_Prepared() = default;
c_WzDbGeometry_Prepared::~c_WzDbGeometry_Prepared() = default;

void c_WzDbGeometry_Prepared::Clear()
{
  m_Geos.reset();
}

bool c_WzDbGeometry_Prepared::IsPrepared() const
{
  return m_Geos && (m_Geos->single || !m_Geos->members.empty());
}

// Clearing first means a failed call leaves the object unprepared, not holding the earlier
// preparation.
bool c_WzDbGeometry_Prepared::Prepare(const c_WzDbGeometry& source)
{
  Clear();
  GEOSContextHandle_t context = WzGeosContext();
  GEOSGeometry* geometry =
      WzFgfToGeos(context, source.GetFgf_data(), source.GetFgf_count(), e_GeosForOperations);
  if (!geometry)
    return false;
  // `s_Geos` owns the converted geometry before any preparation, so its destructor frees it on
  // every failure path.
  m_Geos.reset(new s_Geos);
  m_Geos->source = geometry;
  // A collection is prepared member by member, so Intersect can stop at the first member that
  // intersects.
  if (GEOSGeomTypeId_r(context, geometry) != GEOS_GEOMETRYCOLLECTION)
  {
    m_Geos->single = GEOSPrepare_r(context, geometry);
    return m_Geos->single != nullptr;
  }
  // An empty collection prepares nothing and answers false; IsPrepared is then false too, as
  // `members` is empty.
  return m_Geos->PrepareMembers(context, geometry) && !m_Geos->members.empty();
}

bool c_WzDbGeometry_Prepared::Intersect(const c_WzDbGeometry& other) const
{
  return Intersect(other.GetFgf_data(), other.GetFgf_count());
}

bool c_WzDbGeometry_Prepared::Intersect(const void* fgf, int count) const
{
  if (!IsPrepared())
    return false;
  GEOSContextHandle_t context = WzGeosContext();
  // The converted geometry is held by c_GeosGeometry, so it is destroyed on every return of this
  // method.
  c_GeosGeometry other(context, WzFgfToGeos(context, fgf, count, e_GeosForOperations));
  if (!other)
    return false;
  // GEOS answers 1 for true, 0 for false and 2 on an exception, so only 1 counts as an
  // intersection.
  if (m_Geos->single)
    return GEOSPreparedIntersects_r(context, m_Geos->single, other.get()) == 1;
  // Any one member is enough. With members A and B where only B meets `other`, the loop runs two
  // tests and answers true.
  for (const GEOSPreparedGeometry* member : m_Geos->members)
    if (GEOSPreparedIntersects_r(context, member, other.get()) == 1)
      return true;
  return false;
}
