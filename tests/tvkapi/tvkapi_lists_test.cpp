// Owning lists, envelopes and sub-select descriptions.
#include <tvkapi/c_TvkEnvelope.h>
#include <tvkapi/c_TvkInSelectDesc.h>
#include <tvkapi/c_TvkTableVector.h>
#include <tvkapi/c_WzException.h>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tvkapi;

TEST(TvkTableVector, RemoveHandsOwnershipBack)
{
  // Remove detaches the pointer from the vector and hands it back, so the test wraps it in a
  // unique_ptr to delete it, while the second table stays owned by the vector.
  c_TvkTableVector tables;
  auto* a = new c_TvkTable;
  a->m_Name = "a";
  tables.Add(a);
  tables.Add(new c_TvkTable);
  EXPECT_EQ(tables.GetCount(), 2);
  std::unique_ptr<c_TvkTable> taken(tables.Remove(0));
  EXPECT_EQ(taken.get(), a);
  EXPECT_EQ(tables.GetCount(), 1);
  // After the removal only index 0 is valid; index 1 and a negative index both throw out_of_range
  // instead of returning null.
  EXPECT_THROW(tables.Get(1), std::out_of_range);
  EXPECT_THROW(tables.Remove(-1), std::out_of_range);
}

TEST(TvkColumnVector, FindIsExactAndCopiesAreDeep)
{
  c_TvkTable table;
  table.m_Columns.Add(new c_TvkTableColumn("FID", c_TvkTableColumn::e_TvkInt64));
  table.m_Columns.Add(new c_TvkTableColumn("Name", c_TvkTableColumn::e_TvkStringU8));
  EXPECT_EQ(table.m_Columns.Find("Name"), table.m_Columns.Get(1));
  // Find compares names case-sensitively, so "NAME" misses "Name", and a null name yields null
  // rather than throwing.
  EXPECT_EQ(table.m_Columns.Find("NAME"), nullptr);
  EXPECT_EQ(table.m_Columns.Find(nullptr), nullptr);
  EXPECT_THROW(table.m_Columns.Get(2), std::out_of_range);

  // Copying a table copies each column object, so renaming a column of the copy leaves the
  // original's column unchanged and the two pointers differ.
  c_TvkTable copy(table);
  copy.m_Columns.Get(0)->SetName("changed");
  EXPECT_STREQ(table.m_Columns.Get(0)->GetName(), "FID");
  EXPECT_NE(copy.m_Columns.Get(0), table.m_Columns.Get(0));
}

TEST(TvkEnvelope, SetOrdersTheCornersAndUnsetMeansNoBox)
{
  c_TvkEnvelope env;
  EXPECT_FALSE(env.IsSet());
  // The corners are given in reverse order; the getters report the smaller of each pair as the
  // minimum, so x 5 and 1 give MinX 1 and MaxX 5.
  env.Set(5, 6, 1, 2);
  EXPECT_TRUE(env.IsSet());
  EXPECT_EQ(env.GetMinX(), 1);
  EXPECT_EQ(env.GetMinY(), 2);
  EXPECT_EQ(env.GetMaxX(), 5);
  EXPECT_EQ(env.GetMaxY(), 6);
  env.Clear();
  EXPECT_FALSE(env.IsSet());
}

TEST(TvkInSelectDesc, DefinedByItsTable)
{
  c_TvkInSelectDesc desc;
  EXPECT_FALSE(desc.IsDef());
  desc.m_Column = "ID";
  // A column alone does not define a sub-select; only naming its table does.
  EXPECT_FALSE(desc.IsDef());
  desc.m_Table = "other";
  EXPECT_TRUE(desc.IsDef());
  c_TvkInSelectDesc copy = desc;
  EXPECT_EQ(copy.m_Table, "other");
  EXPECT_FALSE(copy.m_Envelope.IsSet());
}

TEST(TvkException, CodeAndMessage)
{
  c_WzException e(404, "no table \"x\"");
  EXPECT_EQ(e.GetCode(), 404);
  // A code in the HTTP status range counts as an HTTP status; a client-side code such as the
  // time-out does not.
  EXPECT_TRUE(e.IsHttpStatus());
  EXPECT_STREQ(e.what(), "no table \"x\"");
  c_WzException client(c_WzException::e_ErrTimeout, "t");
  EXPECT_FALSE(client.IsHttpStatus());
  client = e;
  EXPECT_EQ(client.GetCode(), 404);
}
