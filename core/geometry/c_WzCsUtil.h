// c_WzCsUtil: conversions between coordinate-system descriptions (ESRI WKT to
// PROJ.4 and back, sameness of two PROJ.4 texts). Also makes GDAL's envelope types
// OGREnvelope and OGREnvelope3D available to users of the library.
#pragma once

#include <wzdb/platform/WzExport.h>

#include <ogr_core.h>

#include <string>

// Static functions only; safe to call from several threads at once. They
// write no log: the spatial-reference library's messages are discarded.
class WZDB_API c_WzCsUtil
{
public:
  c_WzCsUtil() = delete;

  // The PROJ.4 text of a coordinate system given as ESRI WKT (as in a .prj
  // file). True when `proj4` received it; on failure `proj4` is unchanged.
  static bool ConvertSrid_EsriWkt_Proj4(const char* esriWkt, std::string& proj4);

  // The ESRI WKT (the form a .prj file holds) of a coordinate system given
  // as PROJ.4 text ("+proj=..."), as an authority code "EPSG:<number>" or as
  // WKT (ESRI's included). True when `esriWkt` received it; on failure it is
  // unchanged. Files and the network are never consulted.
  static bool ConvertSrid_Proj4_EsriWkt(const char* definition, std::string& esriWkt);

  // Whether two PROJ.4 texts describe the same coordinate system. True when
  // either is empty or cannot be read (no transformation can be made between
  // them then).
  static bool IsSame(const std::string& a, const std::string& b);
};
