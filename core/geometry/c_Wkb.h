// c_Wkb: an owning buffer holding one geometry as WKB (little-endian, ISO
// type codes as written here) with queries, and the WKB/EWKB to FGF reader.
//
// Reading accepts ISO type codes (1000/2000/3000 added for Z, M, ZM) and
// EWKB codes (flag bits 0x80000000 Z, 0x40000000 M, 0x20000000 SRID, the
// SRID being skipped); big-endian input and any other code are refused.
// Every read stays inside the held byte count or the given length.
#pragma once

#include <wzdb/exchange/c_WzMemBuff.h>
#include <wzdb/platform/WzExport.h>

class c_WzDbEnvelope;

class WZDB_API c_Wkb
{
public:
  enum e_ByteOrder
  {
    ByteOrder_BigEndian = 0,
    ByteOrder_LittleEndian = 1
  };
  enum e_Dim
  {
    Dim_XY = 0,
    Dim_XYZ = 1,
    Dim_XYM = 2,
    Dim_XYZM = 3
  };
  enum e_Gtype
  {
    Gtype_None = 0,
    Gtype_Point = 1,
    Gtype_LineString = 2,
    Gtype_Polygon = 3,
    Gtype_MultiPoint = 4,
    Gtype_MultiLineString = 5,
    Gtype_MultiPolygon = 6,
    Gtype_GeometryCollection = 7
  };

  // Capacity 64, first four bytes zeroed, byte count 0.
  c_Wkb();
  // That capacity (128 when 0).
  explicit c_Wkb(unsigned int capacity);
  c_Wkb(const c_Wkb& other);
  c_Wkb& operator=(const c_Wkb& other);

  void SetWkb(const void* data, int count);
  void SetWkb(const c_Wkb& other);
  const unsigned char* GetWkb_data() const;
  int GetWkb_count() const { return static_cast<int>(m_Buff.GetDataSize()); }
  // The underlying buffer, for the writers that fill it.
  c_WzMemBuff& GetMemBuff() { return m_Buff; }

  // No memory, no bytes, or type 0 at offset 1.
  bool IsNull() const;
  // Writes type 0 at offset 1 (when there is room).
  void SetNull();
  // The first byte (1 for any nonzero value) and the type code at offset 1
  // (0 when fewer than five bytes are held).
  e_ByteOrder GetByteOrder() const;
  unsigned int GetWkbType() const;
  e_Dim GetDim() const { return GetDim(GetWkbType()); }
  int GetCoordCount() const { return GetCoordCount(GetWkbType()); }
  // 1, 2 or 3 for the Point, LineString and Polygon codes of every dim; 0
  // for other kinds and for big-endian bytes.
  e_Gtype GetGtype() const;

  bool operator==(const c_Wkb& other) const;
  bool operator!=(const c_Wkb& other) const { return !(*this == other); }

  // The X/Y box of a Point, LineString or Polygon (argument order minimum X,
  // maximum X, minimum Y, maximum Y); false for other kinds, big-endian
  // bytes, a line without positions or a polygon without rings.
  bool GetEnvelope(double& minX, double& maxX, double& minY, double& maxY) const;
  bool GetEnvelope(c_WzDbEnvelope& envelope) const;
  bool EnvelopeIntersect(double minX, double maxX, double minY, double maxY) const;
  int EnvelopeRelate(const c_WzDbEnvelope& box) const;
  // Planar length of a LineString; 0 otherwise.
  double GetLength() const;

  // The dim of a type code: EWKB flag bits when present, else the low 16
  // bits (below 1000 XY, below 2000 XYZ, below 3000 XYM, else XYZM).
  static e_Dim GetDim(unsigned int wkbType);
  // Ordinates per position of a type code (2, 3 or 4).
  static int GetCoordCount(unsigned int wkbType);
  // ISO code of a kind (gtype + 0/1000/2000/3000); 0 for a gtype outside 1
  // to 7; a dim outside 1 to 3 counts as XY.
  static unsigned int GetWkbType(int dim, int gtype);
  // EWKB code (gtype with bit 31 for Z and bit 30 for M).
  static unsigned int GetEwkbType(int dim, int gtype);

  // Appends the FGF form of the WKB at `wkb` to `out`; returns the position
  // just past the WKB consumed, or null (nothing appended) for bad WKB. The
  // pointer-only form is for WKB the library produced; WKB from outside goes
  // through the form with a length, which never reads past it.
  static unsigned char* AppendAsFgf(c_WzMemBuff& out, unsigned char* wkb);
  static const unsigned char* AppendAsFgf(c_WzMemBuff& out, const unsigned char* wkb,
                                          int length);

private:
  c_WzMemBuff m_Buff;
};
