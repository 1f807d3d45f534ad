// c_Fgf: ownership, queries, envelopes, equality, rounding and simple-geometry
// access. Editing, topology and splitting live in their own files.
#include "c_Fgf.h"

#include <wzdb/geometry/c_FgfRead.h>
#include <wzdb/schema/c_WzDbEnvelope.h>

#include "internal/FgfEnvelope.h"
#include "internal/FgfSimple.h"
#include "internal/FgfWalk.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace WzGeomBytes;

namespace
{
// UpdatePoint compares squared distances, so a vertex moves when dx² + dy² is below 1e-10.
constexpr double kVertexTolerance = 1e-5;
}  // namespace

c_Fgf::c_Fgf() : m_Buff(64)
{
  ZeroHead(m_Buff);
}

c_Fgf::c_Fgf(unsigned int capacity) : m_Buff(capacity)
{
  ZeroHead(m_Buff);
}

// The other's capacity is taken only when it is at least 4; otherwise 64 is used. Either way
// ZeroHead has four bytes to write.
c_Fgf::c_Fgf(const c_Fgf& other) : m_Buff(other.m_Buff.GetCapacity() >= 4 ? other.m_Buff.GetCapacity() : 64)
{
  ZeroHead(m_Buff);
  SetFgf(other);
}

c_Fgf& c_Fgf::operator=(const c_Fgf& other)
{
  SetFgf(other);
  return *this;
}

void c_Fgf::SetFgf(const c_Fgf& other)
{
  // Copying onto itself would read the bytes it is replacing, so self-assignment does nothing.
  if (this != &other)
    SetFgf(other.GetFgf_data(), other.GetFgf_count());
}

void c_Fgf::SetFgf(const void* data, int count)
{
  // A null pointer or a count of zero or less leaves an empty, null buffer.
  if (!data || count <= 0)
  {
    m_Buff.clear();
    ZeroHead(m_Buff);
    return;
  }
  const char* bytes = static_cast<const char*>(data);
  const char* block = m_Buff.GetData();
  // When the source lies inside this buffer, clearing or regrowing the buffer first would lose the
  // source. The bytes are therefore moved within the block.
  if (block && bytes >= block && bytes < block + m_Buff.GetCapacity())
  {
    // Bytes inside this buffer (a member, say): move them to the front.
    const char* end = block + m_Buff.GetDataSize();
    size_t available = bytes < end ? static_cast<size_t>(end - bytes) : 0;
    // The copy is clamped to the bytes actually held. A source 40 bytes before the end with a
    // count of 100 copies 40.
    size_t n = std::min(static_cast<size_t>(count), available);
    std::memmove(m_Buff.GetData(), bytes, n);
    m_Buff.SetSize(static_cast<unsigned int>(n));
    return;
  }
  // Keep at least four bytes of capacity so that SetNull never grows.
  m_Buff.clear();
  m_Buff.MakeRoom(count < 4 ? 4u : static_cast<unsigned int>(count));
  m_Buff.Append(data, static_cast<unsigned int>(count));
}

bool c_Fgf::IsNull() const
{
  return c_FgfRead::IsNull(GetFgf_data(), GetFgf_count());
}

void c_Fgf::SetNull()
{
  ZeroHead(m_Buff);
}

bool c_Fgf::IsEmpty() const
{
  return c_FgfRead::IsEmpty(GetFgf_data(), GetFgf_count());
}

c_Fgf::e_Gtype c_Fgf::GetType() const
{
  return GetFgf_count() >= 4 ? c_FgfRead::GetGtype(GetFgf_data()) : Gtype_None;
}

c_Fgf::e_CoordDim c_Fgf::GetDim() const
{
  return c_FgfRead::GetDim(GetFgf_data(), GetFgf_count());
}

c_Fgf::e_CoordDim c_Fgf::GetDimSingleGeom(const void* fgf)
{
  return c_FgfRead::GetDimSingleGeom(fgf);
}

namespace
{
// Types 1 and 4 (or 2 and 5, 3 and 6) and collections whose members all
// are; a member that cannot be stepped over ends the walk with true.
bool IsKind(const char* fgf, int len, int single)
{
  if (len < 4)
    return false;
  int type = Load32(fgf);
  // single + 3 is the matching multi type: 1 and 4, 2 and 5, 3 and 6.
  if (type == single || type == single + 3)
    return true;
  if (type != 7 || len < 8)
    return false;
  int32_t n = Load32(fgf + 4);
  WzFgfWalk::c_Cursor c{fgf + 8, static_cast<size_t>(len) - 8};
  // Each member is peeked at, then stepped over. A member of another kind ends the walk with
  // false, for example a LineString when IsPoint asks.
  for (int32_t i = 0; i < n; ++i)
  {
    int member = WzFgfWalk::PeekType(c);
    if (member != single && member != single + 3)
      return member < 0 ? true : false;
    if (!WzFgfWalk::Skip(c))
      return true;
  }
  // An empty MultiGeometry (n of 0) reaches here, which is why it answers true to all three kinds.
  return true;
}
}  // namespace

