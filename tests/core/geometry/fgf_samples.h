// Sample geometries of every kind and dimensionality for the geometry tests,
// written with c_FgfBuilder, and small byte-level helpers.
#pragma once

#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/geometry/c_FgfBuilder.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fgftest
{
inline int Ordinates(int dim) { return dim == 0 ? 2 : (dim == 3 ? 4 : 3); }

// Position i of a sample: X = 10 + i, Y = 20 + 2i, third 30 + i, fourth 40 + i.
inline void AppendSamplePositions(c_FgfBuilder& b, int dim, int n, int seed)
{
  for (int i = 0; i < n; ++i)
  {
    double x = 10 + i + seed, y = 20 + 2 * i + seed, t = 30 + i, f = 40 + i;
    switch (dim)
    {
    case 0: b.AppendPointXY(x, y); break;
    case 1: b.AppendPointXYZ(x, y, t); break;
    case 2: b.AppendPointXYM(x, y, t); break;
    default: b.AppendPointXYZM(x, y, t, f); break;
    }
  }
}

// A closed ring of four positions around (x0, y0).
inline void AppendRing(c_FgfBuilder& b, int dim, double x0, double y0, double size)
{
  const double xs[5] = {x0, x0 + size, x0 + size, x0, x0};
  const double ys[5] = {y0, y0, y0 + size, y0 + size, y0};
  b.AppendLinearRing(5);
  for (int i = 0; i < 5; ++i)
    b.AppendPointXY(dim, xs[i], ys[i]);
}

// One geometry of `kind` (1 to 7) and `dim` (0 to 3).
inline c_Fgf MakeSample(int kind, int dim)
{
  c_Fgf fgf;
  c_FgfBuilder b(&fgf);
  double xs[3] = {1, 2, 3}, ys[3] = {4, 5, 6}, zs[3] = {7, 8, 9}, ms[3] = {10, 11, 12};
  switch (kind)
  {
  case 1:
    if (dim == 0) b.SetPointXY(1, 2);
    else if (dim == 1) b.SetPointXYZ(1, 2, 3);
    else if (dim == 2) b.SetPointXYM(1, 2, 4);
    else b.SetPointXYZM(1, 2, 3, 4);
    break;
  case 2:
    b.SetPolyline(dim, 3);
    AppendSamplePositions(b, dim, 3, 0);
    break;
  case 3:
    b.SetPolygon(dim, 2);
    AppendRing(b, dim, 0, 0, 10);
    AppendRing(b, dim, 2, 2, 3);
    break;
  case 4:
    b.SetMultiPoint(dim, 3, xs, ys, zs, ms);
    break;
  case 5:
    b.SetMultiPolyline(dim, 2);
    b.AppendLineString(dim, 2);
    AppendSamplePositions(b, dim, 2, 0);
    b.AppendLineString(dim, 3);
    AppendSamplePositions(b, dim, 3, 5);
    break;
  case 6:
    b.SetMultiPolygon(dim, 2);
    b.AppendPolygon(dim, 1);
    AppendRing(b, dim, 0, 0, 1);
    b.AppendPolygon(dim, 2);
    AppendRing(b, dim, 5, 5, 4);
    AppendRing(b, dim, 6, 6, 1);
    break;
  default:
  {
    // A collection of a point, a line and a multi polygon.
    c_Fgf point = MakeSample(1, dim), line = MakeSample(2, dim), multi = MakeSample(6, dim);
    std::string bytes(8, '\0');
    int32_t head[2] = {7, 3};
    std::memcpy(&bytes[0], head, 8);
    for (const c_Fgf* m : {&point, &line, &multi})
      bytes.append(m->GetFgf_data(), m->GetFgf_count());
    fgf.SetFgf(bytes.data(), static_cast<int>(bytes.size()));
    break;
  }
  }
  return fgf;
}

inline std::string Bytes(const c_Fgf& fgf)
{
  return std::string(fgf.GetFgf_data(), fgf.GetFgf_count());
}

// Packs 32-bit integers and doubles into a little-endian byte string.
struct c_Packer
{
  std::string bytes;
  c_Packer& I(int32_t v)
  {
    bytes.append(reinterpret_cast<const char*>(&v), 4);
    return *this;
  }
  c_Packer& U(uint32_t v)
  {
    bytes.append(reinterpret_cast<const char*>(&v), 4);
    return *this;
  }
  c_Packer& B(uint8_t v)
  {
    bytes.push_back(static_cast<char>(v));
    return *this;
  }
  c_Packer& D(std::initializer_list<double> vs)
  {
    for (double v : vs)
      bytes.append(reinterpret_cast<const char*>(&v), 8);
    return *this;
  }
  c_Fgf Fgf() const
  {
    c_Fgf f;
    f.SetFgf(bytes.data(), static_cast<int>(bytes.size()));
    return f;
  }
};

inline c_Fgf Wkt(const char* text)
{
  c_Fgf f;
  f.ParseFromWkt(text);
  return f;
}
}  // namespace fgftest
