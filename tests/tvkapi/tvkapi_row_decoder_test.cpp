// The row-stream decoder: every kind of value at every split of the stream,
// and every way a stream can be broken or hostile.
#include <tvkapi/c_TvkTable.h>
#include <tvkapi/c_TvkTableReader.h>
#include <tvkapi/c_WzException.h>

#include "internal/c_TvkRowDecoder.h"
#include "row_stream_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tvkapi;
using internal::c_TvkMemorySource;
using internal::c_TvkRowDecoder;
using tvktest::c_RowStreamBuilder;

namespace
{
// The memory source hands out at most step bytes per read; the default of 1 MiB gives small
// streams in one read, while small steps split values across reads.
std::unique_ptr<c_TvkTableReader> ReaderOver(const std::string& bytes, size_t step = 1 << 20,
                                             const c_TvkRowDecoder::s_Limits& limits = {})
{
  auto decoder =
      std::make_unique<c_TvkRowDecoder>(std::make_unique<c_TvkMemorySource>(bytes, step), limits);
  return std::make_unique<c_TvkTableReader>(std::move(decoder));
}

// As the library hands readers out: the header already read.
std::unique_ptr<c_TvkTableReader> OpenedReaderOver(const std::string& bytes, size_t step)
{
  auto decoder = std::make_unique<c_TvkRowDecoder>(std::make_unique<c_TvkMemorySource>(bytes, step));
  // Header errors thus surface here rather than in the first ReadNext, where ReaderOver readers
  // meet them.
  decoder->ReadHeader();
  return std::make_unique<c_TvkTableReader>(std::move(decoder));
}

// Reads every row; the code of the exception that ended it, 0 when the
// stream ended properly.
int ReadAll(c_TvkTableReader& reader, std::string* message = nullptr)
{
  try
  {
    while (reader.ReadNext())
    {
    }
  }
  catch (const c_WzException& e)
  {
    if (message)
      *message = e.GetMessage();
    return e.GetCode();
  }
  return 0;
}

// Names with their type codes for seven columns, one of each kind the sample checks.
const std::vector<std::pair<std::string, int>> kAllKinds = {
    {"ID", 9}, {"VALUE", 5}, {"NAME", 11}, {"WIDE", 10},
    {"DATA", 12}, {"GEOMETRY", 14}, {"WHEN", 3}};

std::string FgfPoint(double x, double y)
{
  c_RowStreamBuilder b;
  // The point's bytes are built with the same builder, so the geometry column can be compared byte
  // for byte.
  b.U32(1).U32(0).F64(x).F64(y);
  return b.Bytes();
}

std::string SampleStream()
{
  c_RowStreamBuilder b;
  // The extra header text carries the data epoch time that GetDataEpochTime reports.
  b.Header(kAllKinds, ",\"dataEpochTime\":1718000000123");
  // Row 1 sets every value: UTF-8 text with a two-byte letter, a blob holding a zero byte and
  // 0xFF, and a date-time with fractional seconds.
  b.Row({false, false, false, false, false, false, false})
      .I64(-7)
      .F64(2.5)
      .Bytes("Stra\xC3\x9F" "e")
      .Bytes("wide")
      .Bytes(std::string("\x00\x01\xFF", 3))
      .Bytes(FgfPoint(1, 2))
      .DateTime(2021, 3, 4, 5, 6, 7.5f);
  // Row 2 is all nulls, so it carries no value bytes at all.
  b.Row({true, true, true, true, true, true, true});
  // Values follow only for the non-null columns, in column order: ID at its maximum, NAME with an
  // embedded zero byte, and WHEN with year, month and day -1.
  b.Row({false, true, false, true, true, true, false})
      .I64(std::numeric_limits<int64_t>::max())
      .Bytes(std::string("a\0b", 3))
      .DateTime(-1, -1, -1, 23, 59, 0);
  return b.End().Bytes();
}

void CheckSample(c_TvkTableReader& r)
{
  ASSERT_EQ(r.GetColumnCount(), 7);
  EXPECT_STREQ(r.GetColumnName(2), "NAME");
  EXPECT_EQ(r.GetColumnType(6), c_TvkTableColumn::e_TvkDateTime);
  EXPECT_EQ(r.GetColumnIndex("GEOMETRY"), 5);
  // Column lookup by name is case-sensitive.
  EXPECT_EQ(r.GetColumnIndex("geometry"), -1);
  EXPECT_EQ(r.GetDataEpochTime(), 1718000000123);
  // This header has no table object, so GetTable is null.
  EXPECT_EQ(r.GetTable(), nullptr);

  ASSERT_TRUE(r.ReadNext());
  EXPECT_EQ(r.GetInt64(0), -7);
  // Numeric getters convert between kinds: -7 reads as -7.0 and 2.5 reads as the integer 2.
  EXPECT_EQ(r.GetDouble(0), -7.0);
  EXPECT_EQ(r.GetDouble(1), 2.5);
  EXPECT_EQ(r.GetInt64(1), 2);
  EXPECT_STREQ(r.GetStringU8(2), "Stra\xC3\x9F" "e");
  EXPECT_STREQ(r.GetStringU8(3), "wide");
  unsigned int length = 0;
  const unsigned char* blob = r.GetBlob(4, length);
  ASSERT_EQ(length, 3u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(blob), length), std::string("\x00\x01\xFF", 3));
  int fgfLength = 0;
  const char* fgf = r.GetGeometryFgf(5, fgfLength);
  EXPECT_EQ(std::string(fgf, fgfLength), FgfPoint(1, 2));
  const s_TvkDateTime* when = r.GetDateTime(6);
  ASSERT_NE(when, nullptr);
  EXPECT_EQ(when->m_Year, 2021);
  EXPECT_EQ(when->m_Month, 3);
  EXPECT_EQ(when->m_Day, 4);
  EXPECT_EQ(when->m_Hour, 5);
  EXPECT_EQ(when->m_Minute, 6);
  EXPECT_EQ(when->m_Seconds, 7.5f);
  // Getters of another kind answer nothing.
  EXPECT_EQ(r.GetStringU8(0), nullptr);
  EXPECT_EQ(r.GetBlob(5, length), nullptr);
  EXPECT_EQ(r.GetGeometryFgf(4, fgfLength), nullptr);
  EXPECT_EQ(r.GetDateTime(0), nullptr);
  // Indices outside 0..6 read as null and have no name, rather than throwing.
  EXPECT_TRUE(r.IsNull(-1));
  EXPECT_TRUE(r.IsNull(7));
  EXPECT_EQ(r.GetColumnName(7), nullptr);

