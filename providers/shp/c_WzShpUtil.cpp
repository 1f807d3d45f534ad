// Type mappings between DBF fields, shape types and the value model.
#include "c_WzShpUtil.h"

#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbProperty.h>

#include <algorithm>
#include <string>

namespace
{
// A new double field: wide enough for the 17 significant digits that bring a
// double back whole, as peers write them.
constexpr int kNewDoubleWidth = 24;
constexpr int kNewDoubleDecimals = 15;
}  // namespace

c_WzDbValue::e_WzDbValueType c_WzShpUtil::GetWzDbValueType(t_DbfFieldType type, int width,
                                                           int decimals)
{
  switch (type)
  {
    case e_DbfString:
      return c_WzDbValue::e_StringU8;
    case e_DbfDouble:
      if (decimals != 0 || width > 20)
        return c_WzDbValue::e_Double;
      return c_WzDbValue::e_Int64;
    case e_DbfInteger:
    case e_DbfLogical:
      return c_WzDbValue::e_Int64;
    case e_DbfDate:
      return c_WzDbValue::e_DateTime;
    default:
      return c_WzDbValue::e_Null;
  }
}

bool c_WzShpUtil::GetDbfFieldDataType(c_WzDbValue::e_WzDbValueType valueType,
                                      t_DbfFieldType& type, int& width, int& decimals)
{
  width = 0;
  decimals = 0;
  switch (valueType)
  {
    case c_WzDbValue::e_DateTime:
      type = e_DbfDate;
      width = 8;
      return true;
    case c_WzDbValue::e_Double:
      type = e_DbfDouble;
      width = kNewDoubleWidth;
      decimals = kNewDoubleDecimals;
      return true;
    case c_WzDbValue::e_Int64:
      type = e_DbfInteger;
      width = 20;
      return true;
    case c_WzDbValue::e_StringU16:
    case c_WzDbValue::e_StringU8:
      type = e_DbfString;
      width = 255;
      return true;
    default:
      return false;
  }
}

bool c_WzShpUtil::GetDbfFieldDataType(const c_WzDbProperty* prop, t_DbfFieldType& type,
                                      int& width, int& decimals)
{
  if (!prop)
  {
    width = 0;
    decimals = 0;
    return false;
  }
  if (!GetDbfFieldDataType(prop->GetValueType(), type, width, decimals))
    return false;
  if (type == e_DbfString)
    width = prop->GetLength() < 1 ? 255 : prop->GetLength();
  // A double column that gives its own width and scale (decimals) gets
  // exactly that field.
  if (type == e_DbfDouble && prop->GetLength() >= 3 && prop->GetLength() <= 255 &&
      prop->GetDecimals() >= 1 && prop->GetDecimals() <= prop->GetLength() - 2)
  {
    width = prop->GetLength();
    decimals = prop->GetDecimals();
  }
  return true;
}

c_WzShpUtil::e_ShpType c_WzShpUtil::GetShpGeomType(const c_WzDbProperty* prop)
{
  if (!prop)
    return e_ShpNull;
  const int kinds = prop->GetAllowedSpecificGeomTypes();
  const bool z = prop->IsZ();
  const bool m = prop->IsM();
  if (kinds == 0 || (kinds & c_WzDbProperty::e_GeomPoint))
    return z ? e_ShpPointZ : (m ? e_ShpPointM : e_ShpPoint);
  if (kinds & c_WzDbProperty::e_GeomCurve)
    return z ? e_ShpPolylineZ : (m ? e_ShpPolylineM : e_ShpPolyline);
  if (kinds & c_WzDbProperty::e_GeomSurface)
    return z ? e_ShpPolygonZ : (m ? e_ShpPolygonM : e_ShpPolygon);
  return e_ShpNull;
}

int c_WzShpUtil::GetShapeFamily(int shapeType)
{
  switch (shapeType)
  {
    case e_ShpPoint:
    case e_ShpPointZ:
    case e_ShpPointM:
      return e_ShpPoint;
    case e_ShpPolyline:
    case e_ShpPolylineZ:
    case e_ShpPolylineM:
      return e_ShpPolyline;
    case e_ShpPolygon:
    case e_ShpPolygonZ:
    case e_ShpPolygonM:
      return e_ShpPolygon;
    case e_ShpMultiPoint:
    case e_ShpMultiPointZ:
    case e_ShpMultiPointM:
      return e_ShpMultiPoint;
    case e_ShpMultiPatch:
      return e_ShpMultiPatch;
    default:
      return e_ShpNull;
  }
}

