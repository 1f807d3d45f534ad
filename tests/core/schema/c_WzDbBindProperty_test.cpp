/*
 * Checks single bindings and the vector of bindings that supplies statement values. A
 * c_WzDbBindProperty takes its value from one of three sources: a reader column, given by name,
 * source property or stored index; a static pointer to a value held elsewhere; or its own copy
 * slot, which every value setter switches it to. It also carries a destination property or name
 * and type, a geometry callback, a spatial index handle and a coordinate transform that copies
 * share. c_WzDbBindPropertyVector keeps one binding per destination name, matched without case,
 * and builds bindings from names, properties, column lists, name-value collections, or the
 * matching names of another class or reader.
 */
#include <wzdb/geometry/c_WzCsTransform.h>
#include <wzdb/schema/c_WzDbBindProperty.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbNameValue.h>
#include <wzdb/schema/c_WzDbProperty.h>

#include "schema_samples.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// The fixture supplies the class definition def and its properties id, name, geom and stamp used
// below.
class c_WzDbBindPropertyVectorTest : public wztest::c_RoadsTest
{
protected:
  // The destination names of the vector's bindings in order.
  static std::vector<std::string> Names(const c_WzDbBindPropertyVector& v)
  {
    std::vector<std::string> out;
    for (int i = 0; i < v.GetCount(); ++i)
      out.push_back(v.Get(i)->GetDestColumnName());
    return out;
  }
};

// PROJ definitions of geographic WGS84 and UTM zone 33 north, on the same datum.
const char* const kWgs84 = "+proj=longlat +datum=WGS84 +no_defs";
const char* const kUtm33 = "+proj=utm +zone=33 +datum=WGS84 +units=m +no_defs";

// Easting of 15 E 0 N (the central meridian of zone 33) through the transform.
double CentralEasting(c_WzCsTransform* t)
{
  // In UTM the central meridian maps to the false easting, so this should come out as 500000 m.
  double x = 15, y = 0;
  EXPECT_TRUE(t->Transform_XY(x, y));
  return x;
}

// A geometry callback that returns its input unchanged; it is only stored and compared.
bool PassThrough(c_WzDbBindProperty*, void*, const char* in, int inLength, const char*& out,
                 int& outLength)
{
  out = in;
  outLength = inLength;
  return true;
}
}  // namespace

TEST(c_WzDbBindProperty, Defaults)
{
  c_WzDbBindProperty b;
  EXPECT_EQ(c_WzDbBindProperty::e_BindReader, b.GetSource());
  EXPECT_EQ(0, b.GetDestIndex());
  EXPECT_STREQ("", b.GetDestColumnName());
  EXPECT_EQ(c_WzDbValue::e_Null, b.GetDestColumnType());
  EXPECT_EQ(nullptr, b.GetDestProperty());
  // With no source and no reader, the index is -1 and the source column is null.
  EXPECT_EQ(-1, b.GetReaderIndex(nullptr));
  EXPECT_EQ(nullptr, b.GetSourceColumn(nullptr));
  EXPECT_FALSE(b.IsGeomTransfromCallback());
  EXPECT_EQ(nullptr, b.GetWzCsTransform());
  EXPECT_EQ(nullptr, b.GetUpdateSpatialIndexHandle());
  // The own value slot exists from the start and holds null.
  EXPECT_TRUE(b.GetValueCopy()->IsNull());
}

