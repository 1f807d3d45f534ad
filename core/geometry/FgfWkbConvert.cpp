// Conversion between FGF and WKB/EWKB: c_FgfRead's WKB writers and
// c_Wkb::AppendAsFgf. Each runs one bounded walk to check and measure the
// input, reserves the output once, and runs the same walk again to write.
#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/geometry/c_FgfRead.h>
#include <wzdb/geometry/c_Wkb.h>

#include "internal/FgfWalk.h"
#include "internal/WkbCodes.h"

using namespace WzGeomBytes;
using WzWkbCodes::c_Sink;

namespace
{
// Runs `convert(cursor, sink)` once to check and measure the input, grows
// `out` once, and runs it again to write; returns the end of the input
// consumed, or null (nothing appended).
template <class F>
const char* TwoPass(c_WzMemBuff& out, c_Cursor input, F&& convert)
{
  // Each pass gets a fresh copy of `input`, so the write pass starts where the measuring pass did.
  c_Cursor c = input;
  c_Sink measure;
  if (!input.p || !convert(c, measure))
    return nullptr;
  c_Sink write;
  // `measure.size` is the byte count the first pass produced, so the buffer grows exactly once.
  write.at = Extend(out, measure.size);
  if (!write.at)
    return nullptr;
  c = input;
  // The result is ignored because the same input already passed the first pass.
  convert(c, write);
  return c.p;
}

// ---- FGF to WKB ----

struct s_WkbOptions
{
  bool force2D;
  bool ewkb;
};

uint32_t Code(const s_WkbOptions& o, int dim, int gtype)
{
  return o.ewkb ? c_Wkb::GetEwkbType(dim, gtype) : c_Wkb::GetWkbType(dim, gtype);
}

// Copies n positions of `dim`, dropping Z and M when the output is 2D.
bool CopyPositions(c_Cursor& c, c_Sink& s, int32_t n, int32_t dim, int32_t outDim)
{
  // With 2D output only the first 16 bytes (x, y) of each position are copied, so 32-byte
  // positions shrink to 16.
  const size_t size = 8u * Ordinates(dim);
  const char* at = c.Take(static_cast<size_t>(n) * size);
  if (!at)
    return false;
  if (outDim == dim)
  {
    s.Put(at, static_cast<size_t>(n) * size);
    return true;
  }
  for (int32_t i = 0; i < n; ++i, at += size)
    s.Put(at, 16);
  return true;
}

bool FgfToWkb(c_Cursor& c, c_Sink& s, const s_WkbOptions& o, int depth)
{
  int32_t type, dim, n;
  if (!c.Read32(type))
    return false;
  if (type >= 1 && type <= 3)
  {
    if (!c.Read32(dim) || !IsKnownDim(dim))
      return false;
    // Forcing 2D sets the output dim to 0 while the input is still read with its own dim.
    const int32_t outDim = o.force2D ? 0 : dim;
    const size_t size = 8u * Ordinates(dim);
    // Byte order 1 marks little-endian data in WKB.
    s.Put8(1);
    s.Put32(Code(o, outDim, type));
    if (type == 1)
      return CopyPositions(c, s, 1, dim, outDim);
    if (type == 2)
    {
      if (!c.ReadCount(n, size))
        return false;
      s.Put32(n);
      return CopyPositions(c, s, n, dim, outDim);
    }
    int32_t rings;
    if (!c.ReadCount(rings, 4))
      return false;
    s.Put32(rings);
    // When no ordinates are dropped, all rings are validated and then copied in one block.
    if (outDim == dim)
    {
      // Ring counts and positions are the same bytes in both formats.
      const char* start = c.p;
      for (int32_t r = 0; r < rings; ++r)
        if (!c.ReadCount(n, size) || !c.Take(static_cast<size_t>(n) * size))
          return false;
      s.Put(start, c.p - start);
      return true;
    }
    for (int32_t r = 0; r < rings; ++r)
    {
      if (!c.ReadCount(n, size))
        return false;
      s.Put32(n);
      if (!CopyPositions(c, s, n, dim, outDim))
        return false;
    }
    return true;
  }
  if (type < 4 || type > 7 || depth >= kMaxNesting || !c.ReadCount(n, 8))
    return false;
  // The collection's code carries the dim of its first member.
  const int firstDim = n > 0 && !o.force2D ? WzFgfWalk::DimSingle(c) : 0;
  s.Put8(1);
  s.Put32(Code(o, IsKnownDim(firstDim) ? firstDim : 0, type));
  s.Put32(n);
  for (int32_t i = 0; i < n; ++i)
    if ((type != 7 && WzFgfWalk::PeekType(c) != type - 3) || !FgfToWkb(c, s, o, depth + 1))
      return false;
  return true;
}

const char* AppendFgfAsWkb(c_WzMemBuff& out, c_Cursor input, const s_WkbOptions& o)
{
  return TwoPass(out, input, [&o](c_Cursor& c, c_Sink& s) { return FgfToWkb(c, s, o, 0); });
}

// A null target fails. Null FGF nulls the target and succeeds, and a failed conversion leaves the
// target's buffer empty.
bool WriteWkb(const void* fgf, int len, c_Wkb* target, const s_WkbOptions& o)
{
  if (!target)
    return false;
  c_WzMemBuff& buff = target->GetMemBuff();
  buff.clear();
  if (c_FgfRead::IsNull(fgf, len))
  {
    target->SetNull();
    return true;
  }
  return AppendFgfAsWkb(buff, WzFgfWalk::Bounded(fgf, len), o) != nullptr;
}

// ---- WKB to FGF ----

// Converts the WKB geometry at the cursor; `kind` receives its kind.
bool WkbToFgf(c_Cursor& c, c_Sink& s, int depth, int& kind)
{
  // Only little-endian input (order byte 1) is accepted.
  const char* order = c.Take(1);
  WzWkbCodes::s_Type t;
  const char* code = c.Take(4);
  if (!order || *order != 1 || !code || !WzWkbCodes::Decode(LoadU32(code), t))
    return false;
  // An EWKB SRID is skipped and not carried into the FGF.
  if (t.hasSrid && !c.Take(4))
    return false;
  kind = t.kind;
  const size_t size = 8u * Ordinates(t.dim);
  int32_t n;
  if (t.kind <= 3)
  {
    s.Put32(t.kind);
    s.Put32(t.dim);
    // A point writes kind and dim and then its single position.
    if (t.kind == 1)
    {
      const char* at = c.Take(size);
      if (!at)
        return false;
      s.Put(at, size);
      return true;
    }
    const char* start = c.p;
    if (t.kind == 2)
    {
      if (!c.ReadCount(n, size) || !c.Take(static_cast<size_t>(n) * size))
        return false;
    }
    else
    {
      int32_t rings;
      if (!c.ReadCount(rings, 4))
        return false;
      for (int32_t r = 0; r < rings; ++r)
        if (!c.ReadCount(n, size) || !c.Take(static_cast<size_t>(n) * size))
          return false;
    }
    // Counts and positions are the same bytes in both formats.
    s.Put(start, c.p - start);
    return true;
  }
  // Each WKB member needs at least 9 bytes (order, code and a 4-byte field).
  if (depth >= kMaxNesting || !c.ReadCount(n, 9))
    return false;
  s.Put32(t.kind);
  s.Put32(n);
  for (int32_t i = 0; i < n; ++i)
  {
    int memberKind;
    if (!WkbToFgf(c, s, depth + 1, memberKind))
      return false;
    // The member's kind is known only after it is converted, so typed collections are checked
    // afterwards.
    if (t.kind != 7 && memberKind != t.kind - 3)
      return false;
  }
  return true;
}

const char* AppendWkbAsFgf(c_WzMemBuff& out, c_Cursor input)
{
  return TwoPass(out, input, [](c_Cursor& c, c_Sink& s) {
    int kind;
    return WkbToFgf(c, s, 0, kind);
  });
}
}  // namespace

