// c_Fgf: an owning, growable buffer holding one geometry in FGF, the packed
// little-endian geometry format used throughout the library, with queries,
// equality under tolerances and vertex-level editing and topology helpers.
//
// Layout (offsets from the first byte of a geometry; no padding):
//   Point       type=1, dim, one position
//   LineString  type=2, dim, n, n positions
//   Polygon     type=3, dim, ring count, rings (each a count k and k positions)
//   Multi*      type=4/5/6, n, n complete Points/LineStrings/Polygons
//   MultiGeometry type=7, n, n complete geometries of types 1 to 7
// Integers are 32-bit signed, ordinates IEEE doubles; a position holds X, Y
// and then Z and/or M as the dim says. The byte count is kept beside the bytes.
//
// Every operation stays inside the held byte count, whatever the bytes hold:
// malformed content gives the operation's failure result, never a read past
// the end. No operation throws.
#pragma once

#include <wzdb/exchange/c_WzMemBuff.h>
#include <wzdb/platform/WzExport.h>

class c_FgfVector;
class c_WzDbEnvelope;

class WZDB_API c_Fgf
{
public:
  // The first 32-bit integer of every geometry and member. 10 to 13 are
  // recognised only by the dimensionality readers.
  enum e_Gtype : int
  {
    Gtype_None = 0,
    Gtype_Point = 1,
    Gtype_LineString = 2,
    Gtype_Polygon = 3,
    Gtype_MultiPoint = 4,
    Gtype_MultiLineString = 5,
    Gtype_MultiPolygon = 6,
    Gtype_MultiGeometry = 7,
    Gtype_CurveString = 10,
    Gtype_CurvePolygon = 11,
    Gtype_MultiCurveString = 12,
    Gtype_MultiCurvePolygon = 13
  };
  // Ordinates per position: bit 0 = Z present, bit 1 = M present.
  enum e_CoordDim : int
  {
    CoordDim_XY = 0,
    CoordDim_XYZ = 1,
    CoordDim_XYM = 2,
    CoordDim_XYZM = 3
  };

  // Capacity 64, null (type 0 in the first four bytes, byte count 0).
  c_Fgf();
  // That capacity (128 when 0), null.
  explicit c_Fgf(unsigned int capacity);
  c_Fgf(const c_Fgf& other);
  c_Fgf& operator=(const c_Fgf& other);

  // Replace the content with a copy of the other's bytes.
  void SetFgf(const c_Fgf& other);
  void SetFgf(const void* data, int count);

  // Byte count below 4 or type code 0.
  bool IsNull() const;
  // Writes type 0 at the start (the byte count is kept).
  void SetNull();
  // Null, a LineString without positions, a Polygon without rings, or a
  // multi kind without members.
  bool IsEmpty() const;
  // The first 32-bit integer (0 when fewer than four bytes are held).
  e_Gtype GetType() const;
  // The dimensionality of the whole geometry: its own, or that of the first
  // member of a collection (XY for an empty one).
  e_CoordDim GetDim() const;
  // Dimensionality of the (library-built) geometry at `fgf`.
  static e_CoordDim GetDimSingleGeom(const void* fgf);

  // Kind tests; a MultiGeometry answers for the kinds of all its members
  // (an empty one answers true to all three).
  bool IsPoint() const;
  bool IsLine() const;
  bool IsPolygon() const;
  bool IsMultiLine() const;
  bool IsMultiPolygon() const;
  bool IsMultiGeometry() const;

  // The X/Y box of every position; false when it cannot be computed. The
  // argument order is minimum X, maximum X, minimum Y, maximum Y.
  bool GetEnvelope(double& minX, double& maxX, double& minY, double& maxY) const;
  // Fills the envelope's x and y bounds and sets its is-set flag to the result.
  bool GetEnvelope(c_WzDbEnvelope& envelope) const;
  // False when the envelope cannot be computed or the boxes are apart;
  // touching boxes intersect.
  bool EnvelopeIntersect(double minX, double maxX, double minY, double maxY) const;
  // 0 apart (or no envelope), 2 wholly inside `box` (bounds inclusive),
  // 1 otherwise.
  int EnvelopeRelate(const c_WzDbEnvelope& box) const;
  // Replaces the content with the XY polygon of the box (one closed ring of
  // five positions, counter-clockwise from the minimum corner).
  bool SetPolygon(const c_WzDbEnvelope& box);

  // Replaces the content with the FGF form of little-endian WKB or EWKB.
  // The pointer-only form is for bytes the library produced itself; bytes
  // from outside go through the form with a length, which never reads past
  // it. False (and nothing usable held) for a null pointer or bad WKB.
  bool SetFromWkb(unsigned char* wkb);
  bool SetFromWkb(const unsigned char* wkb, int length);
  // Replaces the content with the geometry of a WKT text; on failure the
  // geometry is null and the answer false.
  bool ParseFromWkt(const char* text);

  // Planar length of a LineString or MultiLineString; 0 for other kinds.
  double GetLength() const;

  // Hands the block to the caller, who releases it with free(); the object
  // is left with no block (null, capacity 0).
  char* Detach();

  // The bytes (valid until the content changes) and their count.
  const char* GetFgf_data() const { return m_Buff.GetData(); }
  char* GetFgf_data() { return m_Buff.GetData(); }
  int GetFgf_count() const { return static_cast<int>(m_Buff.GetDataSize()); }
  // The underlying buffer, for the builders and converters that fill it.
  c_WzMemBuff& GetMemBuff() { return m_Buff; }

