// Streaming geometry writers: c_FgfBuilder writes FGF into a c_Fgf; the
// shared base c_GeomBuilderBase holds the count fields and position calls
// that c_WkbBuilder (WKB) uses as well.
//
// Count fields grow: a group (points, line strings, rings, polygons)
// remembers where its count field lies; appending beyond the declared count
// rewrites the field, so a caller may declare 0 and append freely, or declare
// the exact number. The caller picks the position calls that match the dim
// it declared; the builder does not check. Writing without a bound target is
// a caller error. A builder does not own its target; copies write into the
// same target.
#pragma once

#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/platform/WzExport.h>

class c_WzMemBuff;

class WZDB_API c_GeomBuilderBase
{
public:
  virtual ~c_GeomBuilderBase() = default;

  // Whole-geometry starts: each replaces the target's content.
  void SetPointXY(double x, double y);
  void SetPointXYZ(double x, double y, double z);
  void SetPointXYM(double x, double y, double m);
  void SetPointXYZM(double x, double y, double z, double m);
  // n complete points; zs and ms are read only when the dim has Z or M.
  void SetMultiPoint(int dim, int n, const double* xs, const double* ys, const double* zs,
                     const double* ms);
  // A single line string of nPoints positions (append them next).
  void SetPolyline(int dim, int nPoints);
  // A multi line string; declare nLines (or 0) and append the lines.
  void SetMultiPolyline(int dim, int nLines);
  // A single polygon of nRings rings (append them with AppendLinearRing).
  void SetPolygon(int dim, int nRings);
  void SetMultiPolygon(int dim, int nPolygons);

  // Nested starts.
  void AppendLineString(int dim, int nPoints);
  void AppendPolygon(int dim, int nRings);
  void AppendLinearRing(int nPoints);

  // Positions.
  void AppendPointXY(double x, double y);
  void AppendPointXYZ(double x, double y, double z);
  void AppendPointXYM(double x, double y, double m);
  void AppendPointXYZM(double x, double y, double z, double m);
  // X, Y and 0.0 for each of Z and M that the dim has.
  void AppendPointXY(int dim, double x, double y);
  void AppendPointsXY(int n, const double* xs, const double* ys);
  void AppendPointsXYZ(int n, const double* xs, const double* ys, const double* zs);
  void AppendPointsXYM(int n, const double* xs, const double* ys, const double* ms);
  void AppendPointsXYZM(int n, const double* xs, const double* ys, const double* zs,
                        const double* ms);
  // n positions from one interleaved array of the dim's ordinates (dims
  // outside 0 to 3 write nothing).
  void AppendPoints(int n, int dim, const double* coords);

protected:
  c_GeomBuilderBase();
  // The buffer written to, or null for none.
  void Bind(c_WzMemBuff* buff);

  // Header of a Point, LineString or Polygon, and of a multi kind.
  virtual void WriteSingleHeader(int gtype, int dim) = 0;
  virtual void WriteMultiHeader(int gtype, int dim) = 0;

  // Write a count field of n and start its group.
  void PrepareNumPoints(int n);
  void PrepareNumLineString(int n);
  void PrepareNumLinearRing(int n);
  void PrepareNumPolygon(int n);
  // Count k more items of a group, growing its count field when the
  // declared number is passed.
  void CheckForNewPoints(int k);
  void CheckForNewLineString(int k);
  void CheckForNewLinearRing(int k);
  void CheckForNewPolygon(int k);

  // Appends raw bytes; `Reserve` makes room ahead of a structure.
  void WriteBytes(const void* bytes, size_t size);
  void Write32(int value);
  void Reserve(size_t bytes);
  void Rewind();

  struct s_CountGroup
  {
    int m_Declared;
    int m_CountPos;  // byte position of the count field in the target
    int m_Appended;
  };
  s_CountGroup m_Points;
  s_CountGroup m_LineStrings;
  s_CountGroup m_LinearRings;
  s_CountGroup m_Polygons;
  c_WzMemBuff* m_Buff;

private:
  void SetPoint(int dim, const double* ordinates);
  void AppendArrays(int n, const double* const* arrays, int ordinates);
  void PrepareNum(s_CountGroup& group, int n, size_t hintPerItem);
  void CheckForNew(s_CountGroup& group, int k, size_t hintPerItem);
  void ResetGroups();
};

class WZDB_API c_FgfBuilder : public c_GeomBuilderBase
{
public:
  // No target: bind one with SetFgf before writing.
  c_FgfBuilder();
  // Binds the target and rewinds it.
  explicit c_FgfBuilder(c_Fgf* target);
  // Binds (rewinding a non-null target) and zeroes every count group.
  void SetFgf(c_Fgf* target);
  c_Fgf* GetFgf() const { return m_Fgf; }

protected:
  void WriteSingleHeader(int gtype, int dim) override;
  void WriteMultiHeader(int gtype, int dim) override;

private:
  c_Fgf* m_Fgf;
};
