#include <wzdb/frame/c_WzDbException.h>

#include <gtest/gtest.h>

#include "wz_test_util.h"

TEST(c_WzDbException, NullMessageIsEmpty)
{
  c_WzDbException e(c_WzDbException::e_ErrLoadLibrary, static_cast<const char*>(nullptr));
  EXPECT_STREQ("", e.what());
  EXPECT_EQ(c_WzDbException::e_ErrLoadLibrary, wztest::IdOf(e));
}

TEST(c_WzDbException, CopyAndRethrowKeepIdAndMessage)
{
  c_WzDbException original(c_WzDbException::e_ErrEntryPoints, std::string("boom"));
  c_WzDbException copy(original);
  c_WzDbException assigned(c_WzDbException::e_ErrNone, "");
  assigned = copy;
  try
  {
    assigned.rethrow();
    FAIL() << "rethrow returned";
  }
  catch (const c_WzDbException& e)
  {
    EXPECT_STREQ("boom", e.what());
    EXPECT_EQ(c_WzDbException::e_ErrEntryPoints, wztest::IdOf(e));
  }
}

TEST(c_WzDbException, RethrowOfDerivedThrowsPlainException)
{
  struct c_Derived : c_WzDbException
  {
    c_Derived() : c_WzDbException(e_ErrExprParse, "derived") {}
  } derived;
  try
  {
    derived.rethrow();
  }
  catch (const c_WzDbException& e)
  {
    EXPECT_EQ(typeid(c_WzDbException), typeid(e));
    EXPECT_STREQ("derived", e.what());
  }
}

TEST(c_WzDbException, IsAStdException)
{
  try
  {
    throw c_WzDbException(c_WzDbException::e_ErrExprEvaluate, "Error Evaluate filter");
  }
  catch (const std::exception& e)
  {
    EXPECT_STREQ("Error Evaluate filter", e.what());
  }
}