  // Same byte count and (both empty or) the same bytes.
  bool operator==(const c_Fgf& other) const;
  bool operator!=(const c_Fgf& other) const { return !(*this == other); }
  // Same kind, dim and byte count, and positions pairwise within the
  // tolerances (squared planar distance < tolXY^2, |dZ| < tolZ, |dM| < tolM);
  // polygon rings also match when stored in reverse order. A tolerance of 0
  // never matches; MultiGeometry is never equal.
  bool IsEqual(const c_Fgf& other, double tolXY, double tolZ, double tolM) const;

  // Rounds every X and Y to `decimals` places (negative: to powers of ten),
  // halves away from zero; Z and M untouched. Types 1 to 6 only.
  void RoundXY(int decimals);
  // Moves the vertices of a Point or LineString within 1e-5 of (x, y);
  // returns how many moved.
  int UpdatePoint(double x, double y, double newX, double newY);

  // A simple geometry is a Point, a LineString, a one-ring Polygon, a
  // MultiPoint, or a MultiGeometry whose single member is one of those.
  // Its position count; 0 for null, -1 for anything else.
  int GetSimpleGeom_PointCount() const;
  // Position i of a simple geometry; z and m are written when given and
  // present. False (nothing written) when i is outside the positions.
  bool GetSimpleGeom_PointXYZM(int i, double* x, double* y, double* z, double* m) const;
  // First and last position; the outputs are untouched when there is none.
  bool GetSimpleGeom_FirstPoint(double& x, double& y) const;
  bool GetSimpleGeom_LastPoint(double& x, double& y) const;

  // Topology helpers on the held Point or LineString, planar, tolerance 1e-5.
  // The first stored position within 1e-5 of (x, y), or null.
  const char* IsOnVertex(double x, double y) const;
  // 0 not on the line, 1 on its first vertex, 2 on its last, 3 elsewhere.
  int IsCoveringPoint(double x, double y) const;
  // Whether the segment lies along the held line.
  bool IsOn(double x1, double y1, double x2, double y2) const;
  // 1 when every segment of `line` lies along the held line, 0 otherwise,
  // -1 for a null held geometry.
  int IsCovering(const c_Fgf& line) const;
  // Whether the held line meets a side of the box.
  bool LineString_IsIntersectBox(const c_WzDbEnvelope& box) const;

  // Line editing; the held geometry must be a LineString (else 0).
  // Reverses the positions; 1 when done.
  int LineString_Reverse();
  // Appends the other line's positions (without its first when skipFirst),
  // converted to the held dim; returns how many were appended.
  int LineString_AppendPoints(const c_Fgf& other, bool skipFirst);
  // Joins another line at a meeting end (or, with joinNearest, at the nearest
  // ends); 2 when the held geometry now holds the joined line, else 0.
  int Merge_LineString(const c_Fgf& other, bool joinNearest);
  // Sets position i (-1: the last); returns i, -1 when there is no such
  // position.
  int LineString_UpdatePoint(int i, double x, double y, double z, double m);
  // Inserts a position before i (appends for -1 or i >= count); returns i.
  int LineString_InsertPoint(int i, double x, double y, double z, double m);

  // Copies each member of a MultiGeometry into a new c_Fgf appended to
  // `out`; returns how many were appended.
  int SplitMultiGeometry(c_FgfVector& out) const;
  // Network splitting of the held line (or a MultiGeometry holding exactly
  // one LineString); the pieces are new LineStrings appended to `out`.
  // Divide_Point: 1 on the first vertex, 2 on the last (nothing split),
  // 3 split in two, 0 not on the line, -1 null.
  int Divide_Point(double x, double y, c_FgfVector& out) const;
  // Cuts the line where the segment crosses the inside of one of its
  // segments; returns how many pieces were appended, -1 for null.
  int Divide_Intersect_LineSegment(double x1, double y1, double x2, double y2,
                                   c_FgfVector& out) const;
  // Divide_LineString with a two-position XY line.
  int Divide_LineSegment(double x1, double y1, double x2, double y2, c_FgfVector& out) const;
  // Cuts the line where `other` begins or stops running along it, then at
  // every crossing with `other`; returns the number of pieces appended.
  int Divide_LineString(const c_Fgf& other, c_FgfVector& out) const;
  // Cuts the line where `other` begins or stops running along it; 0 (-1 for
  // null). The caller counts the pieces in `out`.
  int LineString_DivideCoveringParts(const c_Fgf& other, c_FgfVector& out) const;

protected:
  // Compare `count` packed positions of two runs; the _backward forms step
  // the second run backwards from `b`, which points at its last position.
  static bool IsCoordsEqual_XY(const char* a, const char* b, int count, double tolXY);
  static bool IsCoordsEqual_XYZ(const char* a, const char* b, int count, double tolXY,
                                double tolThird);
  static bool IsCoordsEqual_XYZM(const char* a, const char* b, int count, double tolXY,
                                 double tolZ, double tolM);
  static bool IsCoordsEqual_XY_backward(const char* a, const char* b, int count, double tolXY);
  static bool IsCoordsEqual_XYZ_backward(const char* a, const char* b, int count, double tolXY,
                                         double tolThird);
  static bool IsCoordsEqual_XYZM_backward(const char* a, const char* b, int count,
                                          double tolXY, double tolZ, double tolM);

private:
  c_WzMemBuff m_Buff;
};
