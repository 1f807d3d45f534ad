/*
 * Tests the property containers and the class definition that owns them. c_wzdbClassProperties
 * owns its properties: it deletes those it removes and copies deeply. c_wzdbPropVector holds const
 * pointers into a definition's list. The definition keeps an identity list of key columns and a
 * cached default geometry, and both must follow every change made through the property list, even
 * changes made directly on it. Lookup rules differ: the definition and the list's Find ignore
 * case, while FindItemIndex and the vector's Find are exact.
 */
#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbNameValue.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using T = c_WzDbValue;

// Returns a new property that the list or definition it is added to then owns.
c_WzDbProperty* Prop(const char* name, T::e_WzDbValueType type = T::e_Int64, bool pk = false)
{
  c_WzDbProperty* p = new c_WzDbProperty(name, type, 0, 0);
  p->SetIsPrimaryKey(pk);
  return p;
}

// ID (pk), NAME, geom.
void FillRoads(c_WzDbClassDefinition& def)
{
  // ID is the only key; each column is appended, since the second argument is false.
  def.SetName("roads");
  def.AddPropDefintion(Prop("ID", T::e_Int64, true), false);
  def.AddPropDefintion(Prop("NAME", T::e_StringU8), false);
  def.AddPropDefintion(Prop("geom", T::e_Geometry), false);
}

// Two overloads because the two containers share no base used here.
std::vector<std::string> Names(const c_wzdbPropVector& v)
{
  std::vector<std::string> names;
  for (int i = 0; i < v.GetCount(); ++i)
    names.push_back(v.Get(i)->GetPropNameU8());
  return names;
}

std::vector<std::string> Names(const c_wzdbClassProperties& v)
{
  std::vector<std::string> names;
  for (int i = 0; i < v.GetCount(); ++i)
    names.push_back(v.Get(i)->GetPropNameU8());
  return names;
}

using Strings = std::vector<std::string>;
}  // namespace

TEST(c_wzdbClassProperties, AddFindGet)
{
  c_wzdbClassProperties list;
  // Add with true puts A at the front, and a null property is ignored.
  list.Add(Prop("B"), false);
  list.Add(Prop("A"), true);
  list.Add(Prop("C"), false);
  list.Add(nullptr, false);
  EXPECT_EQ((Strings{"A", "B", "C"}), Names(list));

  c_WzDbProperty* b = list.Get(1);
  // Find ignores case but FindItemIndex does not, so "b" finds B here yet gives -1 below.
  EXPECT_EQ(b, list.Find("b"));
  EXPECT_EQ(b, list.Find(std::string("B")));
  EXPECT_EQ(nullptr, list.Find("D"));
  EXPECT_EQ(nullptr, list.Find(static_cast<const char*>(nullptr)));
  EXPECT_EQ(1, list.FindItemIndex("B"));
  EXPECT_EQ(-1, list.FindItemIndex("b"));  // exact
  EXPECT_EQ(-1, list.FindItemIndex(static_cast<const char*>(nullptr)));
  EXPECT_EQ(2, list.FindItemIndex(std::string("C")));
  EXPECT_EQ(1, list.FindPropertyIndex(b));
  c_WzDbProperty stranger;
  EXPECT_EQ(-1, list.FindPropertyIndex(&stranger));

  // Both overloads of Get throw std::out_of_range for -1, for the count and far beyond it.
  for (int bad : {-1, 3, 1000})
  {
    try
    {
      list.Get(bad);
      ADD_FAILURE() << bad;
    }
    catch (const std::out_of_range& e)
    {
      EXPECT_STREQ("invalid vector<T> subscript", e.what());
    }
    const c_wzdbClassProperties& constList = list;
    EXPECT_THROW(constList.Get(bad), std::out_of_range);
  }

  // Delete returns false for a property the list does not hold and leaves the list as it was.
  EXPECT_TRUE(list.Delete(b));
  EXPECT_FALSE(list.Delete(&stranger));
  EXPECT_EQ((Strings{"A", "C"}), Names(list));
}

