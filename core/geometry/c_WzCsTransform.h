// c_WzCsTransform: reprojects points, envelopes and FGF geometries in place
// from one coordinate system to another, both given as PROJ.4 definitions.
#pragma once

#include <wzdb/platform/WzExport.h>

#include <cstddef>

class c_WzDbEnvelope;
class c_WzDbGeometry;

// PROJ's handle types (a context and a coordinate system or operation).
struct pj_ctx;
struct PJconsts;

// Owns a PROJ context of its own, the source and destination systems and the
// operation between them; separate objects may be used on separate threads
// at once, one object by one thread at a time. Not copyable (it owns the
// handles). Geographic coordinates are longitude (X) and latitude (Y) in
// degrees, on input and on output. Nothing throws; failures answer false.
class WZDB_API c_WzCsTransform
{
public:
  // Unset: no context, no systems.
  c_WzCsTransform();
  ~c_WzCsTransform();
  c_WzCsTransform(const c_WzCsTransform&) = delete;
  c_WzCsTransform& operator=(const c_WzCsTransform&) = delete;

  // Makes the systems from the two definitions (PROJ.4 text such as
  // "+proj=utm +zone=33 +datum=WGS84"; other texts PROJ reads as a
  // coordinate system, such as "EPSG:4326", are taken too) and the operation
  // between them. True when a transformation is needed and ready. False, and
  // unset, for a definition PROJ cannot read, for two systems whose
  // normalised definitions are the same, or when no operation joins them.
  // The context is kept across calls that succeed.
  bool Set(const char* from, const char* to);
  // Releases the operation and both systems, then the context.
  void Clear();
  // Both systems are present.
  bool IsSet() const;

  // Transforms the geometry's FGF in place as Transform_Fgf does; true for a
  // null pointer or a null geometry (3 bytes or fewer, or type 0).
  bool Transform(c_WzDbGeometry* geom);
  // Transforms X and Y of every position of an FGF Point, LineString,
  // Polygon, their multi kinds and a MultiGeometry of them in place, Z and M
  // untouched, staying inside the `len` bytes. True for a null pointer,
  // fewer than 4 bytes, a null geometry or a curve type (all left as they
  // are). False
  // when unset, for malformed bytes (nothing is changed then) and when PROJ
  // fails on any position (the other positions are still transformed).
  bool Transform_Fgf(char* fgf, int len);
  // Transforms the minimum and the maximum corner and makes the box of the
  // two results (Z range and set flag kept). False, and the envelope
  // unchanged, when unset or when either corner fails.
  bool Transform_Envelope(c_WzDbEnvelope& env);
  // Transforms one point; false, and x and y unchanged, on failure.
  bool Transform_XY(double& x, double& y);

private:
  // Transforms `n` positions `stride` bytes apart whose X lies at `x` and Y
  // just after it; X and Y may lie at any byte offset.
  bool TransformRun(char* x, size_t n, size_t stride);
  void ReleaseSystems();

  pj_ctx* m_Ctx;
  PJconsts* m_Src;
  PJconsts* m_Dst;
  PJconsts* m_Op;
};
