// A provider module for the registry tests; WZ_TEST_PROVIDER_MODE picks its
// behaviour (see CMakeLists.txt).
#include "test_provider.h"

#include <wzdb/frame/c_WzDbProvider.h>
#include <wzdb/frame/c_WzKeyValue.h>

#include <stdexcept>
#include <string>

namespace
{
// Zero at load. WzTestProv_GetCounters hands these out. They live as long as the module stays
// loaded, so they restart when it is loaded again.
s_TestProviderCounters g_Counters = {0, 0, 0, 0};

class c_TestProvider : public c_WzDbProvider
{
public:
  // Constructor and destructor counts let tests check that each provider handed out is also
  // destroyed.
  c_TestProvider() { ++g_Counters.created; }
  ~c_TestProvider() override { ++g_Counters.destroyed; }
  void Init() override
  {
    ++g_Counters.inits;
#if WZ_TEST_PROVIDER_MODE == 6
    // The count restarts when the module is unloaded and loaded again.
    throw std::runtime_error("no licence (Init call " + std::to_string(g_Counters.inits) +
                             " of this load)");
#endif
  }
  // This provider never makes a connection; the registry tests only exercise loading, Init and
  // freeing.
  c_WzDbConnection* GetConnection(const c_WzKeyValue&) const override { return nullptr; }
  bool CreateDataStore(const c_WzKeyValue&) const override { return false; }
};

// The one provider the module hands out. GetWzDbProvider makes it on first call and
// FreeWzDbProvider deletes it, so a later get makes a new one and raises created again.
[[maybe_unused]] c_TestProvider* g_Provider = nullptr;
}  // namespace

#if WZ_TEST_PROVIDER_MODE == 5
int WzTestDep_Answer();
#endif

WZDB_PLUGIN_EXPORT const s_TestProviderCounters* WzTestProv_GetCounters()
{
  return &g_Counters;
}

#if WZ_TEST_PROVIDER_MODE != 3
WZDB_PLUGIN_EXPORT c_WzDbProvider* GetWzDbProvider()
{
  // Counted before any mode-specific outcome, so calls that answer null or throw are counted too.
  ++g_Counters.getCalls;
#if WZ_TEST_PROVIDER_MODE == 2
  return nullptr;
#elif WZ_TEST_PROVIDER_MODE == 7
  throw 42;  // not even a standard exception
#else
#if WZ_TEST_PROVIDER_MODE == 5
  if (WzTestDep_Answer() != 42)
    return nullptr;
#endif
  // Repeated calls return the same object, so created rises only once per free.
  if (!g_Provider)
    g_Provider = new c_TestProvider;
  return g_Provider;
#endif
}
#endif

#if WZ_TEST_PROVIDER_MODE != 3 && WZ_TEST_PROVIDER_MODE != 4
WZDB_PLUGIN_EXPORT void FreeWzDbProvider(c_WzDbProvider* provider)
{
  // Only the pointer this module handed out is deleted; null or foreign pointers are ignored.
  if (provider && provider == g_Provider)
  {
    delete g_Provider;
    g_Provider = nullptr;
#if WZ_TEST_PROVIDER_MODE == 8
    // The throw comes after the delete, so destroyed is already counted and g_Provider is null
    // when the caller sees the exception.
    throw std::logic_error("freeing failed");
#endif
  }
}
#endif
