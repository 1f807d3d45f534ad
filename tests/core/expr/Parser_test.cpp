// Tokenizing and parsing: token kinds, texts, values and positions; the tree
// each precedence rule builds; syntax errors and where they point; the
// nesting limit.
#include <wzdb/expr/Parser.h>

#include "expr_test_util.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace ExprEval;
using exprtest::Failure;
using exprtest::Raises;

namespace
{
struct s_Tok
{
  int kind;
  std::uint64_t start;
  std::uint64_t end;
  std::string text;  // identifier text, or the literal's text form
};

std::vector<s_Tok> Tokens(const std::string& text)
{
  Expression e;
  Parser p(&e);
  p.Tokenize(text);
  std::vector<s_Tok> out;
  for (std::int64_t i = 0; i < p.GetTokenCount(); ++i)
  {
    const Token& t = p.GetToken(i);
    std::string s = t.GetText();
    if (t.GetKind() == Token::e_Literal)
    {
      if (t.GetValue().GetValueType() == c_WzDbValue::e_StringU8)
        s = std::string("'") + t.GetValue().GetStringU8() + "'";
      else
        t.GetValue().AppendAsText(s);
    }
    out.push_back({t.GetKind(), t.GetStart(), t.GetEnd(), s});
  }
  return out;
}

std::string Kinds(const std::string& text)
{
  std::string out;
  for (const s_Tok& t : Tokens(text))
    out += (out.empty() ? "" : " ") + std::to_string(t.kind) + (t.text.empty() ? "" : ":" + t.text);
  return out;
}
}  // namespace

TEST(Parser, NullExpressionIsRefused)
{
  EXPECT_TRUE(Raises([] { Parser p(nullptr); }, Failure(4, -1, -1, "Parser::Parser")));
}

TEST(Parser, SymbolsAndTheirPositions)
{
  std::vector<s_Tok> t = Tokens("(a<>b)<=c>=d<e>f=g+h-i*j/k^l&m,n;");
  std::vector<int> kinds;
  for (const s_Tok& x : t)
    kinds.push_back(x.kind);
  EXPECT_EQ((std::vector<int>{1, 27, 7, 27, 2, 9, 27, 11, 27, 8, 27, 10, 27, 3, 27, 4, 27, 5, 27,
                              6, 27, 12, 27, 13, 27, 14, 27, 15, 27, 16}),
            kinds);
  EXPECT_EQ(2u, t[2].start);  // <> spans two characters
  EXPECT_EQ(3u, t[2].end);
  EXPECT_EQ(6u, t[5].start);
  EXPECT_EQ(7u, t[5].end);
  EXPECT_EQ("3 3", Kinds("=="));  // no double equals
}

