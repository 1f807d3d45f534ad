// c_WzCsUtil: ESRI WKT to PROJ.4 and the sameness of two PROJ.4 texts on
// GDAL's spatial-reference API, quietly, and GDAL's envelope types reached
// through the library's header.
#include <wzdb/geometry/c_WzCsTransform.h>
#include <wzdb/geometry/c_WzCsUtil.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
// ESRI WKT for UTM zone 33 north on WGS 84. The first case expects it to convert to the
// hand-written "+proj=utm +zone=33" text.
const char* const kEsriUtm33 =
    "PROJCS[\"WGS_1984_UTM_Zone_33N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\","
    "SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],"
    "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
    "PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_Northing\",0.0],"
    "PARAMETER[\"Central_Meridian\",15.0],PARAMETER[\"Scale_Factor\",0.9996],"
    "PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]";
// ESRI WKT for plain geographic WGS 84 in degrees, expected to come back as a longlat PROJ.4 text.
const char* const kEsriWgs84 =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
    "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
const char* const kEsriBritishGrid =
    "PROJCS[\"British_National_Grid\",GEOGCS[\"GCS_OSGB_1936\",DATUM[\"D_OSGB_1936\","
    "SPHEROID[\"Airy_1830\",6377563.396,299.3249646]],PRIMEM[\"Greenwich\",0.0],"
    "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
    "PARAMETER[\"False_Easting\",400000.0],PARAMETER[\"False_Northing\",-100000.0],"
    "PARAMETER[\"Central_Meridian\",-2.0],PARAMETER[\"Scale_Factor\",0.9996012717],"
    "PARAMETER[\"Latitude_Of_Origin\",49.0],UNIT[\"Meter\",1.0]]";
}  // namespace

// The PROJ.4 text describes the same system as a hand-written one, and PROJ
// itself finds nothing to transform between them.
TEST(c_WzCsUtil, ConvertsEsriWktToProj4)
{
  struct Case
  {
    const char* wkt;
    // The expected PROJ.4 text. It is compared through IsSame rather than as a string, so term
    // order and extra terms such as +units=m or +no_defs do not matter.
    const char* proj4;
  } cases[] = {
      {kEsriUtm33, "+proj=utm +zone=33 +datum=WGS84 +units=m +no_defs"},
      {kEsriWgs84, "+proj=longlat +datum=WGS84 +no_defs"},
      {kEsriBritishGrid,
       "+proj=tmerc +lat_0=49 +lon_0=-2 +k=0.9996012717 +x_0=400000 +y_0=-100000 +ellps=airy "
       "+units=m +no_defs"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.proj4);
    std::string proj4;
    ASSERT_TRUE(c_WzCsUtil::ConvertSrid_EsriWkt_Proj4(c.wkt, proj4));
    EXPECT_TRUE(c_WzCsUtil::IsSame(proj4, c.proj4)) << proj4;
    c_WzCsTransform t;
    // Set answers false when the two systems need no transformation. A false here means PROJ reads
    // the converted text and the hand-written one as the same system.
    EXPECT_FALSE(t.Set(proj4.c_str(), c.proj4)) << proj4;
  }
}

