// c_FgfRead: the exact WKT text of raw FGF bytes, written without GEOS.
#include "c_FgfRead.h"

#include "internal/FgfLayout.h"

#include <wzdb/platform/WzNumberText.h>

#include <cmath>
#include <string>

namespace
{
using WzGeomBytes::c_Cursor;
using WzGeomBytes::kMaxNesting;
using WzGeomBytes::LoadD;
using WzGeomBytes::Ordinates;

// The dim of a geometry as its collection sees it: -1 when it has none (a
// multi kind or collection without members), -2 when its members differ.
constexpr int kNoDim = -1;
constexpr int kMixedDim = -2;

int Merge(int a, int b)
{
  if (a == kNoDim)
    return b;
  if (b == kNoDim)
    return a;
  return a == b ? a : kMixedDim;
}

const char* Tag(int dim)
{
  switch (dim)
  {
  case 1: return " Z";
  case 2: return " M";
  case 3: return " ZM";
  default: return "";
  }
}

const char* TypeName(int32_t type)
{
  switch (type)
  {
  case 1: return "POINT";
  case 2: return "LINESTRING";
  case 3: return "POLYGON";
  case 4: return "MULTIPOINT";
  case 5: return "MULTILINESTRING";
  case 6: return "MULTIPOLYGON";
  default: return "GEOMETRYCOLLECTION";
  }
}

// Writes WKT while walking the bytes through a bounded cursor; every read is
// checked, so malformed bytes end the walk with false.
class c_ExactWkt
{
public:
  explicit c_ExactWkt(c_Cursor cursor) : m_C(cursor) {}

  // A tagged geometry ("POINT Z (1 2 3)") appended to `out`; `dim` receives
  // its dim as above.
  bool Tagged(std::string& out, int depth, int& dim)
  {
    int32_t type;
    if (!m_C.Read32(type))
      return false;
    if (type >= 1 && type <= 3)
    {
      int32_t d;
      if (!ReadDim(d))
        return false;
      dim = d;
      out += TypeName(type);
      out += Tag(d);
      out += ' ';
      if (type == 1)
        return PointBody(out, d, true);
      if (type == 2)
        return Positions(out, d);
      return PolygonBody(out, d);
    }
    if (type >= 4 && type <= 6)
      return Multi(out, type, depth, dim);
    if (type == 7)
      return Collection(out, depth, dim);
    return false;
  }

private:
  c_Cursor m_C;

  bool ReadDim(int32_t& dim) { return m_C.Read32(dim) && WzGeomBytes::IsKnownDim(dim); }

  void Ordinate(std::string& out, double v) { WzNumberText::AppendDouble(out, v); }

  // One position "x y[ z][ m]".
  bool Position(std::string& out, int32_t dim)
  {
    const int n = Ordinates(dim);
    const char* at = m_C.Take(8u * n);
    if (!at)
      return false;
    for (int i = 0; i < n; ++i)
    {
      if (i)
        out += ' ';
      Ordinate(out, LoadD(at + 8 * i));
    }
    return true;
  }

  // "(x y)" or, for a tagged point whose ordinates are all NaN (the empty
  // point), "EMPTY".
  bool PointBody(std::string& out, int32_t dim, bool mayBeEmpty)
  {
    const int n = Ordinates(dim);
    if (!m_C.Has(8u * n))
      return false;
    if (mayBeEmpty)
    {
      bool empty = true;
      for (int i = 0; i < n && empty; ++i)
        empty = std::isnan(LoadD(m_C.p + 8 * i));
      if (empty)
      {
        m_C.Take(8u * n);
        out += "EMPTY";
        return true;
      }
    }
    out += '(';
    if (!Position(out, dim))
      return false;
    out += ')';
    return true;
  }

  // A count and its positions: "(x y, x y)" or "EMPTY".
  bool Positions(std::string& out, int32_t dim)
  {
    int32_t n;
    if (!m_C.ReadCount(n, 8u * Ordinates(dim)))
      return false;
    if (n == 0)
    {
      out += "EMPTY";
      return true;
    }
    out += '(';
    for (int32_t i = 0; i < n; ++i)
    {
      if (i)
        out += ", ";
      if (!Position(out, dim))
        return false;
    }
    out += ')';
    return true;
  }

  bool PolygonBody(std::string& out, int32_t dim)
  {
    int32_t rings;
    if (!m_C.ReadCount(rings, 4))
      return false;
    if (rings == 0)
    {
      out += "EMPTY";
      return true;
    }
    out += '(';
    for (int32_t r = 0; r < rings; ++r)
    {
      if (r)
        out += ", ";
      if (!Positions(out, dim))
        return false;
    }
    out += ')';
    return true;
  }

  // A member of MULTIPOINT, MULTILINESTRING or MULTIPOLYGON: its type must
  // be the multi kind's single kind; written without type name and tag.
  bool Member(std::string& out, int32_t memberType, int& dim)
  {
    int32_t type, d;
    if (!m_C.Read32(type) || type != memberType || !ReadDim(d))
      return false;
    dim = Merge(dim, d);
    if (type == 1)
      return PointBody(out, d, false);
    if (type == 2)
      return Positions(out, d);
    return PolygonBody(out, d);
  }

  // The multi kinds take the tag of their first member.
  bool Multi(std::string& out, int32_t type, int depth, int& dim)
  {
    int32_t n;
    if (depth >= kMaxNesting || !m_C.ReadCount(n, 8))
      return false;
    out += TypeName(type);
    if (n == 0)
    {
      out += " EMPTY";
      dim = kNoDim;
      return true;
    }
    std::string members;
    int first = kNoDim;
    dim = kNoDim;
    for (int32_t i = 0; i < n; ++i)
    {
      members += i ? ", " : "(";
      if (!Member(members, type - 3, dim))
        return false;
      if (i == 0)
        first = dim;
    }
    members += ')';
    out += Tag(first);
    out += ' ';
    out += members;
    return true;
  }

  // A collection is tagged only when all its members share a dim other than
  // XY; each member carries its own tag.
  bool Collection(std::string& out, int depth, int& dim)
  {
    int32_t n;
    if (depth >= kMaxNesting || !m_C.ReadCount(n, 8))
      return false;
    out += "GEOMETRYCOLLECTION";
    dim = kNoDim;
    if (n == 0)
    {
      out += " EMPTY";
      return true;
    }
    std::string members;
    for (int32_t i = 0; i < n; ++i)
    {
      members += i ? ", " : "(";
      int memberDim = kNoDim;
      if (!Tagged(members, depth + 1, memberDim))
        return false;
      dim = Merge(dim, memberDim);
    }
    members += ')';
    if (dim > 0)
      out += Tag(dim);
    out += ' ';
    out += members;
    return true;
  }
};
}  // namespace

bool c_FgfRead::AsText_Exact(const void* fgf, int len, std::string& out)
{
  out.clear();
  if (IsNull(fgf, len))
    return false;
  c_ExactWkt writer(c_Cursor{static_cast<const char*>(fgf), static_cast<size_t>(len)});
  int dim = kNoDim;
  if (!writer.Tagged(out, 0, dim))
  {
    out.clear();
    return false;
  }
  return true;
}
