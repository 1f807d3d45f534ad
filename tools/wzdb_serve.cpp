// wzdb serve: the table server (server/PROTOCOL.md describes what it speaks).
//   wzdb serve [options]               serve until SIGINT or SIGTERM
//   wzdb serve user add FILE NAME [--admin] [--read LIST] [--write LIST]
//                                      [--iterations N]
//                                      (password: first line of standard input)
//   wzdb serve user remove FILE NAME
//   wzdb serve token add FILE USER     (prints the new token)
//   wzdb serve token remove FILE ID
#include "wzdb_serve.h"

#include <Authenticator.h>
#include <RequestError.h>
#include <ServerConfig.h>
#include <SqliteStore.h>
#include <TableImport.h>
#include <TableServer.h>
#include <UsersFile.h>

#include <wzdb/platform/WzNumberText.h>

#include <Poco/Net/IPAddress.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{
using namespace WzServe;

int ServeUsage()
{
  std::fprintf(stderr,
               "usage: wzdb serve [--host 127.0.0.1] [--port 8080|0] [--base-path /prefix]\n"
               "                  [--data DIR] [--users FILE] [--threads N] [--queue N]\n"
               "                  [--max-body BYTES] [--request-timeout S] [--idle-timeout S]\n"
               "                  [--login-failures N] [--login-window S]\n"
               "                  [--cert FILE --key FILE] [--import NAME=path.shp ...] [--quiet]\n"
               "                  [--stop-with-parent]\n"
               "       wzdb serve user add FILE NAME [--admin] [--read t1,t2|*] [--write t1,t2|*]\n"
               "                          [--iterations N]   (password on standard input)\n"
               "       wzdb serve user remove FILE NAME\n"
               "       wzdb serve token add FILE USER\n"
               "       wzdb serve token remove FILE ID\n");
  return 2;
}

int ServeFail(const std::string& message)
{
  std::fprintf(stderr, "wzdb serve: %s\n", message.c_str());
  return 1;
}

// True only when the whole text parses as a 64-bit integer inside low..high, both ends included;
// out is already written when the parse succeeds but the range check fails, so a caller must not
// use it after false.
bool ReadNumber(const char* text, int64_t low, int64_t high, int64_t& out)
{
  return WzNumberText::ParseInt64(std::string(text), out) && out >= low && out <= high;
}

// Splits at commas and drops empty pieces, so "a,,b," gives a and b, and "" gives nothing; blanks
// stay part of a name. The loop runs while start <= size so the last piece is taken too: for "a,b"
// start goes 0, 2, 4.
std::vector<std::string> SplitList(const std::string& text)
{
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= text.size())
  {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos)
      comma = text.size();
    if (comma > start)
      names.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return names;
}

// argv holds the kind (user or token), the action, the users file and a name, which is a user for
// user add, user remove and token add, and a token ID for token remove. Any exception from
// loading, changing or saving the file ends as exit code 1.
int UsersCommand(int argc, char** argv)
{
  if (argc < 4)
    return ServeUsage();
  const std::string what = argv[0], action = argv[1], file = argv[2], name = argv[3];
  try
  {
    c_UsersFile users = c_UsersFile::Load(file);
    if (what == "user" && action == "add")
    {
      bool admin = false;
      std::vector<std::string> read, write;
      int64_t iterations = c_UsersFile::kDefaultIterations;
      for (int i = 4; i < argc; ++i)
      {
        const std::string arg = argv[i];
        if (arg == "--admin")
          admin = true;
        else if (arg == "--read" && i + 1 < argc)
          read = SplitList(argv[++i]);
        else if (arg == "--write" && i + 1 < argc)
          write = SplitList(argv[++i]);
        else if (arg == "--iterations" && i + 1 < argc &&
                 ReadNumber(argv[i + 1], c_UsersFile::kMinIterations, 100000000, iterations))
          ++i;
        else
          return ServeUsage();
      }
      std::string password;
      if (!std::getline(std::cin, password))
        return ServeFail("no password on standard input");
      // Drops a carriage return left by a line ending of CR LF, so it never becomes part of the
      // password.
      if (!password.empty() && password.back() == '\r')
        password.pop_back();
      if (password.empty())
        return ServeFail("an empty password is not accepted");
      users.AddUser(name, password, admin, read, write, static_cast<int>(iterations));
      users.Save(file);
      return 0;
    }
    // Only user add takes options; every other action wants exactly the four words, which is why
    // this check comes after the add branch.
    if (argc != 4)
      return ServeUsage();
    if (what == "user" && action == "remove")
    {
      if (!users.RemoveUser(name))
        return ServeFail("no user \"" + name + "\"");
      users.Save(file);
      return 0;
    }
    if (what == "token" && action == "add")
    {
      // The new token is printed only after the file is saved, so a printed token is always one
      // that is stored.
      const std::string token = users.AddToken(name);
      users.Save(file);
      std::printf("%s\n", token.c_str());
      return 0;
    }
    if (what == "token" && action == "remove")
    {
      if (!users.RemoveToken(name))
        return ServeFail("no token \"" + name + "\"");
      users.Save(file);
      return 0;
    }
  }
  catch (const std::exception& e)
  {
    return ServeFail(e.what());
  }
  // An unknown kind or action ends here.
  return ServeUsage();
}

