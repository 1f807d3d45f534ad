// The provider registry: loads provider modules by name from the core's
// directory, keeps one record per loaded module and frees them at teardown.
// Lookups may come from any thread; construction and destruction may not run
// alongside lookups.
#pragma once

#include <wzdb/platform/WzExport.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "c_WzDbProvider.h"

namespace Poco
{
class RWLock;
}

// One loaded module. Owned by the registry.
class WZDB_API c_WzDbProviderData
{
public:
  c_WzDbProviderData(const std::string& name, void* module, t_GetWzDbProvider getProvider,
                     t_FreeWzDbProvider freeProvider, c_WzDbProvider* provider);

  std::string m_Name;                      // lookup key, as requested
  void* m_Module;                          // loaded module
  t_GetWzDbProvider m_GetProvider;         // its GetWzDbProvider
  t_FreeWzDbProvider m_FreeProvider;       // its FreeWzDbProvider
  c_WzDbProvider* m_Provider;              // owned by the module
};

class WZDB_API c_WzDbProviderManager
{
public:
  c_WzDbProviderManager();
  // Frees every provider through its module and unloads the modules, in load
  // order. What a module's FreeWzDbProvider throws is swallowed: the module
  // is unloaded all the same and the others are freed.
  ~c_WzDbProviderManager();
  c_WzDbProviderManager(const c_WzDbProviderManager&) = delete;
  c_WzDbProviderManager& operator=(const c_WzDbProviderManager&) = delete;

  // The provider of module `name` (letter case ignored), loading the module on
  // the first request. `subdir` is appended to the core's directory to form
  // the directory searched for the module's dependencies. Null when the module
  // hands out no provider. Throws c_WzDbException when the module cannot be
  // loaded (e_ErrLoadLibrary) or lacks an entry point (e_ErrEntryPoints); the
  // registry is unchanged then. A module whose GetWzDbProvider or whose
  // provider's Init throws counts as one that cannot be loaded: its provider
  // (if any) is freed, the module unloaded, and e_ErrLoadLibrary thrown with
  // "Unable to load library: <name> (<what failed>)". The provider stays
  // valid until the registry is destroyed.
  c_WzDbProvider* Get(const std::string& name, const std::string& subdir);

  // The directory the core library was loaded from, ending with '/', or empty.
  static const std::string& GetModuleDirectory();

protected:
  // Loads the module and returns a new record, or null when the module hands
  // out no provider. Throws as Get does.
  c_WzDbProviderData* Load(const std::string& name, const std::string& subdir);
  // The provider of the first record whose name matches ignoring case, or null.
  c_WzDbProvider* Find(const std::string& name);

private:
  std::unique_ptr<Poco::RWLock> m_Lock;
  std::vector<c_WzDbProviderData*> m_Providers;
  // Serialises loading, so that a module's entry points and Init never run on
  // two threads at once; lookups of loaded modules do not wait for it.
  std::mutex m_LoadMutex;
};
