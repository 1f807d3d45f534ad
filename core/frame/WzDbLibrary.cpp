// Load and unload of the core library: module directory, registry, and the
// release of the GEOS contexts of threads still alive at unload.
#include "internal/WzDbLibrary.h"

#include "c_WzDbProviderManager.h"

#include <wzdb/platform/c_WzModule.h>

#include "geometry/internal/WzGeosContext.h"

namespace
{
std::string g_ModuleDirectory;
c_WzDbProviderManager* g_Registry = nullptr;

// Runs the load steps when the core is loaded and the unload steps when it is
// unloaded (or the process ends).
struct c_LibraryLifetime
{
  c_LibraryLifetime()
  {
    g_ModuleDirectory = c_WzModule::GetDirectory(c_WzModule::GetCoreModulePath());
    WzDbLibrary::CreateRegistry();
  }
  ~c_LibraryLifetime()
  {
    // GEOS contexts are made per thread on first use; those of threads that
    // are still alive end here.
    WzGeosReleaseAllContexts();
    WzDbLibrary::DestroyRegistry();
    g_ModuleDirectory.clear();
    g_ModuleDirectory.shrink_to_fit();
  }
};

c_LibraryLifetime g_Lifetime;
}  // namespace

const std::string& WzDbLibrary::GetModuleDirectory()
{
  return g_ModuleDirectory;
}

c_WzDbProviderManager* WzDbLibrary::GetRegistry()
{
  return g_Registry;
}

void WzDbLibrary::CreateRegistry()
{
  if (!g_Registry)
    g_Registry = new c_WzDbProviderManager;
}

void WzDbLibrary::DestroyRegistry()
{
  c_WzDbProviderManager* registry = g_Registry;
  g_Registry = nullptr;
  delete registry;
}
