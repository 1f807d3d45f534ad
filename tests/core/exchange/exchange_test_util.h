// Helpers of the exchange tests: the shapefile sets of the shared real-data
// corpus, scratch folders, and geometries from WKT.
#pragma once

#include <wzdb/geometry/c_Fgf.h>

#include "wz_test_util.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <ftw.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace xtest
{
inline std::string CorpusRoot()
{
  return wztest::SharedTestData("shp");
}

inline void FindSets(const std::string& root, const std::string& rel, std::vector<std::string>& out)
{
  DIR* dir = opendir((root + "/" + rel).c_str());
  if (!dir)
    return;
  std::vector<std::string> names;
  while (dirent* e = readdir(dir))
    names.push_back(e->d_name);
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names)
  {
    if (name == "." || name == "..")
      continue;
    const std::string child = rel.empty() ? name : rel + "/" + name;
    struct stat st;
    if (stat((root + "/" + child).c_str(), &st) != 0)
      continue;
    if (S_ISDIR(st.st_mode))
      FindSets(root, child, out);
    else if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".shp") == 0)
      out.push_back(child);
  }
}

// Every .shp of the corpus, relative to its root; empty without the corpus.
inline std::vector<std::string> AllShapefileSets()
{
  std::vector<std::string> sets;
  const std::string root = CorpusRoot();
  if (!root.empty())
    FindSets(root, "", sets);
  return sets;
}

// A name usable as a test name: letters and digits, the rest '_'.
inline std::string TestNameOf(const std::string& set)
{
  std::string name = set;
  for (char& c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
      c = '_';
  return name;
}

inline c_Fgf Wkt(const std::string& text)
{
  c_Fgf fgf;
  fgf.ParseFromWkt(text.c_str());
  return fgf;
}

// A scratch folder removed with its content at destruction.
class c_TempDir
{
public:
  c_TempDir()
  {
    std::string pattern = "/tmp/wzdb_exchange_XXXXXX";
    const char* made = mkdtemp(&pattern[0]);
    m_Path = made ? made : "";
  }
  ~c_TempDir()
  {
    if (!m_Path.empty())
      nftw(m_Path.c_str(), Remove, 16, FTW_DEPTH | FTW_PHYS);
  }
  c_TempDir(const c_TempDir&) = delete;
  c_TempDir& operator=(const c_TempDir&) = delete;

  const std::string& Path() const { return m_Path; }
  std::string File(const std::string& name) const { return m_Path + "/" + name; }

private:
  static int Remove(const char* path, const struct stat*, int, struct FTW*)
  {
    return ::remove(path);
  }
  std::string m_Path;
};
}  // namespace xtest
