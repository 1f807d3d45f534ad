// Expressions over the rows of a reader: parsing binds names to columns,
// evaluation reads the row the reader stands on, filters answer only for
// non-zero integers, and failures come out as c_WzDbException 8 and 9 that
// say in words what is wrong, with the evaluator's own exception nested.
#include <wzdb/expr/Exception.h>
#include <wzdb/expr/c_WzDbExpressionEvaluate.h>
#include <wzdb/expr/c_WzStmtExpVariableCallBack.h>
#include <wzdb/frame/c_WzDbException.h>
#include <wzdb/geometry/c_WzDbGeometry.h>

#include "expr_test_util.h"
#include "test_statement.h"
#include "wz_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using exprtest::IsDouble;
using exprtest::IsInt;
using wztest::c_TestStatement;

namespace
{
// Builders for the cells of test rows: Int and Dbl wrap a number, Text stores UTF-8 text, and Null
// is a default-constructed value, which the tests read back as null.
c_WzDbValue Int(long long i)
{
  return c_WzDbValue(i);
}
c_WzDbValue Dbl(double d)
{
  return c_WzDbValue(d);
}
c_WzDbValue Text(const char* s)
{
  c_WzDbValue v;
  v.SetStringU8(s);
  return v;
}
c_WzDbValue Null()
{
  return c_WzDbValue();
}
// A WKT that fails to parse records a test failure, but a value is still returned, so SetUp goes
// on filling the row.
c_WzDbValue Geometry(const char* wkt)
{
  c_WzDbGeometry g;
  EXPECT_TRUE(g.ParseFromWkt(wkt)) << wkt;
  c_WzDbValue v;
  v.SetGeometry(&g);
  return v;
}

// A reader that counts, per column, how often a row's value was asked for
// (every getter path starts with IsNull).
class c_CountingStatement : public c_TestStatement
{
public:
  c_CountingStatement() : c_TestStatement(nullptr, e_Select, nullptr) {}
  // Counting in IsNull is enough because every getter path starts there; the map is mutable
  // because IsNull is const.
  bool IsNull(int i) const override
  {
    // operator[] creates an entry only for a column that was asked for, so count(i) == 0 proves
    // column i was never read.
    ++reads[i];
    return c_TestStatement::IsNull(i);
  }
  mutable std::map<int, int> reads;
};

// The cities table the filters run over: Population, Name, Code, Area and
// Flag, plus a point per row.
class c_WzDbExpressionEvaluateTest : public ::testing::Test
{
protected:
  // One city; wkt is geometry text, parsed into the Geom cell in SetUp.
  struct s_Row
  {
    c_WzDbValue population, name, code, area, flag;
    const char* wkt;
  };

  // The columns' order gives their indices: Population 0, Name 1, Code 2, Area 3, Flag 4, Geom 5,
  // which the read counts below depend on. Nulls sit at chosen places: Athens has no Population,
  // berlin no Area or Flag, antwerp no Code. The last row is a linestring of length 5.
  void SetUp() override
  {
    m_Reader.AddColumn("Population", c_WzDbValue::e_Int64);
    m_Reader.AddColumn("Name", c_WzDbValue::e_StringU8);
    m_Reader.AddColumn("Code", c_WzDbValue::e_StringU8);
    m_Reader.AddColumn("Area", c_WzDbValue::e_Double);
    m_Reader.AddColumn("Flag", c_WzDbValue::e_Int64);
    m_Reader.AddColumn("Geom", c_WzDbValue::e_Geometry);
    const s_Row rows[] = {
        {Int(5000), Text("Amsterdam"), Text("NL1"), Dbl(219.3), Int(1), "POINT (4.9 52.4)"},
        {Int(800), Text("Aarhus"), Text("DK2"), Dbl(1.0), Int(0), "POINT (10.2 56.2)"},
        {Null(), Text("Athens"), Text("GR1"), Dbl(0.0), Int(-3), "POINT (23.7 38.0)"},
        {Int(2000), Text("berlin"), Text("DE1"), Null(), Null(), "POINT (13.4 52.5)"},
        {Int(1500), Text("antwerp"), Null(), Dbl(204.5), Int(7), "POINT (4.4 51.2)"},
        {Int(1001), Text("\xC3\x85lesund"), Text("NO3"), Dbl(-1.5), Int(1), "POINT (6.2 62.5)"},
        {Int(1001), Text("Ath"), Text("GR2"), Dbl(3.25), Int(2), "LINESTRING (0 0, 3 4)"},
    };
    for (const s_Row& r : rows)
    {
      // AddRow gives a row with a cell per column, filled here by index.
      std::vector<c_WzDbValue>& row = m_Reader.AddRow();
      row[0] = r.population;
      row[1] = r.name;
      row[2] = r.code;
      row[3] = r.area;
      row[4] = r.flag;
      row[5] = Geometry(r.wkt);
    }
    ASSERT_EQ(m_Reader.Execute(), e_Row);
  }

