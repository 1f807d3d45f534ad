// A scratch folder for tests that write files, removed with its content when
// the object goes.
#pragma once

#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace wztest
{
class c_ScratchDir
{
public:
  c_ScratchDir()
  {
    std::string pattern = "/tmp/wzdb_test_XXXXXX";
    const char* made = mkdtemp(&pattern[0]);
    m_Path = made ? made : "";
  }
  ~c_ScratchDir()
  {
    if (!m_Path.empty())
      nftw(m_Path.c_str(), Remove, 16, FTW_DEPTH | FTW_PHYS);
  }
  c_ScratchDir(const c_ScratchDir&) = delete;
  c_ScratchDir& operator=(const c_ScratchDir&) = delete;

  const std::string& Path() const { return m_Path; }
  std::string File(const std::string& name) const { return m_Path + "/" + name; }

private:
  static int Remove(const char* path, const struct stat*, int, struct FTW*)
  {
    return std::remove(path);
  }
  std::string m_Path;
};
}  // namespace wztest