  ASSERT_TRUE(r.ReadNext());
  for (int i = 0; i < 7; ++i)
    EXPECT_TRUE(r.IsNull(i)) << i;
  EXPECT_EQ(r.GetStringU8(2), nullptr);
  EXPECT_EQ(r.GetDateTime(6), nullptr);
  // A null integer reads as 0.
  EXPECT_EQ(r.GetInt64(0), 0);

  ASSERT_TRUE(r.ReadNext());
  EXPECT_EQ(r.GetInt64(0), std::numeric_limits<int64_t>::max());
  EXPECT_TRUE(r.IsNull(1));
  unsigned int textLength = 0;
  // The length overload is needed here: a plain C-string read would stop at the embedded zero
  // byte.
  const char* text = r.GetStringU8(2, textLength);
  EXPECT_EQ(std::string(text, textLength), std::string("a\0b", 3));
  EXPECT_EQ(r.GetDateTime(6)->m_Year, -1);
  EXPECT_EQ(r.GetDateTime(6)->m_Hour, 23);

  // After the end, ReadNext keeps returning false, the count is the three rows read, and the
  // current row reads as null.
  EXPECT_FALSE(r.ReadNext());
  EXPECT_FALSE(r.ReadNext());
  EXPECT_EQ(r.GetRowCount(), 3u);
  EXPECT_TRUE(r.IsNull(0));
}
}  // namespace

TEST(TvkRowDecoder, EveryKindOfValueAtEverySplitOfTheStream)
{
  const std::string bytes = SampleStream();
  // Steps of 1, 2, 3, 7 and 64 bytes and the whole stream move every field boundary across read
  // boundaries.
  for (size_t step : {size_t(1), size_t(2), size_t(3), size_t(7), size_t(64), bytes.size()})
  {
    SCOPED_TRACE(step);
    auto reader = OpenedReaderOver(bytes, step);
    CheckSample(*reader);
  }
}

