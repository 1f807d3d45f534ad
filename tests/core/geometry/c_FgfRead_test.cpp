// c_FgfRead and c_FgfReadMultiGeom: bounded walks over untrusted bytes,
// validation and the collection cursor.
#include <wzdb/geometry/c_FgfRead.h>
#include <wzdb/geometry/c_Wkb.h>

#include "fgf_samples.h"

#include <gtest/gtest.h>

#include <memory>

using fgftest::c_Packer;
using fgftest::MakeSample;

namespace
{
// Runs every bounded reader over `len` bytes at `p`. The bytes are copied
// into a block of exactly that size, so AddressSanitizer reports any read
// past it.
void ReadAll(const char* p, int len, bool& valid, bool& envelope, bool& wkb)
{
  std::unique_ptr<char[]> copy(new char[len > 0 ? len : 1]);
  std::memcpy(copy.get(), p, len);
  const char* b = copy.get();
  // Only these three results are returned. The other calls below run just so that a read past the
  // bytes would be reported.
  valid = c_FgfRead::IsValid(b, len);
  double x0, x1, y0, y1;
  envelope = c_FgfRead::GetEnvelope(b, len, x0, x1, y0, y1) != nullptr;
  c_FgfRead::GetLength(b, len);
  c_FgfRead::IsEmpty(b, len);
  c_FgfRead::GetDim(b, len);
  c_FgfRead::GetDimSingleGeom(b, len);
  c_FgfRead::SkipGeom(b, len);
  c_Wkb out;
  wkb = c_FgfRead::GetWkb(b, len, &out);
  c_FgfRead::GetEwkb2D(b, len, &out);
  c_Fgf f;
  // The c_Fgf members from here on are exercised on the same bytes.
  f.SetFgf(b, len);
  f.IsPoint();
  f.IsLine();
  f.IsPolygon();
  f.GetSimpleGeom_PointCount();
  f.IsOnVertex(1, 2);
  f.IsCoveringPoint(1, 2);
  f.IsEqual(f, 1, 1, 1);
  f.RoundXY(3);
  // The cursor is driven to its end over the same bytes.
  c_FgfReadMultiGeom cursor(b, len);
  while (cursor.NextGeom())
  {
  }
}
}  // namespace

TEST(c_FgfRead, TruncatedBytesAreRefusedEverywhere)
{
  for (int kind = 1; kind <= 7; ++kind)
    for (int dim = 0; dim < 4; ++dim)
    {
      c_Fgf f = MakeSample(kind, dim);
      bool valid, envelope, wkb;
      ReadAll(f.GetFgf_data(), f.GetFgf_count(), valid, envelope, wkb);
      // The whole sample passes all three checks.
      EXPECT_TRUE(valid && envelope && wkb) << kind << "/" << dim;
      // Every prefix from 4 bytes to one short of the whole is refused by validation, by WKB
      // conversion and by the envelope.
      for (int len = 4; len < f.GetFgf_count(); ++len)
      {
        ReadAll(f.GetFgf_data(), len, valid, envelope, wkb);
        EXPECT_FALSE(valid) << kind << "/" << dim << " len " << len;
        EXPECT_FALSE(wkb) << kind << "/" << dim << " len " << len;
        EXPECT_FALSE(envelope) << kind << "/" << dim << " len " << len;
      }
    }
}

TEST(c_FgfRead, HostileCountsAndCodes)
{
  struct
  {
    const char* what;
    c_Packer bytes;
  } cases[] = {
      {"line count past the end", c_Packer().I(2).I(0).I(1000).D({1, 2})},
      {"negative line count", c_Packer().I(2).I(0).I(-1).D({1, 2})},
      {"count overflowing a size computation", c_Packer().I(2).I(3).I(0x7fffffff).D({1, 2})},
      {"ring count past the end", c_Packer().I(3).I(0).I(0x10000000).I(0)},
      {"member count past the end", c_Packer().I(7).I(0x7fffffff).I(1).I(0).D({1, 2})},
      {"unknown dim", c_Packer().I(1).I(7).D({1, 2, 3})},
      {"negative dim", c_Packer().I(1).I(-1).D({1, 2, 3})},
      {"unknown type", c_Packer().I(8).I(0).D({1, 2})},
      {"curve type", c_Packer().I(11).I(0).I(0)},
      {"multi point holding a line", c_Packer().I(4).I(1).I(2).I(0).I(0)},
      {"multi polygon holding a point", c_Packer().I(6).I(1).I(1).I(0).D({1, 2})},
  };
  // Each case breaks one rule. The counts are larger than the bytes or negative, or their size in
  // bytes overflows an int (0x7fffffff XYZM positions at 32 bytes each). Others use unknown or
  // curve codes, or hold a member of the wrong kind.
  for (auto& c : cases)
  {
    bool valid, envelope, wkb;
    ReadAll(c.bytes.bytes.data(), static_cast<int>(c.bytes.bytes.size()), valid, envelope, wkb);
    EXPECT_FALSE(valid) << c.what;
    EXPECT_FALSE(envelope) << c.what;
    EXPECT_FALSE(wkb) << c.what;
  }
}

