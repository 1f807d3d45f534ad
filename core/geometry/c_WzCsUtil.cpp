// c_WzCsUtil on GDAL's spatial-reference C API; every reference and exported
// text is released on every path.
#include "c_WzCsUtil.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <ogr_srs_api.h>

#include <cstdlib>
#include <memory>
#include <strings.h>

namespace
{
struct c_SrsRelease
{
  void operator()(void* srs) const { OSRRelease(static_cast<OGRSpatialReferenceH>(srs)); }
};
using SrsPtr = std::unique_ptr<void, c_SrsRelease>;

struct c_TextFree
{
  void operator()(char* text) const { VSIFree(text); }
};
using TextPtr = std::unique_ptr<char, c_TextFree>;

// Discards the messages of the spatial-reference library on this thread for
// the life of the object (the handler stack is per thread).
class c_QuietErrors
{
public:
  c_QuietErrors() { CPLPushErrorHandler(CPLQuietErrorHandler); }
  ~c_QuietErrors() { CPLPopErrorHandler(); }
  c_QuietErrors(const c_QuietErrors&) = delete;
  c_QuietErrors& operator=(const c_QuietErrors&) = delete;
};

SrsPtr FromProj4(const std::string& text)
{
  SrsPtr srs(OSRNewSpatialReference(nullptr));
  if (srs && OSRImportFromProj4(srs.get(), text.c_str()) != OGRERR_NONE)
    srs.reset();
  return srs;
}
}  // namespace

bool c_WzCsUtil::ConvertSrid_EsriWkt_Proj4(const char* esriWkt, std::string& proj4)
{
  if (!esriWkt || !*esriWkt)
    return false;
  c_QuietErrors quiet;
  SrsPtr srs(OSRNewSpatialReference(esriWkt));
  if (!srs)
    return false;
  // Names in ESRI's spelling are taken to the common ones; a text that needs
  // no change reports nothing useful, so the answer is not consulted.
  OSRMorphFromESRI(srs.get());
  char* raw = nullptr;
  OGRErr err = OSRExportToProj4(srs.get(), &raw);
  TextPtr text(raw);
  if (err != OGRERR_NONE || !text || !*text)
    return false;
  proj4 = text.get();
  return true;
}

bool c_WzCsUtil::ConvertSrid_Proj4_EsriWkt(const char* definition, std::string& esriWkt)
{
  if (!definition)
    return false;
  const char* text = definition;
  while (*text == ' ' || *text == '\t')
    ++text;
  if (!*text)
    return false;
  c_QuietErrors quiet;
  SrsPtr srs(OSRNewSpatialReference(nullptr));
  if (!srs)
    return false;
  OGRErr err;
  if (*text == '+')
    err = OSRImportFromProj4(srs.get(), text);
  else if (strncasecmp(text, "EPSG:", 5) == 0)
  {
    // The whole rest is the code: digits only.
    const char* digits = text + 5;
    char* end = nullptr;
    const long code = std::strtol(digits, &end, 10);
    if (end == digits || *end != '\0' || code <= 0 || code > 2147483647L)
      return false;
    err = OSRImportFromEPSG(srs.get(), static_cast<int>(code));
  }
  else
  {
    char* cursor = const_cast<char*>(text);
    err = OSRImportFromWkt(srs.get(), &cursor);
  }
  if (err != OGRERR_NONE || OSRMorphToESRI(srs.get()) != OGRERR_NONE)
    return false;
  char* raw = nullptr;
  err = OSRExportToWkt(srs.get(), &raw);
  TextPtr wkt(raw);
  if (err != OGRERR_NONE || !wkt || !*wkt)
    return false;
  esriWkt = wkt.get();
  return true;
}

bool c_WzCsUtil::IsSame(const std::string& a, const std::string& b)
{
  if (a.empty() || b.empty())
    return true;
  c_QuietErrors quiet;
  SrsPtr srsA = FromProj4(a);
  SrsPtr srsB = FromProj4(b);
  if (!srsA || !srsB)
    return true;
  return OSRIsSame(srsA.get(), srsB.get()) == 1;
}
