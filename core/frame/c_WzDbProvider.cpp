// Base behaviour of providers.
#include "c_WzDbProvider.h"

#include "c_WzDbConnPool.h"

#include <strings.h>

// Module names compared by the tests below; IsSqlite accepts both Sqlite names, so either module
// counts as the Sqlite provider.
const char* const c_WzDbProvider::ShpProvideName = "WzShp.dll";
const char* const c_WzDbProvider::OracleProviderName = "WzOra.dll";
const char* const c_WzDbProvider::TarvekProviderName = "WzTarvek.dll";
const char* const c_WzDbProvider::SqliteProviderName_old = "WzSqlite.dll";
const char* const c_WzDbProvider::Sqlite2ProviderName = "WzSqlite2.dll";

namespace
{
// strcasecmp ignores ASCII letter case, so "wzshp.DLL" matches ShpProvideName.
bool SameName(const std::string& a, const char* b)
{
  return ::strcasecmp(a.c_str(), b) == 0;
}
}  // namespace

bool c_WzDbProvider::IsShp(const std::string& name)
{
  return SameName(name, ShpProvideName);
}

bool c_WzDbProvider::IsOracle(const std::string& name)
{
  return SameName(name, OracleProviderName);
}

bool c_WzDbProvider::IsTarvek(const std::string& name)
{
  return SameName(name, TarvekProviderName);
}

bool c_WzDbProvider::IsSqlite(const std::string& name)
{
  return SameName(name, Sqlite2ProviderName) || SameName(name, SqliteProviderName_old);
}

// Does nothing here; the registry calls it once after the module hands the provider out.
void c_WzDbProvider::Init()
{
}

bool c_WzDbProvider::SetErrorCallback(s_err_callback*) const
{
  return false;
}

c_WzDbProvider::~c_WzDbProvider() = default;

// The pool gets this provider together with the keys, size and wait time; the caller owns and
// deletes the pool.
c_WzDbConnPool* c_WzDbProvider::GetConnPool2(const c_WzKeyValue& keys, int maxCount,
                                             long waitTime) const
{
  return new c_WzDbConnPool(this, keys, maxCount, waitTime);
}
