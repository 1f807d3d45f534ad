// The library facade and the provider registry, with real plug-in modules.
#include <wzdb/frame/c_WzDb.h>
#include <wzdb/frame/c_WzDbException.h>
#include <wzdb/frame/c_WzDbProvider.h>
#include <wzdb/frame/c_WzDbProviderManager.h>
#include <wzdb/platform/c_WzModule.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "test_provider.h"
#include "wz_test_util.h"

namespace
{
// Resets the provider registry around every test and keeps extra handles to test modules, so their
// counters can still be read after the registry lets the modules go.
class c_WzDbRegistry : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Terminate followed by Init leaves an empty registry, whatever an earlier test in the process
    // left loaded.
    c_WzDb::TerminateWzDb();
    c_WzDb::InitWzDb();
  }

  void TearDown() override
  {
    // The pinned handles are released only after this reset, so the next test starts with no extra
    // references to the test modules.
    c_WzDb::TerminateWzDb();
    c_WzDb::InitWzDb();
    for (void* handle : m_Pinned)
      c_WzModule::Unload(handle);
  }

  // Loads a test module a second time, so that it stays mapped (and its
  // counters readable) when the registry unloads it.
  const s_TestProviderCounters* Pin(const char* file)
  {
    // The path uses the real .so file in the core's module directory, while GetProvider is given
    // the .dll-style name.
    std::string path = c_WzDbProviderManager::GetModuleDirectory() + file;
    void* handle = c_WzModule::Load(path);
    EXPECT_NE(nullptr, handle) << path;
    if (!handle)
      return nullptr;
    m_Pinned.push_back(handle);
    // If the module lacks the counter export, Pin returns null and the caller's ASSERT stops the
    // test. The handle is kept in m_Pinned either way, so TearDown still unloads it.
    auto get = reinterpret_cast<t_GetTestCounters>(
        c_WzModule::Resolve(handle, "WzTestProv_GetCounters"));
    return get ? get() : nullptr;
  }

  void* PinnedSymbol(const char* name)
  {
    // Looks only in the most recently pinned module and returns null when nothing was pinned.
    return m_Pinned.empty() ? nullptr : c_WzModule::Resolve(m_Pinned.back(), name);
  }

  // Passes only when GetProvider throws a c_WzDbException whose id and exact message both match. A
  // normal return of any value is recorded as a failure, and exceptions of other types leave the
  // test.
  static void ExpectThrow(const std::string& name, c_WzDbException::e_ErrorId id,
                          const std::string& message, const std::string& subdir = "")
  {
    try
    {
      c_WzDb::GetProvider(name, subdir);
      ADD_FAILURE() << "no exception for " << name;
    }
    catch (const c_WzDbException& e)
    {
      EXPECT_EQ(id, wztest::IdOf(e));
      EXPECT_EQ(message, e.what());
    }
  }

  // Handles opened by Pin, each unloaded once in TearDown.
  std::vector<void*> m_Pinned;
};
}  // namespace

TEST_F(c_WzDbRegistry, ModuleDirectoryIsTheCoresOwn)
{
  const std::string& dir = c_WzDbProviderManager::GetModuleDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ('/', dir.back());
  // The module directory ends in '/' and is the directory of the core library's own file.
  EXPECT_EQ(dir, c_WzModule::GetDirectory(c_WzModule::GetCoreModulePath()));
  EXPECT_NE(std::string::npos, c_WzModule::GetCoreModulePath().find("libWzDb.so"));
}

TEST_F(c_WzDbRegistry, LooksUpIgnoringCaseAndInitsOnce)
{
  const s_TestProviderCounters* n = Pin("libWzTestProv.so");
  ASSERT_NE(nullptr, n);
  // Counters live in the module and may already be non-zero from earlier use, so only the
  // differences from these baselines are checked.
  const int inits = n->inits, created = n->created;

  c_WzDbProvider* first = c_WzDb::GetProvider("WzTestProv.dll", "");
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, c_WzDb::GetProvider("wztestprov.DLL", ""));
  // The subdirectory argument of a later lookup changes nothing once the provider is recorded, and
  // neither does the letter case of the name.
  EXPECT_EQ(first, c_WzDb::GetProvider("WZTESTPROV.dll", "ignored"));
  EXPECT_EQ(inits + 1, n->inits);
  EXPECT_EQ(created + 1, n->created);
}

TEST_F(c_WzDbRegistry, FirstLookupInOtherLetterCaseFindsTheFile)
{
  // In a freshly reset registry, a first lookup in lower case still finds the module file.
  EXPECT_NE(nullptr, c_WzDb::GetProvider("wztestprov.DLL", ""));
}