// Reads the serve options; false (after a message) for a bad one.
bool ReadOptions(int argc, char** argv, s_ServerConfig& config)
{
  // The number and text helpers capture i by reference and step it past the value only on success,
  // so each option consumes its value in the one loop.
  for (int i = 0; i < argc; ++i)
  {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    const char* value = hasValue ? argv[i + 1] : "";
    int64_t n = 0;
    // On success the parsed value is left in n for the branch that called it; on failure it prints
    // the allowed range.
    auto number = [&](int64_t low, int64_t high) {
      if (!hasValue || !ReadNumber(value, low, high, n))
      {
        std::fprintf(stderr, "wzdb serve: %s wants a number from %lld to %lld\n", arg.c_str(),
                     static_cast<long long>(low), static_cast<long long>(high));
        return false;
      }
      ++i;
      return true;
    };
    auto text = [&](std::string& out) {
      if (!hasValue)
      {
        std::fprintf(stderr, "wzdb serve: %s wants a value\n", arg.c_str());
        return false;
      }
      out = value;
      ++i;
      return true;
    };
    if (arg == "--host")
    {
      if (!text(config.host))
        return false;
    }
    else if (arg == "--port")
    {
      // Port 0 is accepted, as the usage line shows.
      if (!number(0, 65535))
        return false;
      config.port = static_cast<int>(n);
    }
    else if (arg == "--base-path")
    {
      if (!text(config.basePath))
        return false;
      // Trailing slashes go and a leading one is added: "/api/" and "api" both become "/api", and
      // "/" becomes empty.
      while (!config.basePath.empty() && config.basePath.back() == '/')
        config.basePath.pop_back();
      if (!config.basePath.empty() && config.basePath[0] != '/')
        config.basePath = "/" + config.basePath;
    }
    else if (arg == "--data")
    {
      if (!text(config.dataDir))
        return false;
    }
    else if (arg == "--users")
    {
      if (!text(config.usersFile))
        return false;
    }
    else if (arg == "--threads")
    {
      if (!number(1, 1024))
        return false;
      config.threads = static_cast<int>(n);
    }
    else if (arg == "--queue")
    {
      if (!number(1, 100000))
        return false;
      config.queue = static_cast<int>(n);
    }
    else if (arg == "--max-body")
    {
      // From 1 KiB up to 2^40 bytes, 1 TiB.
      if (!number(1024, int64_t(1) << 40))
        return false;
      config.maxBody = n;
    }
    else if (arg == "--request-timeout")
    {
      if (!number(1, 86400))
        return false;
      config.requestTimeout = static_cast<int>(n);
    }
    else if (arg == "--idle-timeout")
    {
      if (!number(1, 86400))
        return false;
      config.idleTimeout = static_cast<int>(n);
    }
    else if (arg == "--login-failures")
    {
      if (!number(1, 1000000))
        return false;
      config.loginFailures = static_cast<int>(n);
    }
    else if (arg == "--login-window")
    {
      if (!number(1, 86400))
        return false;
      config.loginWindow = static_cast<int>(n);
    }
    else if (arg == "--cert")
    {
      if (!text(config.certFile))
        return false;
    }
    else if (arg == "--key")
    {
      if (!text(config.keyFile))
        return false;
    }
    else if (arg == "--import")
    {
      std::string pair;
      if (!text(pair))
        return false;
      // Splits at the first '=', so the path may itself hold one: "a=b=c" gives the table a and
      // the path b=c. A missing '=', an empty name and an empty path are refused.
      const size_t equals = pair.find('=');
      if (equals == std::string::npos || equals == 0 || equals + 1 == pair.size())
      {
        std::fprintf(stderr, "wzdb serve: --import wants NAME=path.shp\n");
        return false;
      }
      config.imports.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
    }
    else if (arg == "--quiet")
    {
      config.quiet = true;
    }
    else if (arg == "--stop-with-parent")
    {
      config.stopWithParent = true;
    }
    else
    {
      std::fprintf(stderr, "wzdb serve: unknown option %s\n", arg.c_str());
      return false;
    }
  }
  // Giving only one of --cert and --key is an error; both or neither are accepted.
  if (config.certFile.empty() != config.keyFile.empty())
  {
    std::fprintf(stderr, "wzdb serve: --cert and --key go together\n");
    return false;
  }
  return true;
}

