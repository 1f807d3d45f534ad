// The JSON form of class definitions: exact output, the read rules column by
// column, bad documents, and Copy().
#include <wzdb/schema/c_WzDbClassDefinition.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using T = c_WzDbValue;
using S = c_WzSrsDesc;

// A test subclass that reaches the protected stamp fields and the table record. Stamp sets all
// three stamps in one call, so a test can switch them between cases.
class c_StampedDefinition : public c_WzDbClassDefinition
{
public:
  void Stamp(long long dataTime, long long version, long long versionTime)
  {
    m_DataEpochTime = dataTime;
    m_Version = version;
    m_VersionEpochTime = versionTime;
  }
  // Stores a pointer that the copy tests expect Copy to drop and the copy constructor to keep.
  void Record(tvkapi::c_TvkTable* table) { m_TvkTable = table; }
};

// Starts from a non-empty string, so the exact comparisons in these tests pass only if WriteAsJson
// replaces the whole output rather than appending to it.
std::string Json(const c_WzDbClassDefinition& def)
{
  std::string s = "stale content";
  def.WriteAsJson(s);
  return s;
}

// The one column a document with that column object gives, or null when the
// column was dropped.
std::unique_ptr<c_WzDbClassDefinition> ReadColumn(const std::string& column)
{
  // Wraps the column in a table named t. The read must succeed even when the column is dropped, so
  // dropping a column does not fail the whole document. The caller owns the returned definition.
  std::unique_ptr<c_WzDbClassDefinition> def(new c_WzDbClassDefinition);
  std::string doc = "{\"name\":\"t\",\"columns\":[" + column + "]}";
  EXPECT_TRUE(def->ReadFromJson(doc.c_str())) << doc;
  return def;
}

// The exact text WriteAsJson gives for the definition built in JsonMemberOrder. Table members come
// in the order name, defgeom, data_etime, ver, ver_etime, cp, columns. Each column has name, vt,
// pk, ro and null, and a geometry column adds isz, ism, geomtypes and the srs members.
const char kRoadsJson[] =
    "{\"name\":\"roads\",\"defgeom\":\"geom\",\"data_etime\":100,\"ver\":2,\"ver_etime\":300,\"cp\":\"1252\","
    "\"columns\":["
    "{\"name\":\"ID\",\"vt\":\"int64\",\"pk\":true,\"ro\":false,\"null\":false},"
    "{\"name\":\"NAME\",\"vt\":\"string\",\"pk\":false,\"ro\":true,\"null\":true},"
    "{\"name\":\"geom\",\"vt\":\"geometry\",\"pk\":false,\"ro\":false,\"null\":true,\"isz\":true,\"ism\":false,"
    "\"geomtypes\":15,\"srs_id\":4326,\"srs_authid\":\"4326\",\"srs_authname\":\"EPSG\",\"srs_desc\":\"WGS 84\","
    "\"srs_proj4\":\"+proj=longlat +datum=WGS84\"}"
    "]}";
}  // namespace

TEST(c_WzDbClassDefinition, JsonOfAnEmptyDefinition)
{
  c_WzDbClassDefinition def;
  def.SetName("roads");
  // defgeom is written even when empty, while unset stamps and an empty code page leave no member
  // at all.
  EXPECT_EQ("{\"name\":\"roads\",\"defgeom\":\"\",\"columns\":[]}", Json(def));
}

