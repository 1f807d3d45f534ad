// Type mappings between DBF fields, shape types and the value model.
#include "c_WzShpUtil.h"

#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbProperty.h>

#include <gtest/gtest.h>

#include "shp_test_util.h"

namespace
{
using U = c_WzShpUtil;

// The value type depends on width and decimals as well as on the kind.
TEST(c_WzShpUtil, GetWzDbValueTypeMapsEveryFieldKind)
{
  struct
  {
    U::t_DbfFieldType type;
    int width, decimals;
    c_WzDbValue::e_WzDbValueType expected;
  } cases[] = {
      {U::e_DbfString, 80, 0, c_WzDbValue::e_StringU8},
      {U::e_DbfInteger, 9, 0, c_WzDbValue::e_Int64},
      {U::e_DbfDouble, 10, 0, c_WzDbValue::e_Int64},   // "N" 10 without decimals
      {U::e_DbfDouble, 20, 0, c_WzDbValue::e_Int64},
      {U::e_DbfDouble, 24, 0, c_WzDbValue::e_Double},  // wider than 20
      {U::e_DbfDouble, 12, 3, c_WzDbValue::e_Double},
      {U::e_DbfLogical, 1, 0, c_WzDbValue::e_Int64},
      {U::e_DbfDate, 8, 0, c_WzDbValue::e_DateTime},
      {U::e_DbfInvalid, 8, 0, c_WzDbValue::e_Null},
  };
  // The failure message prints the case as "type width.decimals".
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, U::GetWzDbValueType(c.type, c.width, c.decimals))
        << c.type << " " << c.width << "." << c.decimals;
}

TEST(c_WzShpUtil, GetDbfFieldDataTypeGivesTheFieldOfAValueType)
{
  struct
  {
    c_WzDbValue::e_WzDbValueType type;
    bool mapped;
    U::t_DbfFieldType kind;
    int width, decimals;
  } cases[] = {
      {c_WzDbValue::e_DateTime, true, U::e_DbfDate, 8, 0},
      {c_WzDbValue::e_Double, true, U::e_DbfDouble, 24, 15},
      {c_WzDbValue::e_Int64, true, U::e_DbfInteger, 20, 0},
      {c_WzDbValue::e_StringU8, true, U::e_DbfString, 255, 0},
      {c_WzDbValue::e_StringU16, true, U::e_DbfString, 255, 0},
      {c_WzDbValue::e_Blob, false, U::e_DbfInvalid, 0, 0},
      {c_WzDbValue::e_Geometry, false, U::e_DbfInvalid, 0, 0},
  };
  for (const auto& c : cases)
  {
    // The outputs start as sentinels, so each check shows what the function itself wrote.
    U::t_DbfFieldType kind = U::e_DbfInvalid;
    int width = -1, decimals = -1;
    // For unmapped types the call returns false and must still set width and decimals to 0.
    EXPECT_EQ(c.mapped, U::GetDbfFieldDataType(c.type, kind, width, decimals)) << c.type;
    EXPECT_EQ(c.width, width) << c.type;
    EXPECT_EQ(c.decimals, decimals) << c.type;
    // The kind is checked only for mapped types, since it carries no meaning when the call fails.
    if (c.mapped)
    {
      EXPECT_EQ(c.kind, kind) << c.type;
    }
  }

  // A string column takes its length as width, 255 when it has none.
  U::t_DbfFieldType kind;
  int width, decimals;
  // The property overload uses the string length as width, falls back to 255 when the length is 0,
  // and ignores length for Int64, which always gets width 20.
  c_WzDbProperty name("NAME", c_WzDbValue::e_StringU8, 40, 0);
  ASSERT_TRUE(U::GetDbfFieldDataType(&name, kind, width, decimals));
  EXPECT_EQ(40, width);
  name.SetLength(0);
  ASSERT_TRUE(U::GetDbfFieldDataType(&name, kind, width, decimals));
  EXPECT_EQ(255, width);
  c_WzDbProperty count("COUNT", c_WzDbValue::e_Int64, 5, 0);
  ASSERT_TRUE(U::GetDbfFieldDataType(&count, kind, width, decimals));
  EXPECT_EQ(20, width);
}

