// Loading of plug-in modules (shared objects) at run time.
//
// Provider modules keep the names they have on every platform ("WzShp.dll");
// GetPlatformFileName maps such a name to the shared object built here
// ("libWzShp.so"). The core loads plug-ins from its own directory.
#pragma once

#include "WzExport.h"

#include <string>

class WZDB_API c_WzModule
{
public:
  typedef void* t_Handle;

  // Full path of the file holding the core library itself; empty when the
  // loader cannot tell.
  static std::string GetCoreModulePath();

  // The directory part of `path`, ending with '/', or empty when `path` has no
  // directory part.
  static std::string GetDirectory(const std::string& path);

  // The file name that a module name stands for here: "X.dll" (extension in
  // any letter case) becomes "libX.so"; any other name is returned unchanged.
  static std::string GetPlatformFileName(const std::string& moduleName);

  // Records the directory searched for the dependent shared objects of the
  // plug-ins loaded after this call (process-wide, stays set). Linux has no
  // process-wide search directory that can change after start-up, so Load
  // uses it itself: when a plug-in cannot be loaded because a shared object it
  // needs is not found on the usual path, Load loads that object from this
  // directory (so the loader can match it by its soname) and tries again.
  static void SetDependencyDirectory(const std::string& directory);
  static std::string GetDependencyDirectory();

  // Loads the module at `path` and returns its handle, or null when it cannot
  // be loaded (missing file, path longer than the platform allows, not a
  // shared object, a dependency that cannot be found). When `path` names no
  // file, a file of the same directory whose name differs only in letter case
  // is loaded instead. On failure `error` (if given) receives the reason.
  static t_Handle Load(const std::string& path, std::string* error = nullptr);

  // The address of the exported symbol `name` of a loaded module, or null.
  static void* Resolve(t_Handle module, const char* name);

  // Releases one load of the module. A null handle is ignored.
  static void Unload(t_Handle module);
};
