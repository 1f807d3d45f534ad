// c_FgfReadParts: a bounded walk over FGF bytes from outside the library,
// part by part. A part is a single geometry (a Point, a LineString or a
// Polygon): the geometry itself, or each member of a multi kind in order,
// depth first through MultiGeometries. Each part has a kind, a
// dimensionality and runs of positions: the position of a Point, the
// positions of a LineString, each ring of a Polygon.
//
// The walk reads the bytes once, front to back, and checks every type, dim
// and count against the bytes left before it uses it; it never reads past
// the byte count it was given. It accepts exactly what c_FgfRead::IsValid
// accepts: malformed bytes (unknown types or dims, members of the wrong kind,
// collections nested deeper than 64, counts that run past the end, bytes
// after the geometry) end the walk with a fault, and a caller that wants all
// or nothing keeps what it gathered only when the walk ends without one.
// Parts and runs visited before the fault were well-formed.
//
// The walker does not copy or own the bytes; they must outlive it and every
// run it handed out.
#pragma once

#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/platform/WzExport.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

class WZDB_API c_FgfReadParts
{
public:
  // One run of positions inside the walked bytes: m_Count positions packed
  // one after another from m_Data, each m_Stride doubles long (2 for XY, 3
  // for XYZ and XYM, 4 for XYZM), X and Y first, then Z and/or M as m_Dim
  // says. FGF does not align its doubles, so m_Data is a byte address: read
  // the ordinates through GetOrdinate (or memcpy), never through a double*.
  struct s_Run
  {
    const char* m_Data = nullptr;
    int m_Count = 0;
    int m_Stride = 2;
    c_Fgf::e_CoordDim m_Dim = c_Fgf::CoordDim_XY;

    // Ordinate k (0 to m_Stride - 1) of position i (0 to m_Count - 1); the
    // indexes are not checked.
    double GetOrdinate(int i, int k) const
    {
      double v;
      std::memcpy(&v, m_Data + (static_cast<size_t>(i) * m_Stride + k) * 8, 8);
      return v;
    }
    double GetX(int i) const { return GetOrdinate(i, 0); }
    double GetY(int i) const { return GetOrdinate(i, 1); }
    // Where Z and M lie in a position; -1 when the run has none.
    int GetZIndex() const { return (m_Dim & c_Fgf::CoordDim_XYZ) ? 2 : -1; }
    int GetMIndex() const { return (m_Dim & c_Fgf::CoordDim_XYM) ? m_Stride - 1 : -1; }
  };

  // A walk over the `len` bytes at `fgf`; nothing is read until the first
  // NextPart. A null pointer, fewer than four bytes or type 0 is the null
  // geometry, which has no parts and no fault.
  c_FgfReadParts(const void* fgf, int len);
  c_FgfReadParts(const c_FgfReadParts&) = delete;
  c_FgfReadParts& operator=(const c_FgfReadParts&) = delete;

  // The type code of the whole geometry (Gtype_None for the null geometry);
  // not checked: the walk checks it.
  c_Fgf::e_Gtype GetType() const { return m_Type; }

  // Steps to the next part, first stepping over the runs of the current one
  // that were not visited. False at the end of the geometry and at a fault
  // (GetFault tells them apart); every later call answers false as well.
  bool NextPart();
  // The current part's kind (Point, LineString or Polygon), dimensionality
  // and number of runs (1 for a Point and a LineString, the rings of a
  // Polygon, which may be 0). Meaningful after NextPart answered true.
  c_Fgf::e_Gtype GetPartType() const { return m_PartType; }
  c_Fgf::e_CoordDim GetPartDim() const { return m_PartDim; }
  int GetRunCount() const { return m_PartRuns; }

  // Fills `run` with the next run of the current part and steps over it.
  // False when the part has no more runs or the run does not fit in the
  // bytes (then GetFault says so); `run` is left alone then.
  bool NextRun(s_Run& run);

  // Null while the bytes read so far are well-formed; after a fault, a short
  // English text saying what is wrong (static storage, never freed).
  const char* GetFault() const { return m_Fault; }
  // True once NextPart answered false at the end of a well-formed geometry
  // that fills the bytes exactly (or at once for the null geometry).
  bool IsDone() const { return m_Done && !m_Fault; }

private:
  // Reads the header of the geometry at the read position: a single kind
  // becomes the current part (1), a multi kind opens a level (0); -1 with
  // the fault set for malformed bytes. `expected` is the type a member of a
  // multi kind must have, 0 for any.
  int ReadHeader(int32_t expected);
  bool Fail(const char* fault);

  static const int kMaxLevels = 64;  // multi kinds open at once
  struct s_Level
  {
    int32_t m_Type;
    int32_t m_Left;  // members not yet visited
  };

  // The read position and the bytes left behind it.
  const char* m_P;
  size_t m_Left;
  c_Fgf::e_Gtype m_Type;
  bool m_Started;
  bool m_Done;
  const char* m_Fault;
  s_Level m_Levels[kMaxLevels];  // the first m_Depth are set
  int m_Depth;
  c_Fgf::e_Gtype m_PartType;
  c_Fgf::e_CoordDim m_PartDim;
  int m_PartRuns;
  int m_RunsLeft;
};