TEST(c_WzDbClassDefinition, JsonMemberOrder)
{
  c_StampedDefinition def;
  def.SetName("roads");
  def.SetCodePage("1252");
  def.SetDefaultGeometryPropertyName("geom");
  def.Stamp(100, 2, 300);
  c_WzDbProperty* id = new c_WzDbProperty("ID", T::e_Int64, 10, 0);
  id->SetIsPrimaryKey(true);
  id->SetIsNullable(false);
  def.AddPropDefintion(id, false);
  // Built as e_StringU16 with length 40, yet written as "string" with no length member; the
  // read-back test shows it returns as e_StringU8.
  c_WzDbProperty* name = new c_WzDbProperty("NAME", T::e_StringU16, 40, 0);
  name->SetIsReadOnly(true);
  def.AddPropDefintion(name, false);
  // The descriptor's authority and description come in through JSON only.
  std::unique_ptr<c_WzDbClassDefinition> srsSource = ReadColumn(
      "{\"name\":\"g\",\"vt\":\"geometry\",\"srs_id\":4326,\"srs_authid\":\"4326\",\"srs_authname\":\"EPSG\","
      "\"srs_desc\":\"WGS 84\",\"srs_proj4\":\"+proj=longlat +datum=WGS84\"}");
  c_WzDbProperty* geom = new c_WzDbProperty;
  geom->SetPropName("geom");
  geom->SetValueType(T::e_Geometry);
  geom->SetIsZ(true);
  geom->SetSrsDesc(&srsSource->GetProperties()->Get(0)->GetSrsDesc());
  def.AddPropDefintion(geom, false);
  EXPECT_EQ(kRoadsJson, Json(def));

  // Stamps are written only when positive; ver_etime follows ver.
  def.Stamp(0, 0, 300);
  def.SetCodePage("");
  std::string json = Json(def);
  // A find result of 0 means the expected text is a prefix of the output, so the columns part need
  // not be repeated.
  EXPECT_EQ(0u, json.find("{\"name\":\"roads\",\"defgeom\":\"geom\",\"columns\":["));
  // A negative data time is omitted like zero. A positive version drags ver_etime along, written
  // as 0 here.
  def.Stamp(-5, 1, 0);
  json = Json(def);
  EXPECT_EQ(0u, json.find("{\"name\":\"roads\",\"defgeom\":\"geom\",\"ver\":1,\"ver_etime\":0,\"columns\":["));
}

TEST(c_WzDbClassDefinition, JsonReadsItsOwnOutput)
{
  c_WzDbClassDefinition def;
  ASSERT_TRUE(def.ReadFromJson(kRoadsJson));
  // A read followed by a write reproduces the document byte for byte, member order included.
  EXPECT_EQ(kRoadsJson, Json(def));
  EXPECT_EQ("roads", def.GetNameU8());
  EXPECT_EQ("1252", def.GetCodePage());
  // The default geometry name from the document resolves to the column of that name that was read.
  EXPECT_EQ(def.FindProperty("geom"), def.GetDefaultGeometry());
  ASSERT_EQ(1, def.GetIdentityProperties()->GetCount());
  EXPECT_EQ("ID", def.GetIdentityProperties()->Get(0)->GetPropNameU8());
  const c_WzDbProperty* geom = def.FindProperty("geom");
  EXPECT_TRUE(geom->IsZ());
  EXPECT_EQ(15, geom->GetAllowedSpecificGeomTypes());
  const S& srs = geom->GetSrsDesc();
  EXPECT_EQ(S::e_SridSet, srs.GetSridStatus());
  EXPECT_EQ(4326, srs.GetSrid());
  EXPECT_EQ("4326", srs.GetAuthId());
  EXPECT_EQ("EPSG", srs.GetAuthName());
  EXPECT_EQ("WGS 84", srs.GetDescription());
  EXPECT_STREQ("+proj=longlat +datum=WGS84", srs.GetProj4());
  EXPECT_EQ(T::e_StringU8, def.FindProperty("NAME")->GetValueType());
  EXPECT_TRUE(def.FindProperty("NAME")->IsReadOnly());
  EXPECT_FALSE(def.FindProperty("ID")->IsNullable());
}

TEST(c_WzDbClassDefinition, JsonEscaping)
{
  c_WzDbClassDefinition def;
  // The length 17 keeps every listed byte. The NUL is pushed afterwards and the name is set
  // through std::string, so the zero byte is not taken as the end.
  std::string name("q\"b\\c\b\t\n\f\r\x01\x1F\x7F/\xC3\xA9\xFF", 17);
  name.push_back('\0');
  name += "end";
  def.SetName(name);
  EXPECT_EQ(
      "{\"name\":\"q\\\"b\\\\c\\b\\t\\n\\f\\r\\u0001\\u001F\x7F/\xC3\xA9\xFF\\u0000end\",\"defgeom\":\"\","
      "\"columns\":[]}",
      Json(def));
  c_WzDbClassDefinition back;
  ASSERT_TRUE(back.ReadFromJson(Json(def).c_str()));
  EXPECT_EQ(name, back.GetNameU8());  // every byte comes back, the NUL included
}