TEST(c_wzdbClassProperties, ClearIsPrimaryKey)
{
  for (bool remove : {false, true})
  {
    c_wzdbClassProperties list;
    list.Add(Prop("K1", T::e_Int64, true), false);
    list.Add(Prop("V"), false);
    list.Add(Prop("K2", T::e_Int64, true), false);
    // With false only the key flags are cleared; with true the key columns are taken out and
    // deleted, leaving V.
    list.ClearIsPrimaryKey(remove);
    EXPECT_EQ((remove ? Strings{"V"} : Strings{"K1", "V", "K2"}), Names(list));
    for (int i = 0; i < list.GetCount(); ++i)
      EXPECT_FALSE(list.Get(i)->IsPrimaryKey());
    // The properties taken out are deleted: a leak check would report them.
  }
}

TEST(c_wzdbClassProperties, CopiesAreDeep)
{
  c_wzdbClassProperties list;
  list.Add(Prop("A", T::e_Int64, true), false);
  list.Add(Prop("B", T::e_StringU8), false);
  list.Get(1)->SetLength(25);

  // The copy constructor and assignment copy each property into a new object. Assignment replaces
  // the old contents, and self-assignment leaves them unchanged.
  c_wzdbClassProperties copy(list);
  ASSERT_EQ(2, copy.GetCount());
  EXPECT_NE(list.Get(0), copy.Get(0));
  EXPECT_TRUE(copy.Get(0)->IsPrimaryKey());
  EXPECT_EQ(25, copy.Get(1)->GetLength());

  c_wzdbClassProperties assigned;
  assigned.Add(Prop("old"), false);
  assigned = list;
  EXPECT_EQ((Strings{"A", "B"}), Names(assigned));
  EXPECT_NE(list.Get(1), assigned.Get(1));
  const c_wzdbClassProperties& self = assigned;
  assigned = self;
  EXPECT_EQ((Strings{"A", "B"}), Names(assigned));
}

TEST(c_wzdbClassProperties, AssignmentIntoADefinitionRebuildsItsIdentity)
{
  c_WzDbClassDefinition def;
  FillRoads(def);
  def.SetDefaultGeometryPropertyName("geom");
  ASSERT_NE(nullptr, def.GetDefaultGeometry());

  c_wzdbClassProperties other;
  other.Add(Prop("K", T::e_Int64, true), false);
  other.Add(Prop("geom", T::e_Geometry), false);
  other.Add(Prop("K2", T::e_Int64, true), false);
  *def.GetProperties() = other;
  EXPECT_EQ((Strings{"K", "K2"}), Names(*def.GetIdentityProperties()));
  EXPECT_EQ(def.GetProperties()->Get(1), def.GetDefaultGeometry());
}

TEST(c_wzdbPropVector, AddRemoveFind)
{
  c_WzDbClassDefinition def;
  FillRoads(def);
  const c_wzdbClassProperties* props = def.GetProperties();
  const c_WzDbProperty* id = props->Get(0);
  const c_WzDbProperty* name = props->Get(1);

  c_wzdbPropVector v;
  // Add with true inserts at the front, and a null pointer is ignored.
  v.Add(name, false);
  v.Add(id, true);
  v.Add(static_cast<const c_WzDbProperty*>(nullptr), false);
  EXPECT_EQ((Strings{"ID", "NAME"}), Names(v));
  EXPECT_EQ(id, v.Find("ID"));
  EXPECT_EQ(nullptr, v.Find("id"));  // exact
  EXPECT_EQ(name, v.FindItem(std::string("NAME")));
  EXPECT_EQ(1, v.FindItemIndex("NAME"));
  EXPECT_EQ(-1, v.FindItemIndex("name"));
  EXPECT_EQ(1, v.FindPropertyIndex(name));
  EXPECT_EQ(-1, v.FindPropertyIndex(props->Get(2)));
  // Out-of-range indexes give nullptr here, where c_wzdbClassProperties throws.
  EXPECT_EQ(nullptr, v.Get(-1));
  EXPECT_EQ(nullptr, v.GetItem(2));

  // Adding the vector to itself appends a copy of its own entries, so the result is doubled rather
  // than looping.
  v.Add(&v);  // appending itself doubles the list
  EXPECT_EQ((Strings{"ID", "NAME", "ID", "NAME"}), Names(v));
  // Remove takes out only the first occurrence of the pointer.
  EXPECT_TRUE(v.Remove(id));
  EXPECT_EQ((Strings{"NAME", "ID", "NAME"}), Names(v));
  EXPECT_FALSE(v.Remove(props->Get(2)));

  c_wzdbPropVector copy(v);
  v.RemoveAll();
  EXPECT_EQ(0, v.GetCount());
  EXPECT_EQ(3, copy.GetCount());
  v = copy;
  EXPECT_EQ(3, v.GetCount());
  v.RemoveAll();
  v.Add(props);
  EXPECT_EQ((Strings{"ID", "NAME", "geom"}), Names(v));
}