// Only the name "localhost" and literal IP addresses can count as loopback; any other host name is
// not resolved and is treated as not loopback.
bool IsLoopback(const std::string& host)
{
  if (host == "localhost")
    return true;
  Poco::Net::IPAddress address;
  return Poco::Net::IPAddress::tryParse(host, address) && address.isLoopback();
}
}  // namespace

int RunServe(int argc, char** argv)
{
  // The user and token subcommands are recognised by the first word, before any server option is
  // read.
  if (argc >= 1 && (std::strcmp(argv[0], "user") == 0 || std::strcmp(argv[0], "token") == 0))
    return UsersCommand(argc, argv);

  s_ServerConfig config;
  if (!ReadOptions(argc, argv, config))
    return ServeUsage();
  // With no users file, the server is refused any host that is not loopback.
  if (config.usersFile.empty() && !IsLoopback(config.host))
    return ServeFail("without --users the server listens only on a loopback address");

  // SIGINT and SIGTERM are taken by this thread alone (every thread started
  // later inherits the mask); a client that vanishes is an error of a
  // write, not a signal.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // The mask is set before the server or the watcher start any thread, so no thread but this one
  // receives these two signals; sigwait below collects them.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  try
  {
    std::unique_ptr<c_UsersFile> users;
    if (!config.usersFile.empty())
      users = std::make_unique<c_UsersFile>(c_UsersFile::Load(config.usersFile));
    // Imports run before the server starts, so every imported table is already in the store when
    // the server begins to listen.
    auto store = std::make_shared<c_SqliteStore>(config.dataDir);
    for (const auto& import : config.imports)
    {
      const int64_t rows = ImportShapefile(*store, import.first, import.second);
      std::fprintf(stderr, "wzdb serve: table %s: %lld rows from %s\n", import.first.c_str(),
                   static_cast<long long>(rows), import.second.c_str());
    }
    // The authenticator gets the raw users pointer, which is null without --users; users is
    // declared before server, so it outlives it.
    c_TableServer server(config, store,
                         std::make_unique<c_Authenticator>(users.get(), config.loginFailures,
                                                           config.loginWindow));
    server.Start();
    std::printf("wzdb serve: listening on %s\n", server.GetUrl().c_str());
    // Flushed at once because standard output is block-buffered when piped, and a reader waiting
    // for the URL would otherwise not see it.
    std::fflush(stdout);

    // A parent that ends leaves this process to another one: stop then.
    std::atomic<bool> stopping{false};
    std::thread watcher;
    if (config.stopWithParent)
      watcher = std::thread([&stopping, parent = getppid()] {
        while (!stopping)
        {
          if (getppid() != parent)
          {
            kill(getpid(), SIGTERM);
            return;
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
      });

    int signal = 0;
    // Retries as long as sigwait returns an error, so only a real SIGINT or SIGTERM leaves the
    // loop.
    while (sigwait(&stopSignals, &signal) != 0)
    {
    }
    if (!config.quiet)
      std::fprintf(stderr, "wzdb serve: stopping (signal %d)\n", signal);
    // Setting the flag before the join ends the watcher within one 200 ms sleep; the watcher is
    // joined before the server stops.
    stopping = true;
    if (watcher.joinable())
      watcher.join();
    server.Stop();
    if (!config.quiet)
      std::fprintf(stderr, "wzdb serve: stopped\n");
    return 0;
  }
  catch (const std::exception& e)
  {
    // Failures from loading the users file, opening the store, an import or starting the server
    // end here with exit code 1.
    return ServeFail(e.what());
  }
}
