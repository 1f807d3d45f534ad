// c_WzCsTransform: results checked against PROJ's own cs2cs, degrees in and
// out for geographic systems, FGF of every kind transformed in place with Z
// and M kept, failures of any run reported, bounded walks over malformed
// bytes, and separate objects on separate threads.
#include <wzdb/geometry/c_WzCsTransform.h>
#include <wzdb/geometry/c_WzDbGeometry.h>
#include <wzdb/schema/c_WzDbEnvelope.h>

#include "fgf_samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using fgftest::c_Packer;
using fgftest::MakeSample;

namespace
{
const char* const kWgs84 = "+proj=longlat +datum=WGS84 +no_defs";
const char* const kUtm33 = "+proj=utm +zone=33 +datum=WGS84 +units=m +no_defs";
const char* const kWebMercator =
    "+proj=merc +a=6378137 +b=6378137 +lat_ts=0 +lon_0=0 +x_0=0 +y_0=0 +k=1 +units=m "
    "+nadgrids=@null +wktext +no_defs";
// A national grid on another ellipsoid, reached through a seven-parameter
// datum shift (no grid files needed).
const char* const kBritishGrid =
    "+proj=tmerc +lat_0=49 +lon_0=-2 +k=0.9996012717 +x_0=400000 +y_0=-100000 +ellps=airy "
    "+towgs84=446.448,-125.157,542.06,0.15,0.247,0.842,-20.489 +units=m +no_defs";

using Points = std::vector<std::pair<double, double>>;

bool HaveCs2cs() { return std::system("command -v cs2cs >/dev/null 2>&1") == 0; }

// The points transformed by PROJ's cs2cs, or an empty list when it failed.
Points Cs2cs(const char* from, const char* to, const Points& in)
{
  char path[] = "/tmp/wzdb_cs2cs_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0)
    return {};
  FILE* f = fdopen(fd, "w");
  for (const auto& p : in)
    std::fprintf(f, "%.17g %.17g\n", p.first, p.second);
  std::fclose(f);
  std::string cmd = std::string("cs2cs -f %.12f ") + from + " +to " + to + " < " + path;
  Points out;
  if (FILE* pipe = popen(cmd.c_str(), "r"))
  {
    double x, y, z;
    while (std::fscanf(pipe, "%lf %lf %lf", &x, &y, &z) == 3)
      out.emplace_back(x, y);
    pclose(pipe);
  }
  unlink(path);
  return out.size() == in.size() ? out : Points{};
}

// Offsets of every position of a well-formed FGF geometry (types 1 to 7),
// with their ordinate count, walked independently of the library.
void PositionOffsets(const char* base, size_t& at, std::vector<std::pair<size_t, int>>& out)
{
  auto i32 = [&](size_t o) {
    int32_t v;
    std::memcpy(&v, base + o, 4);
    return v;
  };
  int32_t type = i32(at);
  if (type >= 4)
  {
    int32_t n = i32(at + 4);
    at += 8;
    for (int32_t i = 0; i < n; ++i)
      PositionOffsets(base, at, out);
    return;
  }
  int d = fgftest::Ordinates(i32(at + 4));
  at += 8;
  int32_t runs = type == 3 ? i32(at) : 1;
  if (type == 3)
    at += 4;
  for (int32_t r = 0; r < runs; ++r)
  {
    int32_t n = 1;
    if (type != 1)
    {
      n = i32(at);
      at += 4;
    }
    for (int32_t i = 0; i < n; ++i, at += 8 * d)
      out.emplace_back(at, d);
  }
}

std::vector<std::pair<size_t, int>> PositionOffsets(const std::string& bytes)
{
  std::vector<std::pair<size_t, int>> out;
  size_t at = 0;
  PositionOffsets(bytes.data(), at, out);
  return out;
}

double At(const std::string& b, size_t o)
{
  double v;
  std::memcpy(&v, b.data() + o, 8);
  return v;
}

// The bytes with each position's X and Y put through Transform_XY one by one.
std::string PointByPoint(c_WzCsTransform& t, std::string bytes)
{
  for (const auto& pos : PositionOffsets(bytes))
  {
    double x = At(bytes, pos.first), y = At(bytes, pos.first + 8);
    EXPECT_TRUE(t.Transform_XY(x, y));
    std::memcpy(&bytes[pos.first], &x, 8);
    std::memcpy(&bytes[pos.first + 8], &y, 8);
  }
  return bytes;
}

// Transform_Fgf over a heap block of exactly the bytes' size, so that
// AddressSanitizer reports a read or write past it.
bool TransformExact(c_WzCsTransform& t, std::string& bytes)
{
  std::unique_ptr<char[]> block(new char[bytes.size() ? bytes.size() : 1]);
  std::memcpy(block.get(), bytes.data(), bytes.size());
  bool ok = t.Transform_Fgf(block.get(), static_cast<int>(bytes.size()));
  bytes.assign(block.get(), bytes.size());
  return ok;
}

c_Fgf Line(int dim, const Points& pts)
{
  c_Fgf f;
  c_FgfBuilder b(&f);
  b.SetPolyline(dim, static_cast<int>(pts.size()));
  for (size_t i = 0; i < pts.size(); ++i)
    b.AppendPointXY(dim, pts[i].first, pts[i].second);
  return f;
}

// A line across UTM zone 33 (longitude 9 to 21, latitude 40 to 60).
Points ZoneLine(int n)
{
  Points pts;
  for (int i = 0; i < n; ++i)
    pts.emplace_back(9.0 + 12.0 * i / n, 40.0 + 20.0 * ((i * 7919) % n) / n);
  return pts;
}
}  // namespace

