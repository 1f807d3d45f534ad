// Static readers of raw FGF bytes and the collection cursor.
#include "c_FgfRead.h"

#include "internal/FgfEnvelope.h"
#include "internal/FgfWalk.h"

#include <cmath>

using namespace WzGeomBytes;
using WzFgfWalk::Bounded;
using WzFgfWalk::Unbounded;

bool c_FgfRead::IsNull(const void* fgf, int len)
{
  // Load32 is reached only when at least the 4-byte type field is present.
  return !fgf || len <= 3 || Load32(fgf) == 0;
}

bool c_FgfRead::IsEmpty(const void* fgf, int len)
{
  if (IsNull(fgf, len))
    return true;
  const char* p = static_cast<const char*>(fgf);
  // Types 2 and 3 keep their count at offset 8, after type and dim; types 4 to 7 keep it at offset
  // 4. A truncated count field counts as empty. Points and unknown types are never empty here.
  switch (Load32(p))
  {
  case 2:
  case 3:
    return len < 12 || Load32(p + 8) < 1;
  case 4:
  case 5:
  case 6:
  case 7:
    return len < 8 || Load32(p + 4) < 1;
  default:
    return false;
  }
}

bool c_FgfRead::IsValid(const void* fgf, int len)
{
  // Null bytes pass. Skip must also consume exactly `len`, so trailing bytes make the check fail.
  if (IsNull(fgf, len))
    return true;
  c_Cursor c = Bounded(fgf, len);
  return WzFgfWalk::Skip(c) && c.left == 0;
}

c_Fgf::e_Gtype c_FgfRead::GetGtype(const void* fgf)
{
  return static_cast<c_Fgf::e_Gtype>(Load32(fgf));
}

c_Fgf::e_CoordDim c_FgfRead::GetDim(const void* fgf)
{
  return static_cast<c_Fgf::e_CoordDim>(WzFgfWalk::DimWhole(Unbounded(fgf)));
}

c_Fgf::e_CoordDim c_FgfRead::GetDim(const void* fgf, int len)
{
  return static_cast<c_Fgf::e_CoordDim>(WzFgfWalk::DimWhole(Bounded(fgf, len)));
}

c_Fgf::e_CoordDim c_FgfRead::GetDimSingleGeom(const void* fgf)
{
  return static_cast<c_Fgf::e_CoordDim>(WzFgfWalk::DimSingle(Unbounded(fgf)));
}

c_Fgf::e_CoordDim c_FgfRead::GetDimSingleGeom(const void* fgf, int len)
{
  return static_cast<c_Fgf::e_CoordDim>(WzFgfWalk::DimSingle(Bounded(fgf, len)));
}

bool c_FgfRead::IsZ(const void* fgf)
{
  // True for odd dim values.
  return (GetDim(fgf) & 1) != 0;
}

bool c_FgfRead::IsPoint(const void* fgf)
{
  int t = Load32(fgf);
  return t == 1 || t == 4;
}

bool c_FgfRead::IsLine(const void* fgf)
{
  int t = Load32(fgf);
  return t == 2 || t == 5;
}

bool c_FgfRead::IsPolygon(const void* fgf)
{
  int t = Load32(fgf);
  return t == 3 || t == 6;
}

bool c_FgfRead::IsMultiLine(const void* fgf)
{
  return Load32(fgf) == 5;
}

bool c_FgfRead::IsMultiPolyogn(const void* fgf)
{
  return Load32(fgf) == 6;
}

const char* c_FgfRead::SkipGeom(const void* fgf)
{
  c_Cursor c = Unbounded(fgf);
  // The null test comes before Skip, so a null pointer is never walked.
  return fgf && WzFgfWalk::Skip(c) ? c.p : nullptr;
}

const char* c_FgfRead::SkipGeom(const void* fgf, int len)
{
  c_Cursor c = Bounded(fgf, len);
  return WzFgfWalk::Skip(c) ? c.p : nullptr;
}

const char* c_FgfRead::GetEnvelope(const void* fgf, int len, double& minX, double& maxX,
                                   double& minY, double& maxY)
{
  WzFgfEnvelope::c_Box box;
  c_Cursor c = Bounded(fgf, len);
  if (WzFgfEnvelope::Compute(c, box) != WzFgfEnvelope::e_Ok)
    return nullptr;
  minX = box.minX;
  maxX = box.maxX;
  minY = box.minY;
  maxY = box.maxY;
  // On success this is the position just past the geometry.
  return c.p;
}