// A column is kept only when vt is a string naming a known type exactly: case counts, "null" is
// refused, and an embedded NUL makes the name unknown. int32 and boolean read as e_Int64, and clob
// as e_StringU8. A missing or non-string name leaves the name empty, a duplicated member keeps its
// first value, and a non-object entry is dropped.
TEST(c_WzDbClassDefinition, JsonColumnRules)
{
  struct
  {
    const char* column;
    bool kept;
    T::e_WzDbValueType type;
    const char* name;
  } cases[] = {
      {"{\"name\":\"c\",\"vt\":\"int64\"}", true, T::e_Int64, "c"},
      {"{\"name\":\"c\"}", false, T::e_Null, ""},
      {"{\"name\":\"c\",\"vt\":\"text\"}", false, T::e_Null, ""},
      {"{\"name\":\"c\",\"vt\":\"Int64\"}", false, T::e_Null, ""},
      {"{\"name\":\"c\",\"vt\":\"null\"}", false, T::e_Null, ""},
      {"{\"name\":\"c\",\"vt\":5}", false, T::e_Null, ""},
      {"{\"name\":\"c\",\"vt\":\"int64\\u0000\"}", false, T::e_Null, ""},
      {"{\"name\":\"c\",\"vt\":\"clob\"}", true, T::e_StringU8, "c"},
      {"{\"name\":\"c\",\"vt\":\"stringu16\"}", true, T::e_StringU16, "c"},
      {"{\"vt\":\"int32\"}", true, T::e_Int64, ""},
      {"{\"name\":7,\"vt\":\"boolean\"}", true, T::e_Int64, ""},
      {"{\"name\":\"first\",\"name\":\"second\",\"vt\":\"blob\"}", true, T::e_Blob, "first"},
      {"5", false, T::e_Null, ""},
      {"[]", false, T::e_Null, ""},
      {"null", false, T::e_Null, ""},
  };
  for (const auto& c : cases)
  {
    std::unique_ptr<c_WzDbClassDefinition> def = ReadColumn(c.column);
    // ASSERT rather than EXPECT, so a wrong count stops before Get(0) is called on an empty list.
    ASSERT_EQ(c.kept ? 1 : 0, def->GetProperties()->GetCount()) << c.column;
    if (c.kept)
    {
      EXPECT_EQ(c.type, def->GetProperties()->Get(0)->GetValueType()) << c.column;
      EXPECT_EQ(c.name, def->GetProperties()->Get(0)->GetPropNameU8()) << c.column;
    }
  }

  // Dropped columns leave the others in order.
  std::unique_ptr<c_WzDbClassDefinition> def =
      ReadColumn("{\"name\":\"a\",\"vt\":\"int64\"},{\"name\":\"x\"},7,{\"name\":\"b\",\"vt\":\"double\"}");
  // Columns a, x, 7 and b leave a and b, so b moves up to index 1.
  ASSERT_EQ(2, def->GetProperties()->GetCount());
  EXPECT_EQ("b", def->GetProperties()->Get(1)->GetPropNameU8());
}

