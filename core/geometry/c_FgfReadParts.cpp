// The part-by-part walk over FGF bytes.
#include "c_FgfReadParts.h"

#include "internal/FgfLayout.h"

using WzGeomBytes::c_Cursor;

namespace
{
// Fault text shared by every read that runs out of bytes.
const char* const kTruncated = "the bytes end inside the geometry";

// Why a count at the cursor cannot be taken (null when it can): it is cut
// off, negative, or its items of at least `minItemSize` bytes do not fit.
const char* ReadCount(c_Cursor& c, int32_t& n, size_t minItemSize, const char* tooMany)
{
  if (!c.Read32(n))
    return kTruncated;
  if (n < 0)
    return "a count is negative";
  // Dividing the bytes left, rather than multiplying the count, cannot overflow. For example, with
  // 20 bytes left and 8-byte items, at most 2 items fit, so a count of 3 is refused.
  if (static_cast<size_t>(n) > c.left / minItemSize)
    return tooMany;
  return nullptr;
}
}  // namespace

c_FgfReadParts::c_FgfReadParts(const void* fgf, int len)
    : m_P(static_cast<const char*>(fgf)),
      m_Left(fgf && len > 0 ? static_cast<size_t>(len) : 0),
      m_Type(c_Fgf::Gtype_None),
      m_Started(false),
      m_Done(false),
      m_Fault(nullptr),
      m_Depth(0),
      m_PartType(c_Fgf::Gtype_None),
      m_PartDim(c_Fgf::CoordDim_XY),
      m_PartRuns(0),
      m_RunsLeft(0)
{
  // Fewer than four bytes leaves Gtype_None. The stored type is not checked here; ReadHeader
  // checks it again when the walk starts.
  if (m_Left >= 4)
    m_Type = static_cast<c_Fgf::e_Gtype>(WzGeomBytes::Load32(m_P));
}

bool c_FgfReadParts::Fail(const char* fault)
{
  m_Fault = fault;
  // Zeroing the runs left stops NextRun, and the fault set above stops NextPart, so every later
  // call answers false.
  m_RunsLeft = 0;
  return false;
}

int c_FgfReadParts::ReadHeader(int32_t expected)
{
  auto refuse = [this](const char* fault) {
    Fail(fault);
    return -1;
  };
  // Reads through a copy of the position, which is taken over only once the whole header is valid.
  c_Cursor c{m_P, m_Left};
  int32_t type;
  if (!c.Read32(type))
    return refuse(kTruncated);
  if (expected != 0 && type != expected)
    return refuse("a member of a multi geometry is not of its kind");
  // Each member needs at least 8 bytes (a type and a dim or count), which bounds the member count.
  if (type >= c_Fgf::Gtype_MultiPoint && type <= c_Fgf::Gtype_MultiGeometry)
  {
    if (m_Depth >= kMaxLevels)
      return refuse("collections are nested more than 64 deep");
    int32_t n;
    if (const char* fault =
            ReadCount(c, n, 8, "a member count runs past the end of the bytes"))
      return refuse(fault);
    // A multi kind opens a level and reads no dim; its members are read by NextPart's loop.
    m_Levels[m_Depth++] = s_Level{type, n};
    m_P = c.p;
    m_Left = c.left;
    return 0;
  }
  if (type < c_Fgf::Gtype_Point || type > c_Fgf::Gtype_Polygon)
    return refuse("a geometry type is not one of point, line string, polygon, their multi "
                  "kinds and the multi geometry");
  int32_t dim;
  if (!c.Read32(dim))
    return refuse(kTruncated);
  if (!WzGeomBytes::IsKnownDim(dim))
    return refuse("a dimensionality is not one of XY, XYZ, XYM and XYZM");
  // A Point or LineString has one run; a Polygon reads a ring count, and each ring needs at least
  // 4 bytes for its own count.
  int32_t runs = 1;
  if (type == c_Fgf::Gtype_Polygon)
    if (const char* fault = ReadCount(c, runs, 4, "a ring count runs past the end of the bytes"))
      return refuse(fault);
  m_P = c.p;
  m_Left = c.left;
  m_PartType = static_cast<c_Fgf::e_Gtype>(type);
  m_PartDim = static_cast<c_Fgf::e_CoordDim>(dim);
  m_PartRuns = runs;
  m_RunsLeft = runs;
  return 1;
}

bool c_FgfReadParts::NextPart()
{
  if (m_Done || m_Fault)
    return false;
  if (!m_Started)
  {
    m_Started = true;
    if (m_Type == c_Fgf::Gtype_None)
    {
      m_Done = true;  // the null geometry
      return false;
    }
    // A result of 0 means a multi kind opened a level, so the loop below finds its first member.
    const int read = ReadHeader(0);
    if (read != 0)
      return read > 0;
  }
  else
  {
    s_Run skipped;
    // Unvisited runs of the previous part are stepped over so the position reaches the next
    // header.
    while (m_RunsLeft > 0)
      if (!NextRun(skipped))
        return false;
  }
  while (m_Depth > 0)
  {
    s_Level& level = m_Levels[m_Depth - 1];
    // A level with no members left is closed, and the walk goes on in its parent.
    if (level.m_Left == 0)
    {
      --m_Depth;
      continue;
    }
    --level.m_Left;
    // A member of a multi kind must be its single kind, so the code subtracts 3 (MultiLineString 5
    // becomes LineString 2). A MultiGeometry accepts any kind.
    const int read = ReadHeader(level.m_Type == c_Fgf::Gtype_MultiGeometry ? 0 : level.m_Type - 3);
    if (read != 0)
      return read > 0;
  }
  m_Done = true;
  // A complete geometry that leaves bytes unread is a fault.
  if (m_Left != 0)
    return Fail("bytes follow the geometry");
  return false;
}

bool c_FgfReadParts::NextRun(s_Run& run)
{
  if (m_Fault || m_RunsLeft <= 0)
    return false;
  c_Cursor c{m_P, m_Left};
  const int stride = WzGeomBytes::Ordinates(m_PartDim);
  // For example, XYZ gives a stride of 3 and 24 bytes per position.
  const size_t size = 8u * static_cast<size_t>(stride);
  // A Point has no count, only one position.
  int32_t n = 1;
  if (m_PartType != c_Fgf::Gtype_Point)
    if (const char* fault =
            ReadCount(c, n, size, "a position count runs past the end of the bytes"))
      return Fail(fault);
  const char* at = c.Take(static_cast<size_t>(n) * size);
  if (!at)
    return Fail(kTruncated);
  m_P = c.p;
  m_Left = c.left;
  --m_RunsLeft;
  run.m_Data = at;
  run.m_Count = n;
  run.m_Stride = stride;
  run.m_Dim = m_PartDim;
  return true;
}