TEST(c_WzCsUtil, ConversionFailureLeavesTheTextUnchangedAndWritesNothing)
{
  // Stderr is captured around the whole loop, so any message written during a failed conversion
  // fails the test.
  testing::internal::CaptureStderr();
  // A null pointer, an empty text, non-WKT text and WKT cut off part way must each be refused. The
  // cast gives the initializer list a single element type.
  for (const char* wkt : {static_cast<const char*>(nullptr), "", "nonsense", "PROJCS[\"x\","})
  {
    // The output is filled in first, so the check below shows that a failed conversion leaves it
    // untouched.
    std::string proj4 = "unchanged";
    EXPECT_FALSE(c_WzCsUtil::ConvertSrid_EsriWkt_Proj4(wkt, proj4)) << (wkt ? wkt : "(null)");
    EXPECT_EQ("unchanged", proj4);
  }
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

// PROJ.4 texts, authority codes and WKT become ESRI WKT that reads back as
// the same system; texts that are none of them, or codes that are not whole
// numbers, are refused without a word.
TEST(c_WzCsUtil, ConvertsDefinitionsToEsriWkt)
{
  struct Case
  {
    const char* definition;
    const char* proj4;
    // ESRI geographic texts start with GEOGCS and projected ones with PROJCS. A find result of 0
    // means the text begins with this head.
    const char* head;  // how the ESRI text starts
  } cases[] = {
      {"+proj=utm +zone=33 +datum=WGS84 +units=m +no_defs",
       "+proj=utm +zone=33 +datum=WGS84 +units=m +no_defs", "PROJCS["},
      {"EPSG:4326", "+proj=longlat +datum=WGS84 +no_defs", "GEOGCS[\"GCS_WGS_1984\""},
      {" epsg:3857", "+proj=merc +a=6378137 +b=6378137 +lat_ts=0 +lon_0=0 +x_0=0 +y_0=0 +k=1 "
                     "+units=m +nadgrids=@null +wktext +no_defs",
       "PROJCS[\"WGS_1984_Web_Mercator_Auxiliary_Sphere\""},
      {kEsriBritishGrid,
       "+proj=tmerc +lat_0=49 +lon_0=-2 +k=0.9996012717 +x_0=400000 +y_0=-100000 +ellps=airy "
       "+units=m +no_defs",
       "PROJCS[\"British_National_Grid\""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.definition);
    std::string esri;
    // Round trip: the definition goes to ESRI WKT and back to PROJ.4, and the result is compared
    // by meaning with the expected text.
    ASSERT_TRUE(c_WzCsUtil::ConvertSrid_Proj4_EsriWkt(c.definition, esri));
    EXPECT_EQ(0u, esri.find(c.head)) << esri;
    std::string back;
    ASSERT_TRUE(c_WzCsUtil::ConvertSrid_EsriWkt_Proj4(esri.c_str(), back));
    EXPECT_TRUE(c_WzCsUtil::IsSame(back, c.proj4)) << back;
  }
  testing::internal::CaptureStderr();
  // The refused texts include authority codes with no digits, trailing letters, a negative number
  // or one too large, an unknown projection and a file path. Each must answer false, leave the
  // output as it was and write nothing.
  for (const char* text : {static_cast<const char*>(nullptr), "", "  ", "nonsense", "EPSG:",
                           "EPSG:4326x", "EPSG:-4", "EPSG:99999999999", "+proj=nonsense",
                           "/etc/passwd"})
  {
    std::string esri = "unchanged";
    EXPECT_FALSE(c_WzCsUtil::ConvertSrid_Proj4_EsriWkt(text, esri)) << (text ? text : "(null)");
    EXPECT_EQ("unchanged", esri);
  }
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST(c_WzCsUtil, IsSame)
{
  struct Case
  {
    const char* a;
    const char* b;
    // As the cases show, the answer is true when either text is empty or unreadable, since no
    // transformation can be made from it.
    bool same;
  } cases[] = {
      {"", "+proj=utm +zone=33 +datum=WGS84", true},
      {"+proj=utm +zone=33 +datum=WGS84", "", true},
      // No transformation can be made from a text that cannot be read.
      {"garbage", "+proj=utm +zone=33 +datum=WGS84", true},
      {"+proj=utm +zone=33 +datum=WGS84", "+proj=nonesuch", true},
      {"+proj=latlong +datum=WGS84", "+proj=longlat +datum=WGS84 +no_defs", true},
      {"+proj=utm +zone=33 +datum=WGS84", "+proj=utm +zone=33 +datum=WGS84 +units=m +no_defs",
       true},
      {"+proj=utm +zone=33 +datum=WGS84", "+proj=utm +zone=34 +datum=WGS84", false},
      {"+proj=longlat +datum=WGS84", "+proj=utm +zone=33 +datum=WGS84", false},
      {"+proj=longlat +ellps=airy", "+proj=longlat +datum=WGS84", false},
  };
  testing::internal::CaptureStderr();
  for (const Case& c : cases)
    EXPECT_EQ(c.same, c_WzCsUtil::IsSame(c.a, c.b)) << c.a << " | " << c.b;
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST(c_WzCsUtil, ThreadsConvertAtTheSameTime)
{
  std::string expected;
  ASSERT_TRUE(c_WzCsUtil::ConvertSrid_EsriWkt_Proj4(kEsriUtm33, expected));
  // Each thread writes only its own counter, so no lock is needed. The counters are read only
  // after every thread has joined.
  int failures[3] = {0, 0, 0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i)
    threads.emplace_back([&, i] {
      for (int round = 0; round < 20; ++round)
      {
        std::string proj4;
        // A round fails if the conversion fails, if its text differs from the single-threaded
        // result, or if IsSame equates zone 33 with zone 34.
        if (!c_WzCsUtil::ConvertSrid_EsriWkt_Proj4(kEsriUtm33, proj4) || proj4 != expected ||
            c_WzCsUtil::IsSame(proj4, "+proj=utm +zone=34 +datum=WGS84"))
          ++failures[i];
      }
    });
  for (std::thread& th : threads)
    th.join();
  for (int f : failures)
    EXPECT_EQ(0, f);
}

// GDAL's envelope types come with the library's header.
TEST(c_WzCsUtil, EnvelopeTypesAreAvailable)
{
  OGREnvelope3D box;
  // A default-constructed envelope is not initialised until something is merged into it.
  EXPECT_FALSE(box.IsInit());
  OGREnvelope3D other;
  other.MinX = 1, other.MaxX = 2, other.MinY = 3, other.MaxY = 4, other.MinZ = 5, other.MaxZ = 6;
  box.Merge(other);
  EXPECT_TRUE(box.IsInit());
  EXPECT_TRUE(box.Contains(other));
  OGREnvelope flat;
  // Merging the single point (1.5, 3.5) gives a degenerate box. That box lies within box's X range
  // 1 to 2 and Y range 3 to 4, so the two intersect.
  flat.Merge(1.5, 3.5);
  EXPECT_TRUE(flat.Intersects(box));
}
