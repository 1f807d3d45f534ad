// Evaluation: arithmetic (integer wrap-around included), comparisons with
// nulls, strings in both encodings, like, intersect, statement lists, the
// abort countdown and the expression's life cycle.
#include <wzdb/expr/Expression.h>
#include <wzdb/expr/Parser.h>
#include <wzdb/expr/c_ExpVariableCallBack.h>

#include "expr_test_util.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <map>
#include <string>

using namespace ExprEval;
using exprtest::Failure;
using exprtest::IsDouble;
using exprtest::IsInt;
using exprtest::Raises;

namespace
{
// The extremes of long long, used to check two's-complement wrap-around in integer arithmetic.
const long long kMax = std::numeric_limits<long long>::max();
const long long kMin = std::numeric_limits<long long>::min();

// Wide and Text build string values in the two encodings, so the tests can put either encoding on
// either side of an operator.
c_WzDbValue Wide(const wchar_t* text)
{
  c_WzDbValue v;
  v.SetStringU16(text);
  return v;
}

c_WzDbValue Text(const char* text)
{
  c_WzDbValue v;
  v.SetStringU8(text);
  return v;
}

// probe(n) gives n and records it, to show the order of evaluation.
std::string g_ProbeLog;

// c_Probe evaluates its first argument, returns that value and appends it to g_ProbeLog, so the
// log shows the order in which an operator evaluated its operands.
class c_Probe : public FunctionNode
{
public:
  explicit c_Probe(Expression* e) : FunctionNode(e, 1, 1, 0, 0) {}
  c_WzDbValue& Compute() override
  {
    m_Value = EvaluateArgument(0);
    g_ProbeLog += std::to_string(m_Value.GetInt64());
    return m_Value;
  }
};

// Registered under the name probe; each call in a parsed expression gets a new c_Probe.
class c_ProbeFactory : public FunctionFactory
{
public:
  std::string GetName() const override { return "probe"; }
  FunctionNode* CreateNode(Expression* e) override { return new c_Probe(e); }
};
}  // namespace

TEST(Expression, ArithmeticResults)
{
  exprtest::c_Calc calc;
  // Each case gives the expected kind and value. Division always yields a double, even when exact
  // (8 / 4 gives 2.0). ^ groups from the right, so 2 ^ 3 ^ 2 is 2 ^ 9 = 64, and it binds tighter
  // than unary minus, so - 2 ^ 2 is -4.
  const struct
  {
    const char* text;
    bool isInt;
    double value;
  } cases[] = {
      {"1 + 2 * 3", true, 7},
      {"7 / 2", false, 3.5},
      {"8 / 4", false, 2},
      {"2 ^ 3 ^ 2", false, 64},
      {"- 2 ^ 2", false, -4},
      {"2 * - 3", true, -6},
      {"3 - - 2", true, 5},
      {"1 + 2.5", false, 3.5},
      {"1.5 * 2", false, 3},
      {"10 - 0.5", false, 9.5},
      {"-(1.5)", false, -1.5},
      {"+ 4", true, 4},
      {"2 ^ 0.5 * 2 ^ 0.5", false, std::pow(2, 0.5) * std::pow(2, 0.5)},
      {"(1 + 2) * (3 + 4)", true, 21},
      {"PI", false, 3.141592653589793},
      {"E", false, 2.718281828459045},
      {"1 = 1", true, 1},
      {"1; 2.5", false, 2.5},
  };
  for (const auto& c : cases)
  {
    c_WzDbValue v = calc.Eval(c.text);
    // For integer cases the table's double is cast to the expected integer.
    EXPECT_TRUE(c.isInt ? IsInt(v, static_cast<long long>(c.value)) : IsDouble(v, c.value))
        << c.text;
  }
}

