// c_Wkb: owning WKB buffer, type-code helpers, envelope and length.
#include "c_Wkb.h"

#include <wzdb/schema/c_WzDbEnvelope.h>

#include "internal/FgfEnvelope.h"
#include "internal/WkbCodes.h"

#include <cmath>
#include <cstring>

using namespace WzGeomBytes;

c_Wkb::c_Wkb() : m_Buff(64)
{
  ZeroHead(m_Buff);
}

c_Wkb::c_Wkb(unsigned int capacity) : m_Buff(capacity)
{
  ZeroHead(m_Buff);
}

// The copy keeps the source's capacity when it has room for the order byte and the 4-byte type
// code, and otherwise uses 64.
c_Wkb::c_Wkb(const c_Wkb& other) : m_Buff(other.m_Buff.GetCapacity() >= 5 ? other.m_Buff.GetCapacity() : 64)
{
  ZeroHead(m_Buff);
  SetWkb(other);
}

c_Wkb& c_Wkb::operator=(const c_Wkb& other)
{
  // Self-assignment is caught by the `this` check in SetWkb.
  SetWkb(other);
  return *this;
}

void c_Wkb::SetWkb(const void* data, int count)
{
  // Clearing first makes the new bytes replace the old ones. Null data or a count of 0 or less
  // leaves an empty buffer, which IsNull reports as null.
  m_Buff.clear();
  if (data && count > 0)
    m_Buff.Append(data, static_cast<unsigned int>(count));
}

void c_Wkb::SetWkb(const c_Wkb& other)
{
  if (this != &other)
    SetWkb(other.GetWkb_data(), other.GetWkb_count());
}

const unsigned char* c_Wkb::GetWkb_data() const
{
  return reinterpret_cast<const unsigned char*>(m_Buff.GetData());
}

bool c_Wkb::IsNull() const
{
  return m_Buff.GetCapacity() == 0 || GetWkb_count() == 0 || GetWkbType() == 0;
}

void c_Wkb::SetNull()
{
  // Only the type code is zeroed and the byte count is kept, so IsNull reports type 0. At least
  // five bytes of capacity are needed to reach offset 1 through 4.
  if (m_Buff.GetData() && m_Buff.GetCapacity() >= 5)
    Store32(m_Buff.GetData() + 1, 0);
}

c_Wkb::e_ByteOrder c_Wkb::GetByteOrder() const
{
  // Any nonzero first byte counts as little-endian, and an empty buffer reports big-endian.
  return GetWkb_count() >= 1 && m_Buff.GetData()[0] != 0 ? ByteOrder_LittleEndian
                                                         : ByteOrder_BigEndian;
}

unsigned int c_Wkb::GetWkbType() const
{
  return GetWkb_count() >= 5 ? LoadU32(m_Buff.GetData() + 1) : 0;
}

c_Wkb::e_Gtype c_Wkb::GetGtype() const
{
  WzWkbCodes::s_Type t;
  // Multi kinds and collections (kind above 3) and big-endian bytes all map to Gtype_None.
  if (GetByteOrder() == ByteOrder_BigEndian || !WzWkbCodes::Decode(GetWkbType(), t) || t.kind > 3)
    return Gtype_None;
  return static_cast<e_Gtype>(t.kind);
}

bool c_Wkb::operator==(const c_Wkb& other) const
{
  int count = GetWkb_count();
  // Two empty buffers compare equal without calling memcmp.
  return count == other.GetWkb_count() &&
         (count == 0 || std::memcmp(GetWkb_data(), other.GetWkb_data(), count) == 0);
}

c_Wkb::e_Dim c_Wkb::GetDim(unsigned int wkbType)
{
  // EWKB flags win over the numeric range. With both the Z and the M flag set, the result is 1|2,
  // which is 3, Dim_XYZM.
  if (wkbType & (WzWkbCodes::kEwkbZ | WzWkbCodes::kEwkbM))
    return static_cast<e_Dim>(((wkbType & WzWkbCodes::kEwkbZ) ? 1 : 0) |
                              ((wkbType & WzWkbCodes::kEwkbM) ? 2 : 0));
  unsigned int low = wkbType & 0xFFFF;
  // For example, 1003 gives XYZ and 3002 gives XYZM.
  return low < 1000 ? Dim_XY : low < 2000 ? Dim_XYZ : low < 3000 ? Dim_XYM : Dim_XYZM;
}

int c_Wkb::GetCoordCount(unsigned int wkbType)
{
  return Ordinates(GetDim(wkbType));
}

unsigned int c_Wkb::GetWkbType(int dim, int gtype)
{
  if (gtype < 1 || gtype > 7)
    return 0;
  // For example, dim 2 with gtype 2 gives 2002, while dim 0 or dim 5 leaves the gtype unchanged.
  return gtype + (dim >= 1 && dim <= 3 ? 1000u * dim : 0u);
}