TEST(TvkRowDecoder, NullBitmapsWiderThanOneByte)
{
  std::vector<std::pair<std::string, int>> columns;
  // Nineteen columns with every third one null (0, 3, ..., 18) make the null bitmap longer than
  // one byte.
  for (int i = 0; i < 19; ++i)
    columns.emplace_back("C" + std::to_string(i), 9);
  c_RowStreamBuilder b;
  b.Header(columns);
  std::vector<bool> nulls(19);
  for (int i = 0; i < 19; ++i)
    nulls[i] = (i % 3 == 0);
  b.Row(nulls);
  for (int i = 0; i < 19; ++i)
    if (!nulls[i])
      b.I64(i * 100);
  auto reader = ReaderOver(b.End().Bytes(), 5);
  ASSERT_TRUE(reader->ReadNext());
  for (int i = 0; i < 19; ++i)
  {
    EXPECT_EQ(reader->IsNull(i), i % 3 == 0) << i;
    // Null columns read as 0; the others carry i times 100.
    EXPECT_EQ(reader->GetInt64(i), i % 3 == 0 ? 0 : i * 100) << i;
  }
  EXPECT_FALSE(reader->ReadNext());
}

TEST(TvkRowDecoder, LargeValuesAndManyRowsStreamThroughASmallWindow)
{
  c_RowStreamBuilder b;
  b.Header({{"ID", 9}, {"DATA", 12}});
  // About 3 MiB with a varying byte pattern, far beyond the 4093-byte read step, so one value is
  // assembled from hundreds of reads.
  std::string big(3 * 1024 * 1024 + 17, 'x');
  for (size_t i = 0; i < big.size(); ++i)
    big[i] = static_cast<char>(i * 31);
  for (int i = 0; i < 20000; ++i)
  {
    b.Row({false, false}).I64(i);
    // Row 777 carries the large blob; the others carry 0 to 49 bytes, empty blobs included.
    b.Bytes(i == 777 ? big : std::string(static_cast<size_t>(i % 50), 'a'));
  }
  auto reader = ReaderOver(b.End().Bytes(), 4093);
  int64_t expected = 0;
  while (reader->ReadNext())
  {
    ASSERT_EQ(reader->GetInt64(0), expected);
    unsigned int length = 0;
    const unsigned char* data = reader->GetBlob(1, length);
    if (expected == 777)
    {
      ASSERT_EQ(length, big.size());
      EXPECT_EQ(std::memcmp(data, big.data(), big.size()), 0);
    }
    else
    {
      ASSERT_EQ(length, static_cast<unsigned>(expected % 50));
    }
    ++expected;
  }
  EXPECT_EQ(expected, 20000);
}

TEST(TvkRowDecoder, TheHeaderMayCarryTheTableDescription)
{
  c_RowStreamBuilder b;
  // The header's table object is parsed into a table description that GetTable returns even when
  // the stream has no rows.
  b.Header({{"FID", 9}},
           R"(,"dataEpochTime":7,"table":{"name":"t","columns":[{"name":"FID","type":9}],)"
           R"("identity":["FID"],"defaultGeometry":"","dataEpochTime":7,"version":3,"versionEpochTime":8})");
  auto reader = ReaderOver(b.End().Bytes());
  EXPECT_FALSE(reader->ReadNext());
  ASSERT_NE(reader->GetTable(), nullptr);
  EXPECT_EQ(reader->GetTable()->m_Name, "t");
  EXPECT_EQ(reader->GetTable()->m_Version, 3);
  EXPECT_EQ(reader->GetDataEpochTime(), 7);
}

TEST(TvkRowDecoder, AStreamCutAnywhereThrowsAndIsNeverAShortResult)
{
  const std::string bytes = SampleStream();
  // Every prefix of the sample, from empty to one byte short, must fail; none may read as a
  // shorter complete result.
  for (size_t cut = 0; cut < bytes.size(); ++cut)
  {
    auto reader = ReaderOver(bytes.substr(0, cut), 3);
    const int code = ReadAll(*reader);
    // A cut before the stream is recognised may also be reported as an answer of the wrong kind.
    EXPECT_TRUE(code == c_WzException::e_ErrStream || code == c_WzException::e_ErrAnswer)
        << "cut at " << cut << " gave " << code;
    if (cut >= 9)  // past magic, version and the header's length
    {
      EXPECT_EQ(code, c_WzException::e_ErrStream) << "cut at " << cut;
    }
  }
}

