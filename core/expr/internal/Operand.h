// How operators and functions read their operands: numbers (e_Int64 kept
// exact, e_Double), truth values and the bytes or units of strings.
#pragma once

#include <wzdb/expr/Exception.h>
#include <wzdb/schema/c_WzDbValue.h>

#include <cstdint>
#include <string_view>

namespace ExprEval
{
// How a value's type is named in messages: "null", "text", "a number" ...
const char* TypeWords(const c_WzDbValue& v);
// Raises InvalidValueTypeException "<needed> is needed, not <type>".
[[noreturn]] void ThrowWrongType(const char* needed, const c_WzDbValue& v);

// A numeric operand; anything else raises InvalidValueTypeException.
struct s_Number
{
  bool isInt;
  std::int64_t i;
  double d;

  explicit s_Number(const c_WzDbValue& v)
  {
    switch (v.GetValueType())
    {
    case c_WzDbValue::e_Int64:
      isInt = true;
      i = v.GetInt64();
      d = static_cast<double>(i);
      break;
    case c_WzDbValue::e_Double:
      isInt = false;
      i = 0;
      d = v.GetDouble();
      break;
    default:
      ThrowWrongType("a number", v);
    }
  }
};

// The value as a double when it is a number, else InvalidValueTypeException.
inline double NumberOf(const c_WzDbValue& v)
{
  return s_Number(v).d;
}

// Truth: null is false, numbers are true unless 0 (NaN is true); anything
// else raises InvalidValueTypeException.
inline bool TruthOf(const c_WzDbValue& v)
{
  switch (v.GetValueType())
  {
  case c_WzDbValue::e_Null: return false;
  case c_WzDbValue::e_Int64: return v.GetInt64() != 0;
  case c_WzDbValue::e_Double: return !(v.GetDouble() == 0.0);
  default: ThrowWrongType("a truth value (a number, or null)", v);
  }
}

// Two's-complement arithmetic on 64 bits, computed unsigned.
inline std::int64_t WrapAdd(std::int64_t a, std::int64_t b)
{
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
inline std::int64_t WrapSubtract(std::int64_t a, std::int64_t b)
{
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
inline std::int64_t WrapMultiply(std::int64_t a, std::int64_t b)
{
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}
inline std::int64_t WrapNegate(std::int64_t a)
{
  return static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(a));
}

// The UTF-8 bytes of an e_StringU8 value (without the terminator).
inline std::string_view TextU8(const c_WzDbValue& v)
{
  int size = v.GetByteSize();
  const char* p = v.GetStringU8();
  if (size <= 1 || !p)
    return std::string_view();
  return std::string_view(p, static_cast<size_t>(size) - 1);
}

// The wide units of an e_StringU16 value (without the terminator).
inline std::wstring_view TextU16(const c_WzDbValue& v)
{
  int size = v.GetByteSize();
  const wchar_t* p = v.GetStringU16();
  size_t units = size > 0 ? static_cast<size_t>(size) / sizeof(wchar_t) : 0;
  if (units <= 1 || !p)
    return std::wstring_view();
  return std::wstring_view(p, units - 1);
}
}  // namespace ExprEval
