// Type mappings between DBF fields, shape types and the value model.
#include "c_WzShpUtil.h"

#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbProperty.h>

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
      width = 22;
      decimals = 4;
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
    if (valueType == c_WzDbValue::e_Null || def->FindProperty(name))
      continue;
    auto* prop = new c_WzDbProperty(name, valueType, 0, 0);
    prop->SetIsNullable(true);
    prop->SetIsPrimaryKey(false);
    def->AddPropDefintion(prop, false);
    ++added;
  }
  return added;
}
