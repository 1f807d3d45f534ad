// Shape objects to FGF and back.
#include "c_WzShpShape.h"

#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/geometry/c_FgfBuilder.h>
#include <wzdb/geometry/c_FgfRead.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
// The vertex range [start, end) of part p, kept inside the vertex arrays.
void PartRange(const SHPObject* shape, int p, int& start, int& end)
{
  const int n = shape->nVertices;
  start = shape->panPartStart ? shape->panPartStart[p] : 0;
  end = (p + 1 < shape->nParts && shape->panPartStart) ? shape->panPartStart[p + 1] : n;
  start = std::min(std::max(start, 0), n);
  end = std::min(std::max(end, start), n);
}

void AppendRun(c_FgfBuilder& b, int dim, const SHPObject* s, int start, int end)
{
  const int n = end - start;
  if (dim == c_Fgf::CoordDim_XYZ)
    b.AppendPointsXYZ(n, s->padfX + start, s->padfY + start, s->padfZ + start);
  else if (dim == c_Fgf::CoordDim_XYM)
    b.AppendPointsXYM(n, s->padfX + start, s->padfY + start, s->padfM + start);
  else
    b.AppendPointsXY(n, s->padfX + start, s->padfY + start);
}

void SetEmpty(c_Fgf& out, int dim)
{
  c_FgfBuilder b(&out);
  b.SetPolyline(dim, 0);
}

void ToFgfPolygon(const SHPObject* s, int dim, c_Fgf& out)
{
  c_FgfBuilder b(&out);
  const int parts = s->nParts;
  if (parts <= 0)
  {
    b.SetPolygon(dim, 0);
    return;
  }
  // Ring 0 starts the first polygon; every later clockwise ring starts
  // another one, counter-clockwise rings are holes of the polygon before.
  std::vector<int> polygonStarts{0};
  for (int p = 1; p < parts; ++p)
  {
    int start, end;
    PartRange(s, p, start, end);
    if (c_WzShpShape::RingOrientationSum(s->padfX + start, s->padfY + start, end - start) <= 0)
      polygonStarts.push_back(p);
  }
  auto appendRings = [&](int from, int to) {
    for (int p = from; p < to; ++p)
    {
      int start, end;
      PartRange(s, p, start, end);
      b.AppendLinearRing(end - start);
      AppendRun(b, dim, s, start, end);
    }
  };
  if (polygonStarts.size() < 2)
  {
    b.SetPolygon(dim, parts);
    appendRings(0, parts);
    return;
  }
  const int count = static_cast<int>(polygonStarts.size());
  b.SetMultiPolygon(dim, count);
  for (int k = 0; k < count; ++k)
  {
    const int from = polygonStarts[k];
    const int to = k + 1 < count ? polygonStarts[k + 1] : parts;
    b.AppendPolygon(dim, to - from);
    appendRings(from, to);
  }
}

// A bounded little-endian reader over FGF checked by c_FgfRead::IsValid.
struct s_FgfCursor
{
  const char* p;
  int32_t Int()
  {
    int32_t v;
    std::memcpy(&v, p, 4);
    p += 4;
    return v;
  }
  double Dbl()
  {
    double v;
    std::memcpy(&v, p, 8);
    p += 8;
    return v;
  }
};

void ReadPositions(s_FgfCursor& c, int dim, int n, c_WzShpShape::s_Shape& out)
{
  for (int i = 0; i < n; ++i)
  {
    out.m_X.push_back(c.Dbl());
    out.m_Y.push_back(c.Dbl());
    out.m_Z.push_back((dim & 1) ? c.Dbl() : 0.0);
    out.m_M.push_back((dim & 2) ? c.Dbl() : 0.0);
  }
}

void Reverse(c_WzShpShape::s_Shape& s, int start, int end)
{
  std::reverse(s.m_X.begin() + start, s.m_X.begin() + end);
  std::reverse(s.m_Y.begin() + start, s.m_Y.begin() + end);
  std::reverse(s.m_Z.begin() + start, s.m_Z.begin() + end);
  std::reverse(s.m_M.begin() + start, s.m_M.begin() + end);
}

// Reads one polygon's rings as parts; the first ring is made clockwise, the
// others counter-clockwise.
void ReadPolygon(s_FgfCursor& c, c_WzShpShape::s_Shape& out)
{
  c.Int();  // type
  const int dim = c.Int();
  const int rings = c.Int();
  for (int r = 0; r < rings; ++r)
  {
    const int n = c.Int();
    const int start = out.GetVertexCount();
    out.m_PartStart.push_back(start);
    ReadPositions(c, dim, n, out);
    const double sum =
        c_WzShpShape::RingOrientationSum(out.m_X.data() + start, out.m_Y.data() + start, n);
    const bool clockwise = !(sum > 0);
    if ((r == 0) != clockwise)
      Reverse(out, start, start + n);
  }
}
}  // namespace

