// Fuzzes WKT reading: what is accepted must be valid FGF and read again the
// same after FGF -> WKB -> FGF; where GEOS also accepts the text and the
// result is XY throughout, both must give the same bytes.
#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/geometry/c_FgfRead.h>
#include <wzdb/geometry/c_Wkb.h>

#include <geos_c.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
void DropMessage(const char*, ...)
{
}

GEOSContextHandle_t Geos()
{
  static GEOSContextHandle_t ctx = [] {
    GEOSContextHandle_t c = GEOS_init_r();
    GEOSContext_setErrorHandler_r(c, DropMessage);
    GEOSContext_setNoticeHandler_r(c, DropMessage);
    return c;
  }();
  return ctx;
}

// GEOS's reading of the text as FGF (through its ISO WKB), or null.
c_Fgf ThroughGeos(const char* text)
{
  c_Fgf out;
  GEOSContextHandle_t ctx = Geos();
  GEOSWKTReader* reader = GEOSWKTReader_create_r(ctx);
  GEOSGeometry* g = GEOSWKTReader_read_r(ctx, reader, text);
  GEOSWKTReader_destroy_r(ctx, reader);
  if (!g)
    return out;
  GEOSWKBWriter* writer = GEOSWKBWriter_create_r(ctx);
  GEOSWKBWriter_setOutputDimension_r(ctx, writer, GEOSGeom_getCoordinateDimension_r(ctx, g));
  GEOSWKBWriter_setFlavor_r(ctx, writer, GEOS_WKB_ISO);
  size_t n = 0;
  unsigned char* wkb = GEOSWKBWriter_write_r(ctx, writer, g, &n);
  if (wkb)
    out.SetFromWkb(wkb, static_cast<int>(n));
  GEOSFree_r(ctx, wkb);
  GEOSWKBWriter_destroy_r(ctx, writer);
  GEOSGeom_destroy_r(ctx, g);
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > 4096)
    return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  c_Fgf ours;
  if (!ours.ParseFromWkt(text.c_str()))
    return 0;
  if (!c_FgfRead::IsValid(ours.GetFgf_data(), ours.GetFgf_count()))
    __builtin_trap();
  c_Wkb wkb;
  c_Fgf back;
  if (!c_FgfRead::GetWkb(ours.GetFgf_data(), ours.GetFgf_count(), &wkb) ||
      !back.SetFromWkb(wkb.GetWkb_data(), wkb.GetWkb_count()) || !(back == ours))
    __builtin_trap();
  // Compare with GEOS where the result is XY throughout (its EWKB equals
  // its 2D form), which GEOS 3.11 reads without loss.
  c_Wkb full, flat;
  c_FgfRead::GetEwkb(ours.GetFgf_data(), ours.GetFgf_count(), &full);
  c_FgfRead::GetEwkb2D(ours.GetFgf_data(), ours.GetFgf_count(), &flat);
  if (!(full == flat))
    return 0;
  c_Fgf geos = ThroughGeos(text.c_str());
  if (!geos.IsNull() && !(geos == ours))
    __builtin_trap();
  return 0;
}
