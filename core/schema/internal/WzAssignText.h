// Setting a text member from a C text that may be null.
#pragma once

#include <string>

namespace wzdb_schema
{
// `field` takes the text; a null text empties it.
inline void AssignOrClear(std::string& field, const char* text)
{
  if (text)
    field.assign(text);
  else
    field.clear();
}
}  // namespace wzdb_schema
