// Shape objects to FGF and back.
#include "c_WzShpShape.h"

#include "c_WzShpUtil.h"

#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/geometry/c_FgfBuilder.h>
#include <wzdb/geometry/c_FgfRead.h>
#include <wzdb/geometry/c_FgfReadParts.h>

#include <algorithm>

namespace
{
// The vertex range [start, end) of part p, kept inside the vertex arrays.
void PartRange(const SHPObject* shape, int p, int& start, int& end)
{
  // A part ends where the next one starts, and the last part ends at nVertices. Without a part
  // array the whole shape is one run. Both bounds are clamped into [0, n]: with n = 10 and starts
  // {0, 4, 12}, part 1 is [4, 10) and part 2 is the empty [10, 10).
  const int n = shape->nVertices;
  start = shape->panPartStart ? shape->panPartStart[p] : 0;
  end = (p + 1 < shape->nParts && shape->panPartStart) ? shape->panPartStart[p + 1] : n;
  start = std::min(std::max(start, 0), n);
  end = std::min(std::max(end, start), n);
}

// Copies vertices [start, end) with exactly the ordinates of dim, so the arrays for Z or M must
// exist whenever dim includes them.
void AppendRun(c_FgfBuilder& b, int dim, const SHPObject* s, int start, int end)
{
  const int n = end - start;
  switch (dim)
  {
    case c_Fgf::CoordDim_XYZM:
      b.AppendPointsXYZM(n, s->padfX + start, s->padfY + start, s->padfZ + start,
                         s->padfM + start);
      break;
    case c_Fgf::CoordDim_XYZ:
      b.AppendPointsXYZ(n, s->padfX + start, s->padfY + start, s->padfZ + start);
      break;
    case c_Fgf::CoordDim_XYM:
      b.AppendPointsXYM(n, s->padfX + start, s->padfY + start, s->padfM + start);
      break;
    default:
      b.AppendPointsXY(n, s->padfX + start, s->padfY + start);
      break;
  }
}

// An empty geometry is written as an empty polyline of the given dimension.
void SetEmpty(c_Fgf& out, int dim)
{
  c_FgfBuilder b(&out);
  b.SetPolyline(dim, 0);
}

// Measures below this are the format's "no data".
const double kNoMeasure = -1e38;

// The dimensionality a shape is read with: its type's ordinates; Z shapes
// carry measures only when the record holds one that is not "no data".
int ShapeDim(const SHPObject* s)
{
  const int type = s->nSHPType;
  // A multipatch is read as XYZ whatever its measures hold.
  if (type == SHPT_MULTIPATCH)
    return c_Fgf::CoordDim_XYZ;
  const bool z = c_WzShpUtil::IsShapeTypeZ(type);
  const bool m = c_WzShpUtil::IsShapeTypeM(type);
  if (!z)
    return m ? c_Fgf::CoordDim_XYM : c_Fgf::CoordDim_XY;
  // A single vertex with a measure at or above kNoMeasure is enough for XYZM. If every measure is
  // below it, as when all are -1e39, the shape is read as XYZ.
  if (s->bMeasureIsUsed && s->padfM)
    for (int i = 0; i < s->nVertices; ++i)
      if (s->padfM[i] >= kNoMeasure)
        return c_Fgf::CoordDim_XYZM;
  return c_Fgf::CoordDim_XYZ;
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
    // The sum is twice the signed area, positive for counter-clockwise rings. A sum of 0 (a
    // degenerate ring) also starts a polygon. For example, the square
    // (0,0),(0,1),(1,1),(1,0),(0,0) sums to -2, so it is clockwise and starts a new polygon.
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
  // When only ring 0 starts a polygon, every ring goes into a single polygon and no multipolygon
  // is made.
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
    // Each polygon runs up to the next start. With 4 parts and starts {0, 2}, polygon 0 takes
    // rings 0–1 and polygon 1 takes rings 2–3.
    const int to = k + 1 < count ? polygonStarts[k + 1] : parts;
    b.AppendPolygon(dim, to - from);
    appendRings(from, to);
  }
}

