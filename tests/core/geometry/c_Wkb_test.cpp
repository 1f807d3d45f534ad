// c_Wkb and the FGF <-> WKB/EWKB conversions.
#include <wzdb/geometry/c_FgfRead.h>
#include <wzdb/geometry/c_Wkb.h>
#include <wzdb/schema/c_WzDbEnvelope.h>

#include "fgf_samples.h"

#include <gtest/gtest.h>

#include <memory>

using fgftest::Bytes;
using fgftest::c_Packer;
using fgftest::MakeSample;
using fgftest::Wkt;

namespace
{
std::string WkbBytes(const c_Wkb& w)
{
  // Putting the bytes in a string lets whole buffers be compared with EXPECT_EQ and cut into
  // prefixes.
  return std::string(reinterpret_cast<const char*>(w.GetWkb_data()), w.GetWkb_count());
}

// Reads WKB from a block of exactly its size (AddressSanitizer catches any
// read past it).
bool FromWkb(const std::string& wkb, c_Fgf& out)
{
  // The extra byte keeps the allocation non-empty for an empty string, while only the real size is
  // passed to SetFromWkb.
  std::unique_ptr<unsigned char[]> copy(new unsigned char[wkb.size() + 1]);
  std::memcpy(copy.get(), wkb.data(), wkb.size());
  return out.SetFromWkb(copy.get(), static_cast<int>(wkb.size()));
}
}  // namespace

TEST(c_Wkb, RoundTripsGiveIdenticalBytes)
{
  for (int kind = 1; kind <= 7; ++kind)
    for (int dim = 0; dim < 4; ++dim)
    {
      c_Fgf f = MakeSample(kind, dim);
      // Every sample goes through both the ISO writer and the EWKB writer and must read back to
      // identical FGF bytes.
      for (auto write : {&c_FgfRead::GetWkb, &c_FgfRead::GetEwkb})
      {
        c_Wkb w;
        ASSERT_TRUE(write(f.GetFgf_data(), f.GetFgf_count(), &w)) << kind << "/" << dim;
        c_Fgf back;
        ASSERT_TRUE(FromWkb(WkbBytes(w), back)) << kind << "/" << dim;
        EXPECT_EQ(Bytes(f), Bytes(back)) << kind << "/" << dim;
        // The library's own WKB also reads through the pointer-only form.
        c_Fgf again;
        // The overload without a size must also stop at the end of the geometry and rebuild an
        // equal value.
        ASSERT_TRUE(again.SetFromWkb(const_cast<unsigned char*>(w.GetWkb_data())));
        EXPECT_TRUE(again == f);
      }
      // The 2D form drops Z and M and is a plain XY geometry.
      c_Wkb flat;
      // GetEwkb2D reads back as the XY sample of the same kind, so Z and M are simply dropped.
      ASSERT_TRUE(c_FgfRead::GetEwkb2D(f.GetFgf_data(), f.GetFgf_count(), &flat));
      c_Fgf back;
      ASSERT_TRUE(FromWkb(WkbBytes(flat), back));
      EXPECT_EQ(Bytes(MakeSample(kind, 0)), Bytes(back)) << kind << "/" << dim;
    }
}