void c_WzShpShape::s_Shape::Clear()
{
  m_Type = SHPT_NULL;
  m_PartStart.clear();
  m_X.clear();
  m_Y.clear();
  m_Z.clear();
  m_M.clear();
  m_HasZ = false;
  m_HasM = false;
}

SHPObject* c_WzShpShape::s_Shape::CreateObject() const
{
  if (m_Type == SHPT_NULL)
    return SHPCreateObject(SHPT_NULL, -1, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr,
                           nullptr);
  const int n = GetVertexCount();
  const int parts = static_cast<int>(m_PartStart.size());
  const bool z = m_Type == SHPT_POINTZ || m_Type == SHPT_ARCZ || m_Type == SHPT_POLYGONZ ||
                 m_Type == SHPT_MULTIPOINTZ;
  const bool m = z || m_Type == SHPT_POINTM || m_Type == SHPT_ARCM ||
                 m_Type == SHPT_POLYGONM || m_Type == SHPT_MULTIPOINTM;
  return SHPCreateObject(m_Type, -1, parts, parts ? m_PartStart.data() : nullptr, nullptr, n,
                         m_X.data(), m_Y.data(), z ? m_Z.data() : nullptr,
                         (m && m_HasM) ? m_M.data() : nullptr);
}

double c_WzShpShape::RingOrientationSum(const double* x, const double* y, int n)
{
  double sum = 0;
  for (int k = 1; k < n; ++k)
    sum += x[k - 1] * y[k] - x[k] * y[k - 1];
  return sum;
}

int c_WzShpShape::GetFamily(int shapeType)
{
  switch (shapeType)
  {
    case SHPT_POINT:
    case SHPT_POINTZ:
    case SHPT_POINTM:
      return SHPT_POINT;
    case SHPT_ARC:
    case SHPT_ARCZ:
    case SHPT_ARCM:
      return SHPT_ARC;
    case SHPT_POLYGON:
    case SHPT_POLYGONZ:
    case SHPT_POLYGONM:
      return SHPT_POLYGON;
    case SHPT_MULTIPOINT:
    case SHPT_MULTIPOINTZ:
    case SHPT_MULTIPOINTM:
      return SHPT_MULTIPOINT;
    default:
      return 0;
  }
}

int c_WzShpShape::MakeType(int family, bool z, bool m)
{
  // Z types follow their plain type by 10, M types by 20.
  if (family == 0)
    return 0;
  return family + (z ? 10 : (m ? 20 : 0));
}

const char* c_WzShpShape::GetTypeName(int shapeType)
{
  switch (GetFamily(shapeType))
  {
    case SHPT_POINT:
      return "point";
    case SHPT_ARC:
      return "polyline";
    case SHPT_POLYGON:
      return "polygon";
    case SHPT_MULTIPOINT:
      return "multipoint";
    default:
      return shapeType == SHPT_NULL ? "null" : "unsupported";
  }
}

void c_WzShpShape::ToFgf(const SHPObject* s, c_Fgf& out)
{
  if (!s || s->nSHPType == SHPT_NULL)
  {
    out.SetFgf(nullptr, 0);
    out.SetNull();
    return;
  }
  const int n = std::max(s->nVertices, 0);
  c_FgfBuilder b(&out);
  switch (s->nSHPType)
  {
    case SHPT_POINT:
    case SHPT_POINTZ:
      if (n != 1)
        b.SetMultiPoint(c_Fgf::CoordDim_XY, 0, nullptr, nullptr, nullptr, nullptr);
      else if (s->nSHPType == SHPT_POINTZ)
        b.SetPointXYZ(s->padfX[0], s->padfY[0], s->padfZ[0]);
      else
        b.SetPointXY(s->padfX[0], s->padfY[0]);
      return;
    case SHPT_MULTIPOINT:
      b.SetMultiPoint(c_Fgf::CoordDim_XY, n, s->padfX, s->padfY, nullptr, nullptr);
      return;
    case SHPT_MULTIPOINTZ:
      b.SetMultiPoint(c_Fgf::CoordDim_XYZ, n, s->padfX, s->padfY, s->padfZ, nullptr);
      return;
    case SHPT_ARC:
    case SHPT_ARCZ:
    {
      const int dim = s->nSHPType == SHPT_ARCZ ? c_Fgf::CoordDim_XYZ : c_Fgf::CoordDim_XY;
      if (s->nParts <= 0)
      {
        SetEmpty(out, dim);
        return;
      }
      if (s->nParts == 1)
      {
        b.SetPolyline(dim, n);
        AppendRun(b, dim, s, 0, n);
        return;
      }
      b.SetMultiPolyline(dim, s->nParts);
      for (int p = 0; p < s->nParts; ++p)
      {
        int start, end;
        PartRange(s, p, start, end);
        b.AppendLineString(dim, end - start);
        AppendRun(b, dim, s, start, end);
      }
      return;
    }
    case SHPT_POLYGON:
      ToFgfPolygon(s, c_Fgf::CoordDim_XY, out);
      return;
    case SHPT_POLYGONZ:
      ToFgfPolygon(s, c_Fgf::CoordDim_XYZ, out);
      return;
    case SHPT_POLYGONM:
      ToFgfPolygon(s, c_Fgf::CoordDim_XYM, out);
      return;
    default:
      SetEmpty(out, c_Fgf::CoordDim_XY);
      return;
  }
}

