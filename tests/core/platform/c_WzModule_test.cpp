/*
 * Checks the dynamic library helper. GetPlatformFileName turns a .dll name, in any letter case,
 * into lib plus the base name plus .so in the same directory. GetDirectory keeps the path up to
 * and including its last slash. Load, Resolve and Unload answer bad input with null or by doing
 * nothing, and Load fills in a reason on failure.
 */
#include <wzdb/platform/c_WzModule.h>

#include <gtest/gtest.h>

TEST(c_WzModule, PlatformFileNames)
{
  struct
  {
    const char* name;
    const char* file;
  } cases[] = {
      {"WzShp.dll", "libWzShp.so"},
      {"WzTarvek.DLL", "libWzTarvek.so"},
      {"sub/WzX.Dll", "sub/libWzX.so"},
      {"libAlready.so", "libAlready.so"},
      {".dll", ".dll"},
      {"noext", "noext"},
  };
  // Names already in .so form, names without an extension and a bare .dll with no base name are
  // returned unchanged.
  for (const auto& c : cases)
    EXPECT_EQ(c.file, c_WzModule::GetPlatformFileName(c.name)) << c.name;
}

TEST(c_WzModule, Directories)
{
  EXPECT_EQ("/a/b/", c_WzModule::GetDirectory("/a/b/c.so"));
  EXPECT_EQ("/", c_WzModule::GetDirectory("/c.so"));
  EXPECT_EQ("", c_WzModule::GetDirectory("c.so"));
}

TEST(c_WzModule, LoadFailuresGiveNullWithAReason)
{
  std::string why;
  EXPECT_EQ(nullptr, c_WzModule::Load("/nonexistent/dir/libX.so", &why));
  EXPECT_FALSE(why.empty());
  // A path far longer than any file system allows must fail too, with a reason.
  EXPECT_EQ(nullptr, c_WzModule::Load(std::string(100000, 'x'), &why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(nullptr, c_WzModule::Load("", &why));
  // A file that is not a shared object.
  EXPECT_EQ(nullptr, c_WzModule::Load("/etc/hostname", &why));
  EXPECT_EQ(nullptr, c_WzModule::Resolve(nullptr, "x"));
  c_WzModule::Unload(nullptr);
}

TEST(c_WzModule, LoadsResolvesAndUnloads)
{
  // Loading the core module's own file gives a real handle to resolve symbols against.
  std::string core = c_WzModule::GetCoreModulePath();
  ASSERT_FALSE(core.empty());
  c_WzModule::t_Handle h = c_WzModule::Load(core);
  ASSERT_NE(nullptr, h);
  EXPECT_EQ(nullptr, c_WzModule::Resolve(h, "NoSuchSymbolAnywhere"));
  // A null symbol name gives null rather than a lookup.
  EXPECT_EQ(nullptr, c_WzModule::Resolve(h, nullptr));
  c_WzModule::Unload(h);
}
