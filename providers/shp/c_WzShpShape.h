// c_WzShpShape: conversion between shapelib's shape objects and FGF, with the
// polygon grouping by ring orientation on reading and the ring orientation
// rules on writing.
#pragma once

#include <shapefil.h>

#include <string>
#include <vector>

class c_Fgf;

class c_WzShpShape
{
public:
  // A shape ready to be handed to shapelib: coordinate arrays, part starts
  // and the shape type. A null shape has type 0 and no vertices.
  struct s_Shape
  {
    int m_Type = SHPT_NULL;
    std::vector<int> m_PartStart;
    std::vector<double> m_X, m_Y, m_Z, m_M;
    bool m_HasZ = false;
    bool m_HasM = false;

    void Clear();
    int GetVertexCount() const { return static_cast<int>(m_X.size()); }
    // A new shapelib object of the shape (the caller destroys it), or null
    // when shapelib cannot make one.
    SHPObject* CreateObject() const;
  };

  c_WzShpShape() = delete;

  // Writes the FGF form of a shape into `out`: null for a null shape; XY,
  // XYM for the M types, XYZ for the Z types or XYZM when the record holds a
  // measure that is not "no data"; a multipatch as a multipolygon Z of its
  // triangles and rings; empty for unknown types.
  static void ToFgf(const SHPObject* shape, c_Fgf& out);

  // The shape for FGF bytes from outside, walked with c_FgfReadParts (no
  // read past `length`). Null and empty geometries give a null shape. False,
  // with a message in `error` and `out` null, for bytes that are not
  // well-formed FGF and for kinds a shapefile cannot hold (collections,
  // curves).
  static bool FromFgf(const char* fgf, int length, s_Shape& out, std::string& error);

  // Makes `shape` storable in a file of shape type `fileType`: a point
  // becomes a one-point multipoint in a multipoint file and a one-point
  // multipoint a point in a point file; ordinates the file has no room for
  // are dropped and missing ones are 0. False, with a message, when the
  // kinds do not match.
  static bool FitToFileType(s_Shape& shape, int fileType, std::string& error);

  // Twice the signed area of a ring by the shoelace sum; greater than 0 for
  // a counter-clockwise ring.
  static double RingOrientationSum(const double* x, const double* y, int n);

};