TEST(c_Wkb, TypeCodesWritten)
{
  c_Fgf z = Wkt("POINT Z (1 2 3)");
  c_Wkb w;
  ASSERT_TRUE(c_FgfRead::GetWkb(z.GetFgf_data(), z.GetFgf_count(), &w));
  // A little-endian order byte, the ISO code 1001 and three doubles give 1 + 4 + 24 = 29 bytes.
  // The EWKB form sets the high Z flag on the plain code 1 instead.
  EXPECT_EQ(c_Packer().B(1).U(1001).D({1, 2, 3}).bytes, WkbBytes(w));
  EXPECT_EQ(29, w.GetWkb_count());
  ASSERT_TRUE(c_FgfRead::GetEwkb(z.GetFgf_data(), z.GetFgf_count(), &w));
  EXPECT_EQ(c_Packer().B(1).U(0x80000001u).D({1, 2, 3}).bytes, WkbBytes(w));
  ASSERT_TRUE(c_FgfRead::GetEwkb2D(z.GetFgf_data(), z.GetFgf_count(), &w));
  EXPECT_EQ(c_Packer().B(1).U(1).D({1, 2}).bytes, WkbBytes(w));

  c_Fgf mp = Wkt("MULTIPOINT M (1 2 3, 4 5 6)");
  ASSERT_TRUE(c_FgfRead::GetWkb(mp.GetFgf_data(), mp.GetFgf_count(), &w));
  // Each member of the multi point is a full WKB point with its own order byte and its own code,
  // 2001.
  EXPECT_EQ(c_Packer().B(1).U(2004).I(2).B(1).U(2001).D({1, 2, 3}).B(1).U(2001).D({4, 5, 6}).bytes,
            WkbBytes(w));
  ASSERT_TRUE(c_FgfRead::GetEwkb(mp.GetFgf_data(), mp.GetFgf_count(), &w));
  EXPECT_EQ(0x40000004u, w.GetWkbType());

  // Arguments are dim then kind: the ISO code is 1000 × dim + kind, an out-of-range dim gives the
  // plain kind, and an unknown kind gives 0. The EWKB form of dim 3 puts both flags on the plain
  // kind.
  EXPECT_EQ(3007u, c_Wkb::GetWkbType(3, 7));
  EXPECT_EQ(5u, c_Wkb::GetWkbType(9, 5));
  EXPECT_EQ(0u, c_Wkb::GetWkbType(1, 8));
  EXPECT_EQ(0xC0000002u, c_Wkb::GetEwkbType(3, 2));
  EXPECT_EQ(0u, c_Wkb::GetEwkbType(1, 0));
}

TEST(c_Wkb, NullTargetsAndNullGeometries)
{
  c_Fgf f = MakeSample(2, 0);
  // A null target is refused. A null source succeeds but leaves the target null. A curve code
  // cannot be written, and SetFromWkb refuses a null pointer with or without a size.
  EXPECT_FALSE(c_FgfRead::GetWkb(f.GetFgf_data(), f.GetFgf_count(), nullptr));
  c_Wkb w;
  ASSERT_TRUE(c_FgfRead::GetWkb(f.GetFgf_data(), f.GetFgf_count(), &w));
  EXPECT_FALSE(w.IsNull());
  EXPECT_TRUE(c_FgfRead::GetWkb(nullptr, 0, &w));
  EXPECT_TRUE(w.IsNull());
  c_Fgf curve = c_Packer().I(10).I(0).I(0).Fgf();
  EXPECT_FALSE(c_FgfRead::GetWkb(curve.GetFgf_data(), curve.GetFgf_count(), &w));
  c_Fgf out;
  EXPECT_FALSE(out.SetFromWkb(nullptr));
  EXPECT_FALSE(out.SetFromWkb(nullptr, 10));
}

TEST(c_Wkb, ReadsEwkbFlagsAndSrid)
{
  struct
  {
    const char* what;
    std::string wkb;
    const char* wkt;
  } cases[] = {
      {"Z flag", c_Packer().B(1).U(0x80000001u).D({1, 2, 3}).bytes, "POINT Z (1 2 3)"},
      {"M flag", c_Packer().B(1).U(0x40000001u).D({1, 2, 3}).bytes, "POINT M (1 2 3)"},
      {"Z and M", c_Packer().B(1).U(0xC0000002u).I(2).D({1, 2, 3, 4, 5, 6, 7, 8}).bytes,
       "LINESTRING ZM (1 2 3 4, 5 6 7 8)"},
      {"SRID", c_Packer().B(1).U(0x20000001u).I(4326).D({1, 2}).bytes, "POINT (1 2)"},
      {"SRID and Z on a collection",
       c_Packer().B(1).U(0xA0000004u).I(4326).I(1).B(1).U(0x80000001u).D({1, 2, 3}).bytes,
       "MULTIPOINT Z (1 2 3)"},
      {"ISO XYM", c_Packer().B(1).U(2002).I(2).D({1, 2, 3, 4, 5, 6}).bytes,
       "LINESTRING M (1 2 3, 4 5 6)"},
  };
  for (const auto& c : cases)
  {
    c_Fgf f;
    ASSERT_TRUE(FromWkb(c.wkb, f)) << c.what;
    EXPECT_EQ(Bytes(Wkt(c.wkt)), Bytes(f)) << c.what;
  }
  EXPECT_EQ(c_Wkb::Dim_XYZM, c_Wkb::GetDim(0xC0000003u));
  EXPECT_EQ(c_Wkb::Dim_XYM, c_Wkb::GetDim(0x40000003u));
  // The coordinate count per position follows the ISO thousands: 3006 gives 4, 1001 gives 3, and a
  // plain 7 gives 2.
  EXPECT_EQ(4, c_Wkb::GetCoordCount(3006));
  EXPECT_EQ(3, c_Wkb::GetCoordCount(1001));
  EXPECT_EQ(2, c_Wkb::GetCoordCount(7));
}