bool c_WzShpShape::FromFgf(const char* fgf, int length, s_Shape& out, std::string& error)
{
  out.Clear();
  if (!fgf || length < 4 || c_FgfRead::IsNull(fgf, length))
    return true;
  if (!c_FgfRead::IsValid(fgf, length))
  {
    error = "the geometry is not well-formed FGF";
    return false;
  }
  if (c_FgfRead::IsEmpty(fgf, length))
    return true;
  s_FgfCursor c{fgf};
  const int type = c.Int();
  int dim = c_Fgf::CoordDim_XY;  // of the member being read
  int family = 0;
  switch (type)
  {
    case c_Fgf::Gtype_Point:
      dim = c.Int();
      family = SHPT_POINT;
      ReadPositions(c, dim, 1, out);
      break;
    case c_Fgf::Gtype_LineString:
    {
      dim = c.Int();
      family = SHPT_ARC;
      out.m_PartStart.push_back(0);
      ReadPositions(c, dim, c.Int(), out);
      break;
    }
    case c_Fgf::Gtype_Polygon:
      family = SHPT_POLYGON;
      c.p = fgf;  // ReadPolygon reads the polygon from its type on
      ReadPolygon(c, out);
      break;
    case c_Fgf::Gtype_MultiPoint:
    {
      family = SHPT_MULTIPOINT;
      const int count = c.Int();
      for (int i = 0; i < count; ++i)
      {
        c.Int();
        dim = c.Int();
        ReadPositions(c, dim, 1, out);
      }
      break;
    }
    case c_Fgf::Gtype_MultiLineString:
    {
      family = SHPT_ARC;
      const int count = c.Int();
      for (int i = 0; i < count; ++i)
      {
        c.Int();
        dim = c.Int();
        out.m_PartStart.push_back(out.GetVertexCount());
        ReadPositions(c, dim, c.Int(), out);
      }
      break;
    }
    case c_Fgf::Gtype_MultiPolygon:
    {
      family = SHPT_POLYGON;
      const int count = c.Int();
      for (int i = 0; i < count; ++i)
        ReadPolygon(c, out);
      break;
    }
    default:
      error = type == c_Fgf::Gtype_MultiGeometry
                  ? "a geometry collection cannot be stored in a shapefile"
                  : "this geometry type cannot be stored in a shapefile";
      return false;
  }
  // The members of one geometry share the dim of the first (the shape type
  // follows the geometry's dimensionality).
  dim = c_FgfRead::GetDim(fgf, length);
  out.m_HasZ = (dim & 1) != 0;
  out.m_HasM = (dim & 2) != 0;
  out.m_Type = MakeType(family, out.m_HasZ, out.m_HasM && !out.m_HasZ);
  if (out.m_X.empty())
    out.Clear();
  return true;
}

bool c_WzShpShape::FitToFileType(s_Shape& shape, int fileType, std::string& error)
{
  if (shape.m_Type == SHPT_NULL)
    return true;
  const int fileFamily = GetFamily(fileType);
  int family = GetFamily(shape.m_Type);
  if (fileFamily == 0)
  {
    error = std::string("a ") + GetTypeName(shape.m_Type) +
            " shape cannot be stored in a shape file of type " + std::to_string(fileType);
    return false;
  }
  if (family != fileFamily)
  {
    if (family == SHPT_POINT && fileFamily == SHPT_MULTIPOINT)
      family = SHPT_MULTIPOINT;
    else if (family == SHPT_MULTIPOINT && fileFamily == SHPT_POINT && shape.GetVertexCount() == 1)
      family = SHPT_POINT;
    else
    {
      error = std::string("a ") + GetTypeName(shape.m_Type) + " shape cannot be stored in a " +
              GetTypeName(fileType) + " shape file";
      return false;
    }
  }
  shape.m_Type = fileType;
  const bool fileZ = fileType == MakeType(fileFamily, true, false);
  const bool fileM = fileZ || fileType == MakeType(fileFamily, false, true);
  if (!fileZ)
    std::fill(shape.m_Z.begin(), shape.m_Z.end(), 0.0);
  if (!fileM)
    shape.m_HasM = false;
  else if (!fileZ)
    shape.m_HasM = true;  // measured files carry M for every vertex
  if (family == SHPT_POINT || family == SHPT_MULTIPOINT)
    shape.m_PartStart.clear();
  return true;
}
