// The library facade.
#include "c_WzDb.h"

#include "c_WzDbProviderManager.h"
#include "c_WzKeyValue.h"
#include "internal/WzDbLibrary.h"

#include <strings.h>

namespace
{
// Building a std::string from a null pointer is undefined, so a null subdir becomes the empty
// string here.
std::string SubdirOrEmpty(const char* subdir)
{
  return subdir ? std::string(subdir) : std::string();
}

c_WzDbConnection* OpenWithKeys(c_WzDbProvider* provider, const c_WzKeyValue& keys)
{
  return provider ? provider->GetConnection(keys) : nullptr;
}

// Only keys that apply are set: a null path leaves "file" out and readOnly false leaves "readonly"
// out.
c_WzKeyValue FileKeys(const char* path, bool readOnly)
{
  c_WzKeyValue keys;
  if (path)
    keys.SetKey("file", path);
  if (readOnly)
    keys.SetKey("readonly", "true");
  return keys;
}
}  // namespace

void c_WzDb::InitWzDb()
{
  WzDbLibrary::CreateRegistry();
}

void c_WzDb::TerminateWzDb()
{
  WzDbLibrary::DestroyRegistry();
}

c_WzDbProvider* c_WzDb::GetProvider(const std::string& name, const std::string& subdir)
{
  c_WzDbProviderManager* registry = WzDbLibrary::GetRegistry();
  // After TerminateWzDb the registry is null until InitWzDb runs again, so every lookup in between
  // returns null.
  if (!registry)
    return nullptr;
  // The old SQLite module name always resolves to the newer module.
  if (::strcasecmp(name.c_str(), c_WzDbProvider::SqliteProviderName_old) == 0)
    return registry->Get(c_WzDbProvider::Sqlite2ProviderName, subdir);
  return registry->Get(name, subdir);
}

c_WzDbProvider* c_WzDb::GetProvider_Shp(const char* subdir)
{
  return GetProvider(c_WzDbProvider::ShpProvideName, SubdirOrEmpty(subdir));
}

c_WzDbProvider* c_WzDb::GetProvider_Sqlite2(const char* subdir)
{
  return GetProvider(c_WzDbProvider::Sqlite2ProviderName, SubdirOrEmpty(subdir));
}

c_WzDbProvider* c_WzDb::GetProvider_Sqlite_old(const char* subdir)
{
  // The name is compared without regard to case and swapped before the registry is asked. As a
  // result, this call and Sqlite_OpenFile_old both hand out the Sqlite2 provider.
  return GetProvider(c_WzDbProvider::SqliteProviderName_old, SubdirOrEmpty(subdir));
}

c_WzDbProvider* c_WzDb::GetProvider_Tarvek(const char* subdir)
{
  return GetProvider(c_WzDbProvider::TarvekProviderName, SubdirOrEmpty(subdir));
}

c_WzDbProvider* c_WzDb::GetProvider_Oracle(const char* subdir)
{
  return GetProvider(c_WzDbProvider::OracleProviderName, SubdirOrEmpty(subdir));
}

c_WzDbConnection* c_WzDb::Shp_OpenFile(const char* path, bool readOnly, const char* prjInfo)
{
  c_WzKeyValue keys = FileKeys(path, readOnly);
  if (prjInfo)
    keys.SetKey("prjinfo", prjInfo);
  // The one-call opens pass a null subdir, so no extra directory is searched for dependencies.
  // "prjinfo" is added only when prjInfo is given.
  return OpenWithKeys(GetProvider_Shp(nullptr), keys);
}

c_WzDbConnection* c_WzDb::Sqlite2_OpenFile(const char* path, bool readOnly)
{
  return OpenWithKeys(GetProvider_Sqlite2(nullptr), FileKeys(path, readOnly));
}

c_WzDbConnection* c_WzDb::Sqlite_OpenFile_old(const char* path, bool readOnly)
{
  return OpenWithKeys(GetProvider_Sqlite_old(nullptr), FileKeys(path, readOnly));
}

const char* c_WzDb::GetVersion()
{
  return WZDB_VERSION_TEXT;
}