bool c_Fgf::IsPoint() const
{
  return IsKind(GetFgf_data(), GetFgf_count(), 1);
}

bool c_Fgf::IsLine() const
{
  return IsKind(GetFgf_data(), GetFgf_count(), 2);
}

bool c_Fgf::IsPolygon() const
{
  return IsKind(GetFgf_data(), GetFgf_count(), 3);
}

bool c_Fgf::IsMultiLine() const
{
  // The multi tests look only at the top-level type code.
  return GetType() == Gtype_MultiLineString;
}

bool c_Fgf::IsMultiPolygon() const
{
  return GetType() == Gtype_MultiPolygon;
}

bool c_Fgf::IsMultiGeometry() const
{
  return GetType() == Gtype_MultiGeometry;
}

bool c_Fgf::GetEnvelope(double& minX, double& maxX, double& minY, double& maxY) const
{
  return c_FgfRead::GetEnvelope(GetFgf_data(), GetFgf_count(), minX, maxX, minY, maxY) != nullptr;
}

bool c_Fgf::GetEnvelope(c_WzDbEnvelope& envelope) const
{
  WzFgfEnvelope::c_Box box;
  bool ok = GetEnvelope(box.minX, box.maxX, box.minY, box.maxY);
  return WzFgfEnvelope::Fill(ok, box, envelope);
}

bool c_Fgf::EnvelopeIntersect(double minX, double maxX, double minY, double maxY) const
{
  WzFgfEnvelope::c_Box box;
  bool ok = GetEnvelope(box.minX, box.maxX, box.minY, box.maxY);
  return WzFgfEnvelope::Intersect(ok, box, minX, maxX, minY, maxY);
}

int c_Fgf::EnvelopeRelate(const c_WzDbEnvelope& query) const
{
  WzFgfEnvelope::c_Box box;
  bool ok = GetEnvelope(box.minX, box.maxX, box.minY, box.maxY);
  return WzFgfEnvelope::Relate(ok, box, query);
}

bool c_Fgf::SetPolygon(const c_WzDbEnvelope& box)
{
  const double x0 = box.GetMinX(), y0 = box.GetMinY(), x1 = box.GetMaxX(), y1 = box.GetMaxY();
  const double ring[10] = {x0, y0, x1, y0, x1, y1, x0, y1, x0, y0};
  m_Buff.clear();
  // 96 bytes is 16 bytes of header (type, dim, ring count, position count) plus the 80 bytes of
  // the ring. The ring is five closed XY positions of 16 bytes each.
  char* p = Extend(m_Buff, 96);
  if (!p)
    return false;
  Store32(p, Gtype_Polygon);
  Store32(p + 4, CoordDim_XY);
  Store32(p + 8, 1);
  Store32(p + 12, 5);
  std::memcpy(p + 16, ring, sizeof(ring));
  return true;
}

double c_Fgf::GetLength() const
{
  return IsNull() ? 0 : c_FgfRead::GetLength(GetFgf_data(), GetFgf_count());
}

char* c_Fgf::Detach()
{
  return m_Buff.Detach();
}

bool c_Fgf::operator==(const c_Fgf& other) const
{
  int count = GetFgf_count();
  // This is exact byte equality, so a -0.0 against a 0.0, or NaNs with different bits, compare
  // unequal.
  return count == other.GetFgf_count() &&
         (count == 0 || std::memcmp(GetFgf_data(), other.GetFgf_data(), count) == 0);
}

// ---- equality under tolerances ----

namespace
{
inline bool NearXY(const char* a, const char* b, double tolXY)
{
  double dx = LoadD(a) - LoadD(b), dy = LoadD(a + 8) - LoadD(b + 8);
  // Squared distance is compared against the squared tolerance, so no square root is taken.
  return dx * dx + dy * dy < tolXY * tolXY;
}
inline bool Near(const char* a, const char* b, double tol)
{
  return std::fabs(LoadD(a) - LoadD(b)) < tol;
}
}  // namespace

bool c_Fgf::IsCoordsEqual_XY(const char* a, const char* b, int count, double tolXY)
{
  for (int i = 0; i < count; ++i, a += 16, b += 16)
    if (!NearXY(a, b, tolXY))
      return false;
  return true;
}

bool c_Fgf::IsCoordsEqual_XYZ(const char* a, const char* b, int count, double tolXY,
                              double tolThird)
{
  for (int i = 0; i < count; ++i, a += 24, b += 24)
    if (!NearXY(a, b, tolXY) || !Near(a + 16, b + 16, tolThird))
      return false;
  return true;
}

