// Library-wide state of the core: the module directory recorded at load and
// the provider registry. Set up when the core is loaded, torn down when it is
// unloaded.
#pragma once

#include <string>

class c_WzDbProviderManager;

namespace WzDbLibrary
{
// The core's own directory, ending with '/'; empty when it cannot be found.
const std::string& GetModuleDirectory();

// The registry, or null after TerminateWzDb. Not synchronised: InitWzDb and
// TerminateWzDb are called while no other thread uses the library.
c_WzDbProviderManager* GetRegistry();
void CreateRegistry();
void DestroyRegistry();
}  // namespace WzDbLibrary