TEST(c_WzCsTransform, SetAnswersWhetherATransformationIsNeededAndReady)
{
  struct Case
  {
    const char* from;
    const char* to;
    bool expected;
  } cases[] = {
      {kWgs84, kUtm33, true},
      {kUtm33, kWgs84, true},
      {kWgs84, kBritishGrid, true},
      {"EPSG:4326", "EPSG:32633", true},
      {kWgs84, kWgs84, false},
      // The same system written differently: the normalised texts agree.
      {"+proj=latlong +datum=WGS84", "+proj=longlat +datum=WGS84 +no_defs", false},
      {"+proj=utm +zone=33 +datum=WGS84", kUtm33, false},
      {"+proj=nonesuch +datum=WGS84", kUtm33, false},
      {kWgs84, "not a coordinate system", false},
      {kWgs84, "", false},
      {nullptr, kUtm33, false},
      {kWgs84, nullptr, false},
      // An operation, not a coordinate system.
      {kWgs84, "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad", false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.from ? c.from : "(null)") + " -> " + (c.to ? c.to : "(null)"));
    c_WzCsTransform t;
    EXPECT_EQ(c.expected, t.Set(c.from, c.to));
    EXPECT_EQ(c.expected, t.IsSet());
    double x = 15, y = 52;
    EXPECT_EQ(c.expected, t.Transform_XY(x, y));
  }
}

TEST(c_WzCsTransform, SetAgainReplacesTheSystemsAndClearUnsets)
{
  c_WzCsTransform t;
  ASSERT_TRUE(t.Set(kWgs84, kUtm33));
  double x = 15, y = 0;
  ASSERT_TRUE(t.Transform_XY(x, y));
  EXPECT_NEAR(500000.0, x, 1e-6);

  ASSERT_TRUE(t.Set(kWgs84, kWebMercator));
  x = 0, y = 0;
  ASSERT_TRUE(t.Transform_XY(x, y));
  EXPECT_NEAR(0.0, x, 1e-6);

  EXPECT_FALSE(t.Set(kUtm33, kUtm33));
  EXPECT_FALSE(t.IsSet());
  x = 15, y = 52;
  EXPECT_FALSE(t.Transform_XY(x, y));
  EXPECT_EQ(15.0, x);
  EXPECT_EQ(52.0, y);

  ASSERT_TRUE(t.Set(kWgs84, kUtm33));
  t.Clear();
  EXPECT_FALSE(t.IsSet());
  c_Fgf point = MakeSample(1, 0);
  EXPECT_FALSE(t.Transform_Fgf(const_cast<char*>(point.GetFgf_data()), point.GetFgf_count()));
  c_WzDbEnvelope env(1, 2, 3, 4);
  EXPECT_FALSE(t.Transform_Envelope(env));
}