TEST_F(c_WzDbRegistry, TerminateFreesProvidersAndInitStartsAfresh)
{
  const s_TestProviderCounters* n = Pin("libWzTestProv.so");
  ASSERT_NE(nullptr, n);
  const int created = n->created, destroyed = n->destroyed, inits = n->inits;

  ASSERT_NE(nullptr, c_WzDb::GetProvider("WzTestProv.dll", ""));
  // With no registry, lookups and the Shp and Sqlite2 helpers return null instead of throwing.
  c_WzDb::TerminateWzDb();
  EXPECT_EQ(destroyed + 1, n->destroyed);
  EXPECT_EQ(nullptr, c_WzDb::GetProvider("WzTestProv.dll", ""));
  EXPECT_EQ(nullptr, c_WzDb::GetProvider_Shp(nullptr));
  EXPECT_EQ(nullptr, c_WzDb::Shp_OpenFile("x.shp", true, nullptr));
  EXPECT_EQ(nullptr, c_WzDb::Sqlite2_OpenFile("x.db", true));

  c_WzDb::InitWzDb();
  c_WzDb::InitWzDb();  // harmless when the registry exists
  ASSERT_NE(nullptr, c_WzDb::GetProvider("WzTestProv.dll", ""));
  // Two creations and two Inits: one provider before Terminate and one after the new Init. The
  // second InitWzDb added nothing.
  EXPECT_EQ(created + 2, n->created);
  EXPECT_EQ(inits + 2, n->inits);
}

TEST_F(c_WzDbRegistry, FreeIgnoresPointersThatAreNotTheInstance)
{
  const s_TestProviderCounters* n = Pin("libWzTestProv.so");
  ASSERT_NE(nullptr, n);
  c_WzDbProvider* provider = c_WzDb::GetProvider("WzTestProv.dll", "");
  ASSERT_NE(nullptr, provider);
  auto freeProvider = reinterpret_cast<t_FreeWzDbProvider>(PinnedSymbol("FreeWzDbProvider"));
  ASSERT_NE(nullptr, freeProvider);
  const int destroyed = n->destroyed;
  // The module's free function ignores null and a pointer that is not its provider, here the
  // address of the fixture's vector. The destroyed count stays the same and the registry still
  // hands out the same provider.
  freeProvider(nullptr);
  freeProvider(reinterpret_cast<c_WzDbProvider*>(&m_Pinned));
  EXPECT_EQ(destroyed, n->destroyed);
  EXPECT_EQ(provider, c_WzDb::GetProvider("WzTestProv.dll", ""));
}

TEST_F(c_WzDbRegistry, LoadFailuresThrowAndRecordNothing)
{
  ExpectThrow("WzMissing.dll", c_WzDbException::e_ErrLoadLibrary,
              "Unable to load library: WzMissing.dll");
  // The repeated failure gives the same error, so a failed load is not cached.
  ExpectThrow("WzMissing.dll", c_WzDbException::e_ErrLoadLibrary,
              "Unable to load library: WzMissing.dll");
  // WzNoEntry exports no entry functions and WzHalfEntry only some of them; both report
  // e_ErrEntryPoints.
  ExpectThrow("WzNoEntry.dll", c_WzDbException::e_ErrEntryPoints,
              "Missing entry functions in library: WzNoEntry.dll");
  ExpectThrow("WzHalfEntry.dll", c_WzDbException::e_ErrEntryPoints,
              "Missing entry functions in library: WzHalfEntry.dll");
  std::string longName(5000, 'a');
  longName += ".dll";
  // A name of 5004 characters appears in the message in full.
  ExpectThrow(longName, c_WzDbException::e_ErrLoadLibrary, "Unable to load library: " + longName);
  // A failed name stays absent and other modules load as before.
  EXPECT_NE(nullptr, c_WzDb::GetProvider("WzTestProv.dll", ""));
  ExpectThrow("WzNoEntry.dll", c_WzDbException::e_ErrEntryPoints,
              "Missing entry functions in library: WzNoEntry.dll");
}

TEST_F(c_WzDbRegistry, ModulesOutsideThisSystemAreAbsent)
{
  // The old SQLite name is looked up as the newer module.
  ExpectThrow("WzSqlite.dll", c_WzDbException::e_ErrLoadLibrary,
              "Unable to load library: WzSqlite2.dll");
  // The old SQLite name in any letter case is reported under the newer module's name.
  ExpectThrow("wzsqlite.DLL", c_WzDbException::e_ErrLoadLibrary,
              "Unable to load library: WzSqlite2.dll");
  // The unary plus turns each captureless lambda into a plain function pointer, so the braced list
  // has a single element type.
  for (auto open : {+[] { c_WzDb::Sqlite_OpenFile_old("a.db", false); },
                    +[] { c_WzDb::Sqlite2_OpenFile("a.db", true); },
                    +[] { c_WzDb::GetProvider_Sqlite_old(nullptr); }})
  {
    try
    {
      open();
      ADD_FAILURE() << "no exception";
    }
    catch (const c_WzDbException& e)
    {
      EXPECT_STREQ("Unable to load library: WzSqlite2.dll", e.what());
    }
  }
  ExpectThrow("WzOra.dll", c_WzDbException::e_ErrLoadLibrary, "Unable to load library: WzOra.dll");
}

