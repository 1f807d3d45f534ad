// c_FgfRead: static readers of raw FGF bytes (it never owns memory), and
// c_FgfReadMultiGeom, a cursor over the members of a MultiGeometry.
//
// Functions given a byte count never read past it: a count of members, rings
// or positions that runs past the end makes them fail. The pointer-only
// functions (GetDim, GetDimSingleGeom, IsZ, SkipGeom, the kind tests) are for
// bytes the library built itself; for bytes from outside use their forms with
// a length, or check the bytes once with IsValid.
#pragma once

#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/platform/WzExport.h>

#include <string>

class c_Wkb;
class c_WzMemBuff;

class WZDB_API c_FgfRead
{
public:
  c_FgfRead() = delete;

  // Null: no pointer, fewer than 4 bytes, or type 0.
  static bool IsNull(const void* fgf, int len);
  // Null, a LineString without positions, a Polygon without rings, or a
  // multi kind without members.
  static bool IsEmpty(const void* fgf, int len);
  // Null or exactly `len` bytes holding one well-formed geometry of types 1
  // to 7: dims 0 to 3, members of the multi kinds of their single kind,
  // collections nested at most 64 deep, every count inside the bytes.
  static bool IsValid(const void* fgf, int len);

  // The first 32-bit integer.
  static c_Fgf::e_Gtype GetGtype(const void* fgf);
  // Dimensionality of the whole geometry (that of the first member for the
  // multi kinds; XY when there is none or the type is unknown).
  static c_Fgf::e_CoordDim GetDim(const void* fgf);
  static c_Fgf::e_CoordDim GetDim(const void* fgf, int len);
  // Dimensionality read at the geometry's own dim field (types 1 to 3, 10,
  // 11) or its first member's (types 4 to 6, 12, 13); XY otherwise.
  static c_Fgf::e_CoordDim GetDimSingleGeom(const void* fgf);
  static c_Fgf::e_CoordDim GetDimSingleGeom(const void* fgf, int len);
  static bool IsZ(const void* fgf);

  // Type 1 or 4; 2 or 5; 3 or 6 (collections are not looked into).
  static bool IsPoint(const void* fgf);
  static bool IsLine(const void* fgf);
  static bool IsPolygon(const void* fgf);
  static bool IsMultiLine(const void* fgf);
  static bool IsMultiPolyogn(const void* fgf);

  // Just past the geometry at `fgf`, or null for an unknown type or a
  // malformed geometry. The bounded form also answers null when the
  // geometry does not fit in `len` bytes.
  static const char* SkipGeom(const void* fgf);
  static const char* SkipGeom(const void* fgf, int len);

  // The X/Y box of every position (minimum X, maximum X, minimum Y,
  // maximum Y); non-null on success.
  static const char* GetEnvelope(const void* fgf, int len, double& minX, double& maxX,
                                 double& minY, double& maxY);
  // Planar length of a LineString or MultiLineString; 0 for other kinds,
  // for a member without positions and for malformed bytes.
  static double GetLength(const void* fgf, int len);

  // Writes the geometry as WKB (ISO type codes), EWKB (Z/M flag bits) or 2D
  // EWKB into `target`. False for a null target or malformed FGF; a null
  // FGF makes the target null and answers true.
  static bool GetWkb(const void* fgf, int len, c_Wkb* target);
  static bool GetEwkb(const void* fgf, int len, c_Wkb* target);
  static bool GetEwkb2D(const void* fgf, int len, c_Wkb* target);

  // GEOS services on raw FGF (2D; the calling thread's GEOS context). Each
  // answers false (or null) for null FGF, malformed bytes or a geometry GEOS
  // cannot read, and never reads past `len`.
  // Area of the geometry.
  static bool GetArea(const void* fgf, int len, double& area);
  // The centroid into `out` (null when empty); true when GEOS computed one.
  static bool GetCentroid(const void* fgf, int len, c_Fgf& out);
  // The intersection into `out` (null when empty); true when GEOS computed one.
  static bool Intersection(const void* fgf1, int len1, const void* fgf2, int len2, c_Fgf& out);
  // Spatial predicates; a collection on either side answers true when one of
  // its members does.
  static bool Intersects(const void* fgf1, int len1, const void* fgf2, int len2);
  static bool Touches(const void* fgf1, int len1, const void* fgf2, int len2);
  // The buffer at `distance` (8 segments per quarter circle) into `out`; a
  // distance of exactly 0 copies the input.
  static bool Buffer(const void* fgf, int len, double distance, c_Fgf& out);
  // WKT text with Z kept and `precision` decimals, in a block the caller
  // releases with free(); null for null or unreadable FGF.
  static char* AsText(const void* fgf, int len, int precision);
  // The exact WKT text for data exchange, written here without GEOS so that
  // geometries GEOS would refuse still print: every ordinate as the shortest
  // text that reads back to the same double (nan and inf included), the Z, M
  // or ZM tag kept, EMPTY for positionless geometries and for a point whose
  // ordinates are all NaN. Collections are tagged when all their members
  // share one tag; a multi kind takes its first member's. The library's WKT
  // reader gives back the same bytes. Replaces `out`; false (and `out`
  // empty) for null FGF, unknown types or bytes that run past `len`.
  static bool AsText_Exact(const void* fgf, int len, std::string& out);

protected:
  // Appends the WKB form of the geometry at `fgf` to `out`; returns the
  // position just past the FGF consumed, or null (and nothing appended).
  static const char* AppendAsWkb(c_WzMemBuff& out, const char* fgf, bool force2D, bool ewkb);
  static const char* AppendAsWkb(c_WzMemBuff& out, const char* fgf, int len, bool force2D,
                                 bool ewkb);
};

class WZDB_API c_FgfReadMultiGeom
{
public:
  // A cursor over the members of the MultiGeometry at `fgf`; with another
  // type it has no members. The bytes must outlive the cursor. The forms
  // with a length (and the c_Fgf form) stop at the first member that does
  // not fit in the bytes.
  explicit c_FgfReadMultiGeom(const char* fgf);
  c_FgfReadMultiGeom(const char* fgf, int len);
  explicit c_FgfReadMultiGeom(const c_Fgf& fgf);

  void Init(const char* fgf);
  void Init(const char* fgf, int len);
  // Steps to the next member (the first on the first call); false when
  // there is none.
  bool NextGeom();
  // The current member, or null.
  const char* GetCurrGeom() const { return m_Curr; }
  int GetGeomCount() const { return m_Count; }

private:
  const char* m_Data;
  int m_Count;
  int m_Visited;
  const char* m_Curr;
  const char* m_End;  // bound of the bytes; null when unbounded
};