const char* c_FgfRead::AppendAsWkb(c_WzMemBuff& out, const char* fgf, bool force2D, bool ewkb)
{
  // The unbounded form relies on the bytes themselves to end the walk; the form that takes a
  // length stops at `len`.
  return AppendFgfAsWkb(out, WzFgfWalk::Unbounded(fgf), s_WkbOptions{force2D, ewkb});
}

const char* c_FgfRead::AppendAsWkb(c_WzMemBuff& out, const char* fgf, int len, bool force2D,
                                   bool ewkb)
{
  return AppendFgfAsWkb(out, WzFgfWalk::Bounded(fgf, len), s_WkbOptions{force2D, ewkb});
}

bool c_FgfRead::GetWkb(const void* fgf, int len, c_Wkb* target)
{
  return WriteWkb(fgf, len, target, s_WkbOptions{false, false});
}

bool c_FgfRead::GetEwkb(const void* fgf, int len, c_Wkb* target)
{
  return WriteWkb(fgf, len, target, s_WkbOptions{false, true});
}

bool c_FgfRead::GetEwkb2D(const void* fgf, int len, c_Wkb* target)
{
  return WriteWkb(fgf, len, target, s_WkbOptions{true, true});
}

unsigned char* c_Wkb::AppendAsFgf(c_WzMemBuff& out, unsigned char* wkb)
{
  const char* end = AppendWkbAsFgf(out, WzFgfWalk::Unbounded(wkb));
  // Returns the end of the consumed WKB as a mutable pointer into the caller's own buffer, or
  // null.
  return reinterpret_cast<unsigned char*>(const_cast<char*>(end));
}

const unsigned char* c_Wkb::AppendAsFgf(c_WzMemBuff& out, const unsigned char* wkb, int length)
{
  const char* end = AppendWkbAsFgf(out, WzFgfWalk::Bounded(wkb, length));
  return reinterpret_cast<const unsigned char*>(end);
}

bool c_Fgf::SetFromWkb(unsigned char* wkb)
{
  // Null input fails without touching the current bytes; otherwise the bytes are replaced, and
  // left empty on failure.
  if (!wkb)
    return false;
  m_Buff.clear();
  return c_Wkb::AppendAsFgf(m_Buff, wkb) != nullptr;
}

bool c_Fgf::SetFromWkb(const unsigned char* wkb, int length)
{
  if (!wkb)
    return false;
  m_Buff.clear();
  return c_Wkb::AppendAsFgf(m_Buff, wkb, length) != nullptr;
}