TEST(Parser, KeywordsNeedABlankAfterThem)
{
  const struct
  {
    const char* text;
    const char* kinds;
  } cases[] = {
      {"a AND b", "27:a 17 27:b"},
      {"a Or b", "27:a 18 27:b"},
      {"NOT a", "19 27:a"},
      {"a like b", "27:a 24 27:b"},
      {"a not  like b", "27:a 25 27:b"},
      {"a not likeb", "27:a 19 27:likeb"},
      {"a intersect b", "27:a 26 27:b"},
      {"a intersect", "27:a 27:intersect"},  // nothing after it
      {"a is b", "27:a 20 27:b"},
      {"a IS  NOT b", "27:a 21 27:b"},
      {"a is null", "27:a 22"},
      {"a is NULL\t", "27:a 22"},
      {"a is not null", "27:a 23"},
      {"a is not null)", "27:a 21 27:null 2"},  // null must be followed by a blank
      {"a is nullx", "27:a 20 27:nullx"},
      {"x like'a'", "27:x 27:like 28:'a'"},
      {"and(x)", "27:and 1 27:x 2"},
      {"a andb", "27:a 27:andb"},
      {"island ", "27:island"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.kinds, Kinds(c.text)) << c.text;
}

TEST(Parser, KeywordPositionsEndAfterThePhrase)
{
  std::vector<s_Tok> t = Tokens("x is not null");
  ASSERT_EQ(2u, t.size());
  EXPECT_EQ(2u, t[1].start);
  EXPECT_EQ(13u, t[1].end);
  t = Tokens("a  and  b");
  EXPECT_EQ(3u, t[1].start);
  EXPECT_EQ(6u, t[1].end);
  EXPECT_EQ(8u, t[2].start);
  t = Tokens("a is  not  b");
  EXPECT_EQ(2u, t[1].start);
  EXPECT_EQ(9u, t[1].end);
  EXPECT_EQ(11u, t[2].start);
}

TEST(Parser, IdentifiersKeepCaseAndTakeDotsBeforeLetters)
{
  EXPECT_EQ("27:Table.Column", Kinds("Table.Column"));
  EXPECT_EQ("27:a._b.c2", Kinds("a._b.c2"));
  EXPECT_EQ("27:a 28:0.50", Kinds("a.5"));  // a dot before a digit starts a number
  EXPECT_EQ("27:a 28:0.00 28:0.00 27:b", Kinds("a..b"));
  EXPECT_EQ("27:_x1", Kinds("_x1"));
}

TEST(Parser, NumbersHaveNoExponent)
{
  EXPECT_EQ("28:1 27:e5", Kinds("1e5"));
  EXPECT_EQ("28:12 28:3.40", Kinds("12 3.4"));
  EXPECT_EQ("28:0.00", Kinds("."));
  EXPECT_EQ("28:5.00", Kinds("5."));
  EXPECT_EQ("28:1.20 28:0.30", Kinds("1.2.3"));

  Expression e;
  Parser p(&e);
  p.Tokenize("9223372036854775807 9223372036854775808 0.1 3.14159 "
             "1.00000000000000000000000000000000000000000000000000000000000001");
  ASSERT_EQ(5, p.GetTokenCount());
  EXPECT_TRUE(exprtest::IsInt(p.GetToken(0).GetValue(), std::numeric_limits<long long>::max()));
  // Beyond the 64-bit range an integer becomes the double of its digits.
  EXPECT_TRUE(exprtest::IsDouble(p.GetToken(1).GetValue(), 9223372036854775808.0));
  EXPECT_TRUE(exprtest::IsDouble(p.GetToken(2).GetValue(), 0.1));
  EXPECT_TRUE(exprtest::IsDouble(p.GetToken(3).GetValue(), 3.14159));
  EXPECT_TRUE(exprtest::IsDouble(p.GetToken(4).GetValue(), 1.0));

  std::string huge(400, '9');
  p.Tokenize(huge + " 0." + std::string(400, '0') + "1 " + huge + "." + huge);
  EXPECT_TRUE(exprtest::IsDouble(p.GetToken(0).GetValue(), std::numeric_limits<double>::infinity()));
  EXPECT_TRUE(exprtest::IsDouble(p.GetToken(1).GetValue(), 0.0));
  EXPECT_TRUE(exprtest::IsDouble(p.GetToken(2).GetValue(), std::numeric_limits<double>::infinity()));
}

TEST(Parser, TextLiteralsAndBackslashes)
{
  const struct
  {
    const char* text;
    const char* value;
  } cases[] = {
      {"'abc'", "abc"},
      {"''", ""},
      {"'a\\\\b'", "a\\b"},
      {"'a\\tb\\nc'", "a\tb\nc"},
      {"'a\\xb'", "a\\xb"},
      {"'a\\'", "a\\"},  // \' ends the literal
      {"'#no comment'", "#no comment"},
      {"'\xC3\xA9t\xC3\xA9'", "\xC3\xA9t\xC3\xA9"},
      // Two quotes in a row stand for one quote in the text.
      {"'O''Brien'", "O'Brien"},
      {"''''", "'"},
      {"'a'''", "a'"},
      {"''''''", "''"},
      {"'''a'", "'a"},
      {"'a\\'''", "a\\'"},
  };
  for (const auto& c : cases)
  {
    Expression e;
    Parser p(&e);
    p.Tokenize(c.text);
    ASSERT_EQ(1, p.GetTokenCount()) << c.text;
    const c_WzDbValue& v = p.GetToken(0).GetValue();
    EXPECT_EQ(c_WzDbValue::e_StringU8, v.GetValueType());
    EXPECT_EQ(std::string(c.value), v.GetStringU8()) << c.text;
    EXPECT_EQ(0u, p.GetToken(0).GetStart());
    EXPECT_EQ(std::string(c.text).size() - 1, p.GetToken(0).GetEnd());
  }
}

TEST(Parser, CommentsRunToTheLineEnd)
{
  EXPECT_EQ("27:a 4 27:b", Kinds("a # the rest ( is ignored\n+ b"));
  EXPECT_EQ("27:a 4 27:b", Kinds("a #\r+ b # last"));
  EXPECT_EQ("", Kinds("# only a comment"));
  EXPECT_EQ("", Kinds(" \t\r\n"));
}

TEST(Parser, TokenizingFailures)
{
  Expression e;
  Parser p(&e);
  EXPECT_TRUE(Raises([&] { p.Tokenize(""); }, Failure(10)));
  EXPECT_TRUE(Raises([&] { p.Tokenize("a ! b"); }, Failure(11, 2, 2)));
  EXPECT_TRUE(Raises([&] { p.Tokenize("a = \"b\""); }, Failure(11, 4, 4)));
  EXPECT_TRUE(Raises([&] { p.Tokenize("x = 'abc"); }, Failure(11, 8, 8)));
  EXPECT_TRUE(Raises([&] { p.Tokenize("'abc\\"); }, Failure(11, 5, 5)));
  EXPECT_TRUE(Raises([&] { p.Tokenize(std::string("a\0b", 3)); }, Failure(11, 1, 1)));
  EXPECT_TRUE(Raises([&] { p.Tokenize("\xC3\xA9"); }, Failure(11, 0, 0)));
  // A doubled quote does not end the text, so the literal is still open.
  EXPECT_TRUE(Raises([&] { p.Tokenize("x = 'it''"); }, Failure(11, 9, 9)));
}

TEST(Parser, QuotesSideBySideAreOneLiteralAndBlanksSeparateLiterals)
{
  EXPECT_EQ("28:'a'b'", Kinds("'a''b'"));
  EXPECT_EQ("28:'a' 28:'b'", Kinds("'a' 'b'"));
  exprtest::c_Calc calc;
  EXPECT_TRUE(Raises([&] { calc.expression.Parse("'a' 'b'"); }, Failure(15, 4, 6)));
  EXPECT_TRUE(exprtest::IsInt(calc.Eval("'O''Brien' like 'O''%'"), 1));
  EXPECT_TRUE(exprtest::IsInt(calc.Eval("Concat('it''s', ' ', 'fine') = 'it''s fine'"), 1));
}

TEST(Parser, PrecedenceAndGrouping)
{
  exprtest::c_Calc calc;
  calc.Set("a", c_WzDbValue());
  calc.Set("b", c_WzDbValue());
  calc.Set("c", c_WzDbValue());
  const struct
  {
    const char* text;
    const char* tree;
  } cases[] = {
      {"1 + 2 * 3", "+(1,*(2,3))"},
      {"1 - 2 - 3", "-(-(1,2),3)"},
      {"8 / 4 / 2", "/(/(8,4),2)"},
      {"2 ^ 3 ^ 2", "^(^(2,3),2)"},
      {"- 2 ^ 2", "neg(^(2,2))"},
      {"-2 * 3", "*(neg(2),3)"},
      {"2 * - 3", "*(2,neg(3))"},
      {"3 - - 2", "-(3,neg(2))"},
      {"2 ^ -1", "^(2,neg(1))"},
      {"+ + 4", "4"},
      {"a = b = c", "=(a,=(b,c))"},
      {"a < b < c", "<(<(a,b),c)"},
      {"a or b or c", "or(a,or(b,c))"},
      {"a and b or c", "or(and(a,b),c)"},
      {"a = 1 and not b = 2", "and(=(a,1),not(=(b,2)))"},
      {"not a = 1", "not(=(a,1))"},
      {"a = b < c", "=(a,<(b,c))"},
      {"a < b + 1", "<(a,+(b,1))"},
      {"a is null", "isnull(a)"},
      {"a + 1 is not null", "isnotnull(+(a,1))"},
      {"a is not b", "isnot(a,b)"},
      {"a not like 'x%'", "notlike(a,'x%')"},
      {"a intersect b", "intersect(a,b)"},
      {"(1 + 2) * 3", "*(+(1,2),3)"},
      {"((a))", "a"},
      {"not (a)", "not(a)"},
      {"a; b;", "multi(a,b)"},
      {"a = 1; (b; c)", "multi(=(a,1),multi(b,c))"},
      {"abs(a) + max(1, 2, 3)", "+(abs/1,max/3)"},
      {"a >= 1 and a <= 2", "and(>=(a,1),<=(a,2))"},
      {"a <> -1", "<>(a,neg(1))"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.tree, calc.Tree(c.text)) << c.text;
}

TEST(Parser, SyntaxErrorsAndWhereTheyPoint)
{
  exprtest::c_Calc calc;
  const struct
  {
    const char* text;
    exprtest::s_Failure failure;
  } cases[] = {
      {"1e5", Failure(15, 1, 2)},           // the number 1, then the identifier e5
      {"( 1 + 2", Failure(16, 6, 6)},       // at the last token
      {"1 + 2 )", Failure(16, 6, 6)},       // at the closing parenthesis
      {"(1))+((2)", Failure(16, 3, 3)},
      {"a b + 1", Failure(15, 4, 4)},       // at the token after the range
      {"a;;b", Failure(15, 2, 2)},
      {"; a", Failure(15, 0, 0)},
      {"abs(1,)", Failure(15, 6, 6)},
      {"abs(,1)", Failure(15, 4, 4)},
      {"1 +", Failure(15, 0, 2)},
      {"* 2", Failure(15, 0, 2)},
      {"a = ", Failure(15, 0, 2)},
      {"a not b", Failure(15, 0, 6)},
      {"()", Failure(15, 0, 1)},
      {"(1)(2)", Failure(15, 0, 2)},
      {"abs(1) 2", Failure(15, 0, 7)},
      {"is null", Failure(15, 0, 7)},
      {"a is null 5", Failure(15, 10, 10)}, // nothing may follow a null test
      {"x like'a'", Failure(15, 2, 8)},
      {"a is", Failure(15, 2, 3)},
      {"&a", Failure(15, 1, 1)},
      {"abs(&1)", Failure(15, 4, 5)},
      {"abs(& a b)", Failure(15, 4, 8)},
  };
  for (const auto& c : cases)
  {
    EXPECT_TRUE(Raises([&] { calc.expression.Parse(c.text); }, c.failure)) << c.text;
    EXPECT_FALSE(calc.expression.IsParsed()) << c.text;
  }
}

TEST(Parser, EmptyTextsAndMissingLists)
{
  exprtest::c_Calc calc;
  for (const char* text : {"", "   ", "# just a comment", "\n#x\n"})
    EXPECT_TRUE(Raises([&] { calc.expression.Parse(text); }, Failure(10))) << text;

  Expression bare;
  EXPECT_TRUE(Raises([&] { bare.Parse("x + 1"); }, Failure(7, 0, 0)));
  EXPECT_TRUE(Raises([&] { bare.Parse("f(1)"); }, Failure(8, 0, 0)));
  EXPECT_TRUE(Raises([&] { calc.expression.Parse("1 + nosuch(2)"); }, Failure(2, 4, 9, "nosuch")));
  // Names are exact: there is no lower-case concat.
  EXPECT_TRUE(Raises([&] { calc.expression.Parse("concat('a', 'b')"); }, Failure(2, 0, 5, "concat")));
  // not(a) is a call of a function named not.
  EXPECT_TRUE(Raises([&] { calc.expression.Parse("not(a)"); }, Failure(2, 0, 2, "not")));
  EXPECT_TRUE(Raises([&] { calc.expression.Parse("1 (2)"); }, Failure(2, 0, 0, "")));
}

TEST(Parser, ArgumentCountsAreChecked)
{
  exprtest::c_Calc calc;
  EXPECT_TRUE(Raises([&] { calc.expression.Parse("abs()"); }, Failure(12, 3, 4, "abs")));
  EXPECT_TRUE(Raises([&] { calc.expression.Parse("x + mod(1, 2, 3)"); },
                     Failure(12, 7, 15, "mod")));
  EXPECT_TRUE(Raises([&] { calc.expression.Parse("min(1)"); }, Failure(12, 3, 5, "min")));
  EXPECT_TRUE(Raises([&] { calc.expression.Parse("abs(&x)"); }, Failure(12, 3, 6, "abs")));
  EXPECT_NO_THROW(calc.expression.Parse("max(1, 2, 3, 4, 5, (6), abs(-7))"));
  EXPECT_TRUE(exprtest::IsDouble(calc.expression.Evaluate(), 7.0));
}

TEST(Parser, NestingBeyondTheLimitIsASyntaxError)
{
  exprtest::c_Calc calc;
  const int limit = Parser::MaxDepth;

  // Within the limit: parentheses and signs parse and evaluate.
  std::string ok = std::string(limit - 1, '(') + "1" + std::string(limit - 1, ')');
  EXPECT_TRUE(exprtest::IsInt(calc.Eval(ok), 1));
  std::string minus;
  for (int i = 0; i < limit - 2; ++i)
    minus += "- ";
  EXPECT_TRUE(exprtest::IsInt(calc.Eval(minus + "3"), 3));  // an even count

  // One level more fails at the first token of the range beyond the limit
  // (the whole text is the first level, each parenthesis pair one more).
  std::string deep = std::string(limit, '(') + "1" + std::string(limit, ')');
  EXPECT_TRUE(Raises([&] { calc.expression.Parse(deep); }, Failure(15, limit, limit)));

  // 100,000 opening parentheses, balanced or not, and long chains.
  std::string open(100000, '(');
  EXPECT_TRUE(Raises([&] { calc.expression.Parse(open + "1" + std::string(100000, ')')); },
                     Failure(15, limit, limit)));
  EXPECT_TRUE(Raises([&] { calc.expression.Parse(open + "1"); }, Failure(16, 100000, 100000)));
  std::string negations;
  for (int i = 0; i < 100000; ++i)
    negations += "-";
  EXPECT_TRUE(Raises([&] { calc.expression.Parse(negations + "1"); }, Failure(15, limit, limit)));
  // A flat run of one operator is no nesting: it parses and evaluates
  // whatever its length (see RunsOfOneOperator below).
  std::string sum = "1";
  for (int i = 0; i < 100000; ++i)
    sum += "+1";
  EXPECT_TRUE(exprtest::IsInt(calc.Eval(sum), 100001));
  std::string call;
  for (int i = 0; i < 100000; ++i)
    call += "abs(";
  call += "1" + std::string(100000, ')');
  EXPECT_TRUE(Raises([&] { calc.expression.Parse(call); }, Failure(15, 4000, 4002)));
  EXPECT_FALSE(calc.expression.IsParsed());

  // A chain a little below the limit evaluates and is deleted without trouble.
  std::string shortSum = "1";
  for (int i = 0; i < limit - 2; ++i)
    shortSum += "+1";
  EXPECT_TRUE(exprtest::IsInt(calc.Eval(shortSum), limit - 1));
}

TEST(Parser, RunsOfOneOperatorHaveNoDepthLimit)
{
  // Filters that programs generate: thousands of alternatives or conditions.
  exprtest::c_Calc calc;
  for (int terms : {2, 3, Parser::MaxDepth + 5, 20000})
  {
    std::string any, all, sum, product;
    for (int i = 1; i <= terms; ++i)
    {
      const std::string n = std::to_string(i);
      any += (i > 1 ? " or " : "") + std::string("id = ") + n;
      all += (i > 1 ? " and " : "") + std::string("id <> -") + n;
      sum += (i > 1 ? (i % 2 ? " + " : " - ") : "") + n;
      product += (i > 1 ? (i % 3 ? " * " : " / ") : "") + std::string("1");
    }
    calc.Set("id", c_WzDbValue(static_cast<long long>(terms)));
    EXPECT_TRUE(exprtest::IsInt(calc.Eval(any), 1)) << terms;
    calc.Set("id", c_WzDbValue(static_cast<long long>(terms + 1)));
    EXPECT_TRUE(exprtest::IsInt(calc.Eval(any), 0)) << terms;
    EXPECT_TRUE(exprtest::IsInt(calc.Eval(all), 1)) << terms;
    // 1 - 2 + 3 - 4 ... grouped to the left.
    const long long expected = terms % 2 ? (terms + 1) / 2 : -terms / 2;
    EXPECT_TRUE(exprtest::IsInt(calc.Eval(sum), expected)) << terms;
    EXPECT_TRUE(exprtest::IsDouble(calc.Eval(product), 1.0) ||
                exprtest::IsInt(calc.Eval(product), 1))
        << terms;
    // Runs inside parentheses and as function arguments are runs too.
    EXPECT_TRUE(exprtest::IsInt(calc.Eval("not (" + any + ")"), 1)) << terms;
    EXPECT_TRUE(exprtest::IsInt(calc.Eval("max(0, " + sum + ") >= 0"), 1)) << terms;
  }
  calc.expression.Clear();

  // Short runs keep the tree they always had.
  EXPECT_EQ("or(a,or(b,or(c,d)))", calc.Tree("a or b or c or d"));
  EXPECT_EQ("and(a,and(b,or(c,d)))", calc.Tree("a and b and (c or d)"));
  EXPECT_EQ("-(+(-(1,2),3),4)", calc.Tree("1 - 2 + 3 - 4"));
  EXPECT_EQ("/(*(/(1,2),3),4)", calc.Tree("1 / 2 * 3 / 4"));
  EXPECT_EQ("+(1,*(*(2,3),4))", calc.Tree("1 + 2 * 3 * 4"));
  EXPECT_EQ("or(and(a,and(b,c)),or(d,e))", calc.Tree("a and b and c or d or e"));
  EXPECT_EQ("*(neg(a),*(b,c))", calc.Tree("-a * (b * c)"));

  // A long run that fails in its last term is freed without deep recursion.
  for (const char* op : {" + ", " or ", " * "})
  {
    std::string text = "1";
    for (int i = 0; i < 150000; ++i)
      text += op + std::string("1");
    text += op + std::string("abs()");
    const std::uint64_t at = text.size() - 2;
    EXPECT_TRUE(Raises([&] { calc.expression.Parse(text); }, Failure(12, at, at + 1, "abs"))) << op;
  }

  // Real nesting inside a run is still limited.
  std::string deep = "a or " + std::string(Parser::MaxDepth, '(') + "b" +
                     std::string(Parser::MaxDepth, ')') + " or c";
  EXPECT_TRUE(Raises([&] { calc.expression.Parse(deep); },
                     Failure(15, 5 + Parser::MaxDepth - 1, 5 + Parser::MaxDepth - 1)));
}

TEST(Parser, RunsFailWhereNestedOperatorsFailed)
{
  exprtest::c_Calc calc;
  const struct
  {
    const char* text;
    exprtest::s_Failure failure;
  } cases[] = {
      // Where the nested operators failed: a or b or fails at the inner
      // or, which has nothing on its right.
      {"a or b or", Failure(15, 7, 8)},
      {"a or or b", Failure(15, 5, 8)},
      {"or a or b", Failure(15, 0, 8)},
      {"a and b and c and", Failure(15, 14, 16)},
      {"1 + 2 +", Failure(15, 0, 6)},
      {"1 * * 2 * 3", Failure(15, 0, 2)},
      {"1 * 2 * 3 /", Failure(15, 0, 10)},
      {"a or (b or c) or )", Failure(16, 17, 17)},
      {"a or nosuch(1) or b", Failure(2, 5, 10, "nosuch")},
      {"1 + abs() + 2", Failure(12, 7, 8, "abs")},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(Raises([&] { calc.expression.Parse(c.text); }, c.failure)) << c.text;
}

TEST(Parser, RunsEvaluateInTheOrderNestedOperatorsDid)
{
  // The first failing operand is the one nested evaluation met first: for
  // and / or the last term, for + - * / the first.
  exprtest::c_Calc calc;
  c_WzDbValue text;
  text.SetStringU8("text");
  calc.Set("t", text);
  EXPECT_TRUE(Raises([&] { calc.Eval("t or 1 or 1 / 0"); }, Failure(6)));
  EXPECT_TRUE(Raises([&] { calc.Eval("1 / 0 or 1 or t"); }, Failure(17)));
  EXPECT_TRUE(Raises([&] { calc.Eval("t + 1 + 1 / 0"); }, Failure(17)));
  EXPECT_TRUE(Raises([&] { calc.Eval("1 / 0 + t + 1"); }, Failure(6)));

  // The abort hook counts every node of a run, as it did nested.
  struct c_Counter : Expression
  {
    int calls = 0;
    bool DoTestAbort() override { return ++calls < 0; }
  } e;
  ValueList values;
  e.SetValueList(&values);
  e.SetTestAbortCount(0);  // the hook at every node evaluation
  for (const char* text : {"a or b or c or d", "1 + 2 - 3 + 4", "2 * 3 / 4 * 5"})
  {
    e.Parse(text);
    e.calls = 0;
    e.Evaluate();
    EXPECT_EQ(7, e.calls) << text;  // three operator nodes and four operands
  }
}
