// The JSON form of a class definition: the writer and reader behind
// c_WzDbClassDefinition::WriteAsJson and ReadFromJson. A friend of the schema
// classes, so that it can fill the fields that have no setters.
#pragma once

#include <string>

class c_WzDbClassDefinition;

class c_WzSchemaJson
{
public:
  // Replaces `out` with the compact document.
  static void Write(const c_WzDbClassDefinition& classDef, std::string& out);
  // Reads a document into the definition; false (nothing changed) for text
  // that is not one JSON object.
  static bool Read(c_WzDbClassDefinition& classDef, const char* text);
};
