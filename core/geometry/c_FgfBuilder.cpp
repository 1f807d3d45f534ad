// Streaming FGF writer and the count-field machinery shared with the WKB
// writer.
#include "c_FgfBuilder.h"

#include <wzdb/exchange/c_WzMemBuff.h>

#include "internal/FgfLayout.h"

#include <algorithm>

using namespace WzGeomBytes;

namespace
{
// Capacity hints beyond this are not honoured ahead of time; the buffer
// still grows as positions arrive.
constexpr size_t kMaxHint = size_t(1) << 24;
}  // namespace

// Starts with no buffer bound, so every write is a no-op until Bind supplies one.
c_GeomBuilderBase::c_GeomBuilderBase() : m_Buff(nullptr)
{
  ResetGroups();
}

void c_GeomBuilderBase::ResetGroups()
{
  // Declared 0 and count position -1 mean no count field exists yet, so CheckForNew only tallies
  // and never stores until PrepareNum records a real position.
  m_Points = m_LineStrings = m_LinearRings = m_Polygons = s_CountGroup{0, -1, 0};
}

// Clears a non-null buffer and forgets every count group, since their recorded positions would
// point into discarded bytes.
void c_GeomBuilderBase::Bind(c_WzMemBuff* buff)
{
  m_Buff = buff;
  if (m_Buff)
    m_Buff->clear();
  ResetGroups();
}

// Unlike Bind, the count groups are kept; each Set call overwrites whichever groups it relies on.
void c_GeomBuilderBase::Rewind()
{
  if (m_Buff)
    m_Buff->clear();
}

// Returns early when the spare room already covers `bytes`. Otherwise it grows by the larger of
// the capped hint and half the used size plus 64. For example, used 1000 and bytes 10 gives
// max(10, 564) = 564.
void c_GeomBuilderBase::Reserve(size_t bytes)
{
  if (!m_Buff)
    return;
  size_t used = m_Buff->GetDataSize();
  if (m_Buff->GetData() && m_Buff->GetCapacity() - used >= bytes)
    return;
  // Grow by at least half again, so that positions appended one by one do
  // not reallocate every time.
  size_t grow = std::max(std::min(bytes, kMaxHint), used / 2 + 64);
  // Skips the request when used plus grow would leave the unsigned int range that MakeRoom takes;
  // the later Extend still gets its chance to grow the buffer.
  if (grow <= UINT_MAX - used)
    m_Buff->MakeRoom(static_cast<unsigned int>(grow));
}

// Nothing is written when no buffer is bound or Extend yields no space.
void c_GeomBuilderBase::WriteBytes(const void* bytes, size_t size)
{
  if (!m_Buff)
    return;
  Reserve(size);
  if (char* at = Extend(*m_Buff, size))
    std::memcpy(at, bytes, size);
}

// Writes the int's four bytes in host byte order, as the memcpy in WriteBytes copies them.
void c_GeomBuilderBase::Write32(int value)
{
  WriteBytes(&value, 4);
}

// Negative counts are clamped to 0. The position is taken before Write32 so that it names the
// count field itself; with no buffer it stays -1 and the field is never rewritten.
void c_GeomBuilderBase::PrepareNum(s_CountGroup& group, int n, size_t hintPerItem)
{
  n = std::max(n, 0);
  Reserve(std::min(static_cast<size_t>(n) * hintPerItem, kMaxHint) + 4);
  group.m_Declared = n;
  group.m_CountPos = m_Buff ? static_cast<int>(m_Buff->GetDataSize()) : -1;
  group.m_Appended = 0;
  Write32(n);
}

// While appended plus k stays within the declared count, only the tally moves; for example,
// declared 5, appended 2 and k 3 leaves the field at 5.
void c_GeomBuilderBase::CheckForNew(s_CountGroup& group, int k, size_t hintPerItem)
{
  if (group.m_Declared - group.m_Appended >= k)
  {
    group.m_Appended += k;
    return;
  }
  // Past the declared number: the count field follows what was appended.
  group.m_Appended += k;
  // Once past, declared tracks appended, so every later append rewrites the field. Declaring 0 and
  // appending three points one at a time stores 1, then 2, then 3.
  group.m_Declared = group.m_Appended;
  Reserve(std::min(static_cast<size_t>(k) * hintPerItem, kMaxHint));
  // The field is patched only when its four bytes lie inside the data already written.
  if (m_Buff && m_Buff->GetData() && group.m_CountPos >= 0 &&
      static_cast<size_t>(group.m_CountPos) + 4 <= m_Buff->GetDataSize())
    Store32(m_Buff->GetData() + group.m_CountPos, group.m_Declared);
}