TEST(c_WzShpUtil, GetShpGeomTypeFollowsKindsAndOrdinates)
{
  struct
  {
    // `kinds` combines values 1, 2, 4 and 8; a combination that includes 1 gives a point type, 2
    // with 4 gives a polyline, and 8 alone gives a null shape.
    int kinds;
    bool z, m;
    U::e_ShpType expected;
  } cases[] = {
      {0, false, false, U::e_ShpPoint},
      {1, false, false, U::e_ShpPoint},
      {1, true, false, U::e_ShpPointZ},
      {1, false, true, U::e_ShpPointM},
      {7, true, true, U::e_ShpPointZ},
      {2, false, false, U::e_ShpPolyline},
      {6, false, false, U::e_ShpPolyline},  // lines and polygons: a polyline file
      {2, false, true, U::e_ShpPolylineM},
      {4, false, false, U::e_ShpPolygon},
      {4, true, false, U::e_ShpPolygonZ},
      {4, false, true, U::e_ShpPolygonM},
      {8, false, false, U::e_ShpNull},
  };
  for (const auto& c : cases)
  {
    c_WzDbProperty geom("GEOMETRY", c_WzDbValue::e_Geometry, 0, 0);
    geom.SetAllowedSpecificGeomTypes(c.kinds);
    geom.SetIsZ(c.z);
    geom.SetIsM(c.m);
    EXPECT_EQ(c.expected, U::GetShpGeomType(&geom)) << c.kinds << " " << c.z << c.m;
  }
  // A null property gives e_ShpNull rather than failing.
  EXPECT_EQ(U::e_ShpNull, U::GetShpGeomType(nullptr));
}

TEST(c_WzShpUtil, AddDbfFieldsToWzClassDerivesNamesTheClassHas)
{
  shptest::c_TempDir dir;
  DBFHandle dbf = DBFCreate(dir.File("t.dbf").c_str());
  ASSERT_NE(nullptr, dbf);
  DBFAddField(dbf, "NAME", FTString, 20, 0);
  DBFAddField(dbf, "GEOMETRY", FTString, 20, 0);
  DBFAddField(dbf, "VALUE", FTDouble, 12, 3);
  DBFAddField(dbf, "name", FTString, 20, 0);
  c_WzDbClassDefinition def;
  // GEOMETRY already exists, so a DBF field of that name must take a new name.
  def.AddPropDefintion(new c_WzDbProperty("GEOMETRY", c_WzDbValue::e_Geometry, 0, 0), false);
  // Returns the number of fields added (4), each appended after the existing property.
  EXPECT_EQ(4, U::AddDbfFieldsToWzClass(dbf, &def));
  ASSERT_EQ(5, def.GetProperties()->GetCount());
  // The clashing names get "_2"; "name" clashes with "NAME", so names are compared without regard
  // to case.
  const char* names[] = {"GEOMETRY", "NAME", "GEOMETRY_2", "VALUE", "name_2"};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(names[i], def.GetProperties()->Get(i)->GetPropNameU8());
  EXPECT_EQ(c_WzDbValue::e_StringU8, def.GetProperties()->Get(1)->GetValueType());
  // A text field comes in as nullable.
  EXPECT_TRUE(def.GetProperties()->Get(1)->IsNullable());
  EXPECT_EQ(c_WzDbValue::e_Double, def.GetProperties()->Get(3)->GetValueType());
  DBFClose(dbf);
}

// A number field's digits travel with its description, so a set made from it
// (a copy) has room for as many integer digits and decimals, and never less
// than a new double field; texts keep no width.
TEST(c_WzShpUtil, NumberFieldsKeepRoomForTheirDigits)
{
  shptest::c_TempDir dir;
  DBFHandle dbf = DBFCreate(dir.File("t.dbf").c_str());
  ASSERT_NE(nullptr, dbf);
  DBFAddField(dbf, "SMALL", FTDouble, 13, 3);
  DBFAddField(dbf, "FINE", FTDouble, 19, 17);
  DBFAddField(dbf, "HUGE", FTDouble, 40, 10);
  DBFAddField(dbf, "TEXT", FTString, 20, 0);
  c_WzDbClassDefinition def;
  EXPECT_EQ(4, U::AddDbfFieldsToWzClass(dbf, &def));
  DBFClose(dbf);
  struct
  {
    int width, decimals;
  } expected[] = {{25, 15}, {26, 17}, {45, 15}, {0, 0}};
  for (int i = 0; i < 4; ++i)
  {
    const c_WzDbProperty* prop = def.GetProperties()->Get(i);
    EXPECT_EQ(expected[i].width, prop->GetLength()) << prop->GetPropNameU8();
    EXPECT_EQ(expected[i].decimals, prop->GetDecimals()) << prop->GetPropNameU8();
    U::t_DbfFieldType type;
    int width = 0, decimals = 0;
    ASSERT_TRUE(U::GetDbfFieldDataType(prop, type, width, decimals));
    // TEXT is skipped because a length of 0 maps back to the default width 255, not 0.
    if (i < 3)
    {
      EXPECT_EQ(expected[i].width, width);
      EXPECT_EQ(expected[i].decimals, decimals);
    }
  }
}
}  // namespace