// A multipatch as a multipolygon Z: each triangle of a strip, a fan or a
// triangle list is a polygon of its own; an outer ring or a first ring
// starts a polygon that the inner rings and plain rings after it join.
// Rings are closed where their last vertex is not their first.
void ToFgfMultiPatch(const SHPObject* s, c_Fgf& out)
{
  // A ring copied out of the shape so that closing it does not touch the shape's arrays.
  struct s_Ring
  {
    std::vector<double> x, y, z;
    void Add(const SHPObject* shape, int i)
    {
      x.push_back(shape->padfX[i]);
      y.push_back(shape->padfY[i]);
      z.push_back(shape->padfZ[i]);
    }
    void Close()
    {
      // A closing vertex is added when the last vertex differs from the first in x, y or z; an
      // empty ring is left empty.
      if (!x.empty() && (x.front() != x.back() || y.front() != y.back() || z.front() != z.back()))
      {
        x.push_back(x.front());
        y.push_back(y.front());
        z.push_back(z.front());
      }
    }
  };
  std::vector<std::vector<s_Ring>> polygons;
  bool ringPolygonOpen = false;  // the last polygon takes further rings
  // Each triangle gets four vertices (closed back to a) as its own polygon. It also ends any open
  // ring polygon, so the next ring, even an inner one, starts a new polygon.
  auto triangle = [&](int a, int b2, int c) {
    s_Ring ring;
    ring.Add(s, a);
    ring.Add(s, b2);
    ring.Add(s, c);
    ring.Add(s, a);
    polygons.emplace_back();
    polygons.back().push_back(std::move(ring));
    ringPolygonOpen = false;
  };
  const int kTriangles = 6;  // a part type newer than shapelib's list
  for (int p = 0; p < s->nParts; ++p)
  {
    int start, end;
    PartRange(s, p, start, end);
    const int type = s->panPartType ? s->panPartType[p] : SHPP_RING;
    const int n = end - start;
    switch (type)
    {
      case SHPP_TRISTRIP:
        // A strip of n vertices gives n − 2 triangles. For 5 vertices these are (0,1,2), (1,2,3)
        // and (2,3,4); orientation is not adjusted.
        for (int k = 0; k + 2 < n; ++k)
          triangle(start + k, start + k + 1, start + k + 2);
        break;
      case SHPP_TRIFAN:
        // Every triangle of a fan shares the part's first vertex: (0,1,2), (0,2,3) and so on.
        for (int k = 0; k + 2 < n; ++k)
          triangle(start, start + k + 1, start + k + 2);
        break;
      case kTriangles:
        // Vertices are taken three at a time, and one or two left over at the end are dropped.
        for (int k = 0; k + 2 < n; k += 3)
          triangle(start + k, start + k + 1, start + k + 2);
        break;
      case SHPP_OUTERRING:
      case SHPP_INNERRING:
      case SHPP_FIRSTRING:
      case SHPP_RING:
      {
        // An inner or plain ring joins the open polygon. An outer or first ring, or any ring with
        // no polygon open, starts a new polygon.
        if (!ringPolygonOpen || type == SHPP_OUTERRING || type == SHPP_FIRSTRING)
          polygons.emplace_back();
        ringPolygonOpen = true;
        s_Ring ring;
        for (int i = start; i < end; ++i)
          ring.Add(s, i);
        ring.Close();
        polygons.back().push_back(std::move(ring));
        break;
      }
      default:
        break;  // an unknown part type holds nothing that can be shown
    }
  }
  c_FgfBuilder b(&out);
  // The polygon count can be 0 when every part had an unknown type or too few vertices.
  b.SetMultiPolygon(c_Fgf::CoordDim_XYZ, static_cast<int>(polygons.size()));
  for (const std::vector<s_Ring>& polygon : polygons)
  {
    b.AppendPolygon(c_Fgf::CoordDim_XYZ, static_cast<int>(polygon.size()));
    for (const s_Ring& ring : polygon)
    {
      const int n = static_cast<int>(ring.x.size());
      b.AppendLinearRing(n);
      b.AppendPointsXYZ(n, ring.x.data(), ring.y.data(), ring.z.data());
    }
  }
}