bool c_Fgf::IsCoordsEqual_XYZM(const char* a, const char* b, int count, double tolXY,
                               double tolZ, double tolM)
{
  for (int i = 0; i < count; ++i, a += 32, b += 32)
    if (!NearXY(a, b, tolXY) || !Near(a + 16, b + 16, tolZ) || !Near(a + 24, b + 24, tolM))
      return false;
  return true;
}

bool c_Fgf::IsCoordsEqual_XY_backward(const char* a, const char* b, int count, double tolXY)
{
  for (int i = 0; i < count; ++i, a += 16, b -= 16)
    if (!NearXY(a, b, tolXY))
      return false;
  return true;
}

bool c_Fgf::IsCoordsEqual_XYZ_backward(const char* a, const char* b, int count, double tolXY,
                                       double tolThird)
{
  for (int i = 0; i < count; ++i, a += 24, b -= 24)
    if (!NearXY(a, b, tolXY) || !Near(a + 16, b + 16, tolThird))
      return false;
  return true;
}

bool c_Fgf::IsCoordsEqual_XYZM_backward(const char* a, const char* b, int count, double tolXY,
                                        double tolZ, double tolM)
{
  for (int i = 0; i < count; ++i, a += 32, b -= 32)
    if (!NearXY(a, b, tolXY) || !Near(a + 16, b + 16, tolZ) || !Near(a + 24, b + 24, tolM))
      return false;
  return true;
}

bool c_Fgf::IsEqual(const c_Fgf& other, double tolXY, double tolZ, double tolM) const
{
  // Two nulls are equal whatever the tolerances.
  if (IsNull())
    return other.IsNull();
  if (other.IsNull() || GetType() != other.GetType() || GetDim() != other.GetDim() ||
      GetFgf_count() != other.GetFgf_count())
    return false;
  const int type = GetType();
  if (type < 1 || type > 6)
    return false;

  // `n` positions of one dim; `b` is the last position when backward.
  auto runsEqual = [&](const char* a, const char* b, int n, int32_t dim, bool backward) {
    switch (dim)
    {
    case CoordDim_XY:
      return backward ? IsCoordsEqual_XY_backward(a, b, n, tolXY) : IsCoordsEqual_XY(a, b, n, tolXY);
    case CoordDim_XYZ:
      return backward ? IsCoordsEqual_XYZ_backward(a, b, n, tolXY, tolZ)
                      : IsCoordsEqual_XYZ(a, b, n, tolXY, tolZ);
    case CoordDim_XYM:
      return backward ? IsCoordsEqual_XYZ_backward(a, b, n, tolXY, tolM)
                      : IsCoordsEqual_XYZ(a, b, n, tolXY, tolM);
    default:
      return backward ? IsCoordsEqual_XYZM_backward(a, b, n, tolXY, tolZ, tolM)
                      : IsCoordsEqual_XYZM(a, b, n, tolXY, tolZ, tolM);
    }
  };

  c_Cursor ca{GetFgf_data(), static_cast<size_t>(GetFgf_count())};
  c_Cursor cb{other.GetFgf_data(), static_cast<size_t>(other.GetFgf_count())};
  // For a multi type, single is its member type, so 5 gives 2. The four bytes of the multi's own
  // type code are skipped before its count is read.
  const int single = type > 3 ? type - 3 : type;
  int32_t members = 1, otherMembers = 1;
  if (type > 3)
  {
    ca.Take(4);
    cb.Take(4);
    if (!ca.ReadCount(members, 8) || !cb.ReadCount(otherMembers, 8) || members != otherMembers)
      return false;
  }
  for (int32_t m = 0; m < members; ++m)
  {
    int32_t ta, tb, da, db;
    // Every member must have the single type on both sides, with equal and known dims. This is
    // checked before any size is derived from the dim.
    if (!ca.Read32(ta) || !cb.Read32(tb) || ta != single || tb != single || !ca.Read32(da) ||
        !cb.Read32(db) || da != db || !IsKnownDim(da))
      return false;
    const size_t size = 8u * Ordinates(da);
    // A Point is one run of one position with no count. A Polygon first reads its ring count, and
    // each ring then reads a position count. nb is reused as scratch for the other side's count.
    int32_t runs = 1, na = 1, nb = 1;
    if (single == 3 && (!ca.ReadCount(runs, 4) || !cb.ReadCount(nb, 4) || runs != nb))
      return false;
    for (int32_t r = 0; r < runs; ++r)
    {
      if (single != 1 && (!ca.ReadCount(na, size) || !cb.ReadCount(nb, size) || na != nb))
        return false;
      const char* a = ca.Take(na * size);
      const char* b = cb.Take(na * size);
      // Take gives null when the bytes run short, and that ends the comparison as unequal.
      if (!a || !b)
        return false;
      if (runsEqual(a, b, na, da, false))
        continue;
      // Rings also match read from the other's last position backwards.
      if (single != 3 || na == 0 || !runsEqual(a, b + (na - 1) * size, na, da, true))
        return false;
    }
  }
  return true;
}

