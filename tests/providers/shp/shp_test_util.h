// Helpers of the shapefile provider's tests: scratch folders, file bytes, OGR
// access (ogr_test_util.h) with its messages collected.
#pragma once

#include <wzdb/frame/c_WzDbReader.h>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>

#include "ogr_test_util.h"

#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace shptest
{
// A scratch folder under the system's temporary folder, removed with its
// content at destruction.
class c_TempDir
{
public:
  c_TempDir()
  {
    // mkdtemp replaces the XXXXXX in place, so the buffer must be a writable copy.
    std::string pattern = "/tmp/wzshp_test_XXXXXX";
    char* made = mkdtemp(&pattern[0]);
    // On failure the path stays empty; the destructor then removes nothing, and File yields a path
    // under the root folder.
    m_Path = made ? made : "";
  }
  ~c_TempDir()
  {
    // FTW_DEPTH visits a folder's content before the folder, so each folder is empty when removed;
    // FTW_PHYS removes links instead of following them.
    if (!m_Path.empty())
      nftw(m_Path.c_str(), Remove, 16, FTW_DEPTH | FTW_PHYS);
  }
  // Copying is forbidden so the folder is removed once.
  c_TempDir(const c_TempDir&) = delete;
  c_TempDir& operator=(const c_TempDir&) = delete;

  const std::string& Path() const { return m_Path; }
  std::string File(const std::string& name) const { return m_Path + "/" + name; }

private:
  static int Remove(const char* path, const struct stat*, int, struct FTW*)
  {
    // A nonzero result from remove stops the walk.
    return ::remove(path);
  }
  std::string m_Path;
};

inline bool FileExists(const std::string& path)
{
  return ::access(path.c_str(), F_OK) == 0;
}

inline std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Collects GDAL's messages while it lives.
class c_OgrMessages
{
public:
  // The handler is pushed on construction and popped on destruction, so instances must be
  // destroyed in the reverse order of their creation.
  c_OgrMessages() { CPLPushErrorHandlerEx(Handler, this); }
  ~c_OgrMessages() { CPLPopErrorHandler(); }
  c_OgrMessages(const c_OgrMessages&) = delete;
  c_OgrMessages& operator=(const c_OgrMessages&) = delete;

  const std::vector<std::string>& Get() const { return m_Messages; }
  std::string Joined() const
  {
    std::string all;
    for (const std::string& m : m_Messages)
      all += m + "\n";
    return all;
  }

private:
  static void CPL_STDCALL Handler(CPLErr level, CPLErrorNum, const char* text)
  {
    // The instance comes back as the user data given at the push.
    auto* self = static_cast<c_OgrMessages*>(CPLGetErrorHandlerUserData());
    // Only warnings and worse are kept.
    if (level >= CE_Warning)
      self->m_Messages.push_back(text ? text : "");
  }
  std::vector<std::string> m_Messages;
};
}  // namespace shptest