TEST(c_WzDbBindProperty, ValueSources)
{
  c_WzDbBindProperty b;
  b.ValueCopy().SetInt64(4);
  // SetValue_Reader switches the source but keeps the value already in the copy slot.
  b.SetValue_Reader("SRC", nullptr, -1);
  // A reader binding without a reader gives its own value slot unchanged.
  EXPECT_EQ(b.GetValueCopy(), b.GetValue(nullptr));
  EXPECT_EQ(c_WzDbBindProperty::e_BindReader, b.GetSource());
  EXPECT_EQ(4, b.GetValue(nullptr)->GetInt64());

  c_WzDbValue elsewhere(2.5);
  // A static binding hands back the caller's pointer, so that value must outlive the binding.
  b.SetValue_Static(&elsewhere);
  EXPECT_EQ(c_WzDbBindProperty::e_BindStatic, b.GetSource());
  EXPECT_EQ(&elsewhere, b.GetValue(nullptr));
  EXPECT_EQ(&elsewhere, b.GetValue_Static());

  b.SetValue_Copy(elsewhere);
  EXPECT_EQ(c_WzDbBindProperty::e_BindCopy, b.GetSource());
  EXPECT_EQ(b.GetValueCopy(), b.GetValue(nullptr));
  EXPECT_DOUBLE_EQ(2.5, b.GetValue(nullptr)->GetDouble());
  // Copying from its own slot must keep the value, not clear it first.
  b.SetValue_Copy(*b.GetValueCopy());  // its own value
  EXPECT_DOUBLE_EQ(2.5, b.GetValue(nullptr)->GetDouble());

  struct Case
  {
    void (*set)(c_WzDbBindProperty&);
    c_WzDbValue::e_WzDbValueType type;
    int byteSize;
  } cases[] = {
      {[](c_WzDbBindProperty& p) { p.SetNull(); }, c_WzDbValue::e_Null, 0},
      {[](c_WzDbBindProperty& p) { p.SetInt64(9); }, c_WzDbValue::e_Int64, 8},
      {[](c_WzDbBindProperty& p) { p.SetDouble(9.5); }, c_WzDbValue::e_Double, 8},
      {[](c_WzDbBindProperty& p) { p.SetStringU8("abc"); }, c_WzDbValue::e_StringU8, 4},
      {[](c_WzDbBindProperty& p) { p.SetStringU8(nullptr); }, c_WzDbValue::e_StringU8, 0},
      {[](c_WzDbBindProperty& p) { p.SetGeometry(nullptr, 5); }, c_WzDbValue::e_Geometry, -1},
      {[](c_WzDbBindProperty& p) { p.SetGeometry("abcd", -2); }, c_WzDbValue::e_Geometry, -1},
  };
  // Each setter makes the binding a copy binding whatever its source was. UTF-8 text counts its
  // terminator, so "abc" is 4 bytes and a null text is 0. A byteSize of -1 marks the geometry
  // cases, where a null pointer or a negative length gives an unset geometry.
  for (const Case& c : cases)
  {
    c_WzDbBindProperty p;
    p.SetValue_Static(&elsewhere);
    c.set(p);
    EXPECT_EQ(c_WzDbBindProperty::e_BindCopy, p.GetSource());
    EXPECT_EQ(c.type, p.GetValue(nullptr)->GetValueType());
    if (c.byteSize >= 0)
      EXPECT_EQ(c.byteSize, p.GetValue(nullptr)->GetByteSize());
    else
      EXPECT_FALSE(p.GetValue(nullptr)->GetGeometry().IsSet());
  }
}

TEST(c_WzDbBindProperty, DestinationAndSourceNames)
{
  c_WzDbProperty dest("DEST", c_WzDbValue::e_Double, 0, 0);
  c_WzDbProperty src("FROM_PROP", c_WzDbValue::e_Int64, 0, 0);
  c_WzDbBindProperty b;
  b.SetDestProperty(&dest);
  EXPECT_STREQ("DEST", b.GetDestColumnName());
  EXPECT_EQ(c_WzDbValue::e_Double, b.GetDestColumnType());
  EXPECT_STREQ("DEST", b.GetSourceColumn(nullptr));  // the destination name last
  b.SetDestColumnName("Other");
  b.SetDestColumnType(c_WzDbValue::e_StringU8);
  EXPECT_STREQ("Other", b.GetDestColumnName());
  EXPECT_EQ(c_WzDbValue::e_StringU8, b.GetDestColumnType());

  // With no source name given, the source property's name serves as the source column.
  b.SetValue_Reader(nullptr, &src, -1);
  EXPECT_STREQ("FROM_PROP", b.GetSourceColumn(nullptr));
  // A source name given explicitly wins over the source property.
  b.SetValue_Reader("from_text", &src, -1);
  EXPECT_STREQ("from_text", b.GetSourceColumn(nullptr));
  EXPECT_EQ("from_text", b.GetSourceColumnName());
  EXPECT_EQ(&src, b.GetSourceProperty());
  b.SetValue_Reader(nullptr, nullptr, -1);
  EXPECT_EQ("", b.GetSourceColumnName());

  // A resolved reader index is used without asking a reader again.
  b.SetValue_Reader("x", nullptr, 3);
  EXPECT_EQ(3, b.GetReaderIndex(nullptr));
}