TEST(c_WzCsTransform, WritesNoMessagesForBadDefinitions)
{
  testing::internal::CaptureStderr();
  c_WzCsTransform t;
  t.Set("+proj=nonesuch", kUtm33);
  t.Set(kWgs84, "garbage");
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

// Each pair of systems against cs2cs, both ways: metres within 1e-6,
// degrees within 1e-9 (a geographic destination delivers degrees).
TEST(c_WzCsTransform, AgreesWithCs2cs)
{
  if (!HaveCs2cs())
    GTEST_SKIP() << "cs2cs (proj-bin) is not installed";
  struct Case
  {
    const char* projected;
    Points geographic;
  } cases[] = {
      {kUtm33, {{15, 52}, {9.5, 40.25}, {20.75, 60.5}, {15.123456789, -33.987654321}}},
      {kWebMercator, {{0, 0}, {-122.4194, 37.7749}, {151.2093, -33.8688}, {13.4, 84.9}}},
      {kBritishGrid, {{-1.5, 53.2}, {-0.1276, 51.5072}, {-4.25, 55.86}, {-3.0, 58.6}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.projected);
    Points projected = Cs2cs(kWgs84, c.projected, c.geographic);
    ASSERT_EQ(c.geographic.size(), projected.size()) << "cs2cs gave no result";
    Points back = Cs2cs(c.projected, kWgs84, projected);
    ASSERT_EQ(projected.size(), back.size());

    c_WzCsTransform fwd, inv;
    ASSERT_TRUE(fwd.Set(kWgs84, c.projected));
    ASSERT_TRUE(inv.Set(c.projected, kWgs84));
    for (size_t i = 0; i < projected.size(); ++i)
    {
      double x = c.geographic[i].first, y = c.geographic[i].second;
      ASSERT_TRUE(fwd.Transform_XY(x, y));
      EXPECT_NEAR(projected[i].first, x, 1e-6);
      EXPECT_NEAR(projected[i].second, y, 1e-6);

      x = projected[i].first, y = projected[i].second;
      ASSERT_TRUE(inv.Transform_XY(x, y));
      EXPECT_NEAR(back[i].first, x, 1e-9);
      EXPECT_NEAR(back[i].second, y, 1e-9);
      // Degrees, close to where the point started.
      EXPECT_NEAR(c.geographic[i].first, x, 1e-6);
      EXPECT_NEAR(c.geographic[i].second, y, 1e-6);
    }

    // A whole line in one call agrees as well.
    c_Fgf line = Line(0, c.geographic);
    ASSERT_TRUE(fwd.Transform_Fgf(const_cast<char*>(line.GetFgf_data()), line.GetFgf_count()));
    for (size_t i = 0; i < projected.size(); ++i)
    {
      double x, y;
      line.GetSimpleGeom_PointXYZM(static_cast<int>(i), &x, &y, nullptr, nullptr);
      EXPECT_NEAR(projected[i].first, x, 1e-6);
      EXPECT_NEAR(projected[i].second, y, 1e-6);
    }
  }
}

TEST(c_WzCsTransform, SystemsGivenByCodeTakeLongitudeFirst)
{
  c_WzCsTransform byCode, byText;
  ASSERT_TRUE(byCode.Set("EPSG:4326", "EPSG:32633"));
  ASSERT_TRUE(byText.Set(kWgs84, kUtm33));
  double x1 = 15.5, y1 = 52.25, x2 = 15.5, y2 = 52.25;
  ASSERT_TRUE(byCode.Transform_XY(x1, y1));
  ASSERT_TRUE(byText.Transform_XY(x2, y2));
  EXPECT_NEAR(x2, x1, 1e-6);
  EXPECT_NEAR(y2, y1, 1e-6);
}

// Every kind and dim: the walk transforms each position exactly as a
// one-point call does, and leaves Z, M and the structure as they were.
TEST(c_WzCsTransform, TransformsEveryPositionOfEveryKindKeepingZAndM)
{
  c_WzCsTransform t;
  ASSERT_TRUE(t.Set(kWgs84, kUtm33));
  for (int kind = 1; kind <= 7; ++kind)
    for (int dim = 0; dim <= 3; ++dim)
    {
      SCOPED_TRACE("kind " + std::to_string(kind) + " dim " + std::to_string(dim));
      std::string before = fgftest::Bytes(MakeSample(kind, dim));
      std::string expected = PointByPoint(t, before);
      std::string bytes = before;
      ASSERT_TRUE(TransformExact(t, bytes));
      EXPECT_EQ(expected, bytes);
      for (const auto& pos : PositionOffsets(before))
      {
        EXPECT_NE(At(before, pos.first), At(bytes, pos.first));
        for (int o = 2; o < pos.second; ++o)
          EXPECT_EQ(At(before, pos.first + 8 * o), At(bytes, pos.first + 8 * o));
      }
    }
}

// Runs whose ordinates lie on 8-byte boundaries go to PROJ directly, others
// through a scratch copy in pieces; both give the same numbers.
TEST(c_WzCsTransform, AlignedAndUnalignedRunsAgree)
{
  c_WzCsTransform t;
  ASSERT_TRUE(t.Set(kWgs84, kBritishGrid));
  for (int dim : {0, 1, 3})
  {
    std::string line = fgftest::Bytes(Line(dim, ZoneLine(1500)));
    std::string expected = PointByPoint(t, line);
    for (size_t shift : {0, 1, 4, 7})
    {
      SCOPED_TRACE("dim " + std::to_string(dim) + " shift " + std::to_string(shift));
      std::vector<double> storage(line.size() / 8 + 2);
      char* at = reinterpret_cast<char*>(storage.data()) + shift;
      std::memcpy(at, line.data(), line.size());
      ASSERT_TRUE(t.Transform_Fgf(at, static_cast<int>(line.size())));
      EXPECT_EQ(expected, std::string(at, line.size()));
    }
  }
}

TEST(c_WzCsTransform, NullAndCurvesAreLeftAsTheyAre)
{
  c_WzCsTransform t;
  ASSERT_TRUE(t.Set(kWgs84, kUtm33));
  EXPECT_TRUE(t.Transform_Fgf(nullptr, 100));
  char three[3] = {1, 0, 0};
  EXPECT_TRUE(t.Transform_Fgf(three, 3));
  std::string samples[] = {
      c_Packer().I(0).bytes,
      c_Packer().I(10).I(0).I(1).D({15, 52}).bytes,
      c_Packer().I(12).I(0).bytes,
  };
  for (std::string& s : samples)
  {
    std::string before = s;
    EXPECT_TRUE(TransformExact(t, s));
    EXPECT_EQ(before, s);
  }
}

// A cut anywhere, a count past the end, a bad dim, a member of the wrong
// kind or an unknown type code: false, and not a byte changed.
TEST(c_WzCsTransform, MalformedBytesAnswerFalseAndStayUnchanged)
{
  c_WzCsTransform t;
  ASSERT_TRUE(t.Set(kWgs84, kUtm33));
  for (int kind = 1; kind <= 7; ++kind)
  {
    std::string whole = fgftest::Bytes(MakeSample(kind, 1));
    for (size_t len = 4; len < whole.size(); ++len)
    {
      SCOPED_TRACE("kind " + std::to_string(kind) + " cut at " + std::to_string(len));
      std::string cut = whole.substr(0, len);
      EXPECT_FALSE(TransformExact(t, cut));
      EXPECT_EQ(whole.substr(0, len), cut);
    }
  }
  std::string bad[] = {
      c_Packer().I(2).I(0).I(1000000000).D({15, 52}).bytes,
      c_Packer().I(2).I(0).I(-1).D({15, 52}).bytes,
      c_Packer().I(1).I(7).D({15, 52}).bytes,
      c_Packer().I(3).I(0).I(2).I(1).D({15, 52}).bytes,
      c_Packer().I(4).I(2).I(1).I(0).D({15, 52}).I(2).I(0).I(1).D({16, 52}).bytes,
      c_Packer().I(6).I(0x7fffffff).bytes,
      c_Packer().I(8).I(0).D({15, 52}).bytes,
      c_Packer().I(99).I(0).D({15, 52}).bytes,
      c_Packer().I(-1).I(0).D({15, 52}).bytes,
  };
  for (std::string& s : bad)
  {
    std::string before = s;
    EXPECT_FALSE(TransformExact(t, s));
    EXPECT_EQ(before, s);
  }
}

// A position PROJ cannot transform makes the answer false wherever it lies
// in the geometry; the other positions are still transformed.
TEST(c_WzCsTransform, AFailingRunAnywhereIsReported)
{
  c_WzCsTransform t;
  ASSERT_TRUE(t.Set(kWgs84, kUtm33));
  const double bad = 91.0;  // latitude past the pole
  for (int which = 0; which < 3; ++which)
  {
    SCOPED_TRACE("bad member " + std::to_string(which));
    c_Fgf multi;
    c_FgfBuilder b(&multi);
    b.SetMultiPolyline(0, 3);
    for (int m = 0; m < 3; ++m)
    {
      b.AppendLineString(0, 2);
      b.AppendPointXY(14.0 + m, m == which ? bad : 50.0);
      b.AppendPointXY(14.5 + m, 51.0);
    }
    std::string bytes = fgftest::Bytes(multi);
    std::string before = bytes;
    EXPECT_FALSE(TransformExact(t, bytes));
    for (const auto& pos : PositionOffsets(before))
    {
      if (At(before, pos.first + 8) == bad)
        continue;
      double x = At(before, pos.first), y = At(before, pos.first + 8);
      ASSERT_TRUE(t.Transform_XY(x, y));
      EXPECT_EQ(x, At(bytes, pos.first));
      EXPECT_EQ(y, At(bytes, pos.first + 8));
    }
  }
  // The same for the rings of a polygon and the points of a multi point.
  std::string polygon = c_Packer()
                            .I(3).I(0).I(2)
                            .I(4).D({14, bad, 15, 50, 15, 51, 14, bad})
                            .I(4).D({14.2, 50.2, 14.4, 50.2, 14.4, 50.4, 14.2, 50.2})
                            .bytes;
  EXPECT_FALSE(TransformExact(t, polygon));
  std::string points = c_Packer().I(4).I(2).I(1).I(0).D({15, bad}).I(1).I(0).D({15, 50}).bytes;
  EXPECT_FALSE(TransformExact(t, points));
}

TEST(c_WzCsTransform, TransformsAGeometryValue)
{
  c_WzCsTransform t;
  ASSERT_TRUE(t.Set(kWgs84, kUtm33));
  EXPECT_TRUE(t.Transform(nullptr));
  c_WzDbGeometry empty;
  EXPECT_TRUE(t.Transform(&empty));
  std::unique_ptr<c_WzDbGeometry> nulled(c_WzDbGeometry::CreateFromWkt("POINT (15 52)"));
  ASSERT_TRUE(nulled);
  nulled->SetNull();
  std::string before = fgftest::Bytes(nulled->GetFgf());
  EXPECT_TRUE(t.Transform(nulled.get()));
  EXPECT_EQ(before, fgftest::Bytes(nulled->GetFgf()));

  std::unique_ptr<c_WzDbGeometry> g(
      c_WzDbGeometry::CreateFromWkt("MULTILINESTRING Z ((15 52 7, 16 53 8), (14 50 1, 15 51 2))"));
  ASSERT_TRUE(g);
  std::string expected = PointByPoint(t, fgftest::Bytes(g->GetFgf()));
  ASSERT_TRUE(t.Transform(g.get()));
  EXPECT_EQ(expected, fgftest::Bytes(g->GetFgf()));

  // Malformed bytes: false, unchanged.
  std::string cut = expected.substr(0, expected.size() - 1);
  c_WzDbGeometry bad;
  bad.SetFgf(cut.data(), static_cast<int>(cut.size()));
  EXPECT_FALSE(t.Transform(&bad));
  EXPECT_EQ(cut, fgftest::Bytes(bad.GetFgf()));

  c_WzCsTransform unset;
  EXPECT_FALSE(unset.Transform(g.get()));
  EXPECT_TRUE(unset.Transform(&empty));
}

TEST(c_WzCsTransform, EnvelopeIsTheBoxOfItsTransformedCorners)
{
  c_WzCsTransform t;
  ASSERT_TRUE(t.Set(kWgs84, kUtm33));
  c_WzDbEnvelope env;
  env.Set(14, 50, -5, 16, 52, 7);
  double x1 = 14, y1 = 50, x2 = 16, y2 = 52;
  ASSERT_TRUE(t.Transform_XY(x1, y1));
  ASSERT_TRUE(t.Transform_XY(x2, y2));
  ASSERT_TRUE(t.Transform_Envelope(env));
  EXPECT_TRUE(env.IsSet());
  EXPECT_EQ(std::min(x1, x2), env.GetMinX());
  EXPECT_EQ(std::max(x1, x2), env.GetMaxX());
  EXPECT_EQ(std::min(y1, y2), env.GetMinY());
  EXPECT_EQ(std::max(y1, y2), env.GetMaxY());
  EXPECT_EQ(-5.0, env.GetMinZ());
  EXPECT_EQ(7.0, env.GetMaxZ());

  // A failing minimum corner is reported too, and nothing is written.
  for (c_WzDbEnvelope bad : {c_WzDbEnvelope(14, -95, 16, 52), c_WzDbEnvelope(14, 50, 16, 95)})
  {
    c_WzDbEnvelope before = bad;
    EXPECT_FALSE(t.Transform_Envelope(bad));
    EXPECT_EQ(before, bad);
  }
}

TEST(c_WzCsTransform, SeparateObjectsOnSeparateThreads)
{
  const Points pts = ZoneLine(2000);
  const std::string line = fgftest::Bytes(Line(1, pts));
  const char* targets[] = {kUtm33, kWebMercator, kBritishGrid, kUtm33};
  std::string expected[4];
  for (int i = 0; i < 4; ++i)
  {
    c_WzCsTransform t;
    ASSERT_TRUE(t.Set(kWgs84, targets[i]));
    expected[i] = line;
    ASSERT_TRUE(TransformExact(t, expected[i]));
  }
  int mismatches[4] = {0, 0, 0, 0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] {
      for (int round = 0; round < 20; ++round)
      {
        c_WzCsTransform t;
        std::string bytes = line;
        if (!t.Set(kWgs84, targets[i]) || !TransformExact(t, bytes) || bytes != expected[i])
          ++mismatches[i];
      }
    });
  for (std::thread& th : threads)
    th.join();
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(0, mismatches[i]) << targets[i];
}
