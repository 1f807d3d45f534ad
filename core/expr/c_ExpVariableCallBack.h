// c_ExpVariableCallBack: the way an expression asks its host for the value
// of a name while parsing (a reader column, for instance).
#pragma once

#include <wzdb/platform/WzExport.h>

#include <string>

class c_WzDbValue;

namespace ExprEval
{
class WZDB_API c_ExpVariableCallBack
{
public:
  virtual ~c_ExpVariableCallBack() = default;
  // The storage that holds the value of `name` whenever the expression is
  // evaluated, or null when the name is unknown here. The storage must stay
  // valid as long as the expression that asked. May throw; the exception
  // leaves the parse unchanged.
  virtual c_WzDbValue* GetVariable(const std::string& name) = 0;
};
}  // namespace ExprEval
