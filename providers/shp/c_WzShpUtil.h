// c_WzShpUtil: the type mappings between DBF fields, shape types and the
// value model of the library.
#pragma once

#include <wzdb/schema/c_WzDbValue.h>

#include <shapefil.h>

class c_WzDbClassDefinition;
class c_WzDbProperty;

// Static members only.
class c_WzShpUtil
{
public:
  c_WzShpUtil() = delete;

  // The DBF field kinds, as shapelib's field query reports them.
  enum t_DbfFieldType : int
  {
    e_DbfString = 0,   // "C"
    e_DbfInteger = 1,  // "N" without decimals
    e_DbfDouble = 2,   // "N" or "F" with decimals
    e_DbfLogical = 3,  // "L"
    e_DbfDate = 4,     // "D"
    e_DbfInvalid = 5
  };

  // The shape type codes of the shapefile format.
  enum e_ShpType : int
  {
    e_ShpNull = 0,
    e_ShpPoint = 1,
    e_ShpPolyline = 3,
    e_ShpPolygon = 5,
    e_ShpMultiPoint = 8,
    e_ShpPointZ = 11,
    e_ShpPolylineZ = 13,
    e_ShpPolygonZ = 15,
    e_ShpMultiPointZ = 18,
    e_ShpPointM = 21,
    e_ShpPolylineM = 23,
    e_ShpPolygonM = 25,
    e_ShpMultiPointM = 28,
    e_ShpMultiPatch = 31
  };

  // The value type a DBF field is read as; e_Null for fields that are not
  // read (invalid kinds).
  static c_WzDbValue::e_WzDbValueType GetWzDbValueType(t_DbfFieldType type, int width,
                                                       int decimals);
  // The DBF field that stores a value type (false for types without one);
  // width and decimals start at 0.
  static bool GetDbfFieldDataType(c_WzDbValue::e_WzDbValueType valueType, t_DbfFieldType& type,
                                  int& width, int& decimals);
  // The same for a column: strings take the column's length as width (255
  // when below 1); doubles take the column's length and decimals (its
  // scale) as width and decimals when both are given (length 3 to 255,
  // decimals 1 to length - 2), else width 24 with 15 decimals.
  static bool GetDbfFieldDataType(const c_WzDbProperty* prop, t_DbfFieldType& type, int& width,
                                  int& decimals);
  // The shape type for a geometry column: by its allowed kinds (points
  // first, then lines, then polygons) and its Z and M flags; 0 when the
  // column allows none of them. Multipoint types are never chosen.
  static e_ShpType GetShpGeomType(const c_WzDbProperty* prop);
  // The shape type table, in one place: the family of a shape type (point,
  // polyline, polygon or multipoint as their plain types, the multipatch
  // type for itself; 0 for null and unknown types); whether the type holds Z
  // (the Z types and the multipatch) and M (the Z and M types and the
  // multipatch); the type of a family with Z or M; the allowed geometry
  // kinds (c_WzDbProperty::e_Geom* mask) of a file of that type, 0 when any;
  // a readable name.
  static int GetShapeFamily(int shapeType);
  static bool IsShapeTypeZ(int shapeType);
  static bool IsShapeTypeM(int shapeType);
  static int MakeShapeType(int family, bool z, bool m);
  static int GetShapeGeomKinds(int shapeType);
  static const char* GetShapeTypeName(int shapeType);

  // Adds one column per DBF field that maps to a value type, in field order;
  // a field whose name the definition has already (ignoring letter case)
  // gets the first free name of NAME_2, NAME_3, ... Returns the number added.
  static int AddDbfFieldsToWzClass(DBFHandle dbf, c_WzDbClassDefinition* def);
};