TEST_F(c_WzDbRegistry, NullProviderIsNotRecorded)
{
  const s_TestProviderCounters* n = Pin("libWzNullProv.so");
  ASSERT_NE(nullptr, n);
  const int calls = n->getCalls;
  EXPECT_EQ(nullptr, c_WzDb::GetProvider("WzNullProv.dll", ""));
  EXPECT_EQ(nullptr, c_WzDb::GetProvider("WzNullProv.dll", ""));
  // GetWzDbProvider returned null on both lookups and the null was not recorded, so the module was
  // asked twice.
  EXPECT_EQ(calls + 2, n->getCalls);
}

// Both attempts must report Init call 1, which holds only if the module was unloaded after the
// first failure. Init's message is appended in parentheses to the e_ErrLoadLibrary text.
TEST_F(c_WzDbRegistry, ThrowingInitIsReportedAndItsModuleUnloaded)
{
  // Not pinned: the registry's load is the only one. Init counts its calls
  // in the module's own memory, which starts afresh only when the module was
  // really unloaded in between.
  for (int attempt = 0; attempt < 2; ++attempt)
    ExpectThrow("WzInitThrows.dll", c_WzDbException::e_ErrLoadLibrary,
                "Unable to load library: WzInitThrows.dll (Init failed: no licence (Init call "
                "1 of this load))");
  // Other modules are not disturbed.
  EXPECT_NE(nullptr, c_WzDb::GetProvider("WzTestProv.dll", ""));
}

TEST_F(c_WzDbRegistry, ThrowingInitFreesTheProviderAndRecordsNothing)
{
  const s_TestProviderCounters* n = Pin("libWzInitThrows.so");
  ASSERT_NE(nullptr, n);
  const int created = n->created, destroyed = n->destroyed, getCalls = n->getCalls;
  ExpectThrow("wzinitthrows.DLL", c_WzDbException::e_ErrLoadLibrary,
              "Unable to load library: wzinitthrows.DLL (Init failed: no licence (Init call " +
                  std::to_string(n->inits + 1) + " of this load))");
  EXPECT_EQ(created + 1, n->created);
  EXPECT_EQ(destroyed + 1, n->destroyed);  // freed through FreeWzDbProvider
  // Nothing was recorded: the next lookup asks the module again.
  EXPECT_THROW(c_WzDb::GetProvider("WzInitThrows.dll", ""), c_WzDbException);
  // One GetWzDbProvider call per lookup, and equal created and destroyed counts show that no
  // provider from this module is left alive.
  EXPECT_EQ(getCalls + 2, n->getCalls);
  EXPECT_EQ(n->created, n->destroyed);
}

TEST_F(c_WzDbRegistry, ThrowingGetProviderIsReported)
{
  const s_TestProviderCounters* n = Pin("libWzGetThrows.so");
  ASSERT_NE(nullptr, n);
  const int getCalls = n->getCalls;
  for (int attempt = 0; attempt < 2; ++attempt)
    ExpectThrow("WzGetThrows.dll", c_WzDbException::e_ErrLoadLibrary,
                "Unable to load library: WzGetThrows.dll (GetWzDbProvider failed: an exception "
                "that is not a standard one)");
  EXPECT_EQ(getCalls + 2, n->getCalls);
  // A non-standard exception from GetWzDbProvider is reported with fixed text, and no provider is
  // ever created.
  EXPECT_EQ(0, n->created);
}

TEST_F(c_WzDbRegistry, ThrowingFreeDoesNotStopTeardown)
{
  const s_TestProviderCounters* throwing = Pin("libWzFreeThrows.so");
  const s_TestProviderCounters* normal = Pin("libWzTestProv.so");
  ASSERT_NE(nullptr, throwing);
  ASSERT_NE(nullptr, normal);
  // The throwing module is loaded first, so the other one is freed after it.
  ASSERT_NE(nullptr, c_WzDb::GetProvider("WzFreeThrows.dll", ""));
  ASSERT_NE(nullptr, c_WzDb::GetProvider("WzTestProv.dll", ""));
  const int throwingDestroyed = throwing->destroyed, normalDestroyed = normal->destroyed;
  // TerminateWzDb carries on past a free function that throws and does not pass the exception on,
  // so both providers are destroyed.
  EXPECT_NO_THROW(c_WzDb::TerminateWzDb());
  EXPECT_EQ(throwingDestroyed + 1, throwing->destroyed);
  EXPECT_EQ(normalDestroyed + 1, normal->destroyed);
  c_WzDb::InitWzDb();
  // After the new Init, the module whose free throws loads again as usual.
  ASSERT_NE(nullptr, c_WzDb::GetProvider("WzFreeThrows.dll", ""));
}

