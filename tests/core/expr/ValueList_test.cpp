// Value lists: own and bound storage, defaults and Reset, constants, the
// names an expression adds, and references passed to functions.
#include <wzdb/expr/ValueList.h>

#include "expr_test_util.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace ExprEval;
using exprtest::Failure;
using exprtest::IsDouble;
using exprtest::IsInt;
using exprtest::Raises;

TEST(ValueList, OwnAndBoundStorage)
{
  ValueList list;
  c_WzDbValue five(5);
  list.Add("a");
  // The third argument marks b constant, as IsConstant confirms below, and its initial value 5 is
  // what Reset later restores.
  list.Add("b", &five, true);
  c_WzDbValue outside(1.5);
  list.AddAddress("c", &outside);
  c_WzDbValue bound;
  // d binds caller storage and also takes five as its initial value, so bound reads 5 at once and
  // again after Reset, unlike c, which got no initial value.
  list.AddAddress("d", &bound, &five);

  EXPECT_EQ(4u, list.Count());
  EXPECT_TRUE(list.GetAddress("a")->IsNull());
  EXPECT_TRUE(IsInt(*list.GetAddress("b"), 5));
  EXPECT_EQ(&outside, list.GetAddress("c"));
  EXPECT_TRUE(IsDouble(outside, 1.5));  // no initial value: the storage is untouched
  EXPECT_EQ(&bound, list.GetAddress("d"));
  EXPECT_TRUE(IsInt(bound, 5));         // the initial value is written to it
  EXPECT_EQ(nullptr, list.GetAddress("e"));
  EXPECT_EQ(nullptr, list.GetAddress("A"));  // names are exact
  EXPECT_TRUE(list.IsConstant("b"));
  EXPECT_FALSE(list.IsConstant("a"));
  EXPECT_FALSE(list.IsConstant("nothing"));

  std::string name;
  c_WzDbValue value;
  // Items are indexed in the order they were added, so index 3 is d; a null value pointer, as on
  // the next call, fetches only the name.
  list.Item(3, &name, &value);
  EXPECT_EQ("d", name);
  EXPECT_TRUE(IsInt(value, 5));
  list.Item(0, &name, nullptr);
  EXPECT_EQ("a", name);
  // An index equal to Count is one past the end and throws std::out_of_range.
  EXPECT_THROW(list.Item(4, &name, &value), std::out_of_range);

  // Reset restores the defaults at each item's storage.
  *list.GetAddress("a") = c_WzDbValue(7);
  *list.GetAddress("b") = c_WzDbValue(8);
  outside = c_WzDbValue(9);
  bound = c_WzDbValue(10);
  list.Reset();
  EXPECT_TRUE(list.GetAddress("a")->IsNull());
  EXPECT_TRUE(IsInt(*list.GetAddress("b"), 5));
  // Storage added without an initial value is reset to null, not left at 9.
  EXPECT_TRUE(outside.IsNull());
  EXPECT_TRUE(IsInt(bound, 5));

  list.Clear();
  EXPECT_EQ(0u, list.Count());
  EXPECT_EQ(nullptr, list.GetAddress("a"));
}

TEST(ValueList, DuplicatesAndNullStorageAreRefused)
{
  ValueList list;
  list.Add("x");
  c_WzDbValue v;
  // Duplicate names fail with code 3 carrying the name, whether added as own or as bound storage.
  EXPECT_TRUE(Raises([&] { list.Add("x"); }, Failure(3, -1, -1, "x")));
  EXPECT_TRUE(Raises([&] { list.AddAddress("x", &v); }, Failure(3, -1, -1, "x")));
  // Null storage fails with code 4 naming the refusing method, here and in the item constructor.
  EXPECT_TRUE(Raises([&] { list.AddAddress("y", nullptr); },
                     Failure(4, -1, -1, "ValueList::AddAddress")));
  EXPECT_TRUE(Raises([&] { ValueListItem item("z", nullptr, nullptr, false); },
                     Failure(4, -1, -1, "ValueListItem::ValueListItem")));
  // Refused additions leave the list unchanged at one item.
  EXPECT_EQ(1u, list.Count());
  list.Add("X");  // another name
  EXPECT_EQ(2u, list.Count());
}