  // The filter's answer for every row, the reader walked from the start.
  std::vector<bool> FilterAll(c_WzDbExpressionEvaluate& evaluate)
  {
    std::vector<bool> answers;
    // Execute rewinds the reader. The evaluator reads whatever row the reader stands on, so each
    // answer belongs to the row ReadNext just moved to.
    m_Reader.Execute();
    while (m_Reader.ReadNext())
      answers.push_back(evaluate.EvaulateFilter());
    return answers;
  }

  // A parse failure is recorded, but the rows are still walked, so the answers of an unparsed
  // evaluator show up as a mismatch too.
  std::vector<bool> FilterAll(const char* text)
  {
    c_WzDbExpressionEvaluate evaluate(text, &m_Reader);
    EXPECT_TRUE(evaluate.ParseExpression(nullptr)) << text;
    return FilterAll(evaluate);
  }

  // The expression's value for every row, copied.
  std::vector<c_WzDbValue> ValueAll(const char* text)
  {
    c_WzDbExpressionEvaluate evaluate(text, &m_Reader);
    EXPECT_TRUE(evaluate.ParseExpression(nullptr)) << text;
    std::vector<c_WzDbValue> values;
    m_Reader.Execute();
    while (m_Reader.ReadNext())
      values.push_back(evaluate.EvaulateExpression());
    return values;
  }