TEST(c_FgfRead, NestingIsLimited)
{
  auto nested = [](int depth) {
    c_Packer p;
    for (int i = 0; i < depth; ++i)
      p.I(7).I(1);
    p.I(1).I(0).D({1, 2});
    return p.bytes;
  };
  // Each level is a collection of one member around an XY point. 64 levels pass, while 65 and
  // 100000 fail.
  std::string ok = nested(64), deep = nested(65), hostile = nested(100000);
  EXPECT_TRUE(c_FgfRead::IsValid(ok.data(), static_cast<int>(ok.size())));
  EXPECT_FALSE(c_FgfRead::IsValid(deep.data(), static_cast<int>(deep.size())));
  EXPECT_FALSE(c_FgfRead::IsValid(hostile.data(), static_cast<int>(hostile.size())));
  c_Wkb out;
  // WKB conversion refuses the deep input as well, returning false.
  EXPECT_FALSE(c_FgfRead::GetWkb(hostile.data(), static_cast<int>(hostile.size()), &out));
}

TEST(c_FgfRead, NullAndEmpty)
{
  // A null pointer is null whatever the length, and so is any buffer shorter than a type word.
  EXPECT_TRUE(c_FgfRead::IsNull(nullptr, 24));
  EXPECT_TRUE(c_FgfRead::IsNull("\1\0\0\0", 3));
  // Null with zero length counts as empty and as valid.
  EXPECT_TRUE(c_FgfRead::IsEmpty(nullptr, 0));
  EXPECT_TRUE(c_FgfRead::IsValid(nullptr, 0));
  c_Fgf point = MakeSample(1, 0);
  EXPECT_FALSE(c_FgfRead::IsEmpty(point.GetFgf_data(), point.GetFgf_count()));
  // Trailing bytes make the bytes invalid, not the geometry unreadable.
  std::string padded = fgftest::Bytes(point) + "xx";
  EXPECT_FALSE(c_FgfRead::IsValid(padded.data(), static_cast<int>(padded.size())));
  // SkipGeom still reads the 24-byte point (type, dim, two doubles) and stops at the padding.
  EXPECT_EQ(padded.data() + 24, c_FgfRead::SkipGeom(padded.data(), static_cast<int>(padded.size())));
}

TEST(c_FgfReadMultiGeom, WalksMembers)
{
  c_Fgf gc = MakeSample(7, 2);
  c_FgfReadMultiGeom cursor(gc);
  // Sample 7 has three members, read back as point, line and multi polygon.
  EXPECT_EQ(3, cursor.GetGeomCount());
  std::vector<int> kinds;
  while (cursor.NextGeom())
    kinds.push_back(c_FgfRead::GetGtype(cursor.GetCurrGeom()));
  EXPECT_EQ((std::vector<int>{1, 2, 6}), kinds);
  // After the last member, NextGeom keeps answering false.
  EXPECT_FALSE(cursor.NextGeom());

  // Built from the data pointer alone, with no length, the cursor still finds the three members.
  c_FgfReadMultiGeom raw(gc.GetFgf_data());
  int n = 0;
  while (raw.NextGeom())
    ++n;
  EXPECT_EQ(3, n);

  c_Fgf line = MakeSample(2, 0);
  c_FgfReadMultiGeom none(line);
  // A line is not a collection, so it has no members and no current geometry.
  EXPECT_EQ(0, none.GetGeomCount());
  EXPECT_FALSE(none.NextGeom());
  EXPECT_EQ(nullptr, none.GetCurrGeom());

  // A count promising more members than the bytes hold stops at the end.
  std::string cut = fgftest::Bytes(gc).substr(0, 8 + 32 + 10);
  c_FgfReadMultiGeom bounded(cut.data(), static_cast<int>(cut.size()));
  EXPECT_TRUE(bounded.NextGeom());
  EXPECT_FALSE(bounded.NextGeom());
  // After a failed step the current geometry is null.
  EXPECT_EQ(nullptr, bounded.GetCurrGeom());
}
