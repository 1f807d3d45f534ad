// Load and unload of the core library: module directory, GEOS, registry.
#include "internal/WzDbLibrary.h"

#include "c_WzDbProviderManager.h"

#include <wzdb/platform/c_WzModule.h>

#include <geos_c.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
std::string g_ModuleDirectory;
c_WzDbProviderManager* g_Registry = nullptr;
bool g_GeosInitialised = false;

// GEOS reports notices and errors through these; the library writes no log,
// so the text is formatted (bounded) and dropped.
void DiscardGeosMessage(const char* format, ...)
{
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  size_t n = std::strlen(buffer);
  if (n > 0 && buffer[n - 1] == '\n')
    buffer[n - 1] = '\0';
}

// Runs the load steps when the core is loaded and the unload steps when it is
// unloaded (or the process ends).
struct c_LibraryLifetime
{
  c_LibraryLifetime()
  {
    g_ModuleDirectory = c_WzModule::GetDirectory(c_WzModule::GetCoreModulePath());
    initGEOS(DiscardGeosMessage, DiscardGeosMessage);
    g_GeosInitialised = true;
    WzDbLibrary::CreateRegistry();
  }
  ~c_LibraryLifetime()
  {
    if (g_GeosInitialised)
    {
      finishGEOS();
      g_GeosInitialised = false;
    }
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