// The last arguments are per-item byte estimates for Reserve, capped at kMaxHint; they do not
// affect the bytes written.
void c_GeomBuilderBase::PrepareNumPoints(int n) { PrepareNum(m_Points, n, 32); }
void c_GeomBuilderBase::PrepareNumLineString(int n) { PrepareNum(m_LineStrings, n, 516); }
void c_GeomBuilderBase::PrepareNumLinearRing(int n) { PrepareNum(m_LinearRings, n, 132); }
void c_GeomBuilderBase::PrepareNumPolygon(int n) { PrepareNum(m_Polygons, n, 140); }
void c_GeomBuilderBase::CheckForNewPoints(int k) { CheckForNew(m_Points, k, 32); }
void c_GeomBuilderBase::CheckForNewLineString(int k) { CheckForNew(m_LineStrings, k, 8); }
void c_GeomBuilderBase::CheckForNewLinearRing(int k) { CheckForNew(m_LinearRings, k, 8); }
void c_GeomBuilderBase::CheckForNewPolygon(int k) { CheckForNew(m_Polygons, k, 8); }

// ---- whole-geometry and nested starts ----

void c_GeomBuilderBase::SetPoint(int dim, const double* ordinates)
{
  Rewind();
  // Reserves room for the header and the widest position before writing.
  Reserve(12 + 32);
  WriteSingleHeader(c_Fgf::Gtype_Point, dim);
  WriteBytes(ordinates, 8u * Ordinates(dim));
}

void c_GeomBuilderBase::SetPointXY(double x, double y)
{
  const double v[2] = {x, y};
  SetPoint(c_Fgf::CoordDim_XY, v);
}

void c_GeomBuilderBase::SetPointXYZ(double x, double y, double z)
{
  const double v[3] = {x, y, z};
  SetPoint(c_Fgf::CoordDim_XYZ, v);
}

void c_GeomBuilderBase::SetPointXYM(double x, double y, double m)
{
  const double v[3] = {x, y, m};
  SetPoint(c_Fgf::CoordDim_XYM, v);
}

void c_GeomBuilderBase::SetPointXYZM(double x, double y, double z, double m)
{
  const double v[4] = {x, y, z, m};
  SetPoint(c_Fgf::CoordDim_XYZM, v);
}

// Each member is written as a complete Point with its own header. xs and ys are read for every i,
// and zs or ms only for dims that carry Z or M.
void c_GeomBuilderBase::SetMultiPoint(int dim, int n, const double* xs, const double* ys,
                                      const double* zs, const double* ms)
{
  n = std::max(n, 0);
  Rewind();
  Reserve(12 + std::min(static_cast<size_t>(n) * 44, kMaxHint));
  WriteMultiHeader(c_Fgf::Gtype_MultiPoint, dim);
  Write32(n);
  for (int i = 0; i < n; ++i)
  {
    WriteSingleHeader(c_Fgf::Gtype_Point, dim);
    // Z is filled before M, so an XYZM position comes out as X, Y, Z, M, and an XYM one as X, Y,
    // M.
    double v[4] = {xs[i], ys[i], 0, 0};
    int k = 2;
    if (dim == c_Fgf::CoordDim_XYZ || dim == c_Fgf::CoordDim_XYZM)
      v[k++] = zs[i];
    if (dim == c_Fgf::CoordDim_XYM || dim == c_Fgf::CoordDim_XYZM)
      v[k++] = ms[i];
    WriteBytes(v, 8u * Ordinates(dim));
  }
}

void c_GeomBuilderBase::SetPolyline(int dim, int nPoints)
{
  Rewind();
  // A lone line string has no enclosing count field, so a declared 1 with position -1 lets
  // AppendLineString's check pass without storing anything.
  m_LineStrings = s_CountGroup{1, -1, 0};
  AppendLineString(dim, nPoints);
}

void c_GeomBuilderBase::SetMultiPolyline(int dim, int nLines)
{
  Rewind();
  Reserve(12);
  WriteMultiHeader(c_Fgf::Gtype_MultiLineString, dim);
  PrepareNumLineString(nLines);
}

void c_GeomBuilderBase::SetPolygon(int dim, int nRings)
{
  Rewind();
  // As with SetPolyline, the single polygon is pre-declared so that no parent count field is
  // looked for.
  m_Polygons = s_CountGroup{1, -1, 0};
  AppendPolygon(dim, nRings);
}

void c_GeomBuilderBase::SetMultiPolygon(int dim, int nPolygons)
{
  Rewind();
  Reserve(12);
  WriteMultiHeader(c_Fgf::Gtype_MultiPolygon, dim);
  PrepareNumPolygon(nPolygons);
}

