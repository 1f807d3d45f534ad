// c_FgfReadParts: the part-by-part walk gives back every kind and
// dimensionality exactly, and refuses whatever c_FgfRead::IsValid refuses
// without reading past the bytes.
#include <wzdb/geometry/c_FgfRead.h>
#include <wzdb/geometry/c_FgfReadParts.h>

#include "fgf_samples.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using fgftest::c_Packer;
using fgftest::MakeSample;

namespace
{
// What a walk saw: for each part in walk order, its type, dim and run count.
struct s_Walked
{
  std::vector<int> types, dims, runCounts;
  // Each part's runs again as FGF position bytes (count first for lines and
  // rings), so the walk can be compared with the bytes it walked.
  std::string body;
  // The walker's fault text after the loop, null when it finished; done holds its IsDone.
  const char* fault = nullptr;
  bool done = false;
};

// Walks `len` bytes copied into a block of exactly that size, so that
// AddressSanitizer reports any read past them.
s_Walked Walk(const char* p, int len)
{
  // The block has at least one byte, so a zero or negative len still gets one. Bytes are copied
  // only when p is non-null and len is positive.
  std::unique_ptr<char[]> copy(new char[len > 0 ? len : 1]);
  if (p && len > 0)
    std::memcpy(copy.get(), p, static_cast<size_t>(len));
  // A null p is passed on as null rather than as the copy, so the walker sees the null geometry
  // itself.
  c_FgfReadParts walk(p ? copy.get() : nullptr, len);
  s_Walked w;
  while (walk.NextPart())
  {
    w.types.push_back(walk.GetPartType());
    w.dims.push_back(walk.GetPartDim());
    w.runCounts.push_back(walk.GetRunCount());
    c_Packer part;
    // Rebuilds the part's own header, type then dim; a polygon also has its ring count next.
    part.I(walk.GetPartType()).I(walk.GetPartDim());
    if (walk.GetPartType() == c_Fgf::Gtype_Polygon)
      part.I(walk.GetRunCount());
    c_FgfReadParts::s_Run run;
    while (walk.NextRun(run))
    {
      EXPECT_EQ(fgftest::Ordinates(walk.GetPartDim()), run.m_Stride);
      EXPECT_EQ(walk.GetPartDim(), run.m_Dim);
      // A point's single run has no count word, while lines and rings have one before their
      // positions.
      if (walk.GetPartType() != c_Fgf::Gtype_Point)
        part.I(run.m_Count);
      // Each position has m_Stride ordinates, read one by one through GetOrdinate(position,
      // ordinate).
      for (int i = 0; i < run.m_Count; ++i)
        for (int k = 0; k < run.m_Stride; ++k)
          part.D({run.GetOrdinate(i, k)});
    }
    w.body += part.bytes;
  }
  w.fault = walk.GetFault();
  w.done = walk.IsDone();
  return w;
}

s_Walked Walk(const c_Fgf& f) { return Walk(f.GetFgf_data(), f.GetFgf_count()); }
s_Walked Walk(const std::string& bytes)
{
  return Walk(bytes.data(), static_cast<int>(bytes.size()));
}
}  // namespace

TEST(c_FgfReadParts, EveryKindAndDimComesBackExactly)
{
  for (int kind = 1; kind <= 6; ++kind)
    for (int dim = 0; dim < 4; ++dim)
    {
      const c_Fgf f = MakeSample(kind, dim);
      const s_Walked w = Walk(f);
      EXPECT_TRUE(w.done) << kind << "/" << dim;
      EXPECT_EQ(nullptr, w.fault) << kind << "/" << dim;
      ASSERT_FALSE(w.types.empty()) << kind << "/" << dim;
      for (size_t i = 0; i < w.types.size(); ++i)
      {
        // Multi kinds 4 to 6 are walked as parts of kind 1 to 3, one per member.
        EXPECT_EQ(kind > 3 ? kind - 3 : kind, w.types[i]) << kind << "/" << dim;
        EXPECT_EQ(dim, w.dims[i]) << kind << "/" << dim;
      }
      // The parts under the multi kind's header are the bytes walked.
      c_Packer head;
      // A multi header is type and member count with no dim word. Single kinds have nothing before
      // their one part.
      if (kind > 3)
        head.I(kind).I(static_cast<int32_t>(w.types.size()));
      EXPECT_EQ(fgftest::Bytes(f), head.bytes + w.body) << kind << "/" << dim;
    }
}