TEST(ValueList, DefaultValuesAreConstants)
{
  ValueList list;
  // E and PI are added in that order as constants; a second call throws AlreadyExistsException.
  list.AddDefaultValues();
  ASSERT_EQ(2u, list.Count());
  std::string name;
  list.Item(0, &name, nullptr);
  EXPECT_EQ("E", name);
  list.Item(1, &name, nullptr);
  EXPECT_EQ("PI", name);
  EXPECT_TRUE(IsDouble(*list.GetAddress("E"), 2.718281828459045));
  EXPECT_TRUE(IsDouble(*list.GetAddress("PI"), 3.141592653589793));
  EXPECT_TRUE(list.IsConstant("E") && list.IsConstant("PI"));
  EXPECT_THROW(list.AddDefaultValues(), AlreadyExistsException);
}

TEST(ValueList, ExpressionsReadBoundStorageAtEachEvaluation)
{
  exprtest::c_Calc calc;
  c_WzDbValue row;
  // The expression keeps reading row, so each Evaluate below sees the value assigned just before
  // it, with no new Parse.
  calc.values.AddAddress("Population", &row);
  calc.expression.Parse("Population > 1000");
  for (long long p : {5000LL, 10LL, 1001LL, 1000LL})
  {
    row = c_WzDbValue(p);
    // The comparison is strict: 1001 gives 1, 1000 gives 0.
    EXPECT_TRUE(IsInt(calc.expression.Evaluate(), p > 1000 ? 1 : 0)) << p;
  }
  row.SetNull();
  // A null Population does not compare greater, so the result is 0.
  EXPECT_TRUE(IsInt(calc.expression.Evaluate(), 0));
  // Unknown names are added as null variables.
  EXPECT_EQ(3u, calc.values.Count());
  calc.expression.Parse("x is null and y is null");
  // Parsing adds x and y, taking the count from 3 to 5, and both read as null.
  EXPECT_EQ(5u, calc.values.Count());
  EXPECT_TRUE(IsInt(calc.expression.Evaluate(), 1));
}

namespace
{
// swap(&a, &b) exchanges two variables and gives their count.
class c_SwapNode : public FunctionNode
{
public:
  explicit c_SwapNode(Expression* e) : FunctionNode(e, 0, 0, 2, 2) {}
  c_WzDbValue& Compute() override
  {
    // The first value is copied out before it is overwritten; otherwise both references would end
    // up holding b's value.
    c_WzDbValue t = *GetReference(0);
    *GetReference(0) = *GetReference(1);
    *GetReference(1) = t;
    // The result is the number of references, 2 for every accepted call.
    m_Value.SetInt64(static_cast<long long>(GetReferenceCount()));
    return m_Value;
  }
};

class c_SwapFactory : public FunctionFactory
{
public:
  std::string GetName() const override { return "swap"; }
  FunctionNode* CreateNode(Expression* e) override { return new c_SwapNode(e); }
};
}  // namespace

TEST(ValueList, ReferencesPassStorageToFunctions)
{
  exprtest::c_Calc calc;
  calc.functions.Add(new c_SwapFactory);
  calc.Set("a", c_WzDbValue(1));
  calc.Set("b", c_WzDbValue(2));
  EXPECT_TRUE(IsInt(calc.Eval("swap(&a, &b)"), 2));
  EXPECT_TRUE(IsInt(*calc.values.GetAddress("a"), 2));
  EXPECT_TRUE(IsInt(*calc.values.GetAddress("b"), 1));
  // A name not yet listed is added; constants cannot be passed.
  EXPECT_TRUE(IsInt(calc.Eval("swap(&a, &fresh)"), 2));
  EXPECT_TRUE(calc.values.GetAddress("a")->IsNull());
  EXPECT_TRUE(IsInt(*calc.values.GetAddress("fresh"), 2));
  // A constant behind & fails with code 14, pointing at &PI (characters 9 to 11).
  EXPECT_TRUE(Raises([&] { calc.expression.Parse("swap(&a, &PI)"); },
                     Failure(14, 9, 11, "PI")));
  EXPECT_TRUE(Raises([&] { calc.expression.Parse("swap(&a)"); }, Failure(12, 4, 7, "swap")));
  EXPECT_TRUE(Raises([&] { calc.expression.Parse("swap(&a, &b, &c)"); },
                     Failure(12, 4, 15, "swap")));
  // A plain value where a reference is needed counts as a wrong argument list, code 12 over the
  // call.
  EXPECT_TRUE(Raises([&] { calc.expression.Parse("swap(&a, b)"); }, Failure(12, 4, 10, "swap")));

  Expression bare;
  FunctionList functions;
  functions.Add(new c_SwapFactory);
  bare.SetFunctionList(&functions);
  // With functions but no value list, the first reference &a fails with code 7, as an unknown
  // variable did for a bare expression.
  EXPECT_TRUE(Raises([&] { bare.Parse("swap(&a, &b)"); }, Failure(7, 5, 6)));
}