// Flags take only the literals true and false; any other value keeps the default. geomtypes must
// be an integer that fits in 32 bits: 4294967296 (2^32) and 2.0 fall back to 7. srs_id in signed
// 32-bit range gives e_SridSet. null, a string, a fraction or a value out of range gives
// e_SridNone, and absence leaves e_SridNotSet.
TEST(c_WzDbClassDefinition, JsonFlagsAndGeometryMembers)
{
  struct
  {
    const char* members;  // appended to a geometry column named g
    bool z, m, pk, ro, nullable;
    int kinds;
    S::e_SridStatus status;
    int srid;
  } cases[] = {
      {"", false, false, false, false, true, 7, S::e_SridNotSet, 0},
      {",\"isz\":true,\"ism\":true,\"pk\":true,\"ro\":true,\"null\":false", true, true, true, true, false, 7,
       S::e_SridNotSet, 0},
      {",\"isz\":1,\"ism\":\"true\",\"pk\":null,\"ro\":0,\"null\":\"no\"", false, false, false, false, true, 7,
       S::e_SridNotSet, 0},
      {",\"geomtypes\":3", false, false, false, false, true, 3, S::e_SridNotSet, 0},
      {",\"geomtypes\":0", false, false, false, false, true, 0, S::e_SridNotSet, 0},
      {",\"geomtypes\":-1", false, false, false, false, true, -1, S::e_SridNotSet, 0},
      {",\"geomtypes\":4294967296", false, false, false, false, true, 7, S::e_SridNotSet, 0},
      {",\"geomtypes\":2.0", false, false, false, false, true, 7, S::e_SridNotSet, 0},
      {",\"srs_id\":4326", false, false, false, false, true, 7, S::e_SridSet, 4326},
      {",\"srs_id\":-2147483648", false, false, false, false, true, 7, S::e_SridSet, -2147483647 - 1},
      {",\"srs_id\":0", false, false, false, false, true, 7, S::e_SridSet, 0},
      {",\"srs_id\":null", false, false, false, false, true, 7, S::e_SridNone, 0},
      {",\"srs_id\":\"4326\"", false, false, false, false, true, 7, S::e_SridNone, 0},
      {",\"srs_id\":4326.5", false, false, false, false, true, 7, S::e_SridNone, 0},
      {",\"srs_id\":2147483648", false, false, false, false, true, 7, S::e_SridNone, 0},
      {",\"srs_id\":18446744073709551616", false, false, false, false, true, 7, S::e_SridNone, 0},
  };
  for (const auto& c : cases)
  {
    // Each case's members are spliced in after vt, so they are read only because the column is a
    // geometry.
    std::string column = std::string("{\"name\":\"g\",\"vt\":\"geometry\"") + c.members + "}";
    std::unique_ptr<c_WzDbClassDefinition> def = ReadColumn(column);
    ASSERT_EQ(1, def->GetProperties()->GetCount()) << column;
    const c_WzDbProperty* p = def->GetProperties()->Get(0);
    EXPECT_EQ(c.z, p->IsZ()) << column;
    EXPECT_EQ(c.m, p->IsM()) << column;
    EXPECT_EQ(c.pk, p->IsPrimaryKey()) << column;
    // A true pk also adds the column to the identity list as it is read.
    EXPECT_EQ(c.pk ? 1 : 0, def->GetIdentityProperties()->GetCount()) << column;
    EXPECT_EQ(c.ro, p->IsReadOnly()) << column;
    EXPECT_EQ(c.nullable, p->IsNullable()) << column;
    EXPECT_EQ(c.kinds, p->GetAllowedSpecificGeomTypes()) << column;
    EXPECT_EQ(c.status, p->GetSrsDesc().GetSridStatus()) << column;
    EXPECT_EQ(c.srid, p->GetSrsDesc().GetSrid()) << column;
  }

  // A stated absence of an SRID is written back as 0.
  std::unique_ptr<c_WzDbClassDefinition> none = ReadColumn("{\"name\":\"g\",\"vt\":\"geometry\",\"srs_id\":null}");
  // e_SridNone is written as srs_id 0. The Copy test shows that 0 reads back as e_SridSet, so the
  // distinction does not survive a trip through JSON.
  EXPECT_NE(std::string::npos, Json(*none).find("\"geomtypes\":7,\"srs_id\":0}"));

  // Texts of the descriptor are taken only when they are strings.
  std::unique_ptr<c_WzDbClassDefinition> texts = ReadColumn(
      "{\"name\":\"g\",\"vt\":\"geometry\",\"srs_authid\":5,\"srs_authname\":\"EPSG\",\"srs_desc\":[],"
      "\"srs_proj4\":\"+proj=merc\"}");
  // Non-string texts leave the field empty; the string ones next to them are still taken.
  const S& srs = texts->GetProperties()->Get(0)->GetSrsDesc();
  EXPECT_EQ("", srs.GetAuthId());
  EXPECT_EQ("EPSG", srs.GetAuthName());
  EXPECT_EQ("", srs.GetDescription());
  EXPECT_STREQ("+proj=merc", srs.GetProj4());
}

TEST(c_WzDbClassDefinition, JsonGeometryMembersAreIgnoredForOtherTypes)
{
  std::unique_ptr<c_WzDbClassDefinition> def = ReadColumn(
      "{\"name\":\"n\",\"vt\":\"int64\",\"isz\":true,\"ism\":true,\"geomtypes\":1,\"srs_id\":4326,"
      "\"srs_proj4\":\"+proj=merc\",\"srs_authname\":\"EPSG\"}");
  const c_WzDbProperty* p = def->GetProperties()->Get(0);
  // isz, ism, geomtypes and the srs members on an int64 column leave every default in place,
  // geomtypes staying 7.
  EXPECT_FALSE(p->IsZ() || p->IsM());
  EXPECT_EQ(7, p->GetAllowedSpecificGeomTypes());
  EXPECT_EQ(S::e_SridNotSet, p->GetSrsDesc().GetSridStatus());
  EXPECT_FALSE(p->GetSrsDesc().IsProj4());
  EXPECT_EQ("", p->GetSrsDesc().GetAuthName());
  // and none is written for them
  EXPECT_EQ("{\"name\":\"t\",\"defgeom\":\"\",\"columns\":[{\"name\":\"n\",\"vt\":\"int64\",\"pk\":false,"
            "\"ro\":false,\"null\":true}]}",
            Json(*def));
}

