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
