// Helpers of the expression tests: an expression with its lists, the tree
// written out as text, and exception checks with type code and positions.
#pragma once

#include <wzdb/expr/Exception.h>
#include <wzdb/expr/Expression.h>
#include <wzdb/expr/FunctionNode.h>
#include <wzdb/expr/Node.h>
#include <wzdb/expr/ValueList.h>
#include <wzdb/schema/c_WzDbValue.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace exprtest
{
// The tree as text: operators in prefix form, variables by name, constants
// by their text form.
inline std::string Describe(const ExprEval::Node* node, const ExprEval::ValueList* values = nullptr)
{
  using namespace ExprEval;
  // A null node prints as "<null>", so a tree with a missing child still gives text that a test
  // can compare.
  if (!node)
    return "<null>";
  if (auto v = dynamic_cast<const ValueNode*>(node))
  {
    std::string s;
    // UTF-8 string constants are put in single quotes, so the constant 'x' and a variable named x
    // give different text. Every other constant type is written by AppendAsText into the empty
    // string s.
    if (v->GetConstant().GetValueType() == c_WzDbValue::e_StringU8)
      return "'" + std::string(v->GetConstant().GetStringU8()) + "'";
    v->GetConstant().AppendAsText(s);
    return s;
  }
  if (auto v = dynamic_cast<const VariableNode*>(node))
  {
    // A variable node holds only an address into the value list. Its name is found by scanning the
    // list and comparing each name's address with the node's. With no list, or no matching
    // address, it prints "var".
    if (values)
      for (size_t i = 0; i < values->Count(); ++i)
      {
        std::string name;
        values->Item(i, &name, nullptr);
        if (const_cast<ValueList*>(values)->GetAddress(name) == v->GetAddress())
          return name;
      }
    return "var";
  }
  if (auto n = dynamic_cast<const NegateNode*>(node))
    return "neg(" + Describe(n->GetOperand(), values) + ")";
  if (auto m = dynamic_cast<const MultiNode*>(node))
  {
    std::string s = "multi(";
    // Statements are written in order and separated by commas, each described recursively, e.g.
    // "multi(a,b)".
    for (size_t i = 0; i < m->GetStatementCount(); ++i)
      s += (i ? "," : "") + Describe(m->GetStatement(i), values);
    return s + ")";
  }
  if (auto f = dynamic_cast<const FunctionNode*>(node))
    return f->GetName() + "/" + std::to_string(f->GetArgumentCount());
  // Every remaining operator kind handled here derives from BinaryNode. Any node that is not one
  // prints as "?".
  auto b = dynamic_cast<const BinaryNode*>(node);
  if (!b)
    return "?";
  std::string op;
  if (dynamic_cast<const AddNode*>(node))
    op = "+";
  else if (dynamic_cast<const SubtractNode*>(node))
    op = "-";
  else if (dynamic_cast<const MultiplyNode*>(node))
    op = "*";
  else if (dynamic_cast<const DivideNode*>(node))
    op = "/";
  else if (dynamic_cast<const ExponentNode*>(node))
    op = "^";
  else if (auto l = dynamic_cast<const LogicalNode*>(node))
  {
    // The table is indexed by GetOperator, and only indexes 0 to 3 have an entry. Index 0 gives
    // empty text, so the node prints as "(l,r)".
    static const char* names[] = {"", "and", "or", "not"};
    op = names[l->GetOperator()];
  }
  else if (auto c = dynamic_cast<const BooleanNode*>(node))
  {
    // An operator that matches no case leaves op empty.
    switch (c->GetOperator())
    {
    case BooleanNode::e_Equal: op = "="; break;
    case BooleanNode::e_NotEqual: op = "<>"; break;
    case BooleanNode::e_Is: op = "is"; break;
    case BooleanNode::e_IsNot: op = "isnot"; break;
    case BooleanNode::e_IsNull: op = "isnull"; break;
    case BooleanNode::e_IsNotNull: op = "isnotnull"; break;
    case BooleanNode::e_Less: op = "<"; break;
    case BooleanNode::e_LessEqual: op = "<="; break;
    case BooleanNode::e_Greater: op = ">"; break;
    case BooleanNode::e_GreaterEqual: op = ">="; break;
    case BooleanNode::e_Like: op = "like"; break;
    case BooleanNode::e_NotLike: op = "notlike"; break;
    case BooleanNode::e_Intersect: op = "intersect"; break;
    }
  }
  // A null side is left out together with the comma. A LogicalNode with operator index 3 and only
  // a right operand x prints "not(x)". A BooleanNode e_IsNull with only a left operand a prints
  // "isnull(a)".
  std::string s = op + "(";
  if (b->GetLeft())
    s += Describe(b->GetLeft(), values);
  if (b->GetLeft() && b->GetRight())
    s += ",";
  if (b->GetRight())
    s += Describe(b->GetRight(), values);
  return s + ")";
}

// An expression with a value list (E, PI) and the default functions.
struct c_Calc
{
  ExprEval::Expression expression;
  ExprEval::ValueList values;
  ExprEval::FunctionList functions;

  c_Calc()
  {
    values.AddDefaultValues();
    functions.AddDefaultFunctions();
    // The expression is given the addresses of the two members above. The list and functions it
    // uses therefore live exactly as long as this c_Calc.
    expression.SetValueList(&values);
    expression.SetFunctionList(&functions);
  }

  // Parses and evaluates `text`; the result is a copy.
  c_WzDbValue Eval(const std::string& text)
  {
    // Each call parses again and replaces the previous tree. Evaluate then runs on the tree just
    // built.
    expression.Parse(text);
    return expression.Evaluate();
  }

  std::string Tree(const std::string& text)
  {
    expression.Parse(text);
    // Only parses; passing the value list lets variables print by name instead of "var".
    return Describe(expression.GetRoot(), &values);
  }

  void Set(const std::string& name, const c_WzDbValue& value)
  {
    // An existing name, including a default one such as PI, is overwritten in place. A tree that
    // already holds that address sees the new value on its next Evaluate. A new name is added and
    // then looked up again, because the return of Add is not used.
    c_WzDbValue* v = values.GetAddress(name);
    if (!v)
    {
      values.Add(name);
      v = values.GetAddress(name);
    }
    *v = value;
  }
};

// What a failure should raise.
struct s_Failure
{
  int type;
  std::string text;
  // Positions default to NoPosition, so a failure described without positions matches only an
  // exception that reports none.
  std::uint64_t start = ExprEval::Exception::NoPosition;
  std::uint64_t end = ExprEval::Exception::NoPosition;
};

inline s_Failure Failure(int type, std::uint64_t start = ExprEval::Exception::NoPosition,
                         std::uint64_t end = ExprEval::Exception::NoPosition,
                         const std::string& text = std::string())
{
  // The parameters run type, start, end, text, but the fields run type, text, start, end. The
  // braces reorder them: Failure(2, 4, 7) expects type 2, empty text, start 4 and end 7.
  return s_Failure{type, text, start, end};
}

// Runs `fn` and checks that it raises an ExprEval exception as described.
template <class Fn>
::testing::AssertionResult Raises(Fn fn, const s_Failure& expected)
{
  // Only ExprEval::Exception is caught. Any other exception leaves Raises and reaches the test
  // itself.
  try
  {
    fn();
  }
  catch (const ExprEval::Exception& e)
  {
    // All four fields must match exactly, so an exception that carries text fails against a
    // Failure that gave none.
    if (e.GetType() == expected.type && e.GetText() == expected.text &&
        e.GetStart() == expected.start && e.GetEnd() == expected.end)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "raised " << e.what() << " (type " << e.GetType() << ", start "
           << static_cast<std::int64_t>(e.GetStart()) << ", end "
           << static_cast<std::int64_t>(e.GetEnd()) << ")";
  }
  // Reached only when fn returns normally.
  return ::testing::AssertionFailure() << "nothing raised";
}

inline bool IsInt(const c_WzDbValue& v, long long i)
{
  // The stored type must match as well as the number, so an e_Double holding 5.0 fails IsInt(v,
  // 5).
  return v.GetValueType() == c_WzDbValue::e_Int64 && v.GetInt64() == i;
}

inline bool IsDouble(const c_WzDbValue& v, double d)
{
  // Exact comparison with no tolerance; the value must also be stored as e_Double.
  return v.GetValueType() == c_WzDbValue::e_Double && v.GetDouble() == d;
}
}  // namespace exprtest