TEST(c_FgfReadParts, CollectionsAreWalkedDepthFirst)
{
  for (int dim = 0; dim < 4; ++dim)
  {
    const c_Fgf f = MakeSample(7, dim);
    const s_Walked w = Walk(f);
    EXPECT_TRUE(w.done) << dim;
    // Sample 7 holds a point, a line and a multi polygon. The walk goes into the multi polygon,
    // giving two polygons of one and two rings.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 3}), w.types) << dim;
    EXPECT_EQ((std::vector<int>{1, 1, 1, 2}), w.runCounts) << dim;
    EXPECT_EQ(std::vector<int>(4, dim), w.dims) << dim;
  }
  // A collection inside a collection, after a member of its own.
  c_Fgf point = MakeSample(1, 3), line = MakeSample(2, 0);
  std::string inner = c_Packer().I(7).I(1).bytes + fgftest::Bytes(line);
  // There are three members: an XYZM point, a collection holding an XY line, and the point again.
  // Parts come out in byte order with their own dims.
  std::string outer = c_Packer().I(7).I(3).bytes + fgftest::Bytes(point) + inner +
                      fgftest::Bytes(point);
  const s_Walked w = Walk(outer);
  EXPECT_TRUE(w.done);
  EXPECT_EQ((std::vector<int>{1, 2, 1}), w.types);
  EXPECT_EQ((std::vector<int>{3, 0, 3}), w.dims);
}

TEST(c_FgfReadParts, OrdinatesByDimensionality)
{
  struct
  {
    int dim;
    int zIndex, mIndex;
    double z, m;
  } cases[] = {{0, -1, -1, 0, 0}, {1, 2, -1, 3, 0}, {2, -1, 2, 0, 4}, {3, 2, 3, 3, 4}};
  // These are the Z and M places within a position. XY has neither (-1), XYZ and XYM use index 2,
  // and XYZM has Z at 2 and M at 3. The sample point holds 1, 2, then 3 for Z and 4 for M.
  for (const auto& c : cases)
  {
    const c_Fgf f = MakeSample(1, c.dim);
    c_FgfReadParts walk(f.GetFgf_data(), f.GetFgf_count());
    ASSERT_TRUE(walk.NextPart());
    c_FgfReadParts::s_Run run;
    ASSERT_TRUE(walk.NextRun(run));
    EXPECT_EQ(1, run.m_Count);
    EXPECT_EQ(1.0, run.GetX(0));
    EXPECT_EQ(2.0, run.GetY(0));
    EXPECT_EQ(c.zIndex, run.GetZIndex()) << c.dim;
    EXPECT_EQ(c.mIndex, run.GetMIndex()) << c.dim;
    if (c.zIndex >= 0)
    {
      EXPECT_EQ(c.z, run.GetOrdinate(0, c.zIndex));
    }
    if (c.mIndex >= 0)
    {
      EXPECT_EQ(c.m, run.GetOrdinate(0, c.mIndex));
    }
    // One point gives one part with one run. After them both steps answer false and the walk
    // counts as done.
    EXPECT_FALSE(walk.NextRun(run));
    EXPECT_FALSE(walk.NextPart());
    EXPECT_TRUE(walk.IsDone());
  }
}

TEST(c_FgfReadParts, NullEmptyAndUnvisitedRuns)
{
  // The null geometry in its forms: no parts, no fault.
  for (const std::string& bytes : {std::string(), std::string("\1\0\0", 3),
                                   c_Packer().I(0).bytes, c_Packer().I(0).I(99).bytes})
  {
    // The forms are no bytes, three bytes (less than a type word), type 0, and type 0 followed by
    // another word.
    const s_Walked w = Walk(bytes);
    EXPECT_TRUE(w.types.empty());
    EXPECT_TRUE(w.done);
  }
  // A null pointer counts as null whatever the length.
  const s_Walked none = Walk(nullptr, 24);
  EXPECT_TRUE(none.types.empty() && none.done);
  // Empty kinds.
  const s_Walked emptyMulti = Walk(c_Packer().I(6).I(0).bytes);
  EXPECT_TRUE(emptyMulti.types.empty() && emptyMulti.done);
  // A polygon with no rings is one part with zero runs. A line with no positions is one part with
  // one empty run.
  const s_Walked noRings = Walk(c_Packer().I(3).I(1).I(0).bytes);
  EXPECT_EQ((std::vector<int>{0}), noRings.runCounts);
  EXPECT_TRUE(noRings.done);
  const s_Walked noPositions = Walk(c_Packer().I(2).I(0).I(0).bytes);
  EXPECT_EQ((std::vector<int>{1}), noPositions.runCounts);
  EXPECT_TRUE(noPositions.done);

  // Runs a caller does not visit are stepped over (and still checked).
  const c_Fgf multi = MakeSample(6, 3);
  c_FgfReadParts walk(multi.GetFgf_data(), multi.GetFgf_count());
  int parts = 0;
  // Only NextPart is called, yet the walk still reaches both polygons and finishes.
  while (walk.NextPart())
    ++parts;
  EXPECT_EQ(2, parts);
  EXPECT_TRUE(walk.IsDone());
  std::string cut = fgftest::Bytes(multi);
  // Dropping the last 8 bytes removes the final ordinate, which lies in a run never visited.
  cut.resize(cut.size() - 8);
  c_FgfReadParts cutWalk(cut.data(), static_cast<int>(cut.size()));
  while (cutWalk.NextPart())
  {
  }
  EXPECT_NE(nullptr, cutWalk.GetFault());
  EXPECT_FALSE(cutWalk.IsDone());
  // Once faulted, the walker stays stopped.
  EXPECT_FALSE(cutWalk.NextPart());
}

