// The shapefile provider and the module's two entry points.
#include "c_WzShpProvider.h"

#include "c_WzShpConnection.h"

namespace
{
// The module's single provider; created by the first GetWzDbProvider.
c_WzShpProvider* g_Provider = nullptr;
}  // namespace

c_WzDbConnection* c_WzShpProvider::GetConnection(const c_WzKeyValue& keys) const
{
  // The connection is returned even when its files are missing: CreateTable
  // makes them through it. Nothing thrown inside leaves the provider.
  c_WzShpConnection* connection = nullptr;
  try
  {
    connection = new c_WzShpConnection(keys, nullptr);
    connection->OpenFiles();
    return connection;
  }
  catch (...)
  {
    delete connection;
    return nullptr;
  }
}

bool c_WzShpProvider::CreateDataStore(const c_WzKeyValue&) const
{
  return false;
}

// The module's entry points: no exception crosses them.
WZDB_PLUGIN_EXPORT c_WzDbProvider* GetWzDbProvider() noexcept
{
  try
  {
    if (!g_Provider)
      g_Provider = new c_WzShpProvider;
    return g_Provider;
  }
  catch (...)
  {
    return nullptr;
  }
}

WZDB_PLUGIN_EXPORT void FreeWzDbProvider(c_WzDbProvider* provider) noexcept
{
  if (provider && provider == g_Provider)
  {
    g_Provider = nullptr;
    try
    {
      delete provider;
    }
    catch (...)
    {
    }
  }
}
