/*
 * Unit tests of c_WzMemBuff, a growable byte buffer that tracks its capacity apart from the size
 * of the data it holds. They cover construction sizes, text assignment with terminators, growth,
 * copying into an existing block, resizing, handing the block to the caller, byte equality and
 * deep copies. Several checks compare the data pointer before and after a call to show when the
 * block is reused rather than reallocated.
 */
#include <wzdb/exchange/c_WzMemBuff.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

TEST(c_WzMemBuff, Construction)
{
  c_WzMemBuff none;
  EXPECT_EQ(0u, none.GetCapacity());
  EXPECT_EQ(nullptr, none.GetData());
  // An explicit size of 0 gives a default capacity of 128, while the default constructor allocates
  // nothing.
  c_WzMemBuff dflt(0);
  EXPECT_EQ(128u, dflt.GetCapacity());
  EXPECT_EQ(0u, dflt.GetDataSize());
  c_WzMemBuff sized(7);
  EXPECT_EQ(7u, sized.GetCapacity());
}

TEST(c_WzMemBuff, AssignTextAndWideText)
{
  c_WzMemBuff b;
  b.assign("abc");
  // Text assignment stores the terminating zero too, so "abc" takes 4 bytes.
  ASSERT_EQ(4u, b.GetDataSize());
  EXPECT_EQ(0, std::memcmp("abc", b.GetData(), 4));
  char* block = b.GetData();
  // A null text empties the buffer but keeps its block, as the pointer check shows.
  b.assign(static_cast<const char*>(nullptr));
  EXPECT_EQ(0u, b.GetDataSize());
  EXPECT_EQ(block, b.GetData());
  b.assign(std::string("xy"));
  EXPECT_EQ(3u, b.GetDataSize());
  EXPECT_EQ(block, b.GetData());  // reused: capacity 4 is enough

  b.assign(L"ab");
  EXPECT_EQ(3 * sizeof(wchar_t), b.GetDataSize());
  EXPECT_EQ(0, std::wcscmp(L"ab", reinterpret_cast<const wchar_t*>(b.GetData())));
  // The test expects one wide unit for this character plus the terminator.
  b.assign(std::wstring(L"\U0001F600"));
  EXPECT_EQ(2 * sizeof(wchar_t), b.GetDataSize());
  b.assign(static_cast<const wchar_t*>(nullptr));
  EXPECT_EQ(0u, b.GetDataSize());
}

TEST(c_WzMemBuff, GrowthIsExact)
{
  c_WzMemBuff b(6);
  b.Append("12345", 5);
  b.Append("678", 3);
  // Growth is to exactly the size needed: 5 + 3 bytes in a capacity of 6 give a capacity of 8, not
  // a doubled block.
  EXPECT_EQ(8u, b.GetCapacity());
  EXPECT_EQ(8u, b.GetDataSize());
  EXPECT_EQ(0, std::memcmp("12345678", b.GetData(), 8));
  // A null source or a zero length appends nothing.
  b.Append(nullptr, 3);
  b.Append("x", 0);
  EXPECT_EQ(8u, b.GetDataSize());

  // MakeRoom asks for spare bytes past the data: 8 bytes held plus 2 gives 10, and asking for 1
  // when 2 are free changes nothing.
  b.MakeRoom(2);
  EXPECT_EQ(10u, b.GetCapacity());
  EXPECT_EQ(0, std::memcmp("12345678", b.GetData(), 8));
  b.MakeRoom(1);
  EXPECT_EQ(10u, b.GetCapacity());
}