  c_CountingStatement m_Reader;
};

// Runs `fn`, expecting a c_WzDbException with `id` and `message` whose nested
// exception is the evaluator's of `type`; gives the nested exception's
// start and end positions through the out-parameters.
template <class Fn>
::testing::AssertionResult RaisesWzDb(Fn fn, c_WzDbException::e_ErrorId id,
                                      const std::string& message, int type,
                                      std::uint64_t* start = nullptr,
                                      std::uint64_t* end = nullptr)
{
  // Three outcomes: nothing thrown, a c_WzDbException with the wrong id or text, or the right one,
  // whose nested exception is then checked. Any other exception leaves this function and fails the
  // test.
  try
  {
    fn();
  }
  catch (const c_WzDbException& e)
  {
    if (wztest::IdOf(e) != id || message != e.what())
      return ::testing::AssertionFailure()
             << "raised id " << wztest::IdOf(e) << " \"" << e.what() << "\"";
    try
    {
      // rethrow_if_nested throws the nested exception if e carries one and returns otherwise. A
      // return means falling through to "no evaluator exception nested".
      std::rethrow_if_nested(e);
    }
    catch (const ExprEval::Exception& inner)
    {
      if (inner.GetType() != type)
        return ::testing::AssertionFailure() << "nested " << inner.what();
      if (start)
        *start = inner.GetStart();
      if (end)
        *end = inner.GetEnd();
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no evaluator exception nested";
  }
  return ::testing::AssertionFailure() << "nothing raised";
}
}  // namespace

// Comparisons with a null are false, so Athens, with no Population, fails both "> 1000" and "<>
// 800". like ignores case: antwerp matches 'A%' and is dropped only by its null Code. < compares
// bytes: 'antwerp' and 'berlin' sort after 'B', since lowercase letters follow uppercase ones.
TEST_F(c_WzDbExpressionEvaluateTest, ComparisonFiltersAndNulls)
{
  const struct
  {
    const char* filter;
    std::vector<bool> answers;
  } cases[] = {
      {"Population > 1000", {true, false, false, true, true, true, true}},
      {"Population > 1000 and Name like 'A%' and not Code is null",
       {true, false, false, false, false, false, true}},
      {"Population <> 800", {true, false, false, true, true, true, true}},
      {"Population is null", {false, false, true, false, false, false, false}},
      {"Code is not null and Area >= 1", {true, true, false, false, false, false, true}},
      {"Name like '\xC3\xA5%'", {false, false, false, false, false, false, false}},
      {"Name like '\xC3\x85%' or Name = 'berlin'", {false, false, false, true, false, true, false}},
      {"Name < 'B'", {true, true, true, false, false, false, true}},
      // Names bind to reader columns ignoring case, as the reader finds them.
      {"population > 1000 and POPULATION < 2000", {false, false, false, false, true, true, true}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FilterAll(c.filter), c.answers) << c.filter;
}

TEST_F(c_WzDbExpressionEvaluateTest, PatternsPassOverNullTexts)
{
  // Row 5 has no Code: neither test holds there, and the scan goes on.
  EXPECT_EQ(FilterAll("Code like 'N%'"),
            (std::vector<bool>{true, false, false, false, false, true, false}));
  EXPECT_EQ(FilterAll("Code not like 'N%'"),
            (std::vector<bool>{false, true, true, true, false, false, true}));
  // Only rows 2 and 6 (GR1, GR2) pass; antwerp's null Code fails the first term.
  EXPECT_EQ(FilterAll("Code is not null and Code like 'G%'"),
            (std::vector<bool>{false, false, true, false, false, false, true}));
}

// The texts are turned into dates for the comparison. The fourth row has no value, so every
// comparison is false there, and only the null test selects it.
TEST(c_WzDbExpressionEvaluate, DateColumnsCompareWithDateTexts)
{
  c_TestStatement reader(nullptr, c_WzDbStatement::e_Select, nullptr);
  reader.AddColumn("FOUNDED", c_WzDbValue::e_DateTime);
  const c_WzDbDateTime days[] = {c_WzDbDateTime(static_cast<short>(1999), 12, 31),
                                 c_WzDbDateTime(static_cast<short>(2000), 1, 1),
                                 c_WzDbDateTime(static_cast<short>(2012), 7, 4, 9, 15, 0.0f)};
  for (const c_WzDbDateTime& day : days)
    reader.AddRow()[0].SetDateTime(&day);
  reader.AddRow();  // no date
  const struct
  {
    const char* filter;
    std::vector<bool> answers;
  } cases[] = {
      {"FOUNDED >= '2000-01-01'", {false, true, true, false}},
      {"FOUNDED < '01.01.2000'", {true, false, false, false}},
      {"FOUNDED = '2012-07-04 09:15'", {false, false, true, false}},
      {"FOUNDED > '2012-07-04' and FOUNDED < '2012-07-05'", {false, false, true, false}},
      {"FOUNDED is null or FOUNDED = '1999-12-31'", {true, false, false, true}},
  };
  for (const auto& c : cases)
  {
    c_WzDbExpressionEvaluate evaluate(c.filter, &reader);
    ASSERT_TRUE(evaluate.ParseExpression(nullptr)) << c.filter;
    std::vector<bool> answers;
    // Each case rewinds the reader, whose Execute answers e_Row.
    ASSERT_EQ(reader.Execute(), e_Row);
    while (reader.ReadNext())
      answers.push_back(evaluate.EvaulateFilter());
    EXPECT_EQ(answers, c.answers) << c.filter;
  }
}

// Every non-null Population (5000, 800, 2000, 1500, 1001, 1001) lies in 1..5000, so only Athens
// fails. Adding the Code test also drops antwerp.
TEST_F(c_WzDbExpressionEvaluateTest, GeneratedFiltersWithThousandsOfTerms)
{
  // Population = 1 or Population = 2 or ... or Population = 5000, as a
  // program writes a list of wanted values.
  std::string any;
  for (int i = 1; i <= 5000; ++i)
    any += (i > 1 ? " or " : "") + std::string("Population = ") + std::to_string(i);
  EXPECT_EQ(FilterAll(any.c_str()), (std::vector<bool>{true, true, false, true, true, true, true}));
  EXPECT_EQ(FilterAll(("Code is not null and (" + any + ")").c_str()),
            (std::vector<bool>{true, true, false, true, false, true, true}));
}

TEST_F(c_WzDbExpressionEvaluateTest, FilterTruthIsANonZeroInteger)
{
  // An integer column alone is true where it is non-zero; a double column is
  // never true (not even 1.0), nor is a text or a geometry.
  EXPECT_EQ(FilterAll("Flag"), (std::vector<bool>{true, false, true, false, true, true, true}));
  EXPECT_EQ(FilterAll("Area"), std::vector<bool>(7, false));
  EXPECT_EQ(FilterAll("Name"), std::vector<bool>(7, false));
  EXPECT_EQ(FilterAll("Geom"), std::vector<bool>(7, false));
  // The comparison yields an integer, so Area becomes usable as a filter. 0.0 and berlin's null
  // give false.
  EXPECT_EQ(FilterAll("Area <> 0"), (std::vector<bool>{true, true, false, false, true, true, true}));
}

TEST_F(c_WzDbExpressionEvaluateTest, ValuesFollowTheReadersRow)
{
  // Concat writes a double with two decimals: 219.3 becomes "219.30", 1.0 "1.00" and -1.5 "-1.50".
  std::vector<c_WzDbValue> v = ValueAll("Concat(Name, Area)");
  ASSERT_EQ(v.size(), 7u);
  EXPECT_STREQ(v[0].GetStringU8(), "Amsterdam219.30");
  EXPECT_STREQ(v[1].GetStringU8(), "Aarhus1.00");
  EXPECT_TRUE(v[3].IsNull());  // a null argument makes the whole text null
  EXPECT_STREQ(v[5].GetStringU8(), "\xC3\x85lesund-1.50");

  v = ValueAll("Concat(Name, 2.5)");
  EXPECT_STREQ(v[2].GetStringU8(), "Athens2.50");

  // Integer arithmetic stays integral; a null operand fails that row only.
  c_WzDbExpressionEvaluate twice("Population * 2 + 1", &m_Reader);
  ASSERT_TRUE(twice.ParseExpression(nullptr));
  std::vector<long long> results;
  m_Reader.Execute();
  // Each row's exception is caught, so the walk goes on. -9 marks the evaluation error id and -1 a
  // non-integer result or another id. For example, 5000 * 2 + 1 = 10001, and Athens's null
  // Population gives -9.
  while (m_Reader.ReadNext())
  {
    try
    {
      const c_WzDbValue& r = twice.EvaulateExpression();
      results.push_back(r.GetValueType() == c_WzDbValue::e_Int64 ? r.GetInt64() : -1);
    }
    catch (const c_WzDbException& e)
    {
      results.push_back(wztest::IdOf(e) == c_WzDbException::e_ErrExprEvaluate ? -9 : -1);
    }
  }
  EXPECT_EQ(results, (std::vector<long long>{10001, 1601, -9, 4001, 3001, 2003, 2003}));

  // format keeps one decimal. berlin's null Area gives null here, where arithmetic on a null
  // throws.
  v = ValueAll("format(Area, 1)");
  EXPECT_STREQ(v[0].GetStringU8(), "219.3");
  EXPECT_TRUE(v[3].IsNull());

  // Row 6 is the linestring; its expected X of 0 equals its first x. Its length is that of the
  // 3-4-5 segment, and a point measures 0.
  v = ValueAll("Point_X(Geom)");
  EXPECT_TRUE(IsDouble(v[0], 4.9));
  EXPECT_TRUE(IsDouble(v[6], 0));
  v = ValueAll("Point_Y(Geom)");
  EXPECT_TRUE(IsDouble(v[1], 56.2));
  v = ValueAll("Length(Geom)");
  EXPECT_TRUE(IsDouble(v[6], 5));
  EXPECT_TRUE(IsDouble(v[0], 0));

  // A bare column gives the value the reader holds for it.
  v = ValueAll("Code");
  EXPECT_STREQ(v[2].GetStringU8(), "GR1");
  EXPECT_TRUE(v[4].IsNull());
}

TEST_F(c_WzDbExpressionEvaluateTest, SpatialFilterOnAGeometryColumn)
{
  // The box spans x 4..14 and y 50..53. Amsterdam (4.9, 52.4), berlin (13.4, 52.5) and antwerp
  // (4.4, 51.2) fall inside. Aarhus and Ålesund lie north of it, Athens south of it, and the
  // linestring west of x 4.
  EXPECT_EQ(FilterAll("Geom intersect 'POLYGON ((4 50, 14 50, 14 53, 4 53, 4 50))'"),
            (std::vector<bool>{true, false, false, true, true, false, false}));
}

TEST_F(c_WzDbExpressionEvaluateTest, OnlyTheNamedColumnsAreRead)
{
  c_WzDbExpressionEvaluate evaluate("Population > 1000 and Code is not null", &m_Reader);
  ASSERT_TRUE(evaluate.ParseExpression(nullptr));
  // Cleared after parsing, so the counts cover the evaluation pass only.
  m_Reader.reads.clear();
  std::vector<bool> answers = FilterAll(evaluate);
  // Ath (1001, GR2) passes; antwerp fails on its null Code.
  EXPECT_EQ(answers, (std::vector<bool>{true, false, false, true, false, true, true}));
  // One read per row of each bound column (a null value is one IsNull; a
  // present one IsNull plus the getter's own test), and none of the others.
  EXPECT_EQ(m_Reader.reads.count(1), 0u);
  EXPECT_EQ(m_Reader.reads.count(3), 0u);
  EXPECT_EQ(m_Reader.reads.count(4), 0u);
  EXPECT_EQ(m_Reader.reads.count(5), 0u);
  EXPECT_GE(m_Reader.reads[0], 7);
  EXPECT_LE(m_Reader.reads[0], 14);
  // At least 7 reads of Code means it is read on every row, even where Population > 1000 has
  // already failed.
  EXPECT_GE(m_Reader.reads[2], 7);
  EXPECT_LE(m_Reader.reads[2], 14);
}

// Each case first parses "Population > 1" successfully. This shows that a failed parse drops the
// earlier binding and is not merely ignored. Character positions in the messages count from 1 and
// include both ends: in the second case, "Missing" runs from 20 to 26.
TEST_F(c_WzDbExpressionEvaluateTest, ParseFailuresAreError8SayingWhatIsWrong)
{
  // The message names the problem in words and where it is, then the text.
  const struct
  {
    const char* text;
    int type;
    const char* message;
  } cases[] = {
      {"NOSUCH > 5", 7, "unknown column NOSUCH at characters 1-6 in \"NOSUCH > 5\""},
      {"Population > 1 and Missing = 2", 7,
       "unknown column Missing at characters 20-26 in \"Population > 1 and Missing = 2\""},
      {"Population >", 15, "nothing after > at characters 1-12 in \"Population >\""},
      {"Population 1000", 15,
       "syntax error near \"1000\" at characters 12-15 in \"Population 1000\""},
      {"(Population > 1", 16,
       "an opening parenthesis is not closed by the end at character 15 in \"(Population > 1\""},
      {"Name like 'A", 11,
       "the text in quotes that starts at character 11 is not closed by the end at character "
       "13 in \"Name like 'A\""},
      {"concat(Name, Code)", 2,  // names of functions are matched exactly
       "unknown function concat at characters 1-6 in \"concat(Name, Code)\""},
      {"abs(1, 2)", 12, "abs takes 1 argument, not 2 at characters 4-9 in \"abs(1, 2)\""},
      {"   # only a comment", 10, "the expression is empty in \"   # only a comment\""},
  };
  for (const auto& c : cases)
  {
    c_WzDbExpressionEvaluate evaluate(nullptr, &m_Reader);
    ASSERT_TRUE(evaluate.ParseExpression("Population > 1"));
    ASSERT_TRUE(evaluate.IsValid());
    EXPECT_TRUE(RaisesWzDb([&] { evaluate.ParseExpression(c.text); },
                           c_WzDbException::e_ErrExprParse, c.message, c.type))
        << c.text;
    EXPECT_FALSE(evaluate.IsValid()) << c.text;
    // The failed text stays as the evaluator's text.
    EXPECT_EQ(evaluate.GetExpressionText(), c.text);
    // Unparsed again: no value, no row selected.
    m_Reader.Execute();
    ASSERT_TRUE(m_Reader.ReadNext());
    EXPECT_TRUE(evaluate.EvaulateExpression().IsNull());
    EXPECT_FALSE(evaluate.EvaulateFilter());
  }
}

TEST_F(c_WzDbExpressionEvaluateTest, IsNullNeedsABlankBeforeAClosingParenthesis)
{
  // The keyword phrase "is null" needs a blank or the end of the text after
  // null: "(Code is null)" reads as Code is <variable null>, which no column
  // names, and the parse fails cleanly at the token "null".
  std::uint64_t start = 0, end = 0;
  c_WzDbExpressionEvaluate evaluate(nullptr, &m_Reader);
  EXPECT_TRUE(RaisesWzDb([&] { evaluate.ParseExpression("(Code is null)"); },
                         c_WzDbException::e_ErrExprParse,
                         "unknown column null (a test for null is written \"is null\" with a "
                         "blank after it) at characters 10-13 in \"(Code is null)\"",
                         7, &start, &end));
  // The nested positions count from 0: in "(Code is null)", "null" takes offsets 9..12, which the
  // message shows as characters 10-13.
  EXPECT_EQ(start, 9u);
  EXPECT_EQ(end, 12u);
  EXPECT_FALSE(evaluate.IsValid());

  // With the blank, or without the parentheses, it is the null test.
  const std::vector<bool> codeIsNull{false, false, false, false, true, false, false};
  EXPECT_EQ(FilterAll("(Code is null )"), codeIsNull);
  EXPECT_EQ(FilterAll("Code is null"), codeIsNull);
  EXPECT_EQ(FilterAll("not (Code is not null )"), codeIsNull);
}

TEST_F(c_WzDbExpressionEvaluateTest, EvaluationFailuresAreError9AndTheNextRowWorks)
{
  c_WzDbExpressionEvaluate evaluate("sqrt(Area) > 1", &m_Reader);
  ASSERT_TRUE(evaluate.ParseExpression(nullptr));
  m_Reader.Execute();
  ASSERT_TRUE(m_Reader.ReadNext());
  // sqrt(219.3) > 1 on Amsterdam; the loop then steps over Aarhus and Athens to berlin.
  EXPECT_TRUE(evaluate.EvaulateFilter());
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(m_Reader.ReadNext());
  // Row 4 has a null Area: not a number.
  EXPECT_TRUE(RaisesWzDb([&] { evaluate.EvaulateFilter(); }, c_WzDbException::e_ErrExprEvaluate,
                         "Error Evaluate filter: a number is needed, not null", 17));
  ASSERT_TRUE(m_Reader.ReadNext());
  EXPECT_TRUE(evaluate.EvaulateFilter());
  ASSERT_TRUE(m_Reader.ReadNext());
  // Row 6: sqrt(-1.5).
  EXPECT_TRUE(RaisesWzDb([&] { evaluate.EvaulateExpression(); },
                         c_WzDbException::e_ErrExprEvaluate,
                         "Error Evaluate expression: no result for sqrt (out of its domain or "
                         "range)",
                         5));
  // A second evaluation on the same row fails the same way. This lets the test reach the nested
  // MathException and check the function it names.
  try
  {
    evaluate.EvaulateExpression();
  }
  catch (const c_WzDbException& e)
  {
    try
    {
      std::rethrow_if_nested(e);
    }
    catch (const ExprEval::MathException& m)
    {
      EXPECT_EQ(m.GetText(), "sqrt");
    }
  }
  // The failures left the evaluator valid. On Ath, sqrt(3.25) is about 1.8, and the comparison
  // gives the integer 1.
  EXPECT_TRUE(evaluate.IsValid());
  ASSERT_TRUE(m_Reader.ReadNext());
  EXPECT_TRUE(IsInt(evaluate.EvaulateExpression(), 1));

  c_WzDbExpressionEvaluate division("Population / Flag", &m_Reader);
  ASSERT_TRUE(division.ParseExpression(nullptr));
  m_Reader.Execute();
  ASSERT_TRUE(m_Reader.ReadNext());
  // 5000 / 1 comes back as a double, so integer division does not stay integral. Aarhus's Flag of
  // 0 then fails.
  EXPECT_TRUE(IsDouble(division.EvaulateExpression(), 5000));
  ASSERT_TRUE(m_Reader.ReadNext());
  EXPECT_TRUE(RaisesWzDb([&] { division.EvaulateExpression(); },
                         c_WzDbException::e_ErrExprEvaluate,
                         "Error Evaluate expression: division by zero", 6));
  // abs(Name) parses, and then fails on evaluation. The reader still stands on Aarhus from the
  // division pass.
  c_WzDbExpressionEvaluate text("abs(Name)", &m_Reader);
  ASSERT_TRUE(text.ParseExpression(nullptr));
  EXPECT_TRUE(RaisesWzDb([&] { text.EvaulateExpression(); }, c_WzDbException::e_ErrExprEvaluate,
                         "Error Evaluate expression: a number is needed, not text", 17));
}

TEST_F(c_WzDbExpressionEvaluateTest, LifeCycle)
{
  // A default-constructed evaluator has no text and no reader. It yields null and selects nothing
  // until a parse succeeds.
  c_WzDbExpressionEvaluate empty;
  EXPECT_EQ(empty.GetExpressionText(), "");
  EXPECT_EQ(empty.GetWzStmt(), nullptr);
  EXPECT_FALSE(empty.IsValid());
  EXPECT_TRUE(empty.EvaulateExpression().IsNull());
  EXPECT_FALSE(empty.EvaulateFilter());
  // An empty stored text: true, and nothing else changes.
  EXPECT_TRUE(empty.ParseExpression(nullptr));
  EXPECT_FALSE(empty.IsValid());

  c_WzDbExpressionEvaluate evaluate(nullptr, &m_Reader);
  EXPECT_EQ(evaluate.GetWzStmt(), &m_Reader);
  EXPECT_FALSE(evaluate.EvaulateFilter());
  ASSERT_TRUE(evaluate.ParseExpression("Flag"));
  EXPECT_TRUE(evaluate.IsValid());
  // An empty text returns true and replaces the stored text, but the earlier "Flag" binding stays
  // in force. That is why the filter is true on Amsterdam, whose Flag is 1.
  EXPECT_TRUE(evaluate.ParseExpression(""));
  EXPECT_TRUE(evaluate.IsValid());
  EXPECT_EQ(evaluate.GetExpressionText(), "");
  m_Reader.Execute();
  ASSERT_TRUE(m_Reader.ReadNext());
  EXPECT_TRUE(evaluate.EvaulateFilter()) << "the earlier expression is still held";
  // A null text keeps and re-parses the stored one.
  c_WzDbExpressionEvaluate stored("Population - 1", &m_Reader);
  EXPECT_EQ(stored.GetExpressionText(), "Population - 1");
  EXPECT_FALSE(stored.IsValid());
  ASSERT_TRUE(stored.ParseExpression(nullptr));
  EXPECT_TRUE(IsInt(stored.EvaulateExpression(), 4999));
  ASSERT_TRUE(stored.ParseExpression(nullptr));
  EXPECT_TRUE(IsInt(stored.EvaulateExpression(), 4999));
  // Several statements: the last one's value.
  ASSERT_TRUE(stored.ParseExpression("Flag; Population + 1;"));
  EXPECT_TRUE(IsInt(stored.EvaulateExpression(), 5001));
}

TEST_F(c_WzDbExpressionEvaluateTest, WithoutAReaderOnlyConstantsParse)
{
  // With no reader, only constants parse. 7 is a non-zero integer, so the filter holds.
  c_WzDbExpressionEvaluate evaluate("1 + 2 * 3", nullptr);
  ASSERT_TRUE(evaluate.ParseExpression(nullptr));
  EXPECT_TRUE(IsInt(evaluate.EvaulateExpression(), 7));
  EXPECT_TRUE(evaluate.EvaulateFilter());
  EXPECT_TRUE(RaisesWzDb([&] { evaluate.ParseExpression("Flag = 1"); },
                         c_WzDbException::e_ErrExprParse,
                         "unknown column Flag at characters 1-4 in \"Flag = 1\"", 7));
}

TEST_F(c_WzDbExpressionEvaluateTest, ANewReaderIsBoundByTheNextParse)
{
  c_TestStatement other(nullptr, c_WzDbStatement::e_Select, nullptr);
  other.AddColumn("Flag", c_WzDbValue::e_Int64);
  other.AddRow()[0] = Int(42);
  other.Execute();
  ASSERT_TRUE(other.ReadNext());
  m_Reader.Execute();
  ASSERT_TRUE(m_Reader.ReadNext());

  c_WzDbExpressionEvaluate evaluate("Flag", &m_Reader);
  ASSERT_TRUE(evaluate.ParseExpression(nullptr));
  // SetWzStmt alone does not rebind: the bound Flag still comes from m_Reader (1 on Amsterdam)
  // until the next parse binds it to other (42).
  evaluate.SetWzStmt(&other);
  EXPECT_EQ(evaluate.GetWzStmt(), &other);
  EXPECT_TRUE(IsInt(evaluate.EvaulateExpression(), 1));
  ASSERT_TRUE(evaluate.ParseExpression(nullptr));
  EXPECT_TRUE(IsInt(evaluate.EvaulateExpression(), 42));
  // The other reader has no Population.
  EXPECT_TRUE(RaisesWzDb([&] { evaluate.ParseExpression("Population"); },
                         c_WzDbException::e_ErrExprParse,
                         "unknown column Population at characters 1-10 in \"Population\"", 7));
}

TEST(c_WzDbExpressionEvaluate, ReaderErrorsPassThrough)
{
  // The lookup failure leaves ParseExpression as a plain std::runtime_error, not wrapped as error
  // 8, and the evaluator stays unparsed.
  class c_Failing : public c_TestStatement
  {
  public:
    c_Failing() : c_TestStatement(nullptr, e_Select, nullptr) { AddColumn("A", c_WzDbValue::e_Int64); }
    using c_TestStatement::GetPropertyIndex;
    int GetPropertyIndex(const char* name) const override
    {
      if (failLookup)
        throw std::runtime_error("lookup failed");
      return c_TestStatement::GetPropertyIndex(name);
    }
    // Never reached while A is declared as an integer column, which is why "A + 1" gives 4.
    double GetDouble(int) const override { throw std::runtime_error("read failed"); }
    bool failLookup = true;
  } reader;
  reader.AddRow()[0] = Int(3);
  reader.Execute();
  ASSERT_TRUE(reader.ReadNext());

  c_WzDbExpressionEvaluate evaluate("A + 1", &reader);
  EXPECT_THROW(evaluate.ParseExpression(nullptr), std::runtime_error);
  EXPECT_FALSE(evaluate.IsValid());
  reader.failLookup = false;
  ASSERT_TRUE(evaluate.ParseExpression(nullptr));
  EXPECT_TRUE(IsInt(evaluate.EvaulateExpression(), 4));

  // The binding keeps the declared type: an integer column read as a double
  // column goes through GetDouble, whose failure passes on.
  class c_DoubleColumn : public c_Failing
  {
  public:
    c_WzDbValue::e_WzDbValueType GetColumnType(int) const override { return c_WzDbValue::e_Double; }
  } doubles;
  // A new object with its own row. Its constructor declares A again through c_Failing.
  doubles.failLookup = false;
  doubles.AddRow()[0] = Int(3);
  doubles.Execute();
  ASSERT_TRUE(doubles.ReadNext());
  c_WzDbExpressionEvaluate overDoubles("A > 1", &doubles);
  ASSERT_TRUE(overDoubles.ParseExpression(nullptr));
  EXPECT_THROW(overDoubles.EvaulateFilter(), std::runtime_error);
}

TEST(c_WzStmtExpVariableCallBack, BindsOnceAndKeepsCellsInPlace)
{
  c_TestStatement reader(nullptr, c_WzDbStatement::e_Select, nullptr);
  for (int c = 0; c < 200; ++c)
    reader.AddColumn(("C" + std::to_string(c)).c_str(),
                     c % 2 ? c_WzDbValue::e_StringU8 : c_WzDbValue::e_Int64);
  std::vector<c_WzDbValue>& row = reader.AddRow();
  for (int c = 0; c < 200; ++c)
    row[c] = Int(c);
  reader.Execute();
  ASSERT_TRUE(reader.ReadNext());

  // A name is looked up on its first GetVariable. An unknown name gives nullptr and adds no
  // binding, as the count of 0 shows.
  c_WzStmtExpVariableCallBack callback(&reader);
  EXPECT_EQ(callback.GetReader(), &reader);
  EXPECT_EQ(callback.GetVariable("missing"), nullptr);
  EXPECT_EQ(callback.GetBoundCount(), 0u);
  c_WzDbValue* first = callback.GetVariable("C0");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsNull()) << "null until refreshed";
  std::vector<c_WzDbValue*> cells{first};
  for (int c = 1; c < 200; ++c)
    cells.push_back(callback.GetVariable("C" + std::to_string(c)));
  EXPECT_EQ(callback.GetVariable("C0"), first) << "a name is bound once";
  // A name spelled differently is a binding of its own, of the same column.
  c_WzDbValue* lower = callback.GetVariable("c0");
  ASSERT_NE(lower, nullptr);
  EXPECT_NE(lower, first);
  ASSERT_EQ(callback.GetBoundCount(), 201u);
  EXPECT_EQ(callback.GetBound(200)->m_Index, 0);
  EXPECT_EQ(callback.GetBound(3)->m_Type, c_WzDbValue::e_StringU8);

  // RefreshValues fills every bound cell from the current row by each column's declared type. So
  // the odd columns, declared as text, come back as "1", "3", and so on, though they hold
  // integers.
  callback.RefreshValues();
  for (int c = 0; c < 200; ++c)
  {
    EXPECT_EQ(callback.GetBound(c)->m_Name, "C" + std::to_string(c));
    ASSERT_EQ(&callback.GetBound(c)->m_Value, cells[c]) << "cells never move";
    if (c % 2)
      EXPECT_EQ(std::string(cells[c]->GetStringU8()), std::to_string(c)) << "read as declared";
    else
      EXPECT_TRUE(IsInt(*cells[c], c));
  }
  EXPECT_TRUE(IsInt(*lower, 0));

  // With no reader, no name binds, and a refresh with nothing bound reads nothing.
  c_WzStmtExpVariableCallBack none(nullptr);
  EXPECT_EQ(none.GetVariable("C0"), nullptr);
  none.RefreshValues();
}
