// wzdb: command-line access to the library.
//   wzdb version            print the library version
//   wzdb provider <name>    load a provider module ("WzShp.dll") and report it
#include <wzdb/frame/c_WzDb.h>
#include <wzdb/frame/c_WzDbException.h>
#include <wzdb/frame/c_WzDbProvider.h>

#include <cstdio>
#include <cstring>

namespace
{
int Usage()
{
  std::fprintf(stderr,
               "usage: wzdb version\n"
               "       wzdb provider <module name>\n");
  return 2;
}

int CmdProvider(const char* name)
{
  try
  {
    c_WzDbProvider* provider = c_WzDb::GetProvider(name, "");
    if (!provider)
    {
      std::printf("%s: the module hands out no provider\n", name);
      return 1;
    }
    std::printf("%s: provider loaded\n", name);
    return 0;
  }
  catch (const std::exception& e)
  {
    std::fprintf(stderr, "wzdb: %s\n", e.what());
    return 1;
  }
}
}  // namespace

int main(int argc, char** argv)
{
  if (argc < 2)
    return Usage();
  if (std::strcmp(argv[1], "version") == 0)
  {
    std::printf("WzDb %s\n", c_WzDb::GetVersion());
    return 0;
  }
  if (std::strcmp(argv[1], "provider") == 0 && argc == 3)
    return CmdProvider(argv[2]);
  return Usage();
}
