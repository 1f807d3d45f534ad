/*
 * Checks c_WzDbException as a value and as a thrown object. A null message becomes empty text.
 * Copy, assignment and rethrow keep both the id, read through wztest::IdOf, and the message.
 * Rethrowing a derived object throws the plain base type, and a catch of std::exception sees the
 * same text. FullMessage walks nested exceptions and joins their texts with ": ", skipping a
 * nested text the outer one already holds.
 */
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
  // assigned starts with e_ErrNone and empty text, so the later checks show that assignment
  // replaced both.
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
    // Comparing typeid shows that rethrow raises a c_WzDbException, not a c_Derived, while keeping
    // the text.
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

TEST(c_WzDbException, FullMessageAddsWhatTheNestedExceptionsSayOnlyOnce)
{
  // The helper turns the outermost caught exception into FullMessage text, or returns "nothing
  // thrown" when the lambda returns.
  auto caught = [](auto&& thrower) -> std::string {
    try
    {
      thrower();
    }
    catch (const std::exception& e)
    {
      return c_WzDbException::FullMessage(e);
    }
    return "nothing thrown";
  };
  EXPECT_EQ("plain", caught([] { throw std::runtime_error("plain"); }));
  // A single nested level is appended after ": " to the outer text.
  EXPECT_EQ("Error Evaluate filter: division by zero", caught([] {
              try
              {
                throw std::runtime_error("division by zero");
              }
              catch (...)
              {
                std::throw_with_nested(
                    c_WzDbException(c_WzDbException::e_ErrExprEvaluate, "Error Evaluate filter"));
              }
            }));
  // A nested text the outer one already holds is not repeated; deeper levels
  // are reached.
  EXPECT_EQ("unknown column X at 1: inner detail", caught([] {
              try
              {
                try
                {
                  throw std::runtime_error("inner detail");
                }
                catch (...)
                {
                  std::throw_with_nested(std::runtime_error("unknown column X at 1"));
                }
              }
              catch (...)
              {
                std::throw_with_nested(
                    c_WzDbException(c_WzDbException::e_ErrExprParse, "unknown column X at 1"));
              }
            }));
}