// Spaces, commas, semicolons and tabs separate names. Matching ignores case, but the stored names
// come from the definition. Unknown names are skipped and repeats are kept. Text of separators
// only adds nothing, while empty or null text adds every column. Add returns how many it added,
// and Create builds the same list.
TEST(c_wzdbPropVector, ColumnListText)
{
  c_WzDbClassDefinition def;
  FillRoads(def);
  struct
  {
    const char* text;
    int count;
    Strings names;
  } cases[] = {
      {" ID,,NAME ;geom", 3, {"ID", "NAME", "geom"}},
      {"id\tname", 2, {"ID", "NAME"}},
      {"GEOM,unknown,ID", 2, {"geom", "ID"}},
      {"ID ID", 2, {"ID", "ID"}},
      {" ,; \t", 0, {}},
      {"", 3, {"ID", "NAME", "geom"}},
      {nullptr, 3, {"ID", "NAME", "geom"}},
  };
  for (const auto& c : cases)
  {
    c_wzdbPropVector v;
    EXPECT_EQ(c.count, v.Add(&def, c.text)) << (c.text ? c.text : "(null)");
    EXPECT_EQ(c.names, Names(v)) << (c.text ? c.text : "(null)");
    std::unique_ptr<c_wzdbPropVector> created(c_wzdbPropVector::Create(&def, c.text));
    EXPECT_EQ(c.names, Names(*created));
  }
  c_wzdbPropVector v;
  // A null definition adds nothing.
  EXPECT_EQ(0, v.Add(static_cast<const c_WzDbClassDefinition*>(nullptr), "ID"));
}

// An empty or null collection gives every column. Otherwise names follow the collection's order
// ("Geom" before "id"), match without regard to case, and skip unknown ones. A null definition
// gives an empty vector, not a null pointer.
TEST(c_wzdbPropVector, CreateFromNameValues)
{
  c_WzDbClassDefinition def;
  FillRoads(def);
  c_WzDbNameValueCollection values;
  std::unique_ptr<c_wzdbPropVector> all(c_wzdbPropVector::Create(&def, &values));
  EXPECT_EQ((Strings{"ID", "NAME", "geom"}), Names(*all));
  all.reset(c_wzdbPropVector::Create(&def, static_cast<const c_WzDbNameValueCollection*>(nullptr)));
  EXPECT_EQ((Strings{"ID", "NAME", "geom"}), Names(*all));
  values.SetInt64("Geom", 1);
  values.SetInt64("missing", 2);
  values.SetInt64("id", 3);
  std::unique_ptr<c_wzdbPropVector> named(c_wzdbPropVector::Create(&def, &values));
  EXPECT_EQ((Strings{"geom", "ID"}), Names(*named));
  std::unique_ptr<c_wzdbPropVector> none(
      c_wzdbPropVector::Create(static_cast<const c_WzDbClassDefinition*>(nullptr), &values));
  EXPECT_EQ(0, none->GetCount());
}