TEST(c_WzDbBindProperty, CopiesShareBorrowedPointers)
{
  int userData = 0;
  c_WzDbProperty dest("D", c_WzDbValue::e_Int64, 0, 0);
  c_WzDbBindProperty a;
  a.SetDestProperty(&dest);
  a.SetDestIndex(-2);
  // SetGeomTransfromCallback returns true here, and SetUpdateSpatialIndexHandle returns the handle
  // it was given.
  EXPECT_TRUE(a.SetGeomTransfromCallback(&PassThrough, &userData));
  EXPECT_EQ(&userData, a.SetUpdateSpatialIndexHandle(&userData));
  a.SetStringU8("own");

  // The copy shares the destination property, callback, user data and handle pointers, but gets
  // its own value.
  c_WzDbBindProperty b(a);
  EXPECT_EQ(&dest, b.GetDestProperty());
  EXPECT_EQ(-2, b.GetDestIndex());
  EXPECT_EQ(&PassThrough, b.GetGeomTransfromCallback());
  EXPECT_EQ(&userData, b.GetGeomTransfromCallback_UserData());
  EXPECT_EQ(&userData, b.GetUpdateSpatialIndexHandle());
  a.SetStringU8("changed");
  // Changing a's value afterwards leaves b's copy as it was.
  EXPECT_STREQ("own", b.GetValue(nullptr)->GetStringU8());

  c_WzDbBindProperty c;
  c = a;
  EXPECT_STREQ("changed", c.GetValue(nullptr)->GetStringU8());
  c_WzDbBindProperty& self = c;
  // Self-assignment must leave the binding whole.
  c = self;
  EXPECT_EQ(c_WzDbBindProperty::e_BindCopy, c.GetSource());
}

TEST_F(c_WzDbBindPropertyVectorTest, AddFindsByDestinationNameIgnoringCase)
{
  c_WzDbBindPropertyVector v;
  // Add(name) returns the existing binding for a name differing only in case, instead of adding
  // another.
  c_WzDbBindProperty* b = v.Add("Name");
  EXPECT_EQ(b, v.Add("NAME"));
  EXPECT_EQ(1, v.GetCount());
  // The property's name matches the stored name too.
  EXPECT_EQ(b, v.Add(name));
  // Matching an existing name-only binding by property does not attach the property to it.
  EXPECT_EQ(nullptr, b->GetDestProperty());

  // Add by property names the new binding with the property's name and keeps the property.
  c_WzDbBindProperty* byProp = v.Add(id);
  EXPECT_STREQ("ID", byProp->GetDestColumnName());
  EXPECT_EQ(byProp, v.Find("id"));
  EXPECT_EQ(id, byProp->GetDestProperty());
  EXPECT_EQ(nullptr, v.Find("nothing"));
  EXPECT_EQ(nullptr, v.Find(nullptr));

  // Each null-argument form of Add gives null and adds nothing, as the count of two below shows.
  EXPECT_EQ(nullptr, v.Add(static_cast<const char*>(nullptr)));
  EXPECT_EQ(nullptr, v.Add(static_cast<const c_WzDbProperty*>(nullptr)));
  EXPECT_EQ(nullptr, v.Add(nullptr, "X"));
  EXPECT_EQ(nullptr, v.Add("X", static_cast<const char*>(nullptr)));
  EXPECT_EQ(nullptr, v.Add(id, static_cast<const c_WzDbProperty*>(nullptr)));
  EXPECT_EQ(2, v.GetCount());

  // Get checks its index and throws std::out_of_range, also for a negative index on the const
  // overload.
  EXPECT_THROW(v.Get(2), std::out_of_range);
  EXPECT_THROW(static_cast<const c_WzDbBindPropertyVector&>(v).Get(-1), std::out_of_range);
}