TEST(TvkRowDecoder, BrokenAndHostileStreams)
{
  struct s_Case
  {
    const char* what;
    std::string bytes;
    int code;
  };
  // A header with an ID and a text column T, shared by the frame-level cases.
  const auto header = [] { return c_RowStreamBuilder().Header({{"ID", 9}, {"T", 11}}); };
  // e_ErrAnswer where the bytes are not a valid stream of this protocol (wrong start, version,
  // header, type code, frame, trailing bytes or an oversized length); e_ErrStream where a valid
  // stream is cut short or its end count disagrees with the rows.
  const s_Case cases[] = {
      {"empty", "", c_WzException::e_ErrStream},
      {"not a row stream", "<html><body>", c_WzException::e_ErrAnswer},
      {"other version", c_RowStreamBuilder().RawHeader("{\"columns\":[]}", 2).End().Bytes(),
       c_WzException::e_ErrAnswer},
      {"header not JSON", c_RowStreamBuilder().RawHeader("{columns").End().Bytes(),
       c_WzException::e_ErrAnswer},
      {"header without columns", c_RowStreamBuilder().RawHeader("{}").End().Bytes(),
       c_WzException::e_ErrAnswer},
      {"unknown type code", c_RowStreamBuilder().Header({{"A", 4}}).End().Bytes(),
       c_WzException::e_ErrAnswer},
      {"header length beyond the limit",
       c_RowStreamBuilder().Raw("WZRS").U8(1).U32(0xFFFFFFFFu).Bytes(), c_WzException::e_ErrAnswer},
      {"count too high", header().End(1).Bytes(), c_WzException::e_ErrStream},
      {"count too low",
       header().Row({false, true}).I64(1).End(0).Bytes(), c_WzException::e_ErrStream},
      {"no end frame", header().Row({false, true}).I64(1).Bytes(), c_WzException::e_ErrStream},
      {"bytes after the end", header().End().Raw("R").Bytes(), c_WzException::e_ErrAnswer},
      {"unknown frame", header().Raw("Q").Bytes(), c_WzException::e_ErrAnswer},
      {"text longer than the stream",
       header().Row({true, false}).U32(0x30000000u).Raw("abc").Bytes(), c_WzException::e_ErrStream},
      {"text longer than a row may be",
       header().Row({true, false}).U32(0xFFFFFFFFu).Raw("abc").Bytes(), c_WzException::e_ErrAnswer},
  };
  for (const s_Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Each case is read byte by byte and in one read, so the code may not depend on how the stream
    // is split.
    for (size_t step : {size_t(1), size_t(1) << 20})
    {
      c_TvkRowDecoder::s_Limits limits;
      // A 1 GiB row limit lets the length 0x30000000 pass the check and fail only for lack of
      // bytes, while 0xFFFFFFFF still exceeds the limit.
      limits.m_MaxRowBytes = size_t(1) << 30;
      auto reader = ReaderOver(c.bytes, step, limits);
      EXPECT_EQ(ReadAll(*reader), c.code);
      // A failed reader keeps failing; it never turns into an empty result.
      try
      {
        reader->ReadNext();
        ADD_FAILURE() << "a failed reader went on";
      }
      catch (const c_WzException& e)
      {
        EXPECT_EQ(e.GetCode(), c.code);
      }
      // A failed reader reports its current row as null.
      EXPECT_TRUE(reader->IsNull(0));
    }
  }
}

TEST(TvkRowDecoder, AnErrorFrameCarriesTheServersMessage)
{
  c_RowStreamBuilder b;
  // The error frame follows one row and replaces the end frame.
  b.Header({{"ID", 9}}).Row({false}).I64(1).Error("disk I/O error");
  auto reader = ReaderOver(b.Bytes());
  ASSERT_TRUE(reader->ReadNext());
  EXPECT_EQ(reader->GetInt64(0), 1);
  std::string message;
  EXPECT_EQ(ReadAll(*reader, &message), c_WzException::e_ErrStream);
  EXPECT_NE(message.find("disk I/O error"), std::string::npos);
  // The message carries the server's text and the number of rows delivered before it.
  EXPECT_NE(message.find("after 1 rows"), std::string::npos);
}