TEST(Expression, IntegerArithmeticWrapsInTwosComplement)
{
  exprtest::c_Calc calc;
  // Traced: kMax + 1 wraps to kMin; kMax * 2 is 2^64 - 2, which wraps to -2; 2^32 * 2^32 is 2^64,
  // whose low 64 bits are 0.
  const struct
  {
    const char* text;
    long long value;
  } cases[] = {
      {"9223372036854775807 + 1", kMin},
      {"-9223372036854775807 - 2", kMax},
      {"9223372036854775807 * 2", -2},
      {"4294967296 * 4294967296", 0},
      {"-9223372036854775808", kMin},  // the smallest integer, as written
      {"- 9223372036854775808", kMin},
      {"-09223372036854775808", kMin},
      {"- -9223372036854775808", kMin},  // its negation wraps to itself
      {"-9223372036854775808 * -1", kMin},
      {"-9223372036854775808 - 1", kMax},
      {"-9223372036854775807 - 1", kMin},
      {"0 - 9223372036854775807", -kMax},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(IsInt(calc.Eval(c.text), c.value)) << c.text;

  // Integer literals beyond the range are the doubles of their digits.
  EXPECT_TRUE(IsDouble(calc.Eval("9223372036854775808"), 9223372036854775808.0));
  // Out-of-range literals become doubles: -9223372036854775809 rounds to -2^63 and
  // 18446744073709551617 rounds to 2^64.
  EXPECT_TRUE(IsDouble(calc.Eval("-9223372036854775809"), -9223372036854775808.0));
  EXPECT_TRUE(IsDouble(calc.Eval("18446744073709551617"), 18446744073709551616.0));
  // Negating the parenthesised out-of-range literal stays a double, unlike the bare
  // -9223372036854775808, which is read as the smallest integer.
  EXPECT_TRUE(IsDouble(calc.Eval("-(9223372036854775808)"), -9223372036854775808.0));
  EXPECT_TRUE(IsDouble(calc.Eval("0 - 9223372036854775808"), -9223372036854775808.0));
  // The smallest integer written as a literal equals the one reached by subtraction, and the
  // comparison gives the integer 1.
  EXPECT_TRUE(IsInt(calc.Eval("-9223372036854775808 = -9223372036854775807 - 1"), 1));

  // A variable holding kMin wraps the same way: negation gives kMin back, minus 1 gives kMax, and
  // kMin squared is 2^126, whose low 64 bits are 0.
  calc.Set("x", c_WzDbValue(kMin));
  EXPECT_TRUE(IsInt(calc.Eval("-x"), kMin));
  EXPECT_TRUE(IsInt(calc.Eval("x - 1"), kMax));
  EXPECT_TRUE(IsInt(calc.Eval("x * x"), 0));
}

TEST(Expression, ArithmeticFailures)
{
  exprtest::c_Calc calc;
  // t holds text so that a variable of the wrong kind is checked alongside the literals.
  calc.Set("t", Text("abc"));
  const struct
  {
    const char* text;
    int type;
    const char* name;
  } cases[] = {
      {"1 / 0", 6, ""},
      {"1 / 0.0", 6, ""},
      {"1 / -0.0", 6, ""},
      {"1 + 'a'", 17, ""},
      {"'a' * 2", 17, ""},
      {"- 'a'", 17, ""},
      {"- t", 17, ""},
      {"1 + nothing", 17, ""},  // a new variable is null
      {"-nothing", 17, ""},
      {"2 ^ 'x'", 17, ""},
      {"0 ^ -1", 5, "^"},
      {"(0 - 8) ^ 0.5", 5, "^"},
      {"10 ^ 400", 5, "^"},
  };
  for (const auto& c : cases)
  {
    calc.expression.Parse(c.text);
    // Each failure is expected at Evaluate, not at Parse, with the listed type and name and both
    // positions -1.
    EXPECT_TRUE(Raises([&] { calc.expression.Evaluate(); }, Failure(c.type, -1, -1, c.name)))
        << c.text;
    EXPECT_TRUE(calc.expression.IsParsed()) << c.text;  // the tree stays
  }
  // An errno left by an operand does not count as a power error.
  calc.expression.Parse("2 ^ 3");
  errno = ERANGE;
  EXPECT_TRUE(IsDouble(calc.expression.Evaluate(), 8));
}

TEST(Expression, ComparisonsWithNulls)
{
  exprtest::c_Calc calc;
  // x and y are null. = and the ordering operators give 0 with a null on either side, while is and
  // is not treat two nulls as the same and a null as unlike any value. not and or treat null as
  // false, so not x is 1 and x or one is 1.
  calc.Set("x", c_WzDbValue());
  calc.Set("y", c_WzDbValue());
  calc.Set("one", c_WzDbValue(1));
  const struct
  {
    const char* text;
    long long value;
  } cases[] = {
      {"x is null", 1},        {"x is not null", 0},  {"one is null", 0},
      {"one is not null", 1},  {"x = 1", 0},          {"x <> 1", 0},
      {"x < 1", 0},            {"x >= 1", 0},         {"1 <> x", 0},
      {"x = y", 0},            {"x is y", 1},         {"x is not y", 0},
      {"x is one", 0},         {"one is x", 0},       {"x is not one", 1},
      {"one is 1", 1},         {"one is not 1", 0},   {"one is 1.0", 1},
      {"not x", 1},            {"not one", 0},        {"x or one", 1},
      {"x and one", 0},        {"x is null and one = 1", 1},
      {"not (x)", 1},          {"null is null", 1},  // null is a variable like any other
  };
  for (const auto& c : cases)
    EXPECT_TRUE(IsInt(calc.Eval(c.text), c.value)) << c.text;
}

TEST(Expression, NumbersCompareAsIntegersOrDoubles)
{
  exprtest::c_Calc calc;
  // NaN compares false everywhere except with <>, and is does not find NaN equal to itself either;
  // not treats NaN as true, so not nan gives 0.
  calc.Set("nan", c_WzDbValue(std::numeric_limits<double>::quiet_NaN()));
  // kMax and kMax - 1 differ as integers, but both round to 2^63 as doubles, so the double literal
  // compares equal.
  calc.Set("big", c_WzDbValue(kMax));
  const struct
  {
    const char* text;
    long long value;
  } cases[] = {
      {"1 < 2", 1},        {"2 <= 2", 1},     {"3 > 2.5", 1},       {"2 >= 2.0", 1},
      {"1 = 1.0", 1},      {"1 <> 1.5", 1},   {"nan = nan", 0},     {"nan <> nan", 1},
      {"nan < 1", 0},      {"nan >= 1", 0},   {"nan is nan", 0},    {"nan is not 1", 1},
      {"big = 9223372036854775806", 0},    // exact as integers, equal as doubles
      {"big > 9223372036854775806", 1},
      {"big = 9223372036854775806.0", 1},
      {"not nan", 0},      {"not 0.0", 1},    {"not 0", 1},         {"not 2", 0},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(IsInt(calc.Eval(c.text), c.value)) << c.text;
}

TEST(Expression, StringsCompareByCodeUnitInEitherEncoding)
{
  exprtest::c_Calc calc;
  // Texts compare by code unit, unsigned, across encodings: 'B' < 'a' because 66 < 97, and a
  // shorter prefix sorts first.
  calc.Set("w_abd", Wide(L"abd"));
  calc.Set("w_abc", Wide(L"abc"));
  calc.Set("w_eacute", Wide(L"\u00e9"));
  calc.Set("w_astral", Wide(L"\U0001F600"));
  const struct
  {
    const char* text;
    long long value;
  } cases[] = {
      {"'abc' < 'abd'", 1},
      {"'abc' < w_abd", 1},
      {"w_abc < 'abd'", 1},
      {"w_abc < w_abd", 1},
      {"w_abc = 'abc'", 1},
      {"'abc' = w_abc", 1},
      {"'ab' < 'abc'", 1},
      {"'abc' > 'ab'", 1},
      {"'B' < 'a'", 1},            // by code unit, not by letter
      {"'z' < '\xC3\xA9'", 1},     // bytes compare unsigned
      {"'\xC3\xA9' = w_eacute", 1},
      {"w_eacute > 'z'", 1},
      {"w_astral > w_eacute", 1},  // wide units compare unsigned
      {"'\xF0\x9F\x98\x80' = w_astral", 1},
      {"'' < 'a'", 1},
      {"'' = ''", 1},
      {"'a' <> 'a'", 0},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(IsInt(calc.Eval(c.text), c.value)) << c.text;

  // Text against a number, in either order, and text on the left of intersect with a number fail
  // rather than being converted.
  for (const char* text : {"'1' = 1", "1 < 'a'", "w_abc = 2.5", "'a' intersect 1"})
  {
    calc.expression.Parse(text);
    EXPECT_TRUE(Raises([&] { calc.expression.Evaluate(); }, Failure(17))) << text;
  }
}

TEST(Expression, DateTimesCompareWithEachOtherAndWithDateTexts)
{
  exprtest::c_Calc calc;
  // set stores a date-time through SetDateTime and binds it to a name.
  auto set = [&calc](const char* name, const c_WzDbDateTime& dt) {
    c_WzDbValue v;
    v.SetDateTime(&dt);
    calc.Set(name, v);
  };
  set("day", c_WzDbDateTime(static_cast<short>(2000), 1, 1));
  set("moment", c_WzDbDateTime(static_cast<short>(2001), 6, 15, 10, 30, 12.3f));
  set("clock", c_WzDbDateTime(10, 30, 0.0f));
  set("unset", c_WzDbDateTime());
  // when holds the present moment, so only its comparison with itself is stable.
  c_WzDbValue when;
  when.SetDateTime_Now();
  calc.Set("when", when);
  // A wide text is read as a date as well.
  calc.Set("wide", Wide(L"2001-06-15"));

  // Texts on both sides never become dates: '2000-01-02' > '2000-1-10' gives 0 because the sixth
  // byte is '0' on the left against '1' on the right.
  const struct
  {
    const char* text;
    long long value;
  } cases[] = {
      {"moment > day", 1},
      {"day < moment", 1},
      {"when = when", 1},
      {"moment <> moment", 0},
      {"day is day", 1},
      {"day is not moment", 1},
      // Texts in the ISO and the dotted form, with or without a time.
      {"day = '2000-01-01'", 1},
      {"day = '01.01.2000'", 1},
      {"day = ' 2000-1-1 '", 1},
      {"moment >= '2000-01-01'", 1},
      {"moment < '2001-06-15'", 0},
      {"moment = '2001-06-15 10:30:12.3'", 1},
      {"moment = '2001-06-15T10:30:12.3'", 1},
      {"moment = '15.06.2001  10:30:12.3'", 1},
      {"moment > '15.06.2001 10:30'", 1},
      {"moment < '2001-06-15 10:30:12.31'", 1},
      {"'2000-01-01' < moment", 1},
      {"moment > wide", 1},
      // A date alone stands for the start of its day.
      {"day = '2000-01-01 00:00'", 1},
      {"day < '2000-01-01 00:00:01'", 1},
      // Times of day compare with times of day.
      {"clock = '10:30'", 1},
      {"clock < '10:30:00.5'", 1},
      {"clock > '9:59:59'", 1},
      // Null sides give 0, as in every comparison.
      {"day = nothing", 0},
      {"nothing < '2000-01-01'", 0},
      {"day is nothing", 0},
      // Two texts still compare as texts.
      {"'2000-01-02' > '2000-1-10'", 0},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(IsInt(calc.Eval(c.text), c.value)) << c.text;

  // Texts that are no date or time, a date against a time of day, numbers,
  // and a date-time that holds neither are refused.
  for (const char* text :
       {"day = 'yesterday'", "day = '2000-13-01'", "day = '2000-01-01x'", "day = '2000-01-01 25:00'",
        "day < '2000-01'", "day = '10:61'", "day < 5", "day = clock", "clock = '2000-01-01'",
        "unset = day", "moment = '2001-06-15 10:30:'"})
  {
    calc.expression.Parse(text);
    EXPECT_TRUE(Raises([&] { calc.expression.Evaluate(); }, Failure(17))) << text;
  }

  // The text is read once and again only when it changes.
  calc.expression.Parse("moment > limit");
  const struct
  {
    const char* limit;
    long long after;
  } limits[] = {{"2001-06-15", 1}, {"2001-06-16", 0}, {"15.06.2001 10:30:13", 0}, {"10.06.2001", 1}};
  // Each pass rebinds limit to a new text on the same parsed tree, so a date kept from the
  // previous text would give a wrong answer; for example 15.06.2001 10:30:13 lies after
  // 10:30:12.3, hence 0.
  for (const auto& l : limits)
  {
    calc.Set("limit", Text(l.limit));
    EXPECT_TRUE(IsInt(calc.expression.Evaluate(), l.after)) << l.limit;
  }
}

TEST(Expression, LikeMatchesCodePoints)
{
  exprtest::c_Calc calc;
  // wide matches patterns in either encoding that begin with its first character, and the wide
  // pattern _cole.
  calc.Set("wide", Wide(L"\u00c9cole"));
  calc.Set("pattern", Wide(L"_cole"));
  const struct
  {
    const char* text;
    const char* pattern;
    bool match;
  } cases[] = {
      {"abc", "A%", true},
      {"abc", "a_c", true},
      {"a_c", "a\\_c", true},
      {"abc", "a\\_c", false},
      {"a%c", "a\\%c", true},
      {"abc", "a\\%c", false},
      {"abc", "%", true},
      {"", "%", true},
      {"", "_", false},
      {"", "", true},
      {"abc", "", false},
      {"abc", "ab", false},
      {"abc", "abc\\", false},  // a trailing backslash fails the match
      {"abc\\", "abc\\\\", true},
      {"ABC", "a%C", true},
      {"mississippi", "%ss%ss%", true},
      {"mississippi", "m%i%s%i_pi", true},
      {"mississippi", "%sip", false},
      {"\xC3\xA9t\xC3\xA9", "_t_", true},  // one character each, not one byte
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89t\xC3\x89", false},  // case only for A-Z
      {"\xF0\x9F\x98\x80!", "_!", true},
      {"\xFF!", "_!", true},  // an ill-formed byte is one character
      {"\xFF", "\xEF\xBF\xBD", true},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab",
       "%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%c", false},
  };
  // Each pair is checked with like and with not like, which must give opposite answers here since
  // neither side is null. Case is folded only for A-Z, _ matches one character however many bytes
  // it takes, and an ill-formed byte counts as a single character. The long last case forces many
  // retries of %a and must still answer false.
  for (const auto& c : cases)
  {
    calc.Set("t", Text(c.text));
    calc.Set("p", Text(c.pattern));
    EXPECT_TRUE(IsInt(calc.Eval("t like p"), c.match ? 1 : 0)) << c.text << " / " << c.pattern;
    EXPECT_TRUE(IsInt(calc.Eval("t not like p"), c.match ? 0 : 1)) << c.text << " / " << c.pattern;
  }
  // Literal operands, and wide operands on either side, go through the same matching.
  EXPECT_TRUE(IsInt(calc.Eval("'abc' like 'A%'"), 1));
  EXPECT_TRUE(IsInt(calc.Eval("wide like '\xC3\x89%'"), 1));
  EXPECT_TRUE(IsInt(calc.Eval("'\xC3\x89" "cole' like pattern"), 1));
  EXPECT_TRUE(IsInt(calc.Eval("wide like pattern"), 1));

  // The pattern may change from one evaluation to the next.
  calc.expression.Parse("t like p");
  // With t = abc, the patterns a%, %c and ___ match while b% and __ do not, which is what the
  // expected formula picks out.
  calc.Set("t", Text("abc"));
  for (const char* p : {"a%", "b%", "%c", "___", "__"})
  {
    calc.Set("p", Text(p));
    bool expected = p[0] == 'a' || p[1] == 'c' || std::string(p) == "___";
    EXPECT_TRUE(IsInt(calc.expression.Evaluate(), expected ? 1 : 0)) << p;
  }

  // like refuses a number on either side, even though a null side only gives 0.
  for (const char* text : {"1 like '1'", "'1' like 1", "1 not like 'a'"})
  {
    calc.expression.Parse(text);
    EXPECT_TRUE(Raises([&] { calc.expression.Evaluate(); }, Failure(17))) << text;
  }
}

TEST(Expression, LikeWithANullSideGivesZero)
{
  // As every comparison with null: neither like nor not like holds, so a
  // filter such as Name like 'B%' passes over rows without a name instead of
  // failing the whole scan.
  exprtest::c_Calc calc;
  calc.Set("t", Text("abc"));
  calc.Set("w", Wide(L"abc"));
  // not (nothing like 'a%') is 1 because not turns the 0 into 1, and or with one true side gives
  // 1.
  const struct
  {
    const char* text;
    long long result;
  } cases[] = {
      {"nothing like 'a%'", 0},      {"nothing not like 'a%'", 0},
      {"'abc' like nothing", 0},     {"'abc' not like nothing", 0},
      {"nothing like nothing", 0},   {"w not like nothing", 0},
      {"nothing like 5", 0},         {"not (nothing like 'a%')", 1},
      {"nothing is not null and nothing like 'a%'", 0},
      {"t like 'a%' or nothing like 'a%'", 1},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(IsInt(calc.Eval(c.text), c.result)) << c.text;
}

TEST(Expression, IntersectTakesGeometriesAndWkt)
{
  exprtest::c_Calc calc;
  c_WzDbValue square;
  // Parse with e_Geometry reads WKT; the assert stops the test if g did not become a geometry.
  square.Parse(c_WzDbValue::e_Geometry, "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0))");
  ASSERT_EQ(c_WzDbValue::e_Geometry, square.GetValueType());
  calc.Set("g", square);
  // w is wide WKT; intersect reads text in either encoding as a geometry, on either side.
  calc.Set("w", Wide(L"POINT (5 5)"));
  const struct
  {
    const char* text;
    long long value;
  } cases[] = {
      {"g intersect 'POINT (5 5)'", 1},
      {"g intersect 'POINT (15 5)'", 0},
      {"'LINESTRING (-1 -1, 1 1)' intersect g", 1},
      {"g intersect w", 1},
      {"w intersect 'POINT (5 5)'", 1},
      {"g intersect g", 1},
      {"'GEOMETRYCOLLECTION (POINT (20 20), POINT (1 1))' intersect g", 1},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(IsInt(calc.Eval(c.text), c.value)) << c.text;

  // The same tree over changing text.
  calc.expression.Parse("g intersect p");
  // A point at x = 10 lies on the square's edge and counts as intersecting; x = 11 does not.
  for (int x : {5, 50, 10, 11})
  {
    calc.Set("p", Text(("POINT (" + std::to_string(x) + " 5)").c_str()));
    EXPECT_TRUE(IsInt(calc.expression.Evaluate(), x <= 10 ? 1 : 0)) << x;
  }
  // Unclosed WKT, a number, a null side and text that is not WKT all fail here, unlike like, where
  // a null side gives 0.
  for (const char* text : {"g intersect 'POINT (1'", "g intersect 5", "nothing intersect g",
                           "g intersect 'not wkt'"})
  {
    calc.expression.Parse(text);
    EXPECT_TRUE(Raises([&] { calc.expression.Evaluate(); }, Failure(17))) << text;
  }
}

TEST(Expression, LogicalOperatorsEvaluateBothSidesRightFirst)
{
  exprtest::c_Calc calc;
  // probe is added to the calculator's function list so its log shows the order of evaluation.
  calc.functions.Add(new c_ProbeFactory);
  const struct
  {
    const char* text;
    long long value;
    const char* order;
  } cases[] = {
      {"probe(0) and probe(1)", 0, "10"},
      {"probe(1) or probe(2)", 1, "21"},
      {"probe(1) = probe(2)", 0, "12"},
      {"probe(3) + probe(4)", 7, "34"},
      {"probe(5) is null", 0, "5"},
      {"probe(1); probe(2); probe(3)", 3, "123"},
  };
  // and and or evaluate both operands, right then left, as probe(0) and probe(1) logs 10; = and +
  // go left to right, and a statement list runs in order.
  for (const auto& c : cases)
  {
    g_ProbeLog.clear();
    EXPECT_TRUE(IsInt(calc.Eval(c.text), c.value)) << c.text;
    EXPECT_EQ(c.order, g_ProbeLog) << c.text;
  }
  // Text is not a truth value for and, or and not.
  for (const char* text : {"'a' and 1", "1 or 'a'", "not 'a'"})
  {
    calc.expression.Parse(text);
    EXPECT_TRUE(Raises([&] { calc.expression.Evaluate(); }, Failure(17))) << text;
  }
}

TEST(Expression, StatementListsKeepTheLastValue)
{
  exprtest::c_Calc calc;
  calc.Set("a", c_WzDbValue(1));
  calc.Set("b", c_WzDbValue(2));
  // A trailing semicolon still yields the last statement's value, here the 1 of b = 2.
  EXPECT_TRUE(IsInt(calc.Eval("a = 1; b = 2;"), 1));
  EXPECT_TRUE(IsInt(calc.Eval("a = 1; b = 3"), 0));
  c_WzDbValue v = calc.Eval("1; 'text'");
  EXPECT_STREQ("text", v.GetStringU8());
  // The list's value is a copy: a later change of the variable does not show.
  calc.expression.Parse("0; a");
  // The reference returned by Evaluate must still hold 1 after a is set to 5 through its address.
  c_WzDbValue& result = calc.expression.Evaluate();
  *calc.values.GetAddress("a") = c_WzDbValue(5);
  EXPECT_TRUE(IsInt(result, 1));
  // A single variable gives its own storage.
  calc.expression.Parse("a");
  // For a lone variable, Evaluate returns a reference to the variable's own storage in the value
  // list.
  EXPECT_EQ(calc.values.GetAddress("a"), &calc.expression.Evaluate());
}

TEST(Expression, NamesResolveThroughTheCallbackFirst)
{
  // c_Columns answers name look-ups from a map, counts the calls and returns null for names it
  // does not hold.
  struct c_Columns : c_ExpVariableCallBack
  {
    std::map<std::string, c_WzDbValue> cells;
    int asked = 0;
    c_WzDbValue* GetVariable(const std::string& name) override
    {
      ++asked;
      auto it = cells.find(name);
      return it == cells.end() ? nullptr : &it->second;
    }
  } columns;
  columns.cells["Population"] = c_WzDbValue(5000);
  columns.cells["E"] = c_WzDbValue(1);

  exprtest::c_Calc calc;
  calc.expression.SetExpVariableCallBack(&columns);
  // Parse asks the callback once per name: Population, E, PI and other make 4. E from the callback
  // (1) hides the constant E, PI is not in the map and falls back to the constant, and other is
  // unknown and is created in the value list as a null.
  calc.expression.Parse("Population > 1000 and E = 1 and PI > 3 and other is null");
  EXPECT_EQ(4, columns.asked);
  EXPECT_TRUE(IsInt(calc.expression.Evaluate(), 1));
  // Changing the map cell changes the next result without a new look-up, so the tree keeps the
  // cell it found at parse time.
  columns.cells["Population"] = c_WzDbValue(10);
  EXPECT_TRUE(IsInt(calc.expression.Evaluate(), 0));
  EXPECT_EQ(4, columns.asked);  // no look-ups while evaluating
  EXPECT_NE(nullptr, calc.values.GetAddress("other"));

  // With a callback and no value list, an unknown name needs the list.
  Expression bare;
  bare.SetExpVariableCallBack(&columns);
  // Missing spans characters 13 to 19, 0-based, in Population + Missing; with no value list to
  // create it in, parsing fails at those positions.
  EXPECT_TRUE(Raises([&] { bare.Parse("Population + Missing"); }, Failure(7, 13, 19)));
  bare.Parse("Population * 2");
  // Population is 10 by now, so the result is 20.
  EXPECT_TRUE(IsInt(bare.Evaluate(), 20));
}

TEST(Expression, AbortCountdown)
{
  // c_Stopper counts calls of the abort hook and asks for an abort on the call whose number equals
  // stopAt.
  struct c_Stopper : Expression
  {
    int calls = 0;
    int stopAt = -1;
    bool DoTestAbort() override { return ++calls == stopAt; }
  } e;
  ValueList values;
  e.SetValueList(&values);
  e.Parse("1 + 2");  // three nodes per evaluation

  // The default interval: 200000 node evaluations pass, the next calls the hook.
  for (int i = 0; i < 66666; ++i)
    e.Evaluate();
  // 66666 evaluations of 3 nodes make 199998 node evaluations, short of the 200000 interval.
  EXPECT_EQ(0, e.calls);
  e.Evaluate();  // evaluations 199999 to 200001
  EXPECT_EQ(1, e.calls);

  e.SetTestAbortCount(4);  // countdown drops to the new interval
  e.calls = 0;
  // With interval 4 the hook runs after every fourth node evaluation goes by, so calls land on the
  // 5th, 10th and 15th node, 3 in all.
  for (int i = 0; i < 5; ++i)
    e.Evaluate();  // 15 nodes: the hook every fifth one
  EXPECT_EQ(3, e.calls);

  // The next hook call asks for an abort, which must come within 3 evaluations (9 nodes); the
  // exception has type 9 and the parsed tree survives it.
  e.stopAt = e.calls + 1;
  bool aborted = false;
  for (int i = 0; i < 3 && !aborted; ++i)
  {
    try
    {
      e.Evaluate();
    }
    catch (const AbortException& x)
    {
      aborted = x.GetType() == 9;
    }
  }
  EXPECT_TRUE(aborted);
  EXPECT_TRUE(e.IsParsed());

  // Forced tests skip the countdown.
  e.calls = 0;
  e.stopAt = -1;
  // TestAbort(true) calls the hook at once each time, and the third call returns true and raises
  // the same failure type.
  e.TestAbort(true);
  e.TestAbort(true);
  EXPECT_EQ(2, e.calls);
  e.stopAt = 3;
  EXPECT_TRUE(Raises([&] { e.TestAbort(true); }, Failure(9)));

  // Interval 0: every node evaluation asks.
  e.SetTestAbortCount(0);
  e.calls = 0;
  e.stopAt = -1;
  // With interval 0, each of the three nodes calls the hook once.
  e.Evaluate();
  EXPECT_EQ(3, e.calls);
}

TEST(Expression, LifeCycle)
{
  exprtest::c_Calc calc;
  EXPECT_FALSE(calc.expression.IsParsed());
  // Evaluate with no tree raises instead of returning a value.
  EXPECT_TRUE(Raises([&] { calc.expression.Evaluate(); }, Failure(10)));
  calc.expression.Parse("1 + 1");
  EXPECT_TRUE(calc.expression.IsParsed());
  // A failed parse leaves nothing behind, not even the old tree.
  EXPECT_THROW(calc.expression.Parse("1 +"), SyntaxException);
  EXPECT_FALSE(calc.expression.IsParsed());
  EXPECT_TRUE(Raises([&] { calc.expression.Evaluate(); }, Failure(10)));
  calc.expression.Parse("2");
  // Clear drops the tree, after which GetRoot returns null.
  calc.expression.Clear();
  EXPECT_FALSE(calc.expression.IsParsed());
  EXPECT_EQ(nullptr, calc.expression.GetRoot());
}

TEST(Expression, ExceptionTextSaysWhatIsWrongAndWhere)
{
  // what() says in words what is wrong, and where counting characters from
  // 1; type, text and the 0-based positions stay as they are.
  exprtest::c_Calc calc;
  try
  {
    // nosuch runs from 0-based 4 to 9, which what() shows 1-based as characters 5-10.
    calc.expression.Parse("1 + nosuch(2)");
    FAIL() << "nothing raised";
  }
  catch (const Exception& e)
  {
    EXPECT_STREQ("unknown function nosuch at characters 5-10", e.what());
    EXPECT_EQ("unknown function nosuch", e.GetDescription());
    EXPECT_EQ("nosuch", e.GetText());
    EXPECT_EQ(4u, e.GetStart());
  }
  // A position pair of (2, 2) is shown as the single character 3, and an exception built without
  // positions leaves them out of what().
  EXPECT_STREQ("syntax error", SyntaxException().what());
  EXPECT_STREQ("division by zero at character 3", DivideByZeroException(2, 2).what());
  EXPECT_STREQ("internal error: nothing was given to Node::Node",
               NullPointerException("Node::Node").what());
  // Building a ValueNode without an expression raises from Node::Node, with no positions.
  EXPECT_TRUE(Raises([] { ValueNode n(nullptr); }, Failure(4, -1, -1, "Node::Node")));

  // Parse failures, each with its own words.
  calc.Set("t", Text("x"));
  const struct
  {
    const char* text;
    const char* what;
  } parses[] = {
      {"1 +", "nothing after + at characters 1-3"},
      {"* 2", "nothing before * at characters 1-3"},
      {"a or ", "nothing after or at characters 1-5"},
      {"a or", "syntax error near \"or\" at characters 3-4"},  // a keyword needs a blank after it
      {"not ", "nothing after not at characters 1-4"},
      {"1 2", "syntax error near \"2\" at character 3"},
      {"(1 + 2", "an opening parenthesis is not closed by the end at character 6"},
      {"1 + 2)", "a closing parenthesis without an opening one at character 6"},
      {"a = \"b\"", "unexpected character \" (texts are written in single quotes: 'text') "
                    "at character 5"},
      {"a \xC3\xA9", "unexpected character \xC3\xA9 at character 3"},
      {"x = 'abc", "the text in quotes that starts at character 5 is not closed by the end "
                   "at character 9"},
      {"abs(1, 2)", "abs takes 1 argument, not 2 at characters 4-9"},
      {"max(1)", "max takes at least 2 arguments, not 1 at characters 4-6"},
      {"abs(&E)", "the constant E cannot be passed by reference at characters 5-6"},
      {"   ", "the expression is empty"},
  };
  for (const auto& c : parses)
  {
    try
    {
      calc.expression.Parse(c.text);
      ADD_FAILURE() << "nothing raised for " << c.text;
    }
    catch (const Exception& e)
    {
      EXPECT_STREQ(c.what, e.what()) << c.text;
    }
  }
  // Parser::MaxDepth + 1 nested parentheses go one level past the nesting limit.
  const std::string deep = std::string(Parser::MaxDepth + 1, '(') + "1" +
                           std::string(Parser::MaxDepth + 1, ')');
  try
  {
    calc.expression.Parse(deep);
    ADD_FAILURE() << "nothing raised";
  }
  catch (const Exception& e)
  {
    EXPECT_EQ("the expression is nested more than 1000 levels deep", e.GetDescription());
  }

  // Evaluation failures.
  const struct
  {
    const char* text;
    const char* what;
  } evaluations[] = {
      {"1 / 0", "division by zero"},
      {"t + 1", "a number is needed, not text"},
      {"- t", "a number after a minus sign is needed, not text"},
      {"t or 1", "a truth value (a number, or null) is needed, not text"},
      {"t < 1", "cannot compare text with a number"},
      {"t like 1", "like needs text on both sides, not a number"},
      {"t intersect 'POINT (1 2)'", "intersect cannot read the text 'x' as a geometry (WKT)"},
      {"sqrt(-1)", "no result for sqrt (out of its domain or range)"},
  };
  // These evaluation failures report no position in what(), unlike the parse failures above.
  for (const auto& c : evaluations)
  {
    calc.expression.Parse(c.text);
    try
    {
      calc.expression.Evaluate();
      ADD_FAILURE() << "nothing raised for " << c.text;
    }
    catch (const Exception& e)
    {
      EXPECT_STREQ(c.what, e.what()) << c.text;
    }
  }
}
