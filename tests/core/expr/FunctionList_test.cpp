// Function lists and the library's own functions: registration order and
// exact names, the numeric, text, time and geometry functions with their
// null results and errors.
#include <wzdb/expr/FunctionNode.h>

#include "expr_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

using namespace ExprEval;
using exprtest::Failure;
using exprtest::IsDouble;
using exprtest::IsInt;
using exprtest::Raises;

namespace
{
// c_ConstNode takes no arguments and computes its fixed integer on each call.
class c_ConstNode : public FunctionNode
{
public:
  c_ConstNode(Expression* e, long long v) : FunctionNode(e, 0, 0, 0, 0), m_Constant(v) {}
  c_WzDbValue& Compute() override
  {
    m_Value.SetInt64(m_Constant);
    return m_Value;
  }

private:
  long long m_Constant;
};

// A factory of a named constant function; counts its instances.
class c_ConstFactory : public FunctionFactory
{
public:
  // Each factory raises *alive when built and lowers it when deleted, so the test can see when the
  // list deletes its factories.
  c_ConstFactory(const std::string& name, long long value, int* alive)
      : m_Name(name), m_ValueOf(value), m_Alive(alive)
  {
    ++*m_Alive;
  }
  ~c_ConstFactory() override { --*m_Alive; }
  std::string GetName() const override { return m_Name; }
  FunctionNode* CreateNode(Expression* e) override { return new c_ConstNode(e, m_ValueOf); }

private:
  std::string m_Name;
  long long m_ValueOf;
  int* m_Alive;
};

// Utf8 records a test failure unless the value is UTF-8 text, and then returns an empty string.
std::string Utf8(const c_WzDbValue& v)
{
  EXPECT_EQ(c_WzDbValue::e_StringU8, v.GetValueType());
  return v.GetValueType() == c_WzDbValue::e_StringU8 ? v.GetStringU8() : "";
}
}  // namespace

TEST(FunctionList, AddCreateAndOwnership)
{
  int alive = 0;
  {
    FunctionList list;
    Expression e;
    // Names are case sensitive, so one and One are both taken; a second one is refused with its
    // name, and the refused factory is deleted, leaving alive at 2.
    list.Add(new c_ConstFactory("one", 1, &alive));
    list.Add(new c_ConstFactory("One", 2, &alive));
    EXPECT_TRUE(Raises([&] { list.Add(new c_ConstFactory("one", 3, &alive)); },
                       Failure(3, -1, -1, "one")));
    EXPECT_EQ(2, alive);  // the refused factory is deleted
    EXPECT_EQ(2u, list.Count());
    // A null factory, and a Create without an expression, raise with the method's name.
    EXPECT_TRUE(Raises([&] { list.Add(nullptr); }, Failure(4, -1, -1, "FunctionList::Add")));
    EXPECT_TRUE(Raises([&] { list.Create("one", nullptr); },
                       Failure(4, -1, -1, "FunctionList::Create")));
    // Look-up is by exact name, so ONE finds nothing and gives null.
    EXPECT_EQ(nullptr, list.Create("ONE", &e));

    // Create returns a new node that the caller owns, here held by unique_ptr.
    std::unique_ptr<FunctionNode> node(list.Create("One", &e));
    ASSERT_NE(nullptr, node);
    EXPECT_EQ("One", node->GetName());
    EXPECT_TRUE(IsInt(node->Compute(), 2));

    // Once the list is attached, one() + One() gives 1 + 2 = 3.
    e.SetFunctionList(&list);
    e.Parse("one() + One()");
    EXPECT_TRUE(IsInt(e.Evaluate(), 3));
    // After Clear, the list deletes every factory it held; the factory added afterwards is deleted
    // when the list goes out of scope, so alive ends at 0.
    e.Clear();
    list.Clear();
    EXPECT_EQ(0, alive);
    EXPECT_EQ(0u, list.Count());
    list.Add(new c_ConstFactory("two", 2, &alive));
  }
  EXPECT_EQ(0, alive);
}

