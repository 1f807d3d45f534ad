// Names of value types for messages, and the wrong-type failure, kept out of
// the inline operand readers.
#include "internal/Operand.h"

namespace ExprEval
{
const char* TypeWords(const c_WzDbValue& v)
{
  switch (v.GetValueType())
  {
  case c_WzDbValue::e_Null: return "null";
  case c_WzDbValue::e_DateTime: return "a date-time";
  case c_WzDbValue::e_Double:
  case c_WzDbValue::e_Int64: return "a number";
  case c_WzDbValue::e_StringU16:
  case c_WzDbValue::e_StringU8: return "text";
  case c_WzDbValue::e_Blob: return "binary data";
  case c_WzDbValue::e_Geometry: return "a geometry";
  default: return "a value of unknown type";
  }
}

void ThrowWrongType(const char* needed, const c_WzDbValue& v)
{
  InvalidValueTypeException e;
  e.SetDescription(std::string(needed) + " is needed, not " + TypeWords(v));
  throw e;
}
}  // namespace ExprEval