TEST(c_WzMemBuff, CopyReallocatesFromEqualSize)
{
  const char ten[] = "0123456789";
  c_WzMemBuff equal(10);
  equal.Copy(ten, 10);
  EXPECT_EQ(10u, equal.GetCapacity());
  EXPECT_EQ(10u, equal.GetDataSize());
  c_WzMemBuff larger(11);
  char* block = larger.GetData();
  // A copy that fits keeps the block and the larger capacity; a null source with a length empties
  // the buffer without freeing it.
  larger.Copy(ten, 10);
  EXPECT_EQ(block, larger.GetData());
  EXPECT_EQ(11u, larger.GetCapacity());
  EXPECT_EQ(0, std::memcmp(ten, larger.GetData(), 10));
  larger.Copy(nullptr, 4);
  EXPECT_EQ(0u, larger.GetDataSize());
  EXPECT_EQ(block, larger.GetData());
}

TEST(c_WzMemBuff, SetSize)
{
  c_WzMemBuff b(16);
  b.Copy("abcdefgh", 8);
  // Shrinking only changes the size and keeps the first bytes; growing past the capacity
  // reallocates to exactly 40, and SetSize(0) on a buffer with no block returns null.
  char* p = b.SetSize(4);
  EXPECT_EQ(b.GetData(), p);
  EXPECT_EQ(4u, b.GetDataSize());
  EXPECT_EQ(16u, b.GetCapacity());
  EXPECT_EQ(0, std::memcmp("abcd", p, 4));
  p = b.SetSize(40);
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(40u, b.GetCapacity());
  EXPECT_EQ(40u, b.GetDataSize());
  c_WzMemBuff none;
  EXPECT_EQ(nullptr, none.SetSize(0));
  EXPECT_EQ(0u, none.GetDataSize());
}

TEST(c_WzMemBuff, DetachHandsOverTheBlock)
{
  c_WzMemBuff b;
  b.assign("hello");
  // Detach hands the block to the caller, who frees it with free; the buffer is left with no block
  // and capacity 0 but can be assigned again.
  char* block = b.Detach();
  ASSERT_NE(nullptr, block);
  EXPECT_STREQ("hello", block);
  std::free(block);
  EXPECT_EQ(0u, b.GetDataSize());
  EXPECT_EQ(0u, b.GetCapacity());
  c_WzMemBuff other;
  other.assign("hello");
  // A buffer without a block compares unequal to everything, itself included.
  EXPECT_FALSE(b == other);
  EXPECT_FALSE(b == b);
  b.assign("again");
  EXPECT_EQ(6u, b.GetDataSize());
}

TEST(c_WzMemBuff, Equality)
{
  c_WzMemBuff a(4), b(8), none1, none2;
  EXPECT_TRUE(a == b);  // zero bytes in allocated blocks
  EXPECT_FALSE(none1 == none2);
  EXPECT_FALSE(a == none1);
  a.Copy("xy", 2);
  b.Copy("xy", 2);
  EXPECT_TRUE(a == b);
  b.Copy("xz", 2);
  EXPECT_FALSE(a == b);
  // Equal leading bytes are not enough: sizes 2 and 3 differ.
  b.Copy("xyz", 3);
  EXPECT_FALSE(a == b);
}

TEST(c_WzMemBuff, CopiesAreDeep)
{
  c_WzMemBuff src(32);
  src.Copy("payload", 7);
  // The copy keeps the source's capacity and gets its own block; a source with no data bytes
  // yields a copy with no block at all.
  c_WzMemBuff copy(src);
  EXPECT_EQ(32u, copy.GetCapacity());
  EXPECT_TRUE(copy == src);
  EXPECT_NE(src.GetData(), copy.GetData());
  c_WzMemBuff empty(4), emptyCopy(empty);
  EXPECT_EQ(nullptr, emptyCopy.GetData());

  c_WzMemBuff small(2);
  // Assignment grows a smaller target to the source's capacity but keeps a larger one, and
  // assigning a buffer to itself leaves its data intact.
  small = src;
  EXPECT_EQ(32u, small.GetCapacity());
  EXPECT_TRUE(small == src);
  c_WzMemBuff big(100);
  big = src;
  EXPECT_EQ(100u, big.GetCapacity());
  EXPECT_TRUE(big == src);
  big = big;
  EXPECT_TRUE(big == src);
  src.Copy("changed", 7);
  EXPECT_FALSE(big == src);
}