unsigned int c_Wkb::GetEwkbType(int dim, int gtype)
{
  if (gtype < 1 || gtype > 7)
    return 0;
  unsigned int code = static_cast<unsigned int>(gtype);
  if (dim == Dim_XYZ || dim == Dim_XYZM)
    code |= WzWkbCodes::kEwkbZ;
  if (dim == Dim_XYM || dim == Dim_XYZM)
    code |= WzWkbCodes::kEwkbM;
  return code;
}

namespace
{
// The header of a little-endian Point, LineString or Polygon; the cursor is
// left at its body.
bool ReadSingleHeader(c_Cursor& c, WzWkbCodes::s_Type& t)
{
  // The order byte must be 1, meaning little-endian. When the code carries an SRID, its 4 bytes
  // are taken and skipped.
  const char* order = c.Take(1);
  const char* code = c.Take(4);
  return order && *order == 1 && code && WzWkbCodes::Decode(LoadU32(code), t) && t.kind <= 3 &&
         (!t.hasSrid || c.Take(4));
}
}  // namespace

bool c_Wkb::GetEnvelope(double& minX, double& maxX, double& minY, double& maxY) const
{
  // Null data gives an empty cursor, so the header read fails.
  c_Cursor c{m_Buff.GetData(), m_Buff.GetData() ? m_Buff.GetDataSize() : 0u};
  WzWkbCodes::s_Type t;
  if (!ReadSingleHeader(c, t))
    return false;
  // Each ordinate takes 8 bytes, so XYZ positions are 24 bytes apart. The defaults runs = 1 and n
  // = 1 let a Point read one position with no count.
  const size_t size = 8u * Ordinates(t.dim);
  WzFgfEnvelope::c_Box box;
  int32_t runs = 1, n = 1;
  // A Polygon reads its ring count first, and zero rings are refused.
  if (t.kind == 3 && (!c.ReadCount(runs, 4) || runs < 1))
    return false;
  for (int32_t r = 0; r < runs; ++r)
  {
    if (t.kind != 1 && !c.ReadCount(n, size))
      return false;
    // An empty LineString is refused, while an empty ring only adds nothing to the box.
    if (t.kind == 2 && n == 0)
      return false;
    const char* at = c.Take(static_cast<size_t>(n) * size);
    if (!at)
      return false;
    box.AddRun(at, n, size);
  }
  // The box stays empty when every ring held no positions.
  if (!box.any)
    return false;
  minX = box.minX;
  maxX = box.maxX;
  minY = box.minY;
  maxY = box.maxY;
  return true;
}

bool c_Wkb::GetEnvelope(c_WzDbEnvelope& envelope) const
{
  WzFgfEnvelope::c_Box box;
  // Each wrapper passes `ok` along, so the helper sees when the box is not filled.
  bool ok = GetEnvelope(box.minX, box.maxX, box.minY, box.maxY);
  return WzFgfEnvelope::Fill(ok, box, envelope);
}

bool c_Wkb::EnvelopeIntersect(double minX, double maxX, double minY, double maxY) const
{
  WzFgfEnvelope::c_Box box;
  bool ok = GetEnvelope(box.minX, box.maxX, box.minY, box.maxY);
  return WzFgfEnvelope::Intersect(ok, box, minX, maxX, minY, maxY);
}

int c_Wkb::EnvelopeRelate(const c_WzDbEnvelope& query) const
{
  WzFgfEnvelope::c_Box box;
  bool ok = GetEnvelope(box.minX, box.maxX, box.minY, box.maxY);
  return WzFgfEnvelope::Relate(ok, box, query);
}

double c_Wkb::GetLength() const
{
  c_Cursor c{m_Buff.GetData(), m_Buff.GetData() ? m_Buff.GetDataSize() : 0u};
  WzWkbCodes::s_Type t;
  int32_t n;
  // Only a LineString has a length here.
  if (!ReadSingleHeader(c, t) || t.kind != 2)
    return 0;
  const size_t size = 8u * Ordinates(t.dim);
  if (!c.ReadCount(n, size))
    return 0;
  const char* at = c.Take(static_cast<size_t>(n) * size);
  double length = 0;
  for (int32_t i = 1; i < n; ++i, at += size)
  {
    // Y sits 8 bytes after X in every position, and the stride skips Z and M. For example, (0,0)
    // then (3,4) adds 5.
    double dx = LoadD(at + size) - LoadD(at), dy = LoadD(at + size + 8) - LoadD(at + 8);
    length += std::sqrt(dx * dx + dy * dy);
  }
  return length;
}
