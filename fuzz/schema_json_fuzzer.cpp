// Fuzzes the JSON form of class definitions: any byte string must read as
// true or false without undefined behaviour, and a definition that was read
// must write a document that reads back to the same document.
#include <wzdb/schema/c_WzDbClassDefinition.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string text(reinterpret_cast<const char*>(data), size);  // NUL-terminated copy

  c_WzDbClassDefinition def;
  if (!def.ReadFromJson(text.c_str()))
    return 0;

  std::string first;
  def.WriteAsJson(first);
  c_WzDbClassDefinition again;
  if (!again.ReadFromJson(first.c_str()))
    __builtin_trap();  // our own output must read
  std::string second;
  again.WriteAsJson(second);
  if (first != second)
    __builtin_trap();  // and read back to the same document

  std::unique_ptr<c_WzDbClassDefinition> copy(def.Copy());
  c_WzDbClassDefinition deep(def);
  std::string third, fourth;
  copy->WriteAsJson(third);
  deep.WriteAsJson(fourth);
  if (third != first || fourth != first)
    __builtin_trap();

  // Lookups and column lists over whatever names came in.
  c_wzdbPropVector columns;
  columns.Add(&def, def.GetGeometryColumn());
  std::string sql;
  columns.GetSqlColumnList(sql, "p");
  def.GetProperties()->GetSqlColumnList2(sql, "t");
  def.GetDefaultGeometry();
  def.ClearPrimaryKey(true);
  return 0;
}
