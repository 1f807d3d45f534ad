// Fuzzes the FGF walkers on arbitrary bytes: validation, skipping, envelope,
// length, kind tests, equality, WKB output, simple-geometry access, vertex
// and topology tools, line editing and splitting, the part-by-part walk.
// Bytes the validator accepts must convert to WKB and back unchanged, and the
// part walk must end cleanly exactly on the bytes the validator accepts.
#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/geometry/c_FgfRead.h>
#include <wzdb/geometry/c_FgfReadParts.h>
#include <wzdb/geometry/c_FgfVector.h>
#include <wzdb/geometry/c_Wkb.h>
#include <wzdb/schema/c_WzDbEnvelope.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1u << 20))
    return 0;
  const int len = static_cast<int>(size);
  const char* p = reinterpret_cast<const char*>(data);
  bool valid = c_FgfRead::IsValid(p, len);
  const char* end = c_FgfRead::SkipGeom(p, len);
  if (valid && !c_FgfRead::IsNull(p, len) && end != p + len)
    __builtin_trap();
  c_FgfReadParts parts(p, len);
  double sum = 0;
  while (parts.NextPart())
  {
    c_FgfReadParts::s_Run run;
    while (parts.NextRun(run))
      if (run.m_Count > 0)
        sum += run.GetOrdinate(run.m_Count - 1, run.m_Stride - 1);
  }
  if (parts.IsDone() != valid || (parts.GetFault() != nullptr) == valid)
    __builtin_trap();
  (void)sum;

  double x0, x1, y0, y1;
  c_FgfRead::GetEnvelope(p, len, x0, x1, y0, y1);
  c_FgfRead::GetLength(p, len);
  c_FgfRead::IsEmpty(p, len);
  c_FgfRead::GetDim(p, len);
  c_FgfRead::GetDimSingleGeom(p, len);

  c_Wkb wkb;
  bool written = c_FgfRead::GetWkb(p, len, &wkb);
  if (valid && !written)
    __builtin_trap();
  if (valid && !c_FgfRead::IsNull(p, len))
  {
    c_Fgf back;
    if (!back.SetFromWkb(wkb.GetWkb_data(), wkb.GetWkb_count()) || back.GetFgf_count() != len ||
        std::memcmp(back.GetFgf_data(), p, size) != 0)
      __builtin_trap();
  }
  c_FgfRead::GetEwkb2D(p, len, &wkb);

  c_Fgf f;
  f.SetFgf(p, len);
  c_Fgf g(f);
  f.IsPoint();
  f.IsLine();
  f.IsPolygon();
  f.IsEmpty();
  f.GetDim();
  f.IsEqual(g, 1e-3, 1e-3, 1e-3);
  f.GetSimpleGeom_PointCount();
  double x = 0, y = 0, z, m;
  f.GetSimpleGeom_FirstPoint(x, y);
  f.GetSimpleGeom_LastPoint(x, y);
  f.GetSimpleGeom_PointXYZM(1, &x, &y, &z, &m);
  f.IsOnVertex(x, y);
  f.IsCoveringPoint(x, y);
  f.IsOn(x, y, x + 1, y);
  f.IsCovering(g);
  f.LineString_IsIntersectBox(c_WzDbEnvelope(x - 1, y - 1, x + 1, y + 1));
  c_FgfVector pieces;
  f.SplitMultiGeometry(pieces);
  f.Divide_Point(x, y, pieces);
  f.Divide_LineSegment(x - 1, y - 1, x + 1, y + 1, pieces);
  f.LineString_DivideCoveringParts(g, pieces);
  f.RoundXY(2);
  f.UpdatePoint(x, y, 0, 0);
  f.LineString_Reverse();
  f.LineString_InsertPoint(1, 1, 2, 3, 4);
  f.LineString_UpdatePoint(0, 1, 2, 3, 4);
  f.LineString_AppendPoints(g, true);
  f.Merge_LineString(g, true);
  c_FgfReadMultiGeom cursor(g);
  while (cursor.NextGeom())
  {
  }
  return 0;
}