bool c_WzShpUtil::IsShapeTypeZ(int shapeType)
{
  return shapeType == e_ShpPointZ || shapeType == e_ShpPolylineZ || shapeType == e_ShpPolygonZ ||
         shapeType == e_ShpMultiPointZ || shapeType == e_ShpMultiPatch;
}

bool c_WzShpUtil::IsShapeTypeM(int shapeType)
{
  return IsShapeTypeZ(shapeType) || shapeType == e_ShpPointM || shapeType == e_ShpPolylineM ||
         shapeType == e_ShpPolygonM || shapeType == e_ShpMultiPointM;
}

int c_WzShpUtil::MakeShapeType(int family, bool z, bool m)
{
  // Z types follow their plain type by 10, M types by 20.
  if (family == e_ShpNull || family == e_ShpMultiPatch)
    return family;
  return family + (z ? 10 : (m ? 20 : 0));
}

int c_WzShpUtil::GetShapeGeomKinds(int shapeType)
{
  switch (GetShapeFamily(shapeType))
  {
    case e_ShpPoint:
    case e_ShpMultiPoint:
      return c_WzDbProperty::e_GeomPoint;
    case e_ShpPolyline:
      return c_WzDbProperty::e_GeomCurve;
    case e_ShpPolygon:
    case e_ShpMultiPatch:
      return c_WzDbProperty::e_GeomSurface;
    default:
      return 0;
  }
}

const char* c_WzShpUtil::GetShapeTypeName(int shapeType)
{
  switch (GetShapeFamily(shapeType))
  {
    case e_ShpPoint:
      return "point";
    case e_ShpPolyline:
      return "polyline";
    case e_ShpPolygon:
      return "polygon";
    case e_ShpMultiPoint:
      return "multipoint";
    case e_ShpMultiPatch:
      return "multipatch";
    default:
      return shapeType == e_ShpNull ? "null" : "unsupported";
  }
}

int c_WzShpUtil::AddDbfFieldsToWzClass(DBFHandle dbf, c_WzDbClassDefinition* def)
{
  if (!dbf || !def)
    return 0;
  int added = 0;
  const int count = DBFGetFieldCount(dbf);
  for (int i = 0; i < count; ++i)
  {
    char name[XBASE_FLDNAME_LEN_READ + 1] = {0};
    int width = 0;
    int decimals = 0;
    const DBFFieldType kind = DBFGetFieldInfo(dbf, i, name, &width, &decimals);
    const c_WzDbValue::e_WzDbValueType valueType =
        GetWzDbValueType(static_cast<t_DbfFieldType>(kind), width, decimals);
    if (valueType == c_WzDbValue::e_Null)
      continue;
    // A name the definition has already (an earlier field, the feature id,
    // the geometry column) is read under NAME_2, NAME_3, ...
    std::string unique = name;
    for (int k = 2; def->FindProperty(unique.c_str()); ++k)
      unique = std::string(name) + "_" + std::to_string(k);
    // A real field says how many digits it holds; a set made from this
    // definition (a copy) gets room for at least as many integer digits and
    // decimals, and never fewer than a new double field has (files often
    // hold more decimals than they declare). Text widths are left out, since
    // the same text may need more bytes in another code page.
    int keptWidth = 0, keptDecimals = 0;
    if (valueType == c_WzDbValue::e_Double && decimals > 0)
    {
      const int integerRoom =
          std::max(width - decimals - 1, kNewDoubleWidth - kNewDoubleDecimals - 1);
      keptDecimals = std::max(decimals, kNewDoubleDecimals);
      keptWidth = std::min(keptDecimals + integerRoom + 1, 255);
    }
    auto* prop = new c_WzDbProperty(unique.c_str(), valueType, keptWidth, keptDecimals);
    prop->SetIsNullable(true);
    prop->SetIsPrimaryKey(false);
    def->AddPropDefintion(prop, false);
    ++added;
  }
  return added;
}