// ---- rounding and vertex moves ----

namespace
{
double RoundHalfAway(double v, double factor)
{
  double scaled = v * factor;
  // Halves round away from zero. For example, -1.25 with factor 10 scales to -12.5, ceil(-13.0) is
  // -13, and the result is -1.3.
  return (scaled >= 0 ? std::floor(scaled + 0.5) : std::ceil(scaled - 0.5)) / factor;
}
}  // namespace

void c_Fgf::RoundXY(int decimals)
{
  int type = GetType();
  if (IsNull() || type < 1 || type > 6)
    return;
  // A negative decimals inverts the factor. With -2 the factor is 0.01, so 1234 scales to 12.34,
  // rounds to 12 and returns as 1200.
  double factor = std::pow(10.0, std::abs(decimals));
  if (decimals < 0)
    factor = 1.0 / factor;
  c_Cursor c{GetFgf_data(), static_cast<size_t>(GetFgf_count())};
  // ForEachRun yields each run of positions with its count and per-position size. The cursor
  // points into this object's own bytes, so the writes edit the geometry in place.
  WzFgfWalk::ForEachRun(c, [factor](const char* run, int32_t n, size_t size) {
    char* at = const_cast<char*>(run);
    for (int32_t i = 0; i < n; ++i, at += size)
    {
      StoreD(at, RoundHalfAway(LoadD(at), factor));
      StoreD(at + 8, RoundHalfAway(LoadD(at + 8), factor));
    }
  });
}

int c_Fgf::UpdatePoint(double x, double y, double newX, double newY)
{
  int type = GetType();
  // Only a Point or a LineString is searched; any other type moves nothing and returns 0.
  if (type != Gtype_Point && type != Gtype_LineString)
    return 0;
  c_Cursor c{GetFgf_data(), static_cast<size_t>(GetFgf_count())};
  int moved = 0;
  WzFgfWalk::ForEachRun(c, [&](const char* run, int32_t n, size_t size) {
    char* at = const_cast<char*>(run);
    for (int32_t i = 0; i < n; ++i, at += size)
    {
      double dx = LoadD(at) - x, dy = LoadD(at + 8) - y;
      // Every vertex within tolerance moves, not just the first, so repeated positions all move
      // together.
      if (dx * dx + dy * dy < kVertexTolerance * kVertexTolerance)
      {
        StoreD(at, newX);
        StoreD(at + 8, newY);
        ++moved;
      }
    }
  });
  return moved;
}

// ---- simple-geometry access ----

int c_Fgf::GetSimpleGeom_PointCount() const
{
  WzFgfSimple::s_Simple s;
  int r = WzFgfSimple::Resolve(GetFgf_data(), GetFgf_count(), s);
  // Resolve answers 1 for a simple geometry. Any other answer (0 for null, -1 otherwise) is passed
  // through as the count.
  return r == 1 ? s.count : r;
}

bool c_Fgf::GetSimpleGeom_PointXYZM(int i, double* x, double* y, double* z, double* m) const
{
  WzFgfSimple::s_Simple s;
  if (WzFgfSimple::Resolve(GetFgf_data(), GetFgf_count(), s) != 1 || i < 0 || i >= s.count)
    return false;
  // stride is the bytes per position, so position i starts at i * stride from the first.
  const char* at = s.at + static_cast<size_t>(i) * s.stride;
  if (x)
    *x = LoadD(at);
  if (y)
    *y = LoadD(at + 8);
  if (z && (s.dim & 1))
    *z = LoadD(at + 16);
  // M follows Z when both are present. XYZM puts M at offset 24; XYM puts it at 16.
  if (m && (s.dim & 2))
    *m = LoadD(at + (s.dim == CoordDim_XYZM ? 24 : 16));
  return true;
}

bool c_Fgf::GetSimpleGeom_FirstPoint(double& x, double& y) const
{
  return GetSimpleGeom_PointXYZM(0, &x, &y, nullptr, nullptr);
}

bool c_Fgf::GetSimpleGeom_LastPoint(double& x, double& y) const
{
  int count = GetSimpleGeom_PointCount();
  // The count check covers both 0 (null) and -1 (not simple), so the outputs stay untouched.
  return count > 0 && GetSimpleGeom_PointXYZM(count - 1, &x, &y, nullptr, nullptr);
}
