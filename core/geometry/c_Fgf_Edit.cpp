// c_Fgf: editing of a held LineString (reverse, set, insert, append, merge)
// and splitting of a MultiGeometry into its members.
#include "c_Fgf.h"

#include <wzdb/geometry/c_FgfRead.h>
#include <wzdb/geometry/c_FgfVector.h>

#include "internal/FgfSimple.h"
#include "internal/FgfTopology.h"

#include <algorithm>
#include <cstring>

using namespace WzGeomBytes;
using WzFgfSimple::s_Line;
using WzFgfSimple::s_Pos;

namespace
{
// The held LineString (not a collection) with its byte offset in the buffer.
bool HeldLine(const c_Fgf& fgf, s_Line& l)
{
  return fgf.GetType() == c_Fgf::Gtype_LineString &&
         WzFgfSimple::ResolveLine(fgf.GetFgf_data(), fgf.GetFgf_count(), l, false);
}

// Converts a position to the held dim: X and Y always; the source's third
// ordinate (or 0) as the held third; for XYZM the source's fourth when it
// has one (or 0).
s_Pos Convert(const char* at, int32_t fromDim, int32_t toDim)
{
  s_Pos p{LoadD(at), LoadD(at + 8), 0, 0};
  double third = fromDim != 0 ? LoadD(at + 16) : 0.0;
  double fourth = fromDim == 3 ? LoadD(at + 24) : 0.0;
  if (toDim == 1)
    p.z = third;
  else if (toDim == 2)
    p.m = third;
  else if (toDim == 3)
  {
    p.z = third;
    p.m = fourth;
  }
  return p;
}

void AppendRun(std::vector<s_Pos>& out, const s_Line& l, int32_t toDim, bool reversed,
               bool skipFirst)
{
  for (int32_t k = skipFirst ? 1 : 0; k < l.count; ++k)
  {
    int32_t i = reversed ? l.count - 1 - k : k;
    out.push_back(Convert(l.at + i * l.size, l.dim, toDim));
  }
}

// Opens `extra` bytes at `offset` of the buffer, moving the bytes behind it
// up; returns the gap or null when the buffer cannot grow.
char* OpenGap(c_WzMemBuff& buff, size_t offset, size_t extra)
{
  size_t used = buff.GetDataSize();
  if (!Extend(buff, extra))
    return nullptr;
  char* base = buff.GetData();
  std::memmove(base + offset + extra, base + offset, used - offset);
  return base + offset;
}
}  // namespace

int c_Fgf::LineString_Reverse()
{
  s_Line l;
  if (!HeldLine(*this, l) || l.count < 2)
    return 0;
  char* first = GetFgf_data() + (l.at - GetFgf_data());
  char* last = first + (l.count - 1) * l.size;
  char tmp[32];
  for (; first < last; first += l.size, last -= l.size)
  {
    std::memcpy(tmp, first, l.size);
    std::memcpy(first, last, l.size);
    std::memcpy(last, tmp, l.size);
  }
  return 1;
}

int c_Fgf::LineString_UpdatePoint(int i, double x, double y, double z, double m)
{
  s_Line l;
  if (!HeldLine(*this, l))
    return 0;
  if (i == -1)
    i = l.count - 1;
  if (l.count == 0 || i < 0 || i >= l.count)
    return -1;
  char* at = GetFgf_data() + (l.at - GetFgf_data()) + i * l.size;
  WzFgfSimple::WritePos(at, l.dim, s_Pos{x, y, z, m});
  return i;
}

int c_Fgf::LineString_InsertPoint(int i, double x, double y, double z, double m)
{
  s_Line l;
  if (!HeldLine(*this, l) || l.count == INT32_MAX)
    return 0;
  if (i < 0 || i > l.count)
    i = l.count;
  size_t countOffset = l.geom - GetFgf_data() + 8;
  size_t offset = l.at - GetFgf_data() + i * l.size;
  char* gap = OpenGap(m_Buff, offset, l.size);
  if (!gap)
    return 0;
  Store32(GetFgf_data() + countOffset, l.count + 1);
  WzFgfSimple::WritePos(gap, l.dim, s_Pos{x, y, z, m});
  return i;
}