TEST(c_Wkb, RefusesWhatItCannotReadFaithfully)
{
  struct
  {
    const char* what;
    std::string wkb;
  } cases[] = {
      {"big-endian", c_Packer().B(0).U(0x01000000u).D({1, 2}).bytes},
      {"byte order 2", c_Packer().B(2).U(1).D({1, 2}).bytes},
      {"unknown kind", c_Packer().B(1).U(8).D({1, 2}).bytes},
      {"ISO range 4000", c_Packer().B(1).U(4001).D({1, 2, 3, 4}).bytes},
      {"ISO range mixed with a flag", c_Packer().B(1).U(0x80000000u | 1001u).D({1, 2, 3}).bytes},
      {"unknown high bits", c_Packer().B(1).U(0x00010001u).D({1, 2}).bytes},
      {"SRID missing", c_Packer().B(1).U(0x20000001u).bytes},
      {"count past the end", c_Packer().B(1).U(2).I(1000).D({1, 2}).bytes},
      {"negative count", c_Packer().B(1).U(3).I(-1).bytes},
      {"member count past the end", c_Packer().B(1).U(7).I(0x7fffffff).B(1).U(1).D({1, 2}).bytes},
      {"multi point holding a line", c_Packer().B(1).U(4).I(1).B(1).U(2).I(0).bytes},
      {"multi line holding a point", c_Packer().B(1).U(5).I(1).B(1).U(1).D({1, 2}).bytes},
      {"empty", std::string()},
  };
  // Each case must fail, leave the geometry null, and make AppendAsFgf return nullptr without
  // appending a byte to out.
  for (const auto& c : cases)
  {
    c_Fgf f;
    EXPECT_FALSE(FromWkb(c.wkb, f)) << c.what;
    EXPECT_TRUE(f.IsNull()) << c.what;
    c_WzMemBuff out;
    EXPECT_EQ(nullptr, c_Wkb::AppendAsFgf(out, reinterpret_cast<const unsigned char*>(c.wkb.data()),
                                          static_cast<int>(c.wkb.size())))
        << c.what;
    EXPECT_EQ(0u, out.GetDataSize()) << c.what;
  }
  // Every truncation of every sample is refused.
  for (int kind = 1; kind <= 7; ++kind)
    for (int dim = 0; dim < 4; ++dim)
    {
      c_Fgf f = MakeSample(kind, dim);
      c_Wkb w;
      ASSERT_TRUE(c_FgfRead::GetEwkb(f.GetFgf_data(), f.GetFgf_count(), &w));
      std::string all = WkbBytes(w);
      for (size_t len = 0; len < all.size(); ++len)
      {
        c_Fgf back;
        EXPECT_FALSE(FromWkb(all.substr(0, len), back)) << kind << "/" << dim << " " << len;
      }
    }
}

TEST(c_Wkb, NestingIsLimited)
{
  c_Packer p;
  // There are 100000 nested single-member collections with a point at the bottom, and reading must
  // refuse rather than follow that depth.
  for (int i = 0; i < 100000; ++i)
    p.B(1).U(7).I(1);
  p.B(1).U(1).D({1, 2});
  c_Fgf f;
  EXPECT_FALSE(FromWkb(p.bytes, f));
}

TEST(c_Wkb, AppendReturnsTheEndOfWhatWasRead)
{
  std::string two = c_Packer().B(1).U(1).D({1, 2}).B(1).U(1).D({3, 4}).bytes;
  c_WzMemBuff out;
  const unsigned char* start = reinterpret_cast<const unsigned char*>(two.data());
  // The return value is the byte after the geometry just read, so back-to-back WKB values can be
  // walked. Each XY point is 1 + 4 + 16 = 21 bytes of WKB and becomes 24 bytes of FGF, 48 in all.
  const unsigned char* next = c_Wkb::AppendAsFgf(out, start, static_cast<int>(two.size()));
  ASSERT_EQ(start + 21, next);
  next = c_Wkb::AppendAsFgf(out, next, static_cast<int>(two.size() - 21));
  EXPECT_EQ(start + 42, next);
  EXPECT_EQ(48u, out.GetDataSize());
}