TEST_F(c_WzDbBindPropertyVectorTest, ReaderBindings)
{
  c_WzDbBindPropertyVector v;
  // SetInt64 makes a copy binding named target; Add then finds it by name and turns it into a
  // reader binding from src.
  v.SetInt64("target", 1);
  c_WzDbBindProperty* b = v.Add("src", "TARGET");
  EXPECT_EQ(1, v.GetCount());
  EXPECT_EQ(c_WzDbBindProperty::e_BindReader, b->GetSource());
  EXPECT_STREQ("src", b->GetSourceColumn(nullptr));
  // The binding has not been resolved against any reader yet.
  EXPECT_EQ(-1, b->GetReaderIndex(nullptr));

  c_WzDbProperty source("SRC_NAME", c_WzDbValue::e_StringU8, 0, 0);
  c_WzDbBindProperty* p = v.Add(&source, name);
  EXPECT_EQ(name, p->GetDestProperty());
  EXPECT_EQ(&source, p->GetSourceProperty());
  // Binding from a property stores no source name, so the source column falls back to the
  // property's name.
  EXPECT_EQ("", p->GetSourceColumnName());
  EXPECT_STREQ("SRC_NAME", p->GetSourceColumn(nullptr));
  // The same destination again replaces the source and forgets the index.
  p->SetValue_Reader("old", nullptr, 4);
  EXPECT_EQ(p, v.Add(id, name));
  EXPECT_EQ(id, p->GetSourceProperty());
  EXPECT_EQ("", p->GetSourceColumnName());
  EXPECT_EQ(-1, p->GetReaderIndex(nullptr));

  // FindValue of a reader binding without a reader: the binding's own slot.
  EXPECT_EQ(p->GetValueCopy(), v.FindValue("name", nullptr));
  EXPECT_EQ(nullptr, v.FindValue("missing", nullptr));
}

TEST_F(c_WzDbBindPropertyVectorTest, ColumnListsAndKeys)
{
  struct Case
  {
    const char* list;
    int result;
    std::vector<std::string> names;
  } cases[] = {
      {" ID,,NAME ;geom", 3, {"ID", "NAME", "GEOM"}},
      {"stamp;bogus", 1, {"STAMP"}},
      {nullptr, 4, {"ID", "NAME", "GEOM", "STAMP"}},
      {"", 4, {"ID", "NAME", "GEOM", "STAMP"}},
  };
  // A list is split at commas and semicolons. Parts are trimmed, empty parts are skipped, names
  // match without case and unknown names are dropped. The result counts the bindings added. A null
  // or empty list takes every property of the class, and bindings use the property's spelling.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.list ? c.list : "(null)");
    c_WzDbBindPropertyVector v;
    EXPECT_EQ(c.result, v.AddColumnList(def.get(), c.list));
    EXPECT_EQ(c.names, Names(v));
    // CreateColumnList builds a new vector by the same rules; the caller owns it and deletes it.
    c_WzDbBindPropertyVector* created = c_WzDbBindPropertyVector::CreateColumnList(def.get(), c.list);
    EXPECT_EQ(c.names, Names(*created));
    delete created;
  }

  c_WzDbBindPropertyVector v;
  // A null class adds nothing and gives 0.
  EXPECT_EQ(0, v.AddColumnList(nullptr, "ID"));
  EXPECT_EQ(geom, v.AddColumn(def.get(), "geom")->GetDestProperty());
  EXPECT_EQ(nullptr, v.AddColumn(def.get(), "nope"));
  EXPECT_EQ(nullptr, v.AddColumn(nullptr, "ID"));
  // AddPrimaryKey appends the key binding, ID here, after those already present; a null class does
  // nothing.
  v.AddPrimaryKey(def.get());
  v.AddPrimaryKey(nullptr);
  EXPECT_EQ((std::vector<std::string>{"GEOM", "ID"}), Names(v));
}

