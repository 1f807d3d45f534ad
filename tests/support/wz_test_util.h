// Helpers shared by the test suites.
#pragma once

#include <wzdb/frame/c_WzDbException.h>

#include <string>
#include <sys/stat.h>

namespace wztest
{
// The identifier of an exception (the class has no public accessor).
class c_ExceptionPeek : public c_WzDbException
{
public:
  explicit c_ExceptionPeek(const c_WzDbException& e) : c_WzDbException(e) {}
  e_ErrorId Id() const { return m_ErrorId; }
};

inline c_WzDbException::e_ErrorId IdOf(const c_WzDbException& e)
{
  return c_ExceptionPeek(e).Id();
}

// The shared real-data corpus, or an empty string when it is not beside the
// project (tests that need it skip then).
inline std::string SharedTestData(const std::string& relative)
{
  std::string path = std::string(WZDB_SHARED_TESTDATA_DIR) + "/" + relative;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? path : std::string();
}

// A fixture of the project's own testdata/ folder.
inline std::string TestData(const std::string& relative)
{
  return std::string(WZDB_TESTDATA_DIR) + "/" + relative;
}
}  // namespace wztest