// GetSqlColumnList quotes prefix and name together as one identifier. GetSqlColumnList2 writes
// prefix, a dot, the quoted name and an alias, and an empty or null prefix gives plain quoted
// names. Both append to the string and return the column count.
TEST(c_wzdbPropVector, SqlColumnLists)
{
  c_WzDbClassDefinition def;
  def.AddPropDefintion(Prop("ID"), false);
  def.AddPropDefintion(Prop("NAME"), false);
  c_wzdbPropVector v;
  v.Add(def.GetProperties());

  struct
  {
    bool second;  // GetSqlColumnList2
    const char* prefix;
    const char* expected;
  } cases[] = {
      {false, nullptr, "\"ID\",\"NAME\""},
      {false, "t_", "\"t_ID\",\"t_NAME\""},
      {true, "t", "t.\"ID\" as ID,t.\"NAME\" as NAME"},
      {true, "", "\"ID\",\"NAME\""},
      {true, nullptr, "\"ID\",\"NAME\""},
  };
  for (const auto& c : cases)
  {
    std::string out = "SELECT ";
    int n = c.second ? v.GetSqlColumnList2(out, c.prefix) : v.GetSqlColumnList(out, c.prefix);
    EXPECT_EQ(2, n);
    EXPECT_EQ(std::string("SELECT ") + c.expected, out);
    if (c.second)
    {
      std::string fromList;
      EXPECT_EQ(2, def.GetProperties()->GetSqlColumnList2(fromList, c.prefix));
      EXPECT_EQ(c.expected, fromList);
    }
  }

  // Quotes inside names are doubled; an alias that could not stand bare is
  // quoted too.
  c_WzDbClassDefinition odd;
  odd.AddPropDefintion(Prop("my \"col\""), false);
  odd.AddPropDefintion(Prop("stra\xC3\x9F" "e_1"), false);
  odd.AddPropDefintion(Prop("1st"), false);
  c_wzdbPropVector w;
  w.Add(odd.GetProperties());
  std::string out;
  w.GetSqlColumnList(out, "p\"");
  // Quotes in both prefix and name are doubled inside the single quoted identifier.
  EXPECT_EQ("\"p\"\"my \"\"col\"\"\",\"p\"\"stra\xC3\x9F" "e_1\",\"p\"\"1st\"", out);
  out.clear();
  w.GetSqlColumnList2(out, "t");
  // The alias for "1st" is quoted because it begins with a digit. The name holding bytes above
  // 0x7F is left bare as its alias.
  EXPECT_EQ("t.\"my \"\"col\"\"\" as \"my \"\"col\"\"\",t.\"stra\xC3\x9F" "e_1\" as stra\xC3\x9F" "e_1,t.\"1st\" as \"1st\"",
            out);
  c_wzdbPropVector empty;
  out.clear();
  // An empty vector writes nothing and returns 0.
  EXPECT_EQ(0, empty.GetSqlColumnList(out, nullptr));
  EXPECT_EQ("", out);
}

TEST(c_WzDbClassDefinition, NamesAndCodePages)
{
  c_WzDbClassDefinition def;
  EXPECT_EQ("", def.GetNameU8());
  EXPECT_EQ(nullptr, def.GetExtraInfo_TvkTable());
  def.SetName("my table");
  EXPECT_STREQ("my table", def.GetSqlName());
  def.SetName(nullptr);
  EXPECT_EQ("", def.GetNameU8());
  def.SetName(std::string("roads"));
  EXPECT_EQ("roads", def.GetNameU8());

  struct
  {
    const char* text;
    int code;
  } pages[] = {
      {"", 0}, {"1252", 1252}, {"LDID/87", 1252}, {"utf-8", 65001}, {"Latin1", 0}, {"0", 0},
  };
  // The code page text is kept exactly as given, while GetCodePageCode maps it to a number.
  // "LDID/87" gives 1252 and "utf-8" gives 65001, while an unknown text or "0" gives 0.
  for (const auto& p : pages)
  {
    def.SetCodePage(p.text);
    EXPECT_EQ(p.text, def.GetCodePage());
    EXPECT_EQ(p.code, def.GetCodePageCode()) << p.text;
  }
  // A null code page reads back as an empty string.
  def.SetCodePage(nullptr);
  EXPECT_EQ("", def.GetCodePage());
}

TEST(c_WzDbClassDefinition, DefaultGeometryLookup)
{
  c_WzDbClassDefinition def;
  const c_WzDbClassDefinition& constDef = def;
  EXPECT_FALSE(def.IsGeometryColumn());
  EXPECT_EQ(nullptr, def.GetDefaultGeometry());

  // Setting a name makes IsGeometryColumn true even though no column matches yet.
  def.SetDefaultGeometryPropertyName("GEOM");
  EXPECT_TRUE(def.IsGeometryColumn());
  EXPECT_STREQ("GEOM", def.GetGeometryColumn());
  EXPECT_EQ(nullptr, def.GetDefaultGeometry());  // a miss is not remembered
  // The name is looked up again on the next call, since misses are not cached, so columns added
  // later are found; the lookup ignores case.
  FillRoads(def);
  c_WzDbProperty* geom = def.FindProperty("geom");
  EXPECT_EQ(geom, def.GetDefaultGeometry());
  EXPECT_EQ(geom, constDef.GetDefaultGeometry());

  def.SetDefaultGeometryPropertyName(std::string("name"));
  EXPECT_EQ("name", def.GetGeometryColumn_dep());
  // A new name re-resolves the cache, even to a column that is not a geometry.
  EXPECT_EQ(def.FindProperty("NAME"), def.GetDefaultGeometry());
  def.SetDefaultGeometryPropertyName(nullptr);
  EXPECT_EQ(nullptr, def.GetDefaultGeometry());
  EXPECT_EQ(nullptr, constDef.GetDefaultGeometry());
}