TEST_F(c_WzDbRegistry, DependenciesAreFoundInTheSubdirectory)
{
  // Once found, the dependency stays loaded for the life of the process, so
  // the negative half only holds the first time this runs in a process.
  static bool s_DependencyLoaded = false;
  if (!s_DependencyLoaded)
  {
    // Without the subdirectory the module's dependency cannot be found.
    ExpectThrow("WzDepProv.dll", c_WzDbException::e_ErrLoadLibrary,
                "Unable to load library: WzDepProv.dll");
  }
  // The subdirectory is taken relative to the module directory, and the dependency directory is
  // reported without a trailing slash.
  EXPECT_NE(nullptr, c_WzDb::GetProvider("WzDepProv.dll", "testdeps"));
  s_DependencyLoaded = true;
  EXPECT_EQ(c_WzDbProviderManager::GetModuleDirectory() + "testdeps",
            c_WzModule::GetDependencyDirectory());
}

TEST_F(c_WzDbRegistry, ShapefileModuleLoads)
{
  c_WzDbProvider* shp = c_WzDb::GetProvider_Shp(nullptr);
  ASSERT_NE(nullptr, shp);
  // The Shapefile helper returns the same provider as a lookup by its upper-case name.
  EXPECT_EQ(shp, c_WzDb::GetProvider("WZSHP.DLL", ""));
  // The Shapefile provider returns false for SetErrorCallback with a null callback.
  EXPECT_FALSE(shp->SetErrorCallback(nullptr));
}

// Eight threads wait at a spin barrier so their lookups overlap, then each looks up 100 times with
// letter case chosen by the thread's parity. All must get one pointer, and Init must run exactly
// once.
TEST_F(c_WzDbRegistry, ConcurrentLookupsAgreeAndInitOnce)
{
  const s_TestProviderCounters* n = Pin("libWzTestProv.so");
  ASSERT_NE(nullptr, n);
  const int inits = n->inits;
  const int kThreads = 8;
  std::vector<std::thread> threads;
  std::vector<c_WzDbProvider*> got(kThreads, nullptr);
  std::atomic<int> ready(0);
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      // Start barrier: each thread spins until all eight have incremented the counter.
      ++ready;
      while (ready < kThreads)
        std::this_thread::yield();
      for (int k = 0; k < 100; ++k)
        got[i] = c_WzDb::GetProvider(i % 2 ? "WzTestProv.dll" : "wztestprov.dll", "");
    });
  for (auto& t : threads)
    t.join();
  c_WzDbProvider* first = c_WzDb::GetProvider("WzTestProv.dll", "");
  ASSERT_NE(nullptr, first);
  for (c_WzDbProvider* p : got)
    EXPECT_EQ(first, p);
  EXPECT_EQ(inits + 1, n->inits);
}

TEST(c_WzDbProvider, NameTests)
{
  EXPECT_STREQ("WzShp.dll", c_WzDbProvider::ShpProvideName);
  EXPECT_STREQ("WzOra.dll", c_WzDbProvider::OracleProviderName);
  EXPECT_STREQ("WzTarvek.dll", c_WzDbProvider::TarvekProviderName);
  EXPECT_STREQ("WzSqlite.dll", c_WzDbProvider::SqliteProviderName_old);
  EXPECT_STREQ("WzSqlite2.dll", c_WzDbProvider::Sqlite2ProviderName);
  // The Is* checks ignore letter case but need the .dll extension. IsSqlite accepts the old and
  // the 2 names but not a 3.
  EXPECT_TRUE(c_WzDbProvider::IsShp("wzshp.DLL"));
  EXPECT_FALSE(c_WzDbProvider::IsShp("WzShp"));
  EXPECT_TRUE(c_WzDbProvider::IsOracle("WZORA.dll"));
  EXPECT_TRUE(c_WzDbProvider::IsTarvek("wztarvek.dll"));
  EXPECT_TRUE(c_WzDbProvider::IsSqlite("WzSqlite.dll"));
  EXPECT_TRUE(c_WzDbProvider::IsSqlite("wzsqlite2.dll"));
  EXPECT_FALSE(c_WzDbProvider::IsSqlite("WzSqlite3.dll"));
}

TEST(c_WzDb, VersionIsSet)
{
  // GetVersion must not return an empty string.
  EXPECT_STRNE("", c_WzDb::GetVersion());
}
