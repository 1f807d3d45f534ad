// A class definition whose first column is the default geometry, for tests
// and benchmarks that create tables.
#pragma once

#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbProperty.h>

#include <string>

namespace wztest
{
// The definition `name` with one column, GEOMETRY, which allows the geometry
// kinds `kinds` (c_WzDbProperty::e_Geom... bits) and is the default geometry.
// Callers add the other columns.
inline c_WzDbClassDefinition GeometryTable(const std::string& name, int kinds)
{
  c_WzDbClassDefinition def;
  def.SetName(name);
  auto* geom = new c_WzDbProperty("GEOMETRY", c_WzDbValue::e_Geometry, 0, 0);
  geom->SetAllowedSpecificGeomTypes(kinds);
  def.AddPropDefintion(geom, false);
  def.SetDefaultGeometryPropertyName("GEOMETRY");
  return def;
}
}  // namespace wztest