// Appends the positions of a run; ordinates the run does not have are 0.
void AppendRun(const c_FgfReadParts::s_Run& run, c_WzShpShape::s_Shape& out)
{
  // A negative index means the run lacks that ordinate, and 0.0 is stored instead, so all four
  // arrays keep the same length.
  const int z = run.GetZIndex();
  const int m = run.GetMIndex();
  for (int i = 0; i < run.m_Count; ++i)
  {
    out.m_X.push_back(run.GetX(i));
    out.m_Y.push_back(run.GetY(i));
    out.m_Z.push_back(z >= 0 ? run.GetOrdinate(i, z) : 0.0);
    out.m_M.push_back(m >= 0 ? run.GetOrdinate(i, m) : 0.0);
  }
}

void Reverse(c_WzShpShape::s_Shape& s, int start, int end)
{
  // All four arrays are reversed over the same range so that each vertex keeps its own ordinates.
  std::reverse(s.m_X.begin() + start, s.m_X.begin() + end);
  std::reverse(s.m_Y.begin() + start, s.m_Y.begin() + end);
  std::reverse(s.m_Z.begin() + start, s.m_Z.begin() + end);
  std::reverse(s.m_M.begin() + start, s.m_M.begin() + end);
}

// Appends the runs of the walk's current part: a point's position, a line
// string as a part, each ring of a polygon as a part (the first ring made
// clockwise, the others counter-clockwise).
void AppendPart(c_FgfReadParts& parts, c_WzShpShape::s_Shape& out)
{
  c_FgfReadParts::s_Run run;
  const c_Fgf::e_Gtype type = parts.GetPartType();
  for (int r = 0; parts.NextRun(run); ++r)
  {
    // The vertex count before the run is appended is both the part's start and the first index of
    // the range that may be reversed.
    const int start = out.GetVertexCount();
    // Points add vertices but no part starts, so a multipoint ends up with no parts.
    if (type != c_Fgf::Gtype_Point)
      out.m_PartStart.push_back(start);
    AppendRun(run, out);
    if (type != c_Fgf::Gtype_Polygon)
      continue;
    const double sum = c_WzShpShape::RingOrientationSum(out.m_X.data() + start,
                                                        out.m_Y.data() + start, run.m_Count);
    // A sum that is not positive counts as clockwise. Because r restarts for each part, the first
    // ring of every polygon must be clockwise and the rest counter-clockwise. A counter-clockwise
    // outer ring with sum 2 is therefore reversed.
    const bool clockwise = !(sum > 0);
    if ((r == 0) != clockwise)
      Reverse(out, start, start + run.m_Count);
  }
}
}  // namespace

void c_WzShpShape::s_Shape::Clear()
{
  // Resets the shape to a null shape of no vertices, the state FromFgf returns for null or empty
  // input.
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
  // A null shape is created with no parts and no vertices.
  if (m_Type == SHPT_NULL)
    return SHPCreateObject(SHPT_NULL, -1, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr,
                           nullptr);
  const int n = GetVertexCount();
  const int parts = static_cast<int>(m_PartStart.size());
  // Z types also carry measures, so m is true for them. The M array is passed only when m_HasM,
  // and otherwise shapelib is given none.
  const bool z = m_Type == SHPT_POINTZ || m_Type == SHPT_ARCZ || m_Type == SHPT_POLYGONZ ||
                 m_Type == SHPT_MULTIPOINTZ;
  const bool m = z || m_Type == SHPT_POINTM || m_Type == SHPT_ARCM ||
                 m_Type == SHPT_POLYGONM || m_Type == SHPT_MULTIPOINTM;
  // Zero parts (points and multipoints) pass a null part array.
  return SHPCreateObject(m_Type, -1, parts, parts ? m_PartStart.data() : nullptr, nullptr, n,
                         m_X.data(), m_Y.data(), z ? m_Z.data() : nullptr,
                         (m && m_HasM) ? m_M.data() : nullptr);
}

