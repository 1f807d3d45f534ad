/*
 * Gives the table description its lifetime members, defaulted apart from the zeroed stamps, and
 * finds whether a name is an identity column by exact linear comparison.
 */
#include "c_TvkTable.h"

namespace tvkapi
{
c_TvkTable::c_TvkTable() : m_DataEpochTime(0), m_Version(0), m_VersionEpochTime(0)
{
}

c_TvkTable::c_TvkTable(const c_TvkTable& other) = default;
c_TvkTable& c_TvkTable::operator=(const c_TvkTable& other) = default;
c_TvkTable::~c_TvkTable() = default;

bool c_TvkTable::IsIdentityColumn(const char* name) const
{
  if (name == nullptr)
    return false;
  for (const std::string& identity : m_IdentityColumns)
    if (identity == name)
      return true;
  return false;
}
}  // namespace tvkapi