TEST(c_Wkb, Queries)
{
  // A default c_Wkb is null, reports type 0 and starts with a 64-byte buffer capacity.
  c_Wkb empty;
  EXPECT_TRUE(empty.IsNull());
  EXPECT_EQ(0u, empty.GetWkbType());
  EXPECT_EQ(64u, empty.GetMemBuff().GetCapacity());

  c_Fgf line = Wkt("LINESTRING ZM (-1 -2 0 0, 2 2 0 0, 2 5 0 0)");
  c_Wkb w;
  ASSERT_TRUE(c_FgfRead::GetWkb(line.GetFgf_data(), line.GetFgf_count(), &w));
  EXPECT_EQ(c_Wkb::ByteOrder_LittleEndian, w.GetByteOrder());
  EXPECT_EQ(3002u, w.GetWkbType());
  EXPECT_EQ(c_Wkb::Dim_XYZM, w.GetDim());
  EXPECT_EQ(4, w.GetCoordCount());
  EXPECT_EQ(c_Wkb::Gtype_LineString, w.GetGtype());
  // Length ignores Z and M: (-1,-2)→(2,2) is 5 and (2,2)→(2,5) is 3, giving 8. The query box
  // touches the corner (2,5), which counts as intersecting.
  EXPECT_DOUBLE_EQ(8, w.GetLength());
  double x0, x1, y0, y1;
  ASSERT_TRUE(w.GetEnvelope(x0, x1, y0, y1));
  EXPECT_EQ(-1, x0);
  EXPECT_EQ(2, x1);
  EXPECT_EQ(-2, y0);
  EXPECT_EQ(5, y1);
  EXPECT_TRUE(w.EnvelopeIntersect(2, 3, 5, 6));
  EXPECT_EQ(2, w.EnvelopeRelate(c_WzDbEnvelope(-1, -2, 2, 5)));
  EXPECT_EQ(1, w.EnvelopeRelate(c_WzDbEnvelope(0, 0, 9, 9)));
  EXPECT_EQ(0, w.EnvelopeRelate(c_WzDbEnvelope(3, 0, 9, 9)));

  c_Wkb copy(w);
  EXPECT_TRUE(copy == w);
  copy.SetNull();
  EXPECT_TRUE(copy.IsNull());
  // After SetNull the copy no longer equals the original.
  EXPECT_FALSE(copy == w);

  c_Fgf mpoly = MakeSample(6, 0);
  ASSERT_TRUE(c_FgfRead::GetWkb(mpoly.GetFgf_data(), mpoly.GetFgf_count(), &w));
  // Reading the multi polygon yields Gtype_None, no envelope and a length of 0, while an EWKB
  // polygon still gives an envelope and an empty line does not.
  EXPECT_EQ(c_Wkb::Gtype_None, w.GetGtype());
  EXPECT_FALSE(w.GetEnvelope(x0, x1, y0, y1));
  EXPECT_EQ(0, w.GetLength());
  c_Fgf poly = Wkt("POLYGON ((0 0, 3 0, 3 3, 0 0))");
  ASSERT_TRUE(c_FgfRead::GetEwkb(poly.GetFgf_data(), poly.GetFgf_count(), &w));
  ASSERT_TRUE(w.GetEnvelope(x0, x1, y0, y1));
  EXPECT_EQ(3, x1);
  c_Fgf emptyLine = Wkt("LINESTRING EMPTY");
  ASSERT_TRUE(c_FgfRead::GetWkb(emptyLine.GetFgf_data(), emptyLine.GetFgf_count(), &w));
  EXPECT_FALSE(w.GetEnvelope(x0, x1, y0, y1));
  // A big-endian header is reported as big-endian but gives Gtype_None and no envelope.
  w.SetWkb(c_Packer().B(0).U(0x02000000u).I(0).bytes.data(), 9);
  EXPECT_EQ(c_Wkb::ByteOrder_BigEndian, w.GetByteOrder());
  EXPECT_EQ(c_Wkb::Gtype_None, w.GetGtype());
  EXPECT_FALSE(w.GetEnvelope(x0, x1, y0, y1));
}
