// Filling a new server table from a shapefile set, through the shapefile
// provider and the core's public classes: the table takes the columns the
// provider describes (its feature id becomes the auto-generated identity
// column), texts are decoded from the file's code page to UTF-8, and the
// whole import is one transaction.
#pragma once

#include "TableStore.h"

#include <string>

namespace WzServe
{
// Creates table `name` in `store` from the shapefile set at `shpPath` and
// returns the number of rows imported. Throws std::runtime_error (or
// c_RequestError from the store) naming the problem; nothing is left
// behind on failure.
int64_t ImportShapefile(c_TableStore& store, const std::string& name, const std::string& shpPath);
}  // namespace WzServe
