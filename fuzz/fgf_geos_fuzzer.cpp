// Fuzzes the GEOS-backed services on arbitrary FGF bytes: the conversion to
// GEOS must stay inside the bytes and refuse what it cannot read; measures,
// predicates, intersection, buffering, WKT output and preparation must answer
// without crashing.
#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/geometry/c_FgfRead.h>
#include <wzdb/geometry/c_WzDbGeometry.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // GEOS work grows with the geometry; small inputs cover the conversion.
  if (size > 4096)
    return 0;
  const int len = static_cast<int>(size);
  const char* p = reinterpret_cast<const char*>(data);

  static c_WzDbGeometry* square = c_WzDbGeometry::CreateFromWkt("POLYGON ((0 0, 4 0, 4 4, 0 4, 0 0))");
  c_WzDbGeometry g;
  g.SetFgf(p, len);
  double v, x, y;
  g.GetArea(v);
  g.GetLength(v);
  g.GetPointOnSurface(x, y);
  g.Intersect(*square);
  square->Intersect(g);
  c_WzDbGeometry result;
  g.Intersection(*square, result);
  std::string text;
  g.GetText(text);
  c_FgfRead::Touches(p, len, square->GetFgf_data(), square->GetFgf_count());
  c_Fgf centroid;
  c_FgfRead::GetCentroid(p, len, centroid);
  if (size < 512)
  {
    c_Fgf buffered;
    c_FgfRead::Buffer(p, len, 0.5, buffered);
  }
  std::free(c_FgfRead::AsText(p, len, 3));
  c_WzDbGeometry_Prepared prepared;
  if (prepared.Prepare(g))
    prepared.Intersect(*square);
  return 0;
}