double c_WzShpShape::RingOrientationSum(const double* x, const double* y, int n)
{
  double sum = 0;
  // The edge from the last vertex back to the first is not added, so the sum equals twice the
  // signed area only when the ring is closed, as shapefile rings are.
  for (int k = 1; k < n; ++k)
    sum += x[k - 1] * y[k] - x[k] * y[k - 1];
  return sum;
}

void c_WzShpShape::ToFgf(const SHPObject* s, c_Fgf& out)
{
  // A missing object and a null shape both give a null geometry.
  if (!s || s->nSHPType == SHPT_NULL)
  {
    out.SetFgf(nullptr, 0);
    out.SetNull();
    return;
  }
  // A negative vertex count is read as 0.
  const int n = std::max(s->nVertices, 0);
  const int dim = ShapeDim(s);
  c_FgfBuilder b(&out);
  switch (c_WzShpUtil::GetShapeFamily(s->nSHPType))
  {
    case SHPT_POINT:
    {
      // A point record with other than exactly one vertex becomes an empty multipoint.
      if (n != 1)
      {
        b.SetMultiPoint(dim, 0, nullptr, nullptr, nullptr, nullptr);
        return;
      }
      const double z = s->padfZ ? s->padfZ[0] : 0;
      const double m = s->padfM ? s->padfM[0] : 0;
      switch (dim)
      {
        case c_Fgf::CoordDim_XYZM:
          b.SetPointXYZM(s->padfX[0], s->padfY[0], z, m);
          break;
        case c_Fgf::CoordDim_XYZ:
          b.SetPointXYZ(s->padfX[0], s->padfY[0], z);
          break;
        case c_Fgf::CoordDim_XYM:
          b.SetPointXYM(s->padfX[0], s->padfY[0], m);
          break;
        default:
          b.SetPointXY(s->padfX[0], s->padfY[0]);
          break;
      }
      return;
    }
    case SHPT_MULTIPOINT:
      b.SetMultiPoint(dim, n, s->padfX, s->padfY, s->padfZ, s->padfM);
      return;
    case SHPT_ARC:
    {
      if (s->nParts <= 0)
      {
        SetEmpty(out, dim);
        return;
      }
      // A single part is read as all n vertices, starting at 0.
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
      ToFgfPolygon(s, dim, out);
      return;
    case SHPT_MULTIPATCH:
      ToFgfMultiPatch(s, out);
      return;
    default:
      // A type with no known family gives an empty XY polyline.
      SetEmpty(out, c_Fgf::CoordDim_XY);
      return;
  }
}

bool c_WzShpShape::FromFgf(const char* fgf, int length, s_Shape& out, std::string& error)
{
  out.Clear();
  // A null geometry leaves the cleared shape, which is a null shape.
  if (c_FgfRead::IsNull(fgf, length))
    return true;
  int family = 0;
  switch (c_FgfRead::GetGtype(fgf))
  {
    case c_Fgf::Gtype_Point:
      family = SHPT_POINT;
      break;
    case c_Fgf::Gtype_MultiPoint:
      family = SHPT_MULTIPOINT;
      break;
    case c_Fgf::Gtype_LineString:
    case c_Fgf::Gtype_MultiLineString:
      family = SHPT_ARC;
      break;
    case c_Fgf::Gtype_Polygon:
    case c_Fgf::Gtype_MultiPolygon:
      family = SHPT_POLYGON;
      break;
    case c_Fgf::Gtype_MultiGeometry:
      // An empty collection holds nothing to refuse: a null shape.
      if (c_FgfRead::IsEmpty(fgf, length) && c_FgfRead::IsValid(fgf, length))
        return true;
      error = "a geometry collection cannot be stored in a shapefile";
      return false;
    case c_Fgf::Gtype_CurveString:
    case c_Fgf::Gtype_CurvePolygon:
    case c_Fgf::Gtype_MultiCurveString:
    case c_Fgf::Gtype_MultiCurvePolygon:
      error = "a curve geometry cannot be stored in a shapefile";
      return false;
    default:
      break;  // the walk says what is wrong
  }
  // The members of one geometry share the dim of the first (the shape type
  // follows the geometry's dimensionality).
  int dim = c_Fgf::CoordDim_XY;
  c_FgfReadParts parts(fgf, length);
  // Each top-level part is appended in turn. Only the first part sets dim, so later parts of
  // another dimension are still stored under that of the first.
  for (bool first = true; parts.NextPart(); first = false)
  {
    if (first)
      dim = parts.GetPartDim();
    AppendPart(parts, out);
  }
  // On a fault the output is cleared so that no partial shape is returned.
  if (parts.GetFault())
  {
    out.Clear();
    error = std::string("the geometry is not well-formed FGF: ") + parts.GetFault();
    return false;
  }
  if (out.m_X.empty())
  {
    out.Clear();  // empty geometries are stored as null shapes
    return true;
  }
  // Bit 0 of dim is read as Z and bit 1 as M: XYZM sets both, and XYM sets only m_HasM.
  out.m_HasZ = (dim & 1) != 0;
  out.m_HasM = (dim & 2) != 0;
  // A Z type already holds measures, so the M type is asked for only without Z. An XYM line
  // becomes an M arc, while an XYZM line becomes a Z arc with m_HasM still true.
  out.m_Type = c_WzShpUtil::MakeShapeType(family, out.m_HasZ, out.m_HasM && !out.m_HasZ);
  return true;
}

bool c_WzShpShape::FitToFileType(s_Shape& shape, int fileType, std::string& error)
{
  // A null shape fits a file of any type.
  if (shape.m_Type == SHPT_NULL)
    return true;
  const int fileFamily = c_WzShpUtil::GetShapeFamily(fileType);
  int family = c_WzShpUtil::GetShapeFamily(shape.m_Type);
  // A file type with no family (0) takes no shape of any kind.
  if (fileFamily == 0)
  {
    error = std::string("a ") + c_WzShpUtil::GetShapeTypeName(shape.m_Type) +
            " shape cannot be stored in a shape file of type " + std::to_string(fileType);
    return false;
  }
  if (family != fileFamily)
  {
    // A point can go into a multipoint file, and a multipoint can go into a point file only when
    // it has exactly one vertex.
    if (family == SHPT_POINT && fileFamily == SHPT_MULTIPOINT)
      family = SHPT_MULTIPOINT;
    else if (family == SHPT_MULTIPOINT && fileFamily == SHPT_POINT && shape.GetVertexCount() == 1)
      family = SHPT_POINT;
    else
    {
      error = std::string("a ") + c_WzShpUtil::GetShapeTypeName(shape.m_Type) + " shape cannot be stored in a " +
              c_WzShpUtil::GetShapeTypeName(fileType) + " shape file";
      return false;
    }
  }
  shape.m_Type = fileType;
  // The file is Z when its type is the Z type of its family. M files include Z files, since Z
  // types carry measures.
  const bool fileZ = fileType == c_WzShpUtil::MakeShapeType(fileFamily, true, false);
  const bool fileM = fileZ || fileType == c_WzShpUtil::MakeShapeType(fileFamily, false, true);
  // Without Z in the file, Z values are zeroed; CreateObject does not pass them for such types.
  if (!fileZ)
    std::fill(shape.m_Z.begin(), shape.m_Z.end(), 0.0);
  if (!fileM)
    shape.m_HasM = false;
  else if (!fileZ)
    shape.m_HasM = true;  // measured files carry M for every vertex
  // Point and multipoint shapes carry no parts, so CreateObject passes none.
  if (family == SHPT_POINT || family == SHPT_MULTIPOINT)
    shape.m_PartStart.clear();
  return true;
}