TEST(c_WzDbClassDefinition, FindProperty)
{
  c_WzDbClassDefinition def;
  FillRoads(def);
  const c_WzDbClassDefinition& constDef = def;
  // FindProperty ignores case, while the list's FindItemIndex and the vector's Find, checked
  // below, are exact.
  EXPECT_EQ(def.GetProperties()->Get(0), def.FindProperty("id"));
  EXPECT_EQ(def.GetProperties()->Get(0), constDef.FindProperty(std::string("Id")));
  EXPECT_EQ(nullptr, def.FindProperty(static_cast<const char*>(nullptr)));
  EXPECT_EQ(nullptr, def.FindProperty("nothing"));
  EXPECT_EQ(-1, def.GetProperties()->FindItemIndex("id"));
  c_wzdbPropVector v;
  v.Add(def.GetProperties());
  EXPECT_EQ(nullptr, v.Find("id"));
}

TEST(c_WzDbClassDefinition, IdentityList)
{
  c_WzDbClassDefinition def;
  def.AddPropDefintion(Prop("K2", T::e_Int64, true), false);
  def.AddPropDefintion(Prop("V"), false);
  def.AddPropDefintion(Prop("K1", T::e_Int64, true), true);
  def.AddPropDefintion(nullptr, false);
  // AddPropDefintion with true puts K1 first, and the identity list follows the same column order.
  EXPECT_EQ((Strings{"K1", "K2", "V"}), Names(*def.GetProperties()));
  EXPECT_EQ((Strings{"K1", "K2"}), Names(*def.GetIdentityProperties()));

  // Returns false only when no column has the name. It returns true for a column that is already
  // in the requested state, and the lookup ignores case.
  EXPECT_FALSE(def.SetPropertyIsPrimary("missing", true));
  EXPECT_TRUE(def.SetPropertyIsPrimary("k1", true));  // already primary: no change
  EXPECT_EQ((Strings{"K1", "K2"}), Names(*def.GetIdentityProperties()));
  EXPECT_TRUE(def.SetPropertyIsPrimary("v", true));
  EXPECT_EQ((Strings{"K1", "K2", "V"}), Names(*def.GetIdentityProperties()));
  EXPECT_TRUE(def.SetPropertyIsPrimary("K1", false));
  EXPECT_FALSE(def.FindProperty("K1")->IsPrimaryKey());
  EXPECT_EQ((Strings{"K2", "V"}), Names(*def.GetIdentityProperties()));
  EXPECT_TRUE(def.SetPropertyIsPrimary("K1", false));
  EXPECT_EQ(2, def.GetIdentityProperties()->GetCount());

  // With false the key flags and identity entries are cleared but every column stays.
  def.ClearPrimaryKey(false);
  EXPECT_EQ(0, def.GetIdentityProperties()->GetCount());
  EXPECT_EQ(3, def.GetProperties()->GetCount());

  def.SetPropertyIsPrimary("V", true);
  def.ClearPrimaryKey(true);  // V is taken out and deleted
  EXPECT_EQ((Strings{"K1", "K2"}), Names(*def.GetProperties()));
  EXPECT_EQ(0, def.GetIdentityProperties()->GetCount());
}

