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
  // makes them through it.
  auto* connection = new c_WzShpConnection(keys, nullptr);
  connection->OpenFiles();
  return connection;
}

bool c_WzShpProvider::CreateDataStore(const c_WzKeyValue&) const
{
  return false;
}

WZDB_PLUGIN_EXPORT c_WzDbProvider* GetWzDbProvider()
{
  if (!g_Provider)
    g_Provider = new c_WzShpProvider;
  return g_Provider;
}

WZDB_PLUGIN_EXPORT void FreeWzDbProvider(c_WzDbProvider* provider)
{
  if (provider && provider == g_Provider)
  {
    delete g_Provider;
    g_Provider = nullptr;
  }
}
