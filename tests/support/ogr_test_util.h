// Opening files with GDAL's OGR for the tests that compare against it.
#pragma once

#include <gdal.h>

#include <string>

namespace wztest
{
// Opens a shapefile (or DBF) with OGR, read-only; `rawText` switches the
// recoding of DBF texts off so that OGR hands out the stored bytes.
inline GDALDatasetH OgrOpen(const std::string& path, bool rawText)
{
  static const bool registered = [] {
    GDALAllRegister();
    return true;
  }();
  (void)registered;
  const char* drivers[] = {"ESRI Shapefile", nullptr};
  const char* rawOptions[] = {"ENCODING=", nullptr};
  return GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers,
                    rawText ? rawOptions : nullptr, nullptr);
}
}  // namespace wztest
