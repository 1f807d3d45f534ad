// Comparisons of the copy tests: what a shapefile copy keeps of its source
// (doubles of new number fields, the faces of a multipatch), and OGR's view
// of a copy.
#pragma once

#include <wzdb/geometry/c_Fgf.h>

#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>

#include "ogr_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace wztest
{
// The shape type in the header of a .shp file; -1 when it cannot be read.
inline int ShapeTypeOf(const std::string& shp)
{
  std::ifstream in(shp, std::ios::binary);
  char header[36];
  if (!in.read(header, sizeof(header)))
    return -1;
  int32_t type;
  std::memcpy(&type, header + 32, 4);
  return type;
}

// The positions of a Polygon or MultiPolygon's rings (each ring without a
// closing position), sorted; empty for other kinds or malformed bytes.
inline std::vector<std::vector<double>> RingPositions(const c_Fgf& fgf)
{
  std::vector<std::vector<double>> out;
  const char* p = fgf.GetFgf_data();
  const char* end = p + fgf.GetFgf_count();
  auto read32 = [&](int32_t& v) {
    if (end - p < 4)
      return false;
    std::memcpy(&v, p, 4);
    p += 4;
    return true;
  };
  int32_t type = 0, members = 1;
  if (!read32(type) || (type != 3 && type != 6))
    return {};
  if (type == 6 && !read32(members))
    return {};
  for (int32_t m = 0; m < members; ++m)
  {
    int32_t memberType = 3, dim = 0, rings = 0;
    if ((type == 6 && !read32(memberType)) || memberType != 3 || !read32(dim) || !read32(rings) ||
        dim < 0 || dim > 3)
      return {};
    const int ordinates = 2 + (dim == 1 || dim == 2 ? 1 : 0) + (dim == 3 ? 2 : 0);
    for (int32_t r = 0; r < rings; ++r)
    {
      int32_t n = 0;
      if (!read32(n) || n < 1 || end - p < 8LL * ordinates * n)
        return {};
      const size_t first = out.size();
      for (int32_t k = 0; k < n; ++k, p += 8 * ordinates)
      {
        std::vector<double> position(static_cast<size_t>(ordinates));
        std::memcpy(position.data(), p, 8u * ordinates);
        // A ring's closing position is left out; a ring stored open is
        // closed by the writer.
        if (k == n - 1 && n > 1 && position == out[first])
          continue;
        out.push_back(position);
      }
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A multipatch is stored as a polygon Z of its faces: the writer groups the
// faces into polygons and turns rings round as a polygon wants them, so the
// copy holds the same ring positions in another arrangement.
inline bool SameFaces(const c_Fgf& a, const c_Fgf& b)
{
  const std::vector<std::vector<double>> pa = RingPositions(a);
  return !pa.empty() && pa == RingPositions(b);
}

// OGR's feature count of a set (every field read as text); any message of
// OGR fails the test. -1 when OGR does not open it.
inline long OgrFeatureCount(const std::string& path)
{
  std::vector<std::string> messages;
  CPLPushErrorHandlerEx(
      [](CPLErr level, CPLErrorNum, const char* text) {
        if (level >= CE_Warning)
          static_cast<std::vector<std::string>*>(CPLGetErrorHandlerUserData())
              ->push_back(text ? text : "");
      },
      &messages);
  GDALDatasetH ds = OgrOpen(path, false);
  long count = -1;
  if (ds)
  {
    OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
    count = 0;
    while (OGRFeatureH f = OGR_L_GetNextFeature(layer))
    {
      for (int k = 0; k < OGR_F_GetFieldCount(f); ++k)
        OGR_F_GetFieldAsString(f, k);
      ++count;
      OGR_F_Destroy(f);
    }
    GDALClose(ds);
  }
  CPLPopErrorHandler();
  for (const std::string& m : messages)
    ADD_FAILURE() << "OGR on " << path << ": " << m;
  return count;
}
}  // namespace wztest
