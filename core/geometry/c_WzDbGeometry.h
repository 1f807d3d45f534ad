// c_WzDbGeometry: the geometry value passed around the library (values,
// readers, filters). It holds one FGF geometry and offers measures and
// spatial predicates computed by GEOS, in 2D.
// c_WzDbGeometry_Prepared: a geometry prepared once for many intersection
// tests.
//
// GEOS runs with a context of the calling thread's own, so separate threads
// may work on separate geometries at the same time; one object is used by
// one thread at a time. Nothing here throws: a geometry GEOS cannot read
// answers false (or null, or 0).
#pragma once

#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/platform/WzExport.h>

#include <memory>
#include <string>

class c_WzDbEnvelope;

class WZDB_API c_WzDbGeometry
{
public:
  // Capacity 64, null.
  c_WzDbGeometry();
  c_WzDbGeometry(const c_WzDbGeometry& other);
  c_WzDbGeometry& operator=(const c_WzDbGeometry& other);
  ~c_WzDbGeometry();

  // New geometries the caller deletes. CreateCopy of null and CreateFromWkt
  // of text that does not parse give null.
  static c_WzDbGeometry* CreateFromFgf(const void* fgf, int count);
  static c_WzDbGeometry* CreateCopy(const c_WzDbGeometry* other);
  static c_WzDbGeometry* CreateFromWkt(const char* wkt);
  static c_WzDbGeometry* CreateFromWkt(const wchar_t* wkt);

  // Replaces the content with the geometry of a WKT text; on failure the
  // previous content stays and the answer is false.
  bool ParseFromWkt(const char* wkt);
  bool ParseFromWkt(const wchar_t* wkt);

  // The FGF bytes as a c_Fgf; valid as long as this object.
  const c_Fgf& GetFgf() const { return m_Fgf; }
  c_Fgf& GetFgf() { return m_Fgf; }
  const char* GetFgf_data() const { return m_Fgf.GetFgf_data(); }
  int GetFgf_count() const { return m_Fgf.GetFgf_count(); }
  void SetFgf(const c_Fgf& fgf) { m_Fgf.SetFgf(fgf); }
  void SetFgf(const void* fgf, int count) { m_Fgf.SetFgf(fgf, count); }
  void SetNull() { m_Fgf.SetNull(); }
  // Hands the block to the caller, who releases it with free().
  char* Detach() { return m_Fgf.Detach(); }

  // More than 3 bytes and a type other than 0.
  bool IsSet() const;
  bool IsNull() const { return m_Fgf.IsNull(); }
  bool IsEmpty() const { return m_Fgf.IsEmpty(); }
  bool IsPoint() const { return m_Fgf.IsPoint(); }
  bool IsLine() const { return m_Fgf.IsLine(); }
  bool IsPolygon() const { return m_Fgf.IsPolygon(); }
  bool IsMultiGeometry() const { return m_Fgf.IsMultiGeometry(); }

  // Same byte count and bytes; false for null.
  bool IsEqual_MemCompare(const c_WzDbGeometry* other) const;
  // Same byte count and equal under the tolerances (c_Fgf::IsEqual); false
  // for null.
  bool IsEqual(const c_WzDbGeometry* other, double tolXY, double tolZ, double tolM) const;
  bool operator==(const c_WzDbGeometry& other) const { return m_Fgf == other.m_Fgf; }
  bool operator!=(const c_WzDbGeometry& other) const { return !(*this == other); }

  // The X/Y box; the envelope's is-set flag tells whether it was computed.
  bool GetEnvelope(c_WzDbEnvelope& envelope) const;
  void GetEnvelope(double* minX, double* maxX, double* minY, double* maxY) const;

  // Area, length (perimeter for polygons) and a point inside the geometry,
  // from GEOS; false for a null geometry or one GEOS cannot read.
  bool GetArea(double& area) const;
  bool GetLength(double& length) const;
  bool GetPointOnSurface(double& x, double& y) const;

  // Whether the geometries intersect; a collection on either side answers
  // true when one of its members does.
  bool Intersect(const c_WzDbGeometry& other) const;
  // Writes the intersection into `result` (null when empty); true when GEOS
  // computed one.
  bool Intersection(const c_WzDbGeometry& other, c_WzDbGeometry& result) const;
  // Writes the buffer at `distance` (8 segments per quarter circle) into
  // `result`; true when GEOS computed one.
  bool Buffer(double distance, c_WzDbGeometry& result) const;

  // Replaces `out` with the WKT text (Z kept, 4 decimals); empty for a null
  // geometry or one GEOS cannot read.
  void GetText(std::string& out) const;
  void GetText(std::wstring& out) const;
  // Replaces `out` with the exact WKT text (c_FgfRead::AsText_Exact): the
  // form for exchange, which reads back to the same FGF; empty for a null or
  // malformed geometry.
  void GetText_Exact(std::string& out) const;

  // Converts the geometry to GEOS and releases it; returns 1.
  int TestGeosSpeed() const;

private:
  c_Fgf m_Fgf;
};

class WZDB_API c_WzDbGeometry_Prepared
{
public:
  c_WzDbGeometry_Prepared();
  ~c_WzDbGeometry_Prepared();
  c_WzDbGeometry_Prepared(const c_WzDbGeometry_Prepared&) = delete;
  c_WzDbGeometry_Prepared& operator=(const c_WzDbGeometry_Prepared&) = delete;

  // Prepares `source` for intersection tests, replacing an earlier
  // preparation; a collection is prepared member by member (nested ones
  // descended into). False when nothing could be prepared.
  bool Prepare(const c_WzDbGeometry& source);
  bool IsPrepared() const;
  // Whether `other` intersects the prepared geometry (or one of its
  // members); false when unprepared or `other` cannot be read.
  bool Intersect(const c_WzDbGeometry& other) const;
  bool Intersect(const void* fgf, int count) const;
  // Releases the preparation.
  void Clear();

private:
  struct s_Geos;
  std::unique_ptr<s_Geos> m_Geos;
};
