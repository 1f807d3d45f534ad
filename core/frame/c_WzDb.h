// The library's entry points: initialisation and teardown, provider lookup,
// and one-call opening of shapefiles and SQLite files.
#pragma once

#include <wzdb/platform/WzExport.h>

#include <string>

class c_WzDbProvider;
class c_WzDbConnection;

class WZDB_API c_WzDb
{
public:
  // Creates the provider registry if there is none (done at library load too).
  static void InitWzDb();
  // Frees every loaded provider and unloads the modules, in load order. Until
  // the next InitWzDb every lookup returns null. REQUIRES: no connection,
  // statement or reader of a provider is still alive, and no other thread uses
  // the library.
  static void TerminateWzDb();

  // The provider of module `name` ("WzShp.dll", ...; letter case ignored;
  // "WzSqlite.dll" stands for "WzSqlite2.dll"), loaded from the core's
  // directory on first use. `subdir`, appended to that directory, is searched
  // for the module's dependencies. Null without a registry or when the module
  // hands out no provider. Throws c_WzDbException when the module cannot be
  // loaded or lacks its entry points, or when its GetWzDbProvider or its
  // provider's Init throws (the module is then unloaded again). The provider
  // belongs to its module.
  static c_WzDbProvider* GetProvider(const std::string& name, const std::string& subdir);
  // GetProvider with a fixed module name; a null subdir means none.
  static c_WzDbProvider* GetProvider_Shp(const char* subdir);
  static c_WzDbProvider* GetProvider_Sqlite2(const char* subdir);
  static c_WzDbProvider* GetProvider_Sqlite_old(const char* subdir);
  static c_WzDbProvider* GetProvider_Tarvek(const char* subdir);
  static c_WzDbProvider* GetProvider_Oracle(const char* subdir);

  // A new connection to a shapefile set (keys "file", "readonly", "prjinfo"),
  // owned by the caller; null when the provider is missing or the set cannot
  // be opened. Throws as GetProvider does.
  static c_WzDbConnection* Shp_OpenFile(const char* path, bool readOnly, const char* prjInfo);
  // The same for SQLite files (keys "file", "readonly").
  static c_WzDbConnection* Sqlite2_OpenFile(const char* path, bool readOnly);
  static c_WzDbConnection* Sqlite_OpenFile_old(const char* path, bool readOnly);

  // The version of the core library, "major.minor.patch".
  static const char* GetVersion();
};