int c_Fgf::LineString_AppendPoints(const c_Fgf& other, bool skipFirst)
{
  s_Line held, src;
  if (!HeldLine(*this, held) || !HeldLine(other, src))
    return 0;
  const int32_t srcDim = c_FgfRead::GetDim(other.GetFgf_data(), other.GetFgf_count());
  const int32_t n = src.count - (skipFirst && src.count > 0 ? 1 : 0);
  if (n <= 0 || n > INT32_MAX - held.count)
    return 0;
  size_t countOffset = held.geom - GetFgf_data() + 8;
  size_t offset = held.at - GetFgf_data() + held.count * held.size;
  // `other` may be this object: read its positions before the buffer moves.
  std::vector<s_Pos> added;
  added.reserve(n);
  for (int32_t k = src.count - n; k < src.count; ++k)
    added.push_back(Convert(src.at + k * src.size, srcDim, held.dim));
  char* gap = OpenGap(m_Buff, offset, static_cast<size_t>(n) * held.size);
  if (!gap)
    return 0;
  Store32(GetFgf_data() + countOffset, held.count + n);
  for (const s_Pos& p : added)
  {
    WzFgfSimple::WritePos(gap, held.dim, p);
    gap += held.size;
  }
  return n;
}

int c_Fgf::Merge_LineString(const c_Fgf& other, bool joinNearest)
{
  using WzFgfTopology::Distance;
  using WzFgfTopology::kTolerance;
  s_Line src, held;
  if (!HeldLine(other, src))
    return 0;
  if (src.count == 0)
    return 2;
  if (IsNull())
  {
    SetFgf(other);
    return 2;
  }
  if (!HeldLine(*this, held))
    return 0;
  std::vector<s_Pos> joined;
  if (held.count == 0)
  {
    AppendRun(joined, src, held.dim, false, false);
    return WzFgfSimple::WriteLine(*this, held.dim, joined) ? 2 : 0;
  }
  const s_Pos h0 = Pos(held, 0), hn = Pos(held, held.count - 1);
  const s_Pos o0 = Pos(src, 0), on = Pos(src, src.count - 1);
  // Joins (a) to (d): held end to other start, held end to other end, held
  // start to other start, held start to other end.
  const double d[4] = {Distance(hn.x, hn.y, o0.x, o0.y), Distance(hn.x, hn.y, on.x, on.y),
                       Distance(h0.x, h0.y, o0.x, o0.y), Distance(h0.x, h0.y, on.x, on.y)};
  int join = -1;
  for (int k = 0; k < 4 && join < 0; ++k)
    if (d[k] < kTolerance)
      join = k;
  if (join < 0)
  {
    if (!joinNearest)
      return 0;
    join = static_cast<int>(std::min_element(d, d + 4) - d);
  }
  // `other` may be this object, so the result is built apart first.
  std::vector<s_Pos> heldRun;
  AppendRun(heldRun, held, held.dim, false, false);
  switch (join)
  {
  case 0:
    joined = heldRun;
    AppendRun(joined, src, held.dim, false, true);
    break;
  case 1:
    joined = heldRun;
    AppendRun(joined, src, held.dim, true, true);
    break;
  case 2:
    AppendRun(joined, src, held.dim, true, false);
    joined.insert(joined.end(), heldRun.begin() + 1, heldRun.end());
    break;
  default:
    AppendRun(joined, src, held.dim, false, false);
    joined.insert(joined.end(), heldRun.begin() + 1, heldRun.end());
    break;
  }
  return WzFgfSimple::WriteLine(*this, held.dim, joined) ? 2 : 0;
}

int c_Fgf::SplitMultiGeometry(c_FgfVector& out) const
{
  if (GetType() != Gtype_MultiGeometry)
    return 0;
  int appended = 0;
  const char* end = GetFgf_data() + GetFgf_count();
  c_FgfReadMultiGeom members(*this);
  while (members.NextGeom())
  {
    const char* member = members.GetCurrGeom();
    const char* next = c_FgfRead::SkipGeom(member, static_cast<int>(end - member));
    int size = static_cast<int>(next - member);
    if (size < 2)
      continue;
    c_Fgf* piece = new c_Fgf(static_cast<unsigned int>(size));
    piece->SetFgf(member, size);
    out.Add(piece);
    ++appended;
  }
  return appended;
}