TEST_F(c_WzDbBindPropertyVectorTest, FromNameValues)
{
  c_WzDbNameValueCollection values;
  values.SetInt64("Id", 11);
  values.SetStringU8("name", "Elm");
  values.SetInt64("other", 3);

  c_WzDbBindPropertyVector statics;
  // Add(collection) makes one static binding per entry, pointing into the collection, whether or
  // not any class knows the name.
  statics.Add(values);
  ASSERT_EQ(3, statics.GetCount());
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(c_WzDbBindProperty::e_BindStatic, statics.Get(i)->GetSource());
    EXPECT_EQ(values.GetValue(i), statics.Get(i)->GetValue(nullptr));
  }

  c_WzDbBindPropertyVector copies;
  // CopyFromNameValue keeps only the names the class defines, with the class's spelling; other is
  // dropped.
  EXPECT_EQ(2, copies.CopyFromNameValue(def.get(), &values));
  EXPECT_EQ((std::vector<std::string>{"ID", "NAME"}), Names(copies));
  const c_WzDbBindProperty* b = copies.Find("ID");
  EXPECT_EQ(c_WzDbBindProperty::e_BindCopy, b->GetSource());
  values.SetInt64("Id", 12);  // the binding holds its own copy
  EXPECT_EQ(11, b->GetValue(nullptr)->GetInt64());
  EXPECT_EQ(0, copies.CopyFromNameValue(nullptr, &values));
  EXPECT_EQ(0, copies.CopyFromNameValue(def.get(), nullptr));
}

TEST_F(c_WzDbBindPropertyVectorTest, EqualColumnNamesOfTwoClasses)
{
  c_WzDbClassDefinition source;
  source.AddPropDefintion(new c_WzDbProperty("name", c_WzDbValue::e_StringU8, 0, 0), false);
  source.AddPropDefintion(new c_WzDbProperty("extra", c_WzDbValue::e_Int64, 0, 0), false);
  source.AddPropDefintion(new c_WzDbProperty("Id", c_WzDbValue::e_Int64, 0, 0), false);
  c_WzDbBindPropertyVector v;
  // Names match without case; extra has no counterpart in the destination and is skipped.
  v.AddEqualColumnNames_WzClass(&source, def.get());
  EXPECT_EQ((std::vector<std::string>{"ID", "NAME"}), Names(v));  // destination order
  EXPECT_EQ(source.FindProperty("Id"), v.Get(0)->GetSourceProperty());
  EXPECT_EQ(id, v.Get(0)->GetDestProperty());
  // A null source class or null reader adds nothing.
  v.AddEqualColumnNames_WzClass(nullptr, def.get());
  v.AddEqualColumnNames_Rdr(nullptr, def.get());
  EXPECT_EQ(2, v.GetCount());
}

TEST_F(c_WzDbBindPropertyVectorTest, DeleteRemoveAtAndRemoveReadOnly)
{
  c_WzDbBindPropertyVector v;
  // A null list binds all four properties.
  v.AddColumnList(def.get(), nullptr);
  EXPECT_TRUE(v.Delete("name"));
  EXPECT_EQ((std::vector<std::string>{"ID", "GEOM", "STAMP"}), Names(v));
  // Deleting a name that is already gone returns false.
  EXPECT_FALSE(v.Delete("name"));
  EXPECT_FALSE(v.Delete(nullptr));
  // Out-of-range positions are ignored.
  v.RemoveAt(-1);
  v.RemoveAt(v.GetCount());
  EXPECT_EQ(3, v.GetCount());
  v.SetInt64("free", 1);  // no destination property: kept
  v.RemoveReadOnly();     // STAMP is read-only; its binding is deleted
  EXPECT_EQ((std::vector<std::string>{"ID", "GEOM", "free"}), Names(v));
  v.RemoveAt(0);
  EXPECT_EQ((std::vector<std::string>{"GEOM", "free"}), Names(v));
  v.Clear();
  EXPECT_EQ(0, v.GetCount());
}