TEST(c_WzDbClassDefinition, JsonTopLevelRules)
{
  struct
  {
    const char* doc;
    // Each case starts from name "old" and code page "1252". A missing or non-string name keeps
    // "old", but the code page comes out empty whenever cp is absent or not a string.
    const char* name;      // afterwards, starting from name "old", code page "1252", ver 0
    const char* codePage;
    const char* defgeom;
    const char* stamps;    // the stamp members written afterwards
  } cases[] = {
      {"{}", "old", "", "", ""},
      {"{\"name\":\"new\",\"cp\":\"LDID/87\"}", "new", "LDID/87", "", ""},
      {"{\"name\":5,\"cp\":5,\"defgeom\":5}", "old", "", "", ""},
      {"{\"name\":\"a\",\"name\":\"b\"}", "a", "", "", ""},
      {"{\"defgeom\":\"G\"}", "old", "", "G", ""},
      {"{\"ver\":3,\"ver_etime\":4,\"data_etime\":5}", "old", "", "", "\"data_etime\":5,\"ver\":3,\"ver_etime\":4,"},
      {"{\"ver\":-9223372036854775808}", "old", "", "", ""},  // read, but not positive: not written
      {"{\"ver\":9223372036854775807}", "old", "", "", "\"ver\":9223372036854775807,\"ver_etime\":0,"},
      {"{\"ver\":9223372036854775808}", "old", "", "", ""},   // beyond 64 bits: ignored
      {"{\"ver\":1.5,\"data_etime\":\"5\"}", "old", "", "", ""},
      {"{\"ver\":123456789012345678901234567890}", "old", "", "", ""},
      {"{\"name\":\"\xFF\xFE\"}", "\xFF\xFE", "", "", ""},  // bytes that are not UTF-8 pass
      {"{\"columns\":5}", "old", "", "", ""},
  };
  for (const auto& c : cases)
  {
    c_WzDbClassDefinition def;
    def.SetName("old");
    def.SetCodePage("1252");
    ASSERT_TRUE(def.ReadFromJson(c.doc)) << c.doc;
    EXPECT_EQ(c.name, def.GetNameU8()) << c.doc;
    EXPECT_EQ(c.codePage, def.GetCodePage()) << c.doc;
    // The expected text is rebuilt from the case in the same member order kRoadsJson shows.
    std::string expected = std::string("{\"name\":\"") + c.name + "\",\"defgeom\":\"" + c.defgeom + "\"," +
                           c.stamps + (*c.codePage ? std::string("\"cp\":\"") + c.codePage + "\"," : "") +
                           "\"columns\":[]}";
    EXPECT_EQ(expected, Json(def)) << c.doc;
  }
}

// A second read appends its columns to those already held rather than replacing them.
TEST(c_WzDbClassDefinition, JsonReadingAppendsColumns)
{
  c_WzDbClassDefinition def;
  ASSERT_TRUE(def.ReadFromJson(kRoadsJson));
  ASSERT_TRUE(def.ReadFromJson(kRoadsJson));
  // 3 columns twice make 6, and both ID columns enter the identity list.
  EXPECT_EQ(6, def.GetProperties()->GetCount());
  EXPECT_EQ(2, def.GetIdentityProperties()->GetCount());
  EXPECT_EQ(def.GetProperties()->Get(2), def.GetDefaultGeometry());  // the first of that name
}

