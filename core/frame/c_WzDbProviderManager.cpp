// The provider registry.
#include "c_WzDbProviderManager.h"

#include "c_WzDbException.h"
#include "internal/WzDbLibrary.h"

#include <wzdb/platform/c_WzModule.h>

#include <Poco/RWLock.h>

#include <exception>
#include <strings.h>

namespace
{
// What the exception being handled says: its text for standard exceptions,
// a fixed text for anything else.
std::string DescribeCurrentException()
{
  try
  {
    throw;
  }
  catch (const std::exception& e)
  {
    return e.what();
  }
  catch (...)
  {
    return "an exception that is not a standard one";
  }
}

// Calls the module's FreeWzDbProvider; false, with the reason in `failure`,
// when it throws.
bool FreeProvider(t_FreeWzDbProvider freeProvider, c_WzDbProvider* provider, std::string& failure)
{
  try
  {
    freeProvider(provider);
    return true;
  }
  catch (...)
  {
    failure = "FreeWzDbProvider failed: " + DescribeCurrentException();
    return false;
  }
}
}  // namespace

c_WzDbProviderData::c_WzDbProviderData(const std::string& name, void* module,
                                       t_GetWzDbProvider getProvider,
                                       t_FreeWzDbProvider freeProvider,
                                       c_WzDbProvider* provider)
    : m_Name(name),
      m_Module(module),
      m_GetProvider(getProvider),
      m_FreeProvider(freeProvider),
      m_Provider(provider)
{
}

c_WzDbProviderManager::c_WzDbProviderManager() : m_Lock(new Poco::RWLock)
{
}

c_WzDbProviderManager::~c_WzDbProviderManager()
{
  for (c_WzDbProviderData* data : m_Providers)
  {
    // A module that fails while freeing its provider is unloaded all the
    // same, and the other modules are still freed.
    std::string ignored;
    FreeProvider(data->m_FreeProvider, data->m_Provider, ignored);
    c_WzModule::Unload(data->m_Module);
    delete data;
  }
  m_Providers.clear();
}

const std::string& c_WzDbProviderManager::GetModuleDirectory()
{
  return WzDbLibrary::GetModuleDirectory();
}

c_WzDbProvider* c_WzDbProviderManager::Get(const std::string& name, const std::string& subdir)
{
  if (c_WzDbProvider* provider = Find(name))
    return provider;

  // Loaded outside the registry lock, so lookups of loaded modules go on
  // meanwhile. Loads are serialised: a thread that missed while another
  // loaded the same module finds its record instead of loading it again and
  // calling Init a second time.
  std::lock_guard<std::mutex> loading(m_LoadMutex);
  if (c_WzDbProvider* provider = Find(name))
    return provider;
  c_WzDbProviderData* data = Load(name, subdir);
  if (!data)
    return nullptr;
  Poco::ScopedWriteRWLock lock(*m_Lock);
  m_Providers.push_back(data);
  return data->m_Provider;
}

c_WzDbProvider* c_WzDbProviderManager::Find(const std::string& name)
{
  Poco::ScopedReadRWLock lock(*m_Lock);
  for (c_WzDbProviderData* data : m_Providers)
    if (::strcasecmp(data->m_Name.c_str(), name.c_str()) == 0)
      return data->m_Provider;
  return nullptr;
}

c_WzDbProviderData* c_WzDbProviderManager::Load(const std::string& name, const std::string& subdir)
{
  const std::string& moduleDir = GetModuleDirectory();
  c_WzModule::SetDependencyDirectory(moduleDir + subdir);

  std::string path = moduleDir + c_WzModule::GetPlatformFileName(name);
  c_WzModule::t_Handle module = c_WzModule::Load(path);
  if (!module)
    throw c_WzDbException(c_WzDbException::e_ErrLoadLibrary, "Unable to load library: " + name);

  auto getProvider =
      reinterpret_cast<t_GetWzDbProvider>(c_WzModule::Resolve(module, "GetWzDbProvider"));
  auto freeProvider =
      reinterpret_cast<t_FreeWzDbProvider>(c_WzModule::Resolve(module, "FreeWzDbProvider"));
  if (!getProvider || !freeProvider)
  {
    c_WzModule::Unload(module);
    throw c_WzDbException(c_WzDbException::e_ErrEntryPoints,
                          "Missing entry functions in library: " + name);
  }

  // The entry points and Init are the module's code: whatever they throw is
  // caught here and reported as a module that cannot be loaded, with the
  // module unloaded and nothing recorded, so that no exception of a plug-in
  // crosses into the application unannounced.
  c_WzDbProvider* provider = nullptr;
  std::string failure;
  try
  {
    provider = getProvider();
  }
  catch (...)
  {
    failure = "GetWzDbProvider failed: " + DescribeCurrentException();
  }
  if (!failure.empty())
  {
    c_WzModule::Unload(module);
    throw c_WzDbException(c_WzDbException::e_ErrLoadLibrary,
                          "Unable to load library: " + name + " (" + failure + ")");
  }
  if (!provider)
  {
    // Nothing is recorded; the next lookup tries again.
    c_WzModule::Unload(module);
    return nullptr;
  }
  try
  {
    provider->Init();
  }
  catch (...)
  {
    failure = "Init failed: " + DescribeCurrentException();
  }
  if (!failure.empty())
  {
    // The provider is handed back to its module before the module goes.
    std::string freeFailure;
    if (!FreeProvider(freeProvider, provider, freeFailure))
      failure += "; " + freeFailure;
    c_WzModule::Unload(module);
    throw c_WzDbException(c_WzDbException::e_ErrLoadLibrary,
                          "Unable to load library: " + name + " (" + failure + ")");
  }
  return new c_WzDbProviderData(name, module, getProvider, freeProvider, provider);
}