TEST_F(c_WzDbBindPropertyVectorTest, ValueSettersMakeCopyBindings)
{
  c_WzDbBindPropertyVector v;
  // All setters given "a", in any case, hit one binding and each replaces its value, so the count
  // stays 1.
  EXPECT_EQ(c_WzDbValue::e_Null, v.SetNull("a")->GetValue(nullptr)->GetValueType());
  EXPECT_EQ(5, v.SetInt64("a", 5)->GetValue(nullptr)->GetInt64());
  EXPECT_DOUBLE_EQ(0.5, v.SetDouble("A", 0.5)->GetValue(nullptr)->GetDouble());
  EXPECT_STREQ("t", v.SetStringU8("a", "t")->GetValue(nullptr)->GetStringU8());
  // A null text still gives a string value of size 0.
  EXPECT_EQ(0, v.SetStringU8("a", nullptr)->GetValue(nullptr)->GetByteSize());
  EXPECT_EQ(c_WzDbValue::e_Geometry,
            v.SetGeometryFgf("a", nullptr, 0)->GetValue(nullptr)->GetValueType());
  EXPECT_EQ(3, v.SetBlob("a", "xyz", 3)->GetValue(nullptr)->GetByteSize());
  // A negative blob length gives an empty blob.
  EXPECT_EQ(0, v.SetBlob("a", "xyz", -3)->GetValue(nullptr)->GetByteSize());
  EXPECT_EQ(c_WzDbValue::e_DateTime, v.SetDateTime_Now("a")->GetValue(nullptr)->GetValueType());
  c_WzDbValue value(7);
  EXPECT_EQ(7, v.SetValue("a", value)->GetValue(nullptr)->GetInt64());
  EXPECT_EQ(1, v.GetCount());

  // Setters by property create or reuse the binding named after the property, which makes five
  // bindings: a, ID, NAME, GEOM and STAMP.
  v.SetNull(id);
  EXPECT_EQ(6, v.SetInt64(id, 6)->GetValue(nullptr)->GetInt64());
  EXPECT_DOUBLE_EQ(1.5, v.SetDouble(id, 1.5)->GetValue(nullptr)->GetDouble());
  EXPECT_STREQ("", v.SetStringU8(name, nullptr)->GetValue(nullptr)->GetStringU8());
  EXPECT_EQ(c_WzDbValue::e_Geometry,
            v.SetGeometryFgf(geom, "abcd", 0)->GetValue(nullptr)->GetValueType());
  EXPECT_EQ(0, v.SetBlob(geom, nullptr, 9)->GetValue(nullptr)->GetByteSize());
  EXPECT_EQ(c_WzDbValue::e_DateTime, v.SetDateTime_Now(stamp)->GetValue(nullptr)->GetValueType());
  EXPECT_EQ(7, v.SetValue(stamp, value)->GetValue(nullptr)->GetInt64());
  EXPECT_EQ(5, v.GetCount());

  c_WzDbBindProperty* reader = v.Add("src", "fill");
  // SetValue(name) without a value returns the binding's copy slot for writing in place, and it
  // turns a reader binding into a copy binding.
  c_WzDbValue* slot = v.SetValue("FILL");
  EXPECT_EQ(reader->GetValueCopy(), slot);
  EXPECT_EQ(c_WzDbBindProperty::e_BindCopy, reader->GetSource());
  EXPECT_EQ(v.Find("ID")->GetValueCopy(), v.SetValue(id));
  // Null names or properties give null.
  EXPECT_EQ(nullptr, v.SetValue(static_cast<const char*>(nullptr)));
  EXPECT_EQ(nullptr, v.SetInt64(static_cast<const c_WzDbProperty*>(nullptr), 1));
  EXPECT_EQ(6, v.GetCount());
}

TEST_F(c_WzDbBindPropertyVectorTest, CopiesAreIndependent)
{
  c_WzDbBindPropertyVector a;
  a.SetInt64(id, 1);
  a.SetStringU8("note", "first");

  c_WzDbBindPropertyVector b(a);
  ASSERT_EQ(2, b.GetCount());
  // The copy holds new binding objects, not the same pointers.
  EXPECT_NE(a.Get(0), b.Get(0));
  EXPECT_EQ(id, b.Get(0)->GetDestProperty());

  c_WzDbBindPropertyVector c;
  c.SetInt64("stale", 0);
  // Assignment drops the target's earlier bindings first.
  c = a;
  EXPECT_EQ((std::vector<std::string>{"ID", "note"}), Names(c));
  c.SetStringU8("note", "changed");
  // Changing c's binding leaves both a and b as they were.
  EXPECT_STREQ("first", a.Find("note")->GetValue(nullptr)->GetStringU8());
  EXPECT_STREQ("first", b.Find("note")->GetValue(nullptr)->GetStringU8());
  c_WzDbBindPropertyVector& self = c;
  // Self-assignment keeps both bindings.
  c = self;
  EXPECT_EQ(2, c.GetCount());

  // Add(vector): each binding copied onto the one with its destination name.
  c_WzDbBindPropertyVector d;
  d.Add("src", "NOTE");
  d.Add(c);
  // d's NOTE matches c's note and keeps its position, and ID is appended after it.
  EXPECT_EQ((std::vector<std::string>{"note", "ID"}), Names(d));
  EXPECT_EQ(c_WzDbBindProperty::e_BindCopy, d.Get(0)->GetSource());
  // The reader binding has become a copy binding that carries c's value.
  EXPECT_STREQ("changed", d.Get(0)->GetValue(nullptr)->GetStringU8());
  // Adding the vector to itself copies each binding onto itself and adds none.
  d.Add(d);
  EXPECT_EQ(2, d.GetCount());
}

