// The JSON bodies of query, update and delete requests, read into the
// store's query and condition records. Unknown members and members of the
// wrong JSON type are refused (400): nothing a caller asks for is dropped.
#pragma once

#include "Authenticator.h"
#include "TableStore.h"

#include <string>
#include <string_view>

namespace WzServe
{
// A query body for `table` (an empty body is {}). The sub-select's table is
// looked up in `store` and must be readable by `who` (403, 404 otherwise).
void ReadQueryRequest(std::string_view body, const s_StoredTable& table, c_TableStore& store,
                      const s_Principal& who, s_Query& query, bool& embedTable);

// An update body ({"feature":..., "envelope":..., "filter":...}, feature
// required) or a delete body (no feature member).
void ReadWhereRequest(std::string_view body, const s_StoredTable& table, bool withFeature,
                      s_Where& where, std::string& feature);
}  // namespace WzServe
