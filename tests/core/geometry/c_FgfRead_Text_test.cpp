// The exact WKT text of FGF: every kind and dimensionality reads back to the
// same bytes, ordinates to the same doubles; malformed bytes give false.
#include <wzdb/geometry/c_FgfRead.h>
#include <wzdb/geometry/c_WzDbGeometry.h>
#include <wzdb/platform/WzNumberText.h>

#include "fgf_samples.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

using fgftest::Bytes;
using fgftest::c_Packer;

namespace
{
std::string Exact(const c_Fgf& fgf)
{
  std::string text;
  EXPECT_TRUE(c_FgfRead::AsText_Exact(fgf.GetFgf_data(), fgf.GetFgf_count(), text));
  return text;
}

// Finite doubles of every magnitude (random bit patterns) and the awkward
// ones: values without a short decimal form, signed zero, the smallest
// subnormal, the largest double, infinities.
class c_Doubles
{
public:
  explicit c_Doubles(unsigned seed) : m_Random(seed) {}

  double Next()
  {
    static const double kAwkward[] = {0.1,     -0.0,   5e-324,   DBL_MAX,          -DBL_MIN,
                                      1e23,    1.0 / 3, 9007199254740993.0, 123456.789012345,
                                      HUGE_VAL, -HUGE_VAL};
    if (m_Count < sizeof(kAwkward) / sizeof(kAwkward[0]))
      return kAwkward[m_Count++];
    double v;
    do
    {
      uint64_t bits = m_Random();
      std::memcpy(&v, &bits, 8);
    } while (std::isnan(v));
    return v;
  }

private:
  std::mt19937_64 m_Random;
  size_t m_Count = 0;
};

const char* Tag(int dim)
{
  static const char* const kTags[] = {"", " Z", " M", " ZM"};
  return kTags[dim];
}

// A WKT text of `kind` (1 to 7) whose ordinates come from `doubles`, written
// as the exact writer writes it. Rings are closed on their first position.
std::string RandomWkt(int kind, int dim, c_Doubles& doubles)
{
  const int n = fgftest::Ordinates(dim);
  auto pos = [&] {
    std::string p;
    for (int i = 0; i < n; ++i)
    {
      if (i)
        p += ' ';
      WzNumberText::AppendDouble(p, doubles.Next());
    }
    return p;
  };
  auto ring = [&] {
    std::string first = pos();
    return "(" + first + ", " + pos() + ", " + pos() + ", " + first + ")";
  };
  const std::string tag = Tag(dim);
  switch (kind)
  {
  case 1: return "POINT" + tag + " (" + pos() + ")";
  case 2: return "LINESTRING" + tag + " (" + pos() + ", " + pos() + ", " + pos() + ")";
  case 3: return "POLYGON" + tag + " (" + ring() + ", " + ring() + ")";
  case 4: return "MULTIPOINT" + tag + " ((" + pos() + "), (" + pos() + "))";
  case 5:
    return "MULTILINESTRING" + tag + " ((" + pos() + ", " + pos() + "), (" + pos() + ", " +
           pos() + ", " + pos() + "))";
  case 6:
    return "MULTIPOLYGON" + tag + " ((" + ring() + "), (" + ring() + ", " + ring() + "))";
  default:
    return "GEOMETRYCOLLECTION" + tag + " (" + RandomWkt(1, dim, doubles) + ", " +
           RandomWkt(6, dim, doubles) + ", GEOMETRYCOLLECTION" + tag + " (" +
           RandomWkt(2, dim, doubles) + "))";
  }
}
}  // namespace

TEST(c_FgfRead_AsText_Exact, EveryKindAndDimReadsBackToTheSameBytes)
{
  c_Doubles doubles(20240613);
  for (int round = 0; round < 50; ++round)
    for (int kind = 1; kind <= 7; ++kind)
      for (int dim = 0; dim <= 3; ++dim)
      {
        const std::string wkt = RandomWkt(kind, dim, doubles);
        c_Fgf fgf;
        ASSERT_TRUE(fgf.ParseFromWkt(wkt.c_str())) << wkt;
        ASSERT_EQ(dim, fgf.GetDim()) << wkt;
        const std::string text = Exact(fgf);
        EXPECT_EQ(wkt, text);
        c_Fgf back;
        ASSERT_TRUE(back.ParseFromWkt(text.c_str())) << text;
        EXPECT_EQ(Bytes(fgf), Bytes(back)) << text;
      }
}

TEST(c_FgfRead_AsText_Exact, BuilderSamplesOfEveryKindReadBack)
{
  for (int kind = 1; kind <= 7; ++kind)
    for (int dim = 0; dim <= 3; ++dim)
    {
      c_Fgf fgf = fgftest::MakeSample(kind, dim);
      const std::string text = Exact(fgf);
      c_Fgf back;
      ASSERT_TRUE(back.ParseFromWkt(text.c_str())) << text;
      EXPECT_EQ(Bytes(fgf), Bytes(back)) << text;
    }
}