TEST(c_WzDbBindProperty, SetWzCsTransform)
{
  c_WzDbBindProperty b;
  // The binding creates and keeps the transform, and the returned pointer is the same one
  // GetWzCsTransform gives.
  c_WzCsTransform* t = b.SetWzCsTransform(kWgs84, kUtm33);
  ASSERT_NE(nullptr, t);
  EXPECT_EQ(t, b.GetWzCsTransform());
  EXPECT_TRUE(t->IsSet());
  EXPECT_NEAR(500000.0, CentralEasting(t), 1e-6);

  struct Case
  {
    const char* from;
    const char* to;
  } failing[] = {
      {kWgs84, nullptr},  // a missing text removes the transform
      {nullptr, kUtm33},
      {kUtm33, kUtm33},  // nothing to transform
      {"+proj=nonesuch", kUtm33},
      {kWgs84, "garbage"},
  };
  // Each failing request also removes the transform that was set just before it.
  for (const Case& c : failing)
  {
    ASSERT_NE(nullptr, b.SetWzCsTransform(kWgs84, kUtm33));
    EXPECT_EQ(nullptr, b.SetWzCsTransform(c.from, c.to));
    EXPECT_EQ(nullptr, b.GetWzCsTransform());
  }
}

TEST(c_WzDbBindProperty, CopiesShareTheTransformUntilTheLastGoes)
{
  auto original = std::make_unique<c_WzDbBindProperty>();
  c_WzCsTransform* t = original->SetWzCsTransform(kWgs84, kUtm33);
  ASSERT_NE(nullptr, t);
  c_WzDbBindProperty copy(*original);
  c_WzDbBindProperty assigned;
  assigned = *original;
  EXPECT_EQ(t, copy.GetWzCsTransform());
  EXPECT_EQ(t, assigned.GetWzCsTransform());

  // The original goes: the copies keep a working transform.
  original.reset();
  EXPECT_NEAR(500000.0, CentralEasting(copy.GetWzCsTransform()), 1e-6);

  // A new transform on one binding leaves the others with the shared one.
  c_WzCsTransform* other = copy.SetWzCsTransform(kUtm33, kWgs84);
  ASSERT_NE(nullptr, other);
  EXPECT_NE(t, other);
  EXPECT_EQ(t, assigned.GetWzCsTransform());
  EXPECT_NEAR(500000.0, CentralEasting(assigned.GetWzCsTransform()), 1e-6);
  assigned = copy;  // gives up the last share of the first transform
  EXPECT_EQ(other, assigned.GetWzCsTransform());

  // Vector copies share it too; clearing the source keeps the copy's.
  auto v = std::make_unique<c_WzDbBindPropertyVector>();
  // Add(name) returns the new binding, so the transform can be set on it directly.
  v->Add("GEOM")->SetWzCsTransform(kWgs84, kUtm33);
  c_WzDbBindPropertyVector vc(*v);
  EXPECT_EQ(v->Get(0)->GetWzCsTransform(), vc.Get(0)->GetWzCsTransform());
  v.reset();
  // The copy's transform still works after the original vector has been destroyed.
  EXPECT_NEAR(500000.0, CentralEasting(vc.Get(0)->GetWzCsTransform()), 1e-6);
}
