/*
 * Checks and names the protocol's column type codes: IsColumnTypeCode accepts the seven
 * enumerators and nothing else, and ColumnTypeName gives both text codes the one name "text" and
 * any other code "unknown".
 */
#include "ServerValue.h"

namespace WzServe
{
bool IsColumnTypeCode(int code)
{
  switch (code)
  {
  case e_TypeDateTime:
  case e_TypeDouble:
  case e_TypeInt64:
  case e_TypeTextU16:
  case e_TypeTextU8:
  case e_TypeBlob:
  case e_TypeGeometry:
    return true;
  default:
    return false;
  }
}

const char* ColumnTypeName(int code)
{
  switch (code)
  {
  case e_TypeDateTime:
    return "date-time";
  case e_TypeDouble:
    return "double";
  case e_TypeInt64:
    return "int64";
  case e_TypeTextU16:
  case e_TypeTextU8:
    return "text";
  case e_TypeBlob:
    return "blob";
  case e_TypeGeometry:
    return "geometry";
  default:
    return "unknown";
  }
}
}  // namespace WzServe
