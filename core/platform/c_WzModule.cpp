// Module loading on the dynamic loader (dlopen, dlsym, dladdr).
#include "c_WzModule.h"

#include <dirent.h>
#include <dlfcn.h>
#include <limits.h>
#include <strings.h>
#include <sys/stat.h>

#include <mutex>

namespace
{
std::mutex g_DependencyDirectoryMutex;
std::string g_DependencyDirectory;

// How many missing dependencies one Load resolves from the dependency
// directory before it gives up.
const int kMaxDependencyRetries = 32;

bool FileExists(const std::string& path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The path of a file in the directory of `path` whose name equals the file
// name of `path` ignoring letter case; empty when there is none.
std::string FindIgnoringCase(const std::string& path)
{
  std::string dir = c_WzModule::GetDirectory(path);
  std::string name = path.substr(dir.size());
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d)
    return std::string();
  std::string found;
  while (struct dirent* e = ::readdir(d))
  {
    if (::strcasecmp(e->d_name, name.c_str()) == 0 && FileExists(dir + e->d_name))
    {
      found = dir + e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

// The file name of the shared object that the loader reported missing, taken
// from a message of the form "<needed>: cannot open shared object file: ...".
std::string MissingDependency(const std::string& message, const std::string& modulePath)
{
  static const std::string kMarker = ": cannot open shared object file";
  size_t end = message.find(kMarker);
  if (end == std::string::npos)
    return std::string();
  std::string needed = message.substr(0, end);
  if (needed == modulePath || needed.find('/') != std::string::npos)
    return std::string();  // the module itself, or a path rather than a soname
  return needed;
}
}  // namespace

std::string c_WzModule::GetCoreModulePath()
{
  Dl_info info;
  if (::dladdr(reinterpret_cast<void*>(&c_WzModule::GetCoreModulePath), &info) == 0 ||
      !info.dli_fname)
    return std::string();
  char resolved[PATH_MAX];
  if (::realpath(info.dli_fname, resolved))
    return resolved;
  return info.dli_fname;
}

std::string c_WzModule::GetDirectory(const std::string& path)
{
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string c_WzModule::GetPlatformFileName(const std::string& moduleName)
{
  static const char kExt[] = ".dll";
  const size_t extLen = sizeof(kExt) - 1;
  if (moduleName.size() > extLen &&
      ::strcasecmp(moduleName.c_str() + moduleName.size() - extLen, kExt) == 0)
  {
    std::string dir = GetDirectory(moduleName);
    std::string stem = moduleName.substr(dir.size(), moduleName.size() - extLen - dir.size());
    return dir + "lib" + stem + ".so";
  }
  return moduleName;
}

void c_WzModule::SetDependencyDirectory(const std::string& directory)
{
  std::lock_guard<std::mutex> lock(g_DependencyDirectoryMutex);
  g_DependencyDirectory = directory;
}

std::string c_WzModule::GetDependencyDirectory()
{
  std::lock_guard<std::mutex> lock(g_DependencyDirectoryMutex);
  return g_DependencyDirectory;
}

c_WzModule::t_Handle c_WzModule::Load(const std::string& path, std::string* error)
{
  auto fail = [error](const std::string& why) -> t_Handle {
    if (error)
      *error = why;
    return nullptr;
  };
  if (path.empty())
    return fail("empty module path");
  if (path.size() >= PATH_MAX)
    return fail("module path longer than the platform allows");

  std::string file = path;
  if (!FileExists(file))
  {
    file = FindIgnoringCase(path);
    if (file.empty())
      return fail(path + ": no such file");
  }

  std::string depDir = GetDependencyDirectory();
  if (!depDir.empty() && depDir.back() != '/')
    depDir += '/';
  for (int attempt = 0;; ++attempt)
  {
    if (void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL))
      return handle;
    const char* msg = ::dlerror();
    std::string message = msg ? msg : "unknown loader error";
    std::string needed = MissingDependency(message, file);
    if (needed.empty() || depDir.empty() || attempt >= kMaxDependencyRetries ||
        !FileExists(depDir + needed))
      return fail(message);
    // The dependency stays loaded for the life of the process, like a
    // dependency found through the search path.
    if (!::dlopen((depDir + needed).c_str(), RTLD_NOW | RTLD_GLOBAL))
    {
      const char* depMsg = ::dlerror();
      return fail(depMsg ? depMsg : message);
    }
  }
}

void* c_WzModule::Resolve(t_Handle module, const char* name)
{
  if (!module || !name)
    return nullptr;
  return ::dlsym(module, name);
}

void c_WzModule::Unload(t_Handle module)
{
  if (module)
    ::dlclose(module);
}
