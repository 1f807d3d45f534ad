// The shapefile provider: opens connections over shapefile sets.
#pragma once

#include <wzdb/frame/c_WzDbProvider.h>

class c_WzShpProvider : public c_WzDbProvider
{
public:
  // Not yet able to open shapefile sets: returns null.
  c_WzDbConnection* GetConnection(const c_WzKeyValue& keys) const override;
  // Shapefile sets are created per table; there is no data store to create.
  bool CreateDataStore(const c_WzKeyValue& keys) const override;
};