// Counts the line in its parent group before writing its own header and point count; position
// calls follow.
void c_GeomBuilderBase::AppendLineString(int dim, int nPoints)
{
  CheckForNewLineString(1);
  Reserve(12);
  WriteSingleHeader(c_Fgf::Gtype_LineString, dim);
  PrepareNumPoints(nPoints);
}

void c_GeomBuilderBase::AppendPolygon(int dim, int nRings)
{
  CheckForNewPolygon(1);
  Reserve(12);
  WriteSingleHeader(c_Fgf::Gtype_Polygon, dim);
  PrepareNumLinearRing(nRings);
}

// A ring has no header, only its point count, so the polygon's dim governs its positions.
void c_GeomBuilderBase::AppendLinearRing(int nPoints)
{
  CheckForNewLinearRing(1);
  PrepareNumPoints(nPoints);
}

// ---- positions ----

void c_GeomBuilderBase::AppendPointXY(double x, double y)
{
  CheckForNewPoints(1);
  const double v[2] = {x, y};
  WriteBytes(v, sizeof(v));
}

void c_GeomBuilderBase::AppendPointXYZ(double x, double y, double z)
{
  CheckForNewPoints(1);
  const double v[3] = {x, y, z};
  WriteBytes(v, sizeof(v));
}

void c_GeomBuilderBase::AppendPointXYM(double x, double y, double m)
{
  // XYM shares the three-double layout of XYZ, with M in the third slot.
  AppendPointXYZ(x, y, m);
}

void c_GeomBuilderBase::AppendPointXYZM(double x, double y, double z, double m)
{
  CheckForNewPoints(1);
  const double v[4] = {x, y, z, m};
  WriteBytes(v, sizeof(v));
}

void c_GeomBuilderBase::AppendPointXY(int dim, double x, double y)
{
  CheckForNewPoints(1);
  const double v[4] = {x, y, 0.0, 0.0};
  // Only the dim's ordinates are copied from the four-slot array, so the zero slots fill in any Z
  // and M.
  WriteBytes(v, 8u * Ordinates(dim));
}

// Interleaves the separate arrays position by position: for n 2 and 2 ordinates the output is x0
// y0 x1 y1. The points are counted before the space is taken.
void c_GeomBuilderBase::AppendArrays(int n, const double* const* arrays, int ordinates)
{
  if (n <= 0)
    return;
  CheckForNewPoints(n);
  const size_t size = static_cast<size_t>(n) * 8u * ordinates;
  Reserve(size);
  char* out = m_Buff ? Extend(*m_Buff, size) : nullptr;
  if (!out)
    return;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < ordinates; ++k, out += 8)
      StoreD(out, arrays[k][i]);
}

void c_GeomBuilderBase::AppendPointsXY(int n, const double* xs, const double* ys)
{
  const double* arrays[2] = {xs, ys};
  AppendArrays(n, arrays, 2);
}

void c_GeomBuilderBase::AppendPointsXYZ(int n, const double* xs, const double* ys,
                                        const double* zs)
{
  const double* arrays[3] = {xs, ys, zs};
  AppendArrays(n, arrays, 3);
}

void c_GeomBuilderBase::AppendPointsXYM(int n, const double* xs, const double* ys,
                                        const double* ms)
{
  AppendPointsXYZ(n, xs, ys, ms);
}

void c_GeomBuilderBase::AppendPointsXYZM(int n, const double* xs, const double* ys,
                                         const double* zs, const double* ms)
{
  const double* arrays[4] = {xs, ys, zs, ms};
  AppendArrays(n, arrays, 4);
}

void c_GeomBuilderBase::AppendPoints(int n, int dim, const double* coords)
{
  // An empty count or an unknown dim writes and counts nothing.
  if (n <= 0 || !IsKnownDim(dim))
    return;
  CheckForNewPoints(n);
  WriteBytes(coords, static_cast<size_t>(n) * 8u * Ordinates(dim));
}

// ---- c_FgfBuilder ----

c_FgfBuilder::c_FgfBuilder() : m_Fgf(nullptr)
{
}

c_FgfBuilder::c_FgfBuilder(c_Fgf* target) : m_Fgf(nullptr)
{
  SetFgf(target);
}

void c_FgfBuilder::SetFgf(c_Fgf* target)
{
  m_Fgf = target;
  // Binding through the target's own buffer clears that buffer and resets every group.
  Bind(target ? &target->GetMemBuff() : nullptr);
}

void c_FgfBuilder::WriteSingleHeader(int gtype, int dim)
{
  // Single kinds carry type then dim as two 32-bit values.
  const int32_t header[2] = {gtype, dim};
  WriteBytes(header, sizeof(header));
}

// Multi kinds carry only their type; the member count follows from PrepareNum, and each member
// states its own dim.
void c_FgfBuilder::WriteMultiHeader(int gtype, int /*dim*/)
{
  Write32(gtype);
}
