// s_ServerConfig: the settings of one table server, as `wzdb serve` reads
// them from its command line (server/PROTOCOL.md, section 10).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace WzServe
{
struct s_ServerConfig
{
  std::string host = "127.0.0.1";
  int port = 8080;               // 0: a free port
  std::string basePath;          // "" or "/prefix" (no trailing slash)
  std::string dataDir = "./wzdb-data";
  std::string usersFile;         // empty: open mode (loopback only)
  int threads = 16;
  int queue = 64;
  int64_t maxBody = 64ll << 20;  // bytes
  int requestTimeout = 30;       // seconds
  int idleTimeout = 5;           // seconds
  int loginFailures = 5;
  int loginWindow = 60;          // seconds
  std::string certFile;          // both set: HTTPS
  std::string keyFile;
  std::vector<std::pair<std::string, std::string>> imports;  // table name, .shp path
  bool quiet = false;
  bool stopWithParent = false;   // stop when the starting process ends

  bool IsSecure() const { return !certFile.empty(); }
};
}  // namespace WzServe