TEST(FunctionList, DefaultFunctionsInRegistrationOrder)
{
  FunctionList list;
  list.AddDefaultFunctions();
  // The 18 names in registration order; the text and geometry names are mixed case and are found
  // only when written exactly.
  const char* names[] = {"abs", "mod", "ipart", "fpart", "ceil", "floor", "min", "max", "sqrt",
                         "sin", "cos", "tan", "Concat", "format", "Length", "Point_X",
                         "Point_Y", "strftime"};
  EXPECT_EQ(18u, list.Count());
  Expression e;
  for (const char* name : names)
  {
    std::unique_ptr<FunctionNode> node(list.Create(name, &e));
    ASSERT_NE(nullptr, node) << name;
    EXPECT_EQ(name, node->GetName());
  }
  for (const char* name : {"concat", "length", "point_x", "ABS", "Strftime"})
    EXPECT_EQ(nullptr, list.Create(name, &e)) << name;
  // No duplicate test: a second call appends again, and the first stays found.
  list.AddDefaultFunctions();
  // The second call appends the same 18 again, giving 36.
  EXPECT_EQ(36u, list.Count());
}

TEST(FunctionList, NumericFunctions)
{
  exprtest::c_Calc calc;
  // mod keeps the dividend's sign (-7 mod 3 is -1) and accepts doubles; ipart truncates toward
  // zero and fpart keeps the sign, so fpart(-2.75) is -0.75. Every result here is checked as a
  // double.
  const struct
  {
    const char* text;
    double value;
  } cases[] = {
      {"abs(-2)", 2},          {"abs(-2.5)", 2.5},       {"mod(7, 3)", 1},
      {"mod(-7, 3)", -1},      {"mod(7.5, 2)", 1.5},     {"ipart(-2.7)", -2},
      {"ipart(2.7)", 2},       {"fpart(-2.75)", -0.75},  {"ceil(1.2)", 2},
      {"ceil(-1.2)", -1},      {"floor(-1.2)", -2},      {"floor(3)", 3},
      {"min(3, 1, 2)", 1},     {"max(3, 1.5, 7)", 7},    {"sqrt(16)", 4},
      {"sin(0)", 0},           {"cos(0)", 1},            {"tan(0)", 0},
      {"sin(PI / 2)", 1},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(IsDouble(calc.Eval(c.text), c.value)) << c.text;

  calc.Set("nan", c_WzDbValue(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_TRUE(std::isnan(calc.Eval("min(nan, 1)").GetDouble()));  // a first NaN stays
  EXPECT_TRUE(IsDouble(calc.Eval("min(1, nan, 0)"), 0));           // a later one is passed over
  EXPECT_TRUE(IsDouble(calc.Eval("max(1, nan)"), 1));

  const struct
  {
    const char* text;
    int type;
    const char* name;
  } failures[] = {
      {"sqrt(-1)", 5, "sqrt"},   {"mod(1, 0)", 5, "mod"},    {"sin(1 / 0.0001 ^ 400)", 5, "^"},
      {"abs('x')", 17, ""},      {"floor(nothing)", 17, ""}, {"min(1, 'a')", 17, ""},
      {"mod('1', 2)", 17, ""},
  };
  // 0.0001 ^ 400 is too small to represent, so the power fails first and is named ^ before sin
  // runs; sqrt and mod name themselves.
  for (const auto& f : failures)
  {
    calc.expression.Parse(f.text);
    EXPECT_TRUE(Raises([&] { calc.expression.Evaluate(); }, Failure(f.type, -1, -1, f.name)))
        << f.text;
  }
}

TEST(FunctionList, ConcatAndFormat)
{
  exprtest::c_Calc calc;
  // The strings are set in place through the address the value list returns.
  calc.Set("name", c_WzDbValue());
  calc.values.GetAddress("name")->SetStringU8("Oslo");
  calc.Set("wide", c_WzDbValue());
  calc.values.GetAddress("wide")->SetStringU16(L"\u00e9t\u00e9");
  // Concat turns numbers into text, 2.5 as 2.50 and -7 as -7, and wide text into UTF-8.
  EXPECT_EQ("Oslo2.50", Utf8(calc.Eval("Concat(name, 2.5)")));
  EXPECT_EQ("Oslo-7 \xC3\xA9t\xC3\xA9", Utf8(calc.Eval("Concat(name, -7, ' ', wide)")));
  EXPECT_EQ("", Utf8(calc.Eval("Concat('', '')")));
  EXPECT_TRUE(calc.Eval("Concat(name, nothing)").IsNull());
  EXPECT_TRUE(calc.Eval("Concat(nothing, 1 / 0)").IsNull());  // stops at the first null

  // format prints the given number of decimals, rounding: 3.14159 with 2 gives 3.14.
  EXPECT_EQ("3.14", Utf8(calc.Eval("format(3.14159, 2)")));
  EXPECT_EQ("2.000", Utf8(calc.Eval("format(2, 3)")));
  EXPECT_EQ("3", Utf8(calc.Eval("format(2.75, 0.9)")));  // digits truncated toward zero
  EXPECT_EQ("-1.5", Utf8(calc.Eval("format(-1.5, 1)")));
  EXPECT_TRUE(calc.Eval("format(nothing, 3)").IsNull());
  EXPECT_TRUE(calc.Eval("format(nothing, 'x')").IsNull());  // the second is not evaluated
  EXPECT_TRUE(calc.Eval("format(2, nothing)").IsNull());
  // Negative counts and output that does not fit in 64 bytes give null.
  EXPECT_TRUE(calc.Eval("format(2, -1)").IsNull());
  EXPECT_EQ("2", Utf8(calc.Eval("format(2, -0.5)")));  // truncates to 0
  // 2 with 61 decimals is 2, a dot and 61 digits, 63 characters; with 62 decimals it needs 64 plus
  // the terminator and gives null.
  EXPECT_EQ(63u, Utf8(calc.Eval("format(2, 61)")).size());
  EXPECT_TRUE(calc.Eval("format(2, 62)").IsNull());
  // A huge value, a huge count and a NaN count also give null.
  EXPECT_TRUE(calc.Eval("format(10 ^ 300, 2)").IsNull());
  EXPECT_TRUE(calc.Eval("format(2, 10 ^ 300)").IsNull());
  calc.Set("nan", c_WzDbValue(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_TRUE(calc.Eval("format(2, nan)").IsNull());
  calc.expression.Parse("format('x', 2)");
  EXPECT_TRUE(Raises([&] { calc.expression.Evaluate(); }, Failure(17)));
  calc.expression.Parse("format(2, 'x')");
  EXPECT_TRUE(Raises([&] { calc.expression.Evaluate(); }, Failure(17)));
}

TEST(FunctionList, Strftime)
{
  // TZ is forced to UTC so that the time 1000000000 formats to a fixed text, and the old setting
  // is restored at the end.
  const char* oldTz = std::getenv("TZ");
  std::string saved = oldTz ? oldTz : "";
  setenv("TZ", "UTC", 1);
  tzset();
  exprtest::c_Calc calc;
  EXPECT_EQ("2001-09-09 01:46:40", Utf8(calc.Eval("strftime('%Y-%m-%d %H:%M:%S', 1000000000)")));
  // -1 is one second before 1970 in UTC; 0 and a non-integer time give null.
  EXPECT_EQ("1969", Utf8(calc.Eval("strftime('%Y', -1)")));
  EXPECT_TRUE(calc.Eval("strftime('%Y', 0)").IsNull());
  EXPECT_TRUE(calc.Eval("strftime('%Y', 1.5)").IsNull());
  EXPECT_TRUE(calc.Eval("strftime('%Y', nothing)").IsNull());
  EXPECT_TRUE(calc.Eval("strftime(5, 1 / 0)").IsNull());  // the second is not evaluated
  calc.Set("wide", c_WzDbValue());
  calc.values.GetAddress("wide")->SetStringU16(L"%Y");
  // A wide format text gives null.
  EXPECT_TRUE(calc.Eval("strftime(wide, 1000000000)").IsNull());
  // Output that does not fit in 80 bytes, and times localtime cannot hold.
  EXPECT_EQ(79u, Utf8(calc.Eval("strftime('" + std::string(75, 'x') + "%Y', 1000000000)")).size());
  // 75 x's and a four-digit year make 79 characters, which fit in 80 bytes with the terminator;
  // one more x gives null.
  EXPECT_TRUE(calc.Eval("strftime('" + std::string(76, 'x') + "%Y', 1000000000)").IsNull());
  EXPECT_TRUE(calc.Eval("strftime('%Y', 9223372036854775807)").IsNull());
  EXPECT_TRUE(calc.Eval("strftime('', 1000000000)").IsNull());
  // With one argument parsing fails, and positions 8 to 13 span the parentheses in strftime('%Y').
  EXPECT_TRUE(Raises([&] { calc.expression.Parse("strftime('%Y')"); },
                     Failure(12, 8, 13, "strftime")));
  if (oldTz)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(FunctionList, GeometryFunctions)
{
  exprtest::c_Calc calc;
  // hasPoint says whether Point_X and Point_Y are expected. length totals every segment, rings
  // included: the polygon with a hole is 36 for the outer ring plus 1 + 1 + sqrt 2 for the inner
  // one.
  const struct
  {
    const char* wkt;
    bool hasPoint;
    double x;
    double y;
    double length;
  } cases[] = {
      {"POINT (3 4)", true, 3, 4, 0},
      {"POINT Z (3 4 5)", true, 3, 4, 0},
      {"LINESTRING (1 2, 4 6)", true, 1, 2, 5},
      {"POLYGON ((0 0, 2 0, 2 2, 0 2, 0 0))", true, 0, 0, 8},
      {"POLYGON ((0 0, 9 0, 9 9, 0 9, 0 0), (1 1, 2 1, 2 2, 1 1))", false, 0, 0, 36 + 2 + std::sqrt(2.0)},
      {"MULTIPOINT ((7 8), (9 10))", true, 7, 8, 0},
      {"GEOMETRYCOLLECTION (LINESTRING (5 6, 5 9))", true, 5, 6, 3},
      {"MULTILINESTRING ((0 0, 1 0), (0 1, 0 3))", false, 0, 0, 3},
  };
  for (const auto& c : cases)
  {
    c_WzDbValue g;
    ASSERT_TRUE(g.Parse(c_WzDbValue::e_Geometry, c.wkt)) << c.wkt;
    calc.Set("g", g);
    c_WzDbValue x = calc.Eval("Point_X(g)");
    c_WzDbValue y = calc.Eval("Point_Y(g)");
    if (c.hasPoint)
    {
      EXPECT_TRUE(IsDouble(x, c.x)) << c.wkt;
      EXPECT_TRUE(IsDouble(y, c.y)) << c.wkt;
    }
    else
    {
      EXPECT_TRUE(x.IsNull()) << c.wkt;
      EXPECT_TRUE(y.IsNull()) << c.wkt;
    }
    c_WzDbValue length = calc.Eval("Length(g)");
    ASSERT_EQ(c_WzDbValue::e_Double, length.GetValueType()) << c.wkt;
    EXPECT_NEAR(c.length, length.GetDouble(), 1e-12) << c.wkt;
  }
  // Text, numbers and null are not taken as geometries here, and these functions return null
  // rather than fail.
  for (const char* text : {"Length('LINESTRING (0 0, 1 1)')", "Length(1)", "Length(nothing)",
                           "Point_X('POINT (1 2)')", "Point_Y(3)"})
    EXPECT_TRUE(calc.Eval(text).IsNull()) << text;
  c_WzDbValue empty;
  // A geometry with no bytes gives null.
  empty.SetGeometry(nullptr, 0);
  calc.Set("empty", empty);
  EXPECT_TRUE(calc.Eval("Length(empty)").IsNull());
  EXPECT_TRUE(calc.Eval("Point_X(empty)").IsNull());
  c_WzDbValue cut;
  c_WzDbValue line;
  line.Parse(c_WzDbValue::e_Geometry, "LINESTRING (1 2, 4 6)");
  // cut keeps all but the last 8 bytes of the line's data, and both functions give null for it.
  cut.SetGeometry(line.GetGeometry().GetFgf_data(), line.GetGeometry().GetFgf_count() - 8);
  calc.Set("cut", cut);
  EXPECT_TRUE(calc.Eval("Point_X(cut)").IsNull());
  EXPECT_TRUE(calc.Eval("Length(cut)").IsNull());
}
