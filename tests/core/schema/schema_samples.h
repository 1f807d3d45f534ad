// A small class definition shared by the schema tests, and a fixture that
// holds it.
#pragma once

#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbProperty.h>

#include <gtest/gtest.h>

#include <memory>

namespace wztest
{
// "roads": ID (int64, primary key), NAME (string), GEOM (geometry, the
// default geometry) and STAMP (date-time, read-only), in that order.
inline std::unique_ptr<c_WzDbClassDefinition> MakeRoads()
{
  auto def = std::make_unique<c_WzDbClassDefinition>();
  def->SetName("roads");
  c_WzDbProperty* id = new c_WzDbProperty("ID", c_WzDbValue::e_Int64, 10, 0);
  id->SetIsPrimaryKey(true);
  def->AddPropDefintion(id, false);
  def->AddPropDefintion(new c_WzDbProperty("NAME", c_WzDbValue::e_StringU8, 40, 0), false);
  c_WzDbProperty* geom = new c_WzDbProperty("GEOM", c_WzDbValue::e_Geometry, 0, 0);
  def->AddPropDefintion(geom, false);
  def->SetDefaultGeometryPropertyName("GEOM");
  c_WzDbProperty* stamp = new c_WzDbProperty("STAMP", c_WzDbValue::e_DateTime, 0, 0);
  stamp->SetIsReadOnly(true);
  def->AddPropDefintion(stamp, false);
  return def;
}

// A fresh "roads" definition for each test, with its four columns at hand.
class c_RoadsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    def = MakeRoads();
    id = def->FindProperty("ID");
    name = def->FindProperty("NAME");
    geom = def->FindProperty("GEOM");
    stamp = def->FindProperty("STAMP");
  }

  std::unique_ptr<c_WzDbClassDefinition> def;
  const c_WzDbProperty* id = nullptr;
  const c_WzDbProperty* name = nullptr;
  const c_WzDbProperty* geom = nullptr;
  const c_WzDbProperty* stamp = nullptr;
};
}  // namespace wztest
