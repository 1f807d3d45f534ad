// Comparisons, null tests, like and intersect. Comparisons and pattern tests
// with a null side are false (is / is not treat two nulls as equal);
// date-times compare with each other and with texts that read as dates or
// times; numbers compare as
// integers when both are e_Int64, else as doubles; strings compare by code
// unit after the right side is brought to the left side's encoding.
#include <wzdb/expr/Node.h>

#include <wzdb/expr/Exception.h>
#include <wzdb/expr/Parser.h>
#include <wzdb/geometry/c_WzDbGeometry.h>
#include <wzdb/platform/WzUnicode.h>

#include "internal/DateTimeOrder.h"
#include "internal/LikePattern.h"
#include "internal/Operand.h"

#include <cstdint>
#include <string>

namespace ExprEval
{
namespace
{
bool IsString(const c_WzDbValue& v)
{
  return v.GetValueType() == c_WzDbValue::e_StringU8 ||
         v.GetValueType() == c_WzDbValue::e_StringU16;
}

// -1, 0 or 1 as the code units compare, unsigned, shorter first on a tie.
template <class View>
int CompareUnits(View a, View b)
{
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i)
  {
    auto x = static_cast<std::make_unsigned_t<typename View::value_type>>(a[i]);
    auto y = static_cast<std::make_unsigned_t<typename View::value_type>>(b[i]);
    if (x != y)
      return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool Holds(int order, BooleanNode::e_Operator op)
{
  switch (op)
  {
  case BooleanNode::e_Equal:
  case BooleanNode::e_Is: return order == 0;
  case BooleanNode::e_NotEqual:
  case BooleanNode::e_IsNot: return order != 0;
  case BooleanNode::e_Less: return order < 0;
  case BooleanNode::e_LessEqual: return order <= 0;
  case BooleanNode::e_Greater: return order > 0;
  default: return order >= 0;
  }
}

// A text for a message: in quotes, cut after 40 bytes.
std::string Quoted(const std::string& text)
{
  return "'" + (text.size() > 40 ? text.substr(0, 40) + "..." : text) + "'";
}

[[noreturn]] void Refuse(const std::string& description)
{
  InvalidValueTypeException e;
  e.SetDescription(description);
  throw e;
}

template <class T>
bool HoldsNumbers(T a, T b, BooleanNode::e_Operator op)
{
  switch (op)
  {
  case BooleanNode::e_Equal:
  case BooleanNode::e_Is: return a == b;
  case BooleanNode::e_NotEqual:
  case BooleanNode::e_IsNot: return a != b;
  case BooleanNode::e_Less: return a < b;
  case BooleanNode::e_LessEqual: return a <= b;
  case BooleanNode::e_Greater: return a > b;
  default: return a >= b;
  }
}
}  // namespace

// What one side of a like or intersect test keeps between evaluations.
struct BooleanNode::s_Scratch
{
  std::string text;     // a side converted to UTF-8
  std::wstring wide;    // a side converted to wide units
  std::string patternSource;
  bool patternSet = false;
  c_LikePattern pattern;
  // The text last compared with a date-time, and what it read as.
  std::string dateSource;
  bool dateRead = false;
  bool dateValid = false;
  s_DateTimeKey dateKey;
  struct s_Shape
  {
    std::string wkt;
    bool parsed = false;
    c_WzDbGeometry geometry;
  } shapes[2];
};

BooleanNode::BooleanNode(Expression* expression, e_Operator op)
    : BinaryNode(expression), m_Operator(op)
{
}

BooleanNode::~BooleanNode() = default;

void BooleanNode::Parse(Parser& parser, std::int64_t first, std::int64_t last, std::int64_t split)
{
  if (m_Operator != e_IsNull && m_Operator != e_IsNotNull)
  {
    BinaryNode::Parse(parser, first, last, split);
    return;
  }
  if (split <= first)
    parser.ThrowMissingOperand(first, last, split);
  // x is null 5: what follows the test belongs to nothing.
  if (split < last)
    parser.ThrowSyntax(split + 1, last);
  m_Left = parser.ParseRange(first, split - 1);
}

c_WzDbValue& BooleanNode::Compute()
{
  const c_WzDbValue& left = m_Left->Evaluate();
  bool leftNull = left.IsNull();
  if (m_Operator == e_IsNull || m_Operator == e_IsNotNull)
  {
    m_Value.SetInt64(leftNull == (m_Operator == e_IsNull) ? 1 : 0);
    return m_Value;
  }
  const c_WzDbValue& right = m_Right->Evaluate();
  bool rightNull = right.IsNull();
  bool result;
  switch (m_Operator)
  {
  case e_Like:
  case e_NotLike:
    // A null text matches no pattern and fails no pattern: like every
    // comparison with null, both tests give 0.
    result = !leftNull && !rightNull && Like(left, right) == (m_Operator == e_Like);
    break;
  case e_Intersect: result = Intersect(left, right); break;
  case e_Is:
  case e_IsNot:
    if (leftNull || rightNull)
      result = (leftNull && rightNull) == (m_Operator == e_Is);
    else
      result = Compare(left, right);
    break;
  default: result = !leftNull && !rightNull && Compare(left, right); break;
  }
  m_Value.SetInt64(result ? 1 : 0);
  return m_Value;
}

bool BooleanNode::Compare(const c_WzDbValue& left, const c_WzDbValue& right)
{
  const c_WzDbValue::e_WzDbValueType lt = left.GetValueType();
  const c_WzDbValue::e_WzDbValueType rt = right.GetValueType();
  if (lt == c_WzDbValue::e_Int64 && rt == c_WzDbValue::e_Int64)
    return HoldsNumbers<std::int64_t>(left.GetInt64(), right.GetInt64(), m_Operator);
  if ((lt == c_WzDbValue::e_Int64 || lt == c_WzDbValue::e_Double) &&
      (rt == c_WzDbValue::e_Int64 || rt == c_WzDbValue::e_Double))
    return HoldsNumbers<double>(NumberOf(left), NumberOf(right), m_Operator);
  if (lt == c_WzDbValue::e_DateTime || rt == c_WzDbValue::e_DateTime)
    return Holds(CompareDateTimes(left, right), m_Operator);
  if (!IsString(left) || !IsString(right))
    Refuse(std::string("cannot compare ") + TypeWords(left) + " with " + TypeWords(right));
  if (!m_Scratch)
    m_Scratch.reset(new s_Scratch);
  if (lt == c_WzDbValue::e_StringU8)
  {
    std::string_view r = TextU8(right);
    if (rt == c_WzDbValue::e_StringU16)
    {
      std::wstring_view w = TextU16(right);
      m_Scratch->text.clear();
      WzAppendWideAsUtf8(m_Scratch->text, w.data(), w.size());
      r = m_Scratch->text;
    }
    return Holds(CompareUnits(TextU8(left), r), m_Operator);
  }
  std::wstring_view r = TextU16(right);
  if (rt == c_WzDbValue::e_StringU8)
  {
    std::string_view u = TextU8(right);
    m_Scratch->wide.clear();
    WzAppendUtf8AsWide(m_Scratch->wide, u.data(), u.size());
    r = m_Scratch->wide;
  }
  return Holds(CompareUnits(TextU16(left), r), m_Operator);
}

// Two date-times, or a date-time and a text that reads as one (read again
// only when it changed); anything else cannot be compared with a date-time.
int BooleanNode::CompareDateTimes(const c_WzDbValue& left, const c_WzDbValue& right)
{
  s_DateTimeKey keys[2];
  const c_WzDbValue* sides[2] = {&left, &right};
  for (int i = 0; i < 2; ++i)
  {
    const c_WzDbValue& v = *sides[i];
    if (v.GetValueType() == c_WzDbValue::e_DateTime)
    {
      if (!DateTimeKeyOf(v.GetDateTime(), keys[i]))
        Refuse("a date-time that holds neither a date nor a time cannot be compared");
      continue;
    }
    if (!IsString(v))
      Refuse(std::string("cannot compare ") + TypeWords(left) + " with " + TypeWords(right));
    if (!m_Scratch)
      m_Scratch.reset(new s_Scratch);
    s_Scratch& s = *m_Scratch;
    std::string_view text;
    if (v.GetValueType() == c_WzDbValue::e_StringU8)
      text = TextU8(v);
    else
    {
      std::wstring_view w = TextU16(v);
      s.text.clear();
      WzAppendWideAsUtf8(s.text, w.data(), w.size());
      text = s.text;
    }
    if (!s.dateRead || text != s.dateSource)
    {
      s.dateSource.assign(text.data(), text.size());
      s.dateValid = ReadDateTimeText(s.dateSource, s.dateKey);
      s.dateRead = true;
    }
    if (!s.dateValid)
      Refuse("cannot compare a date-time with the text " + Quoted(s.dateSource) +
             ", which is no date or time (2000-01-31, 31.01.2000, 10:30:15)");
    keys[i] = s.dateKey;
  }
  int order = 0;
  if (!OrderDateTimes(keys[0], keys[1], order))
    Refuse("cannot compare a date with a bare time of day");
  return order;
}

// Both sides must be strings (nulls never get here); they are matched as
// code points, the pattern read again only when it changed.
bool BooleanNode::Like(const c_WzDbValue& left, const c_WzDbValue& right)
{
  if (!IsString(left) || !IsString(right))
    Refuse(std::string("like needs text on both sides, not ") +
           TypeWords(IsString(left) ? right : left));
  if (!m_Scratch)
    m_Scratch.reset(new s_Scratch);
  s_Scratch& s = *m_Scratch;
  std::string_view pattern;
  if (right.GetValueType() == c_WzDbValue::e_StringU8)
    pattern = TextU8(right);
  else
  {
    std::wstring_view w = TextU16(right);
    s.text.clear();
    WzAppendWideAsUtf8(s.text, w.data(), w.size());
    pattern = s.text;
  }
  if (!s.patternSet || pattern != s.patternSource)
  {
    s.patternSource.assign(pattern.data(), pattern.size());
    s.pattern.Compile(pattern);
    s.patternSet = true;
  }
  // The text as code points: UTF-8 read (ill-formed bytes as U+FFFD), wide
  // text through UTF-8 so that both forms read the same.
  if (left.GetValueType() == c_WzDbValue::e_StringU8)
    return s.pattern.Match(TextU8(left), s.wide);
  std::wstring_view w = TextU16(left);
  s.text.clear();
  WzAppendWideAsUtf8(s.text, w.data(), w.size());
  return s.pattern.Match(s.text, s.wide);
}

// Each side is a geometry value or WKT text (parsed again only when the text
// changed); any other side, or text that is no geometry, is refused.
bool BooleanNode::Intersect(const c_WzDbValue& left, const c_WzDbValue& right)
{
  const c_WzDbGeometry* shapes[2];
  const c_WzDbValue* sides[2] = {&left, &right};
  for (int i = 0; i < 2; ++i)
  {
    const c_WzDbValue& v = *sides[i];
    if (v.GetValueType() == c_WzDbValue::e_Geometry)
    {
      shapes[i] = &v.GetGeometry();
      continue;
    }
    if (!IsString(v))
      Refuse(std::string("intersect needs geometries or WKT texts, not ") + TypeWords(v));
    if (!m_Scratch)
      m_Scratch.reset(new s_Scratch);
    s_Scratch::s_Shape& shape = m_Scratch->shapes[i];
    std::string_view wkt;
    if (v.GetValueType() == c_WzDbValue::e_StringU8)
      wkt = TextU8(v);
    else
    {
      std::wstring_view w = TextU16(v);
      m_Scratch->text.clear();
      WzAppendWideAsUtf8(m_Scratch->text, w.data(), w.size());
      wkt = m_Scratch->text;
    }
    if (!shape.parsed || wkt != shape.wkt)
    {
      shape.wkt.assign(wkt.data(), wkt.size());
      shape.parsed = shape.geometry.ParseFromWkt(shape.wkt.c_str());
    }
    if (!shape.parsed)
      Refuse("intersect cannot read the text " + Quoted(shape.wkt) + " as a geometry (WKT)");
    shapes[i] = &shape.geometry;
  }
  return shapes[0]->Intersect(*shapes[1]);
}
}  // namespace ExprEval