namespace
{
// Sum of planar segment lengths of the LineString at the cursor; false when
// it is malformed. `positions` receives its position count.
bool LineLength(c_Cursor& c, double& length, int32_t& positions)
{
  // Only X and Y of each position enter the sum, at offsets 0 and 8, so Z and M are ignored. The
  // length adds onto the caller's running total: (0,0) then (3,4) adds 5.
  int32_t type, dim;
  if (!c.Read32(type) || type != 2 || !c.Read32(dim) || !IsKnownDim(dim))
    return false;
  size_t size = 8u * Ordinates(dim);
  if (!c.ReadCount(positions, size))
    return false;
  const char* at = c.Take(static_cast<size_t>(positions) * size);
  // Each step reads a position and the next one, giving positions minus one segments; zero or one
  // position adds nothing.
  for (int32_t i = 1; i < positions; ++i, at += size)
  {
    double dx = LoadD(at + size) - LoadD(at);
    double dy = LoadD(at + size + 8) - LoadD(at + 8);
    length += std::sqrt(dx * dx + dy * dy);
  }
  return true;
}
}  // namespace

double c_FgfRead::GetLength(const void* fgf, int len)
{
  if (IsNull(fgf, len))
    return 0;
  c_Cursor c = Bounded(fgf, len);
  double length = 0;
  int32_t positions;
  switch (Load32(fgf))
  {
  case 2:
    return LineLength(c, length, positions) ? length : 0;
  case 5:
  {
    int32_t n;
    // Steps over the type; 12 is passed to ReadCount as the smallest size of a member.
    c.Take(4);
    if (!c.ReadCount(n, 12))
      return 0;
    for (int32_t i = 0; i < n; ++i)
      if (!LineLength(c, length, positions) || positions == 0)
        return 0;
    return length;
  }
  default:
    return 0;
  }
}

// ---- c_FgfReadMultiGeom ----

c_FgfReadMultiGeom::c_FgfReadMultiGeom(const char* fgf)
{
  Init(fgf);
}

c_FgfReadMultiGeom::c_FgfReadMultiGeom(const char* fgf, int len)
{
  Init(fgf, len);
}

c_FgfReadMultiGeom::c_FgfReadMultiGeom(const c_Fgf& fgf)
{
  Init(fgf.GetFgf_data(), fgf.GetFgf_count());
}

void c_FgfReadMultiGeom::Init(const char* fgf)
{
  m_Data = fgf;
  m_End = nullptr;
  m_Visited = 0;
  bool collection = fgf && Load32(fgf) == 7;
  // The member count sits at offset 4 and the first member at offset 8; with no end recorded,
  // NextGeom skips without bounds.
  m_Count = collection ? Load32(fgf + 4) : 0;
  m_Curr = collection ? fgf + 8 : nullptr;
}

void c_FgfReadMultiGeom::Init(const char* fgf, int len)
{
  m_Data = fgf;
  m_Visited = 0;
  // Eight bytes are needed to read the type and the count.
  bool collection = fgf && len >= 8 && Load32(fgf) == 7;
  m_End = collection ? fgf + len : nullptr;
  m_Count = collection ? Load32(fgf + 4) : 0;
  m_Curr = collection ? fgf + 8 : nullptr;
}

bool c_FgfReadMultiGeom::NextGeom()
{
  if (m_Visited >= m_Count || !m_Curr)
    return false;
  // The first call keeps the first member; each later call skips past the current one.
  if (m_Visited > 0)
    m_Curr = m_End ? c_FgfRead::SkipGeom(m_Curr, static_cast<int>(m_End - m_Curr))
                   : c_FgfRead::SkipGeom(m_Curr);
  // A bounded cursor hands out only members that fit in the bytes.
  if (m_Curr && m_End && !c_FgfRead::SkipGeom(m_Curr, static_cast<int>(m_End - m_Curr)))
    m_Curr = nullptr;
  // The step is counted even when it fails; a null current member also ends every later call.
  ++m_Visited;
  return m_Curr != nullptr;
}