TEST(c_FgfRead_AsText_Exact, TextsOfEmptyAndSpecialGeometries)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct
  {
    c_Fgf fgf;
    const char* text;
  } cases[] = {
      {c_Packer().I(1).I(0).D({nan, nan}).Fgf(), "POINT EMPTY"},
      {c_Packer().I(1).I(3).D({nan, nan, nan, nan}).Fgf(), "POINT ZM EMPTY"},
      {c_Packer().I(1).I(1).D({nan, 2, nan}).Fgf(), "POINT Z (nan 2 nan)"},
      {c_Packer().I(1).I(0).D({HUGE_VAL, -HUGE_VAL}).Fgf(), "POINT (inf -inf)"},
      {c_Packer().I(2).I(2).I(0).Fgf(), "LINESTRING M EMPTY"},
      {c_Packer().I(3).I(0).I(0).Fgf(), "POLYGON EMPTY"},
      {c_Packer().I(4).I(0).Fgf(), "MULTIPOINT EMPTY"},
      {c_Packer().I(7).I(0).Fgf(), "GEOMETRYCOLLECTION EMPTY"},
      // A multi point member whose ordinates are NaN has no EMPTY form there.
      {c_Packer().I(4).I(2).I(1).I(0).D({nan, nan}).I(1).I(0).D({1, 2}).Fgf(),
       "MULTIPOINT ((nan nan), (1 2))"},
      {c_Packer().I(5).I(2).I(2).I(1).I(0).I(2).I(1).I(2).D({0, 0, 1, 1, 1, 1}).Fgf(),
       "MULTILINESTRING Z (EMPTY, (0 0 1, 1 1 1))"},
      {c_Packer().I(6).I(1).I(3).I(0).I(0).Fgf(), "MULTIPOLYGON (EMPTY)"},
      // A polygon with an empty hole.
      {c_Packer().I(3).I(0).I(2).I(4).D({0, 0, 1, 0, 1, 1, 0, 0}).I(0).Fgf(),
       "POLYGON ((0 0, 1 0, 1 1, 0 0), EMPTY)"},
      // Members of differing dims: the collection carries no tag, each
      // member its own.
      {c_Packer().I(7).I(2).I(1).I(1).D({1, 2, 3}).I(1).I(0).D({4, 5}).Fgf(),
       "GEOMETRYCOLLECTION (POINT Z (1 2 3), POINT (4 5))"},
      {c_Packer().I(7).I(2).I(1).I(2).D({1, 2, 3}).I(4).I(0).Fgf(),
       "GEOMETRYCOLLECTION M (POINT M (1 2 3), MULTIPOINT EMPTY)"},
      {c_Packer().I(7).I(1).I(7).I(0).Fgf(), "GEOMETRYCOLLECTION (GEOMETRYCOLLECTION EMPTY)"},
  };
  // NaN ordinates (the empty point's among them) read back as NaN, though not
  // always with the same bits; everything else byte for byte.
  for (const auto& c : cases)
  {
    EXPECT_EQ(c.text, Exact(c.fgf));
    c_Fgf back;
    ASSERT_TRUE(back.ParseFromWkt(c.text)) << c.text;
    EXPECT_EQ(c.text, Exact(back));
    const std::string text = c.text;
    if (text.find("nan") == std::string::npos && text.find("POINT EMPTY") == std::string::npos &&
        text.find("POINT ZM EMPTY") == std::string::npos)
    {
      EXPECT_EQ(Bytes(c.fgf), Bytes(back)) << c.text;
    }
  }
}

TEST(c_FgfRead_AsText_Exact, PrintsWhatGeosRefuses)
{
  // An unclosed ring and a line of one position: GEOS cannot build either,
  // the exact text still shows them.
  c_Fgf open = c_Packer().I(3).I(0).I(1).I(3).D({0, 0, 1, 0, 1, 1}).Fgf();
  EXPECT_EQ("POLYGON ((0 0, 1 0, 1 1))", Exact(open));
  c_Fgf single = c_Packer().I(2).I(1).I(1).D({1, 2, 3}).Fgf();
  EXPECT_EQ("LINESTRING Z (1 2 3)", Exact(single));
  c_WzDbGeometry g;
  g.SetFgf(open);
  std::string display;
  g.GetText(display);
  EXPECT_EQ("", display);
  std::string exact;
  g.GetText_Exact(exact);
  EXPECT_EQ("POLYGON ((0 0, 1 0, 1 1))", exact);
}

TEST(c_FgfRead_AsText_Exact, MalformedBytesGiveFalseAndNoText)
{
  const c_Fgf full = fgftest::MakeSample(7, 3);
  const std::string bytes = Bytes(full);
  std::string text = "left over";
  // Every cut-off form stays inside its length (the sanitizers watch) and
  // fails.
  for (size_t n = 0; n < bytes.size(); ++n)
  {
    std::string cut(bytes, 0, n);
    EXPECT_FALSE(c_FgfRead::AsText_Exact(cut.data(), static_cast<int>(n), text)) << n;
    EXPECT_TRUE(text.empty());
  }
  EXPECT_FALSE(c_FgfRead::AsText_Exact(nullptr, 20, text));
  // Unknown types and dims, a member of the wrong kind, a count that cannot
  // fit, curves.
  const c_Fgf bad[] = {
      c_Packer().I(8).I(0).Fgf(),
      c_Packer().I(1).I(4).D({1, 2}).Fgf(),
      c_Packer().I(4).I(1).I(2).I(0).I(0).Fgf(),
      c_Packer().I(2).I(0).I(0x7fffffff).D({1, 2}).Fgf(),
      c_Packer().I(10).I(0).I(0).Fgf(),
      c_Packer().I(0).I(0).Fgf(),
  };
  for (const c_Fgf& f : bad)
    EXPECT_FALSE(c_FgfRead::AsText_Exact(f.GetFgf_data(), f.GetFgf_count(), text));
  // Collections nested deeper than the walkers allow.
  c_Packer deep;
  for (int i = 0; i < 70; ++i)
    deep.I(7).I(1);
  deep.I(1).I(0).D({1, 2});
  c_Fgf deepFgf = deep.Fgf();
  EXPECT_FALSE(c_FgfRead::AsText_Exact(deepFgf.GetFgf_data(), deepFgf.GetFgf_count(), text));
}