// Removing a property through the definition's own list must also drop any pointer the definition
// holds to it.
TEST(c_WzDbClassDefinition, PropertiesLeavingTheListLeaveNothingBehind)
{
  c_WzDbClassDefinition def;
  FillRoads(def);
  def.SetDefaultGeometryPropertyName("geom");
  ASSERT_NE(nullptr, def.GetDefaultGeometry());  // now cached

  // Deleting through the list clears the cache and the identity entry.
  EXPECT_TRUE(def.GetProperties()->Delete(def.FindProperty("geom")));
  EXPECT_EQ(nullptr, def.GetDefaultGeometry());
  EXPECT_TRUE(def.GetProperties()->Delete(def.FindProperty("ID")));
  EXPECT_EQ(0, def.GetIdentityProperties()->GetCount());

  // A cached geometry column that is also a key, removed by the list's own
  // ClearIsPrimaryKey.
  c_WzDbProperty* g = Prop("shape", T::e_Geometry, true);
  def.AddPropDefintion(g, false);
  def.SetDefaultGeometryPropertyName("shape");
  ASSERT_EQ(g, def.GetDefaultGeometry());
  // The list's ClearIsPrimaryKey with true reaches the definition too: it clears the cached
  // geometry and the identity entry for shape.
  def.GetProperties()->ClearIsPrimaryKey(true);
  EXPECT_EQ(0, def.GetIdentityProperties()->GetCount());
  EXPECT_EQ(nullptr, def.GetDefaultGeometry());
  EXPECT_EQ((Strings{"NAME"}), Names(*def.GetProperties()));
}

namespace
{
// The remote provider's derived definition fills the stamps and the record.
class c_StampedDefinition : public c_WzDbClassDefinition
{
public:
  // Unlike the JSON test's helper, this Stamp sets the table record together with the stamps.
  void Stamp(long long dataTime, long long version, long long versionTime, tvkapi::c_TvkTable* table)
  {
    m_DataEpochTime = dataTime;
    m_Version = version;
    m_VersionEpochTime = versionTime;
    m_TvkTable = table;
  }
};
}  // namespace

// The copy constructor and assignment keep every field that Copy drops: length, the system flag
// and the table record. They also make new property objects whose identity entries and cached
// geometry point into the new definition's own list.
TEST(c_WzDbClassDefinition, CopiesAreDeepAndKeepEveryField)
{
  int record = 0;
  tvkapi::c_TvkTable* table = reinterpret_cast<tvkapi::c_TvkTable*>(&record);  // never dereferenced
  c_StampedDefinition src;
  FillRoads(src);
  src.SetCodePage("1252");
  src.SetDefaultGeometryPropertyName("geom");
  src.FindProperty("NAME")->SetLength(30);
  src.FindProperty("NAME")->SetIsSystem(true);
  src.AddPropDefintion(Prop("K0", T::e_Int64, true), true);  // identity order K0, ID
  src.Stamp(5, 6, 7, table);
  ASSERT_NE(nullptr, src.GetDefaultGeometry());

  c_WzDbClassDefinition copy(src);
  c_WzDbClassDefinition assigned;
  FillRoads(assigned);
  assigned.SetDefaultGeometryPropertyName("geom");
  // Warms the target's cache, so assignment has to re-point it rather than keep a pointer to the
  // replaced geom.
  assigned.GetDefaultGeometry();
  assigned = src;
  for (c_WzDbClassDefinition* d : {&copy, &assigned})
  {
    EXPECT_EQ("roads", d->GetNameU8());
    EXPECT_EQ("1252", d->GetCodePage());
    EXPECT_EQ(table, d->GetExtraInfo_TvkTable());
    EXPECT_EQ((Strings{"K0", "ID", "NAME", "geom"}), Names(*d->GetProperties()));
    EXPECT_EQ((Strings{"K0", "ID"}), Names(*d->GetIdentityProperties()));
    for (int i = 0; i < d->GetProperties()->GetCount(); ++i)
      EXPECT_NE(src.GetProperties()->Get(i), d->GetProperties()->Get(i));
    // Identity entries are the same objects as the columns, not separate copies.
    EXPECT_EQ(d->GetProperties()->Get(0), d->GetIdentityProperties()->Get(0));
    EXPECT_EQ(d->FindProperty("geom"), d->GetDefaultGeometry());
    EXPECT_EQ(30, d->FindProperty("NAME")->GetLength());
    EXPECT_TRUE(d->FindProperty("NAME")->IsSystem());
    std::string a, b;
    src.WriteAsJson(a);
    d->WriteAsJson(b);
    EXPECT_EQ(a, b);
  }
  const c_WzDbClassDefinition& self = assigned;
  // Self-assignment keeps the four columns.
  assigned = self;
  EXPECT_EQ(4, assigned.GetProperties()->GetCount());
}
