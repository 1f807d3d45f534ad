// The abstract provider and the plug-in contract.
//
// A provider lives in a plug-in module that exports, with C linkage,
//   c_WzDbProvider* GetWzDbProvider();            // the module's one provider
//   void FreeWzDbProvider(c_WzDbProvider* p);     // destroys it if it is that one
// The provider belongs to its module: the core calls Init once after obtaining
// it and FreeWzDbProvider at teardown, and never deletes it itself.
#pragma once

#include <wzdb/platform/WzExport.h>

#include <string>

class c_WzKeyValue;
class c_WzDbConnection;
class c_WzDbConnPool;

class WZDB_API c_WzDbProvider
{
public:
  // Error callback record; no provider of this library uses it.
  struct s_err_callback;

  // Module names of the providers; they are the registry's lookup keys.
  static const char* const ShpProvideName;          // "WzShp.dll"
  static const char* const OracleProviderName;      // "WzOra.dll"
  static const char* const TarvekProviderName;      // "WzTarvek.dll"
  static const char* const SqliteProviderName_old;  // "WzSqlite.dll"
  static const char* const Sqlite2ProviderName;     // "WzSqlite2.dll"

  // Case-insensitive tests of a module name.
  static bool IsShp(const std::string& name);
  static bool IsOracle(const std::string& name);
  static bool IsTarvek(const std::string& name);
  // True for "WzSqlite2.dll" and "WzSqlite.dll".
  static bool IsSqlite(const std::string& name);

  // Called once by the registry right after the module hands the provider out.
  virtual void Init();
  // Returns false: no provider of this library takes an error callback.
  virtual bool SetErrorCallback(s_err_callback* callback) const;
  virtual ~c_WzDbProvider();
  // Opens a new connection described by the keys; the caller owns it. Null
  // when the connection cannot be opened.
  virtual c_WzDbConnection* GetConnection(const c_WzKeyValue& keys) const = 0;
  // A new connection pool for connections with these keys (maximum number of
  // connections, wait time in milliseconds); the caller owns it.
  virtual c_WzDbConnPool* GetConnPool2(const c_WzKeyValue& keys, int maxCount,
                                       long waitTime) const;
  // Creates an empty data store; false when the provider cannot.
  virtual bool CreateDataStore(const c_WzKeyValue& keys) const = 0;
};

// Signatures of the two entry points of a provider module.
typedef c_WzDbProvider* (*t_GetWzDbProvider)();
typedef void (*t_FreeWzDbProvider)(c_WzDbProvider*);
