// The shapefile provider: opens connections over shapefile sets.
#pragma once

#include <wzdb/frame/c_WzDbProvider.h>

class c_WzShpProvider : public c_WzDbProvider
{
public:
  // A new connection over the file set of the "file" key (see
  // c_WzShpConnection); returned also when the files do not exist yet.
  c_WzDbConnection* GetConnection(const c_WzKeyValue& keys) const override;
  // Shapefile sets are created per table; there is no data store to create.
  bool CreateDataStore(const c_WzKeyValue& keys) const override;
};

// The module's two entry points (C linkage). Neither lets an exception out:
// GetWzDbProvider answers null when the provider cannot be made.
WZDB_PLUGIN_EXPORT c_WzDbProvider* GetWzDbProvider() noexcept;
WZDB_PLUGIN_EXPORT void FreeWzDbProvider(c_WzDbProvider* provider) noexcept;