// Each bad document must return false and leave the definition writing kRoadsJson, so nothing from
// a document that fails anywhere is applied. The cases include trailing text, a trailing comma, a
// lone surrogate, a raw control byte, an exponent overflowing a double, and nesting that never
// closes or whose outer object is never closed. By contrast, 1.5 in ver is accepted and ignored.
TEST(c_WzDbClassDefinition, JsonBadDocumentsChangeNothing)
{
  std::string deepArrays(100000, '[');
  std::string deepObjects;
  for (int i = 0; i < 50000; ++i)
    deepObjects += "{\"a\":";
  const std::string docs[] = {
      "",
      "   ",
      "[]",
      "null",
      "\"text\"",
      "5",
      "{",
      "{}x",
      "{} {}",
      "{\"name\":}",
      "{'name':'x'}",
      "{\"name\":\"x\",}",
      "{\"ver\":1e400}",
      "{\"ver\":NaN}",
      "{\"name\":\"\\uD800\"}",
      "{\"name\":\"a\x01\"}",
      "{\"columns\":[" + deepArrays,
      deepArrays,
      deepObjects,
      "{\"columns\":[" + std::string(100000, '[') + std::string(100000, ']') + "]",
  };
  c_WzDbClassDefinition def;
  ASSERT_TRUE(def.ReadFromJson(kRoadsJson));
  for (const std::string& doc : docs)
  {
    EXPECT_FALSE(def.ReadFromJson(doc.c_str())) << doc.substr(0, 40);
    EXPECT_EQ(kRoadsJson, Json(def)) << doc.substr(0, 40);
  }
  // A null text fails like a bad document.
  EXPECT_FALSE(def.ReadFromJson(nullptr));

  // Deep nesting inside a well-formed document is skipped like any unknown
  // member.
  std::string nested = "{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + ",\"name\":\"deep\"}";
  // 100000 balanced brackets under an unknown member are skipped, and the name after them is still
  // applied.
  EXPECT_TRUE(def.ReadFromJson(nested.c_str()));
  EXPECT_EQ("deep", def.GetNameU8());
}

TEST(c_WzDbClassDefinition, CopyGoesThroughJson)
{
  int record = 0;
  c_StampedDefinition src;
  ASSERT_TRUE(src.ReadFromJson(kRoadsJson));
  src.Stamp(100, 2, 300);
  src.Record(reinterpret_cast<tvkapi::c_TvkTable*>(&record));  // never dereferenced
  src.FindProperty("NAME")->SetValueType(T::e_StringU16);
  src.FindProperty("NAME")->SetLength(40);
  src.FindProperty("NAME")->SetIsAutogenerated(true);
  src.FindProperty("ID")->SetIsSystem(true);
  // A key added at the front: the copy lists keys in column order.
  c_WzDbProperty* k0 = new c_WzDbProperty("K0", T::e_Int64, 0, 0);
  k0->SetIsPrimaryKey(true);
  src.AddPropDefintion(k0, false);
  c_WzDbProperty* k1 = new c_WzDbProperty("K1", T::e_Int64, 0, 0);
  // Add with true puts K1 at the front of the list itself. SetPropertyIsPrimary then adds it to
  // the source's identity list, while the copy rebuilds keys in column order: K1, ID, K0.
  src.GetProperties()->Add(k1, true);
  src.SetPropertyIsPrimary("K1", true);
  // A stated absence of an SRID.
  std::unique_ptr<c_WzDbClassDefinition> none = ReadColumn("{\"name\":\"g2\",\"vt\":\"geometry\",\"srs_id\":null}");
  // Copy-constructs the read column so src owns its own object, while none keeps and later deletes
  // the original.
  c_WzDbProperty* g2 = new c_WzDbProperty(*none->GetProperties()->Get(0));
  src.AddPropDefintion(g2, false);
  ASSERT_EQ(S::e_SridNone, g2->GetSrsDesc().GetSridStatus());

  std::unique_ptr<c_WzDbClassDefinition> copy(src.Copy());
  EXPECT_EQ(Json(src), Json(*copy));
  EXPECT_EQ(nullptr, copy->GetExtraInfo_TvkTable());
  const c_WzDbProperty* name = copy->FindProperty("NAME");
  EXPECT_EQ(T::e_StringU8, name->GetValueType());
  EXPECT_EQ(0, name->GetLength());
  EXPECT_FALSE(name->IsAutogenerated());
  EXPECT_FALSE(copy->FindProperty("ID")->IsSystem());
  EXPECT_EQ(S::e_SridSet, copy->FindProperty("g2")->GetSrsDesc().GetSridStatus());
  EXPECT_EQ(0, copy->FindProperty("g2")->GetSrsDesc().GetSrid());
  ASSERT_EQ(3, copy->GetIdentityProperties()->GetCount());
  EXPECT_EQ("K1", copy->GetIdentityProperties()->Get(0)->GetPropNameU8());
  EXPECT_EQ("ID", copy->GetIdentityProperties()->Get(1)->GetPropNameU8());
  EXPECT_EQ("K0", copy->GetIdentityProperties()->Get(2)->GetPropNameU8());
  EXPECT_EQ(copy->FindProperty("geom"), copy->GetDefaultGeometry());
  // The copy's columns are new objects, not the source's.
  EXPECT_NE(src.FindProperty("geom"), copy->FindProperty("geom"));
}