TEST(c_FgfReadParts, TruncationsAreRefused)
{
  for (int kind = 1; kind <= 7; ++kind)
    for (int dim = 0; dim < 4; ++dim)
    {
      const c_Fgf f = MakeSample(kind, dim);
      // Every prefix from 4 bytes up to one byte short of the whole is refused.
      for (int len = 4; len < f.GetFgf_count(); ++len)
      {
        const s_Walked w = Walk(f.GetFgf_data(), len);
        EXPECT_NE(nullptr, w.fault) << kind << "/" << dim << " len " << len;
        EXPECT_FALSE(w.done) << kind << "/" << dim << " len " << len;
      }
    }
}

TEST(c_FgfReadParts, RefusesWhatTheValidatorRefuses)
{
  // Builds depth collection headers of one member each, around one XY point (1 2).
  auto nested = [](int depth) {
    c_Packer p;
    for (int i = 0; i < depth; ++i)
      p.I(7).I(1);
    p.I(1).I(0).D({1, 2});
    return p.bytes;
  };
  struct
  {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"line count past the end", c_Packer().I(2).I(0).I(1000).D({1, 2}).bytes},
      {"negative line count", c_Packer().I(2).I(0).I(-1).D({1, 2}).bytes},
      {"count overflowing a size computation", c_Packer().I(2).I(3).I(0x7fffffff).D({1, 2}).bytes},
      {"ring count past the end", c_Packer().I(3).I(0).I(0x10000000).I(0).bytes},
      {"negative ring count", c_Packer().I(3).I(0).I(-5).bytes},
      {"member count past the end", c_Packer().I(7).I(0x7fffffff).I(1).I(0).D({1, 2}).bytes},
      {"unknown dim", c_Packer().I(1).I(7).D({1, 2, 3}).bytes},
      {"negative dim", c_Packer().I(1).I(-1).D({1, 2, 3}).bytes},
      {"unknown type", c_Packer().I(8).I(0).D({1, 2}).bytes},
      {"curve type", c_Packer().I(11).I(0).I(0).bytes},
      {"multi point holding a line", c_Packer().I(4).I(1).I(2).I(0).I(0).bytes},
      {"multi polygon holding a point", c_Packer().I(6).I(1).I(1).I(0).D({1, 2}).bytes},
      {"bytes after the geometry", fgftest::Bytes(MakeSample(2, 1)) + "xx"},
      {"nested 65 deep", nested(65)},
      {"nested 100000 deep", nested(100000)},
  };
  for (const auto& c : cases)
  {
    // Each case is checked against IsValid first, so the walker is held to the same refusals. The
    // overflow case asks for 0x7fffffff XYZM positions at 32 bytes each, past an int, and the
    // depth cases sit at and far past the limit.
    ASSERT_FALSE(c_FgfRead::IsValid(c.bytes.data(), static_cast<int>(c.bytes.size()))) << c.what;
    const s_Walked w = Walk(c.bytes);
    EXPECT_NE(nullptr, w.fault) << c.what;
    EXPECT_FALSE(w.done) << c.what;
  }
  // 64 levels is the deepest accepted, and it walks down to its one point.
  const std::string deepest = nested(64);
  const s_Walked w = Walk(deepest);
  EXPECT_TRUE(w.done);
  EXPECT_EQ((std::vector<int>{1}), w.types);
  // Trailing bytes after a whole geometry are named in the fault text.
  EXPECT_STREQ("bytes follow the geometry",
               Walk(fgftest::Bytes(MakeSample(4, 0)) + "x").fault);
}