TEST(TvkRowDecoder, LimitsAreCheckedBeforeAnythingIsAllocated)
{
  c_TvkRowDecoder::s_Limits limits;
  // Small limits; each case below exceeds exactly one: 1001 bytes over 1000, a 120-character name
  // over 100 header bytes, four columns over three.
  limits.m_MaxRowBytes = 1000;
  limits.m_MaxHeaderBytes = 100;
  limits.m_MaxColumns = 3;
  struct s_Case
  {
    const char* what;
    std::string bytes;
  };
  const s_Case cases[] = {
      {"value over the row limit",
       c_RowStreamBuilder().Header({{"B", 12}}).Row({false}).Bytes(std::string(1001, 'b')).End().Bytes()},
      {"header over its limit",
       c_RowStreamBuilder().Header({{std::string(120, 'n'), 9}}).End().Bytes()},
      {"too many columns",
       c_RowStreamBuilder().Header({{"A", 9}, {"B", 9}, {"C", 9}, {"D", 9}}).End().Bytes()},
  };
  for (const s_Case& c : cases)
  {
    auto reader = ReaderOver(c.bytes, 1 << 20, limits);
    EXPECT_EQ(ReadAll(*reader), c_WzException::e_ErrAnswer) << c.what;
  }
  // A row just within the limit passes.
  auto reader = ReaderOver(
      c_RowStreamBuilder().Header({{"B", 12}}).Row({false}).Bytes(std::string(990, 'b')).End().Bytes(),
      7, limits);
  EXPECT_EQ(ReadAll(*reader), 0);
}

TEST(TvkRowDecoder, ClosingMidStreamEndsTheRows)
{
  auto reader = ReaderOver(SampleStream(), 2);
  ASSERT_TRUE(reader->ReadNext());
  // Close ends the rows: the next ReadNext returns false rather than throwing, the row reads as
  // null, and a second Close is allowed.
  reader->Close();
  EXPECT_FALSE(reader->ReadNext());
  EXPECT_TRUE(reader->IsNull(0));
  EXPECT_EQ(reader->GetStringU8(2), nullptr);
  reader->Close();
}

namespace
{
// Hands out its bytes, then fails every later read with a time-out; counts
// reads and abandonment.
class c_FailingSource : public internal::c_TvkByteSource
{
public:
  // reads and abandoned point at the test's counters, which must outlive the source.
  c_FailingSource(std::string bytes, int* reads, bool* abandoned)
      : m_Bytes(std::move(bytes)), m_Reads(reads), m_Abandoned(abandoned)
  {
  }
  size_t Read(char* dst, size_t max) override
  {
    // Every call counts, the failing ones included, so the test can tell whether the decoder read
    // again after a failure.
    ++*m_Reads;
    if (m_Bytes.empty())
      throw c_WzException(c_WzException::e_ErrTimeout, "no data within the time-out");
    const size_t n = std::min(max, m_Bytes.size());
    m_Bytes.copy(dst, n);
    m_Bytes.erase(0, n);
    return n;
  }
  void Abandon() noexcept override { *m_Abandoned = true; }

private:
  std::string m_Bytes;
  int* m_Reads;
  bool* m_Abandoned;
};
}  // namespace

TEST(TvkRowDecoder, AFailedSourceIsAbandonedAndNeverReadAgain)
{
  c_RowStreamBuilder b;
  // One row and no end frame, so the second ReadNext reaches the exhausted source.
  b.Header({{"ID", 9}}).Row({false}).I64(1);
  int reads = 0;
  bool abandoned = false;
  auto decoder = std::make_unique<c_TvkRowDecoder>(
      std::make_unique<c_FailingSource>(b.Bytes(), &reads, &abandoned));
  c_TvkTableReader reader(std::move(decoder));
  ASSERT_TRUE(reader.ReadNext());
  EXPECT_EQ(reader.GetInt64(0), 1);
  std::string message;
  // The source's time-out reaches the caller with its own code, and the decoder abandons the
  // source.
  EXPECT_EQ(ReadAll(reader, &message), c_WzException::e_ErrTimeout);
  EXPECT_TRUE(abandoned);
  const int readsAtFailure = reads;
  EXPECT_EQ(ReadAll(reader, &message), c_WzException::e_ErrTimeout);
  // The second attempt repeats the stored error without reading the source again.
  EXPECT_EQ(reads, readsAtFailure);
}
